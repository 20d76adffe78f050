#pragma once

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/metal/BufferMetal.h"
#include "Runtime/GfxDevice/metal/MetalContext.h"

#include <array>
#include <cstring>
#include <map>
#include <memory>

class GpuProgramMetal;
class ImageBuffer;
class ImageView;

// The shader constants' ring: one large Metal buffer per frame slot, four slots, taken anew when the GPU
// may still read a slot's buffer.
class ConstantBufferRing {
public:
    static constexpr int32_t kSlotCount = 4;
    static constexpr size_t kBufferSize = 524288;

    // Moves to the next slot (once per frame).
    void NextFrame();
    // Makes the current slot usable for the current frame.
    void Acquire();
    // Releases the four buffers.
    void Reset();
    // A draw's block: starts after the previous one; each stage's constant buffer takes a 256-aligned
    // sub-block. The layout answers false (block left empty) when the block exceeds one buffer.
    void BeginBlock();
    void AddStage(int32_t stage, int32_t size);
    bool FinishBlockLayout();
    // The CPU address of a stage's sub-block in the current block (null without a buffer).
    uint8_t* StageAddress(int32_t stage) const;
    // After a draw: the next block starts as a copy of this one (in a fresh buffer when it would not fit).
    void CopyForward();

    mtl::Buffer* GetBuffer(int32_t slot) const { return m_Buffers[slot].Get(); }
    int32_t GetCurrentSlot() const { return m_CurrentSlot; }
    uint8_t* GetContents() const { return m_Contents; }
    int32_t GetUsed() const { return m_Used; }
    int32_t GetBlockSize() const { return m_BlockSize; }
    int32_t GetStageOffset(int32_t stage) const { return m_StageOffsets[stage]; }

private:
    int32_t m_Used = 0;
    int32_t m_StageOffsets[6] = {};
    int32_t m_BlockSize = 0;
    mtl::Ref<mtl::Buffer> m_Buffers[kSlotCount];
    uint8_t* m_Contents = nullptr;
    int32_t m_CurrentSlot = 0;
    int32_t m_LastUsedFrame[kSlotCount] = {};
};

// The key of a depth-stencil state: zero-filled first so that padding compares equal.
struct DepthStencilKeyMetal {
    const DeviceDepthState* depth;
    const DeviceStencilState* stencil;
    uint8_t projectionFlip;
    uint8_t hasDepth;
    uint8_t hasStencil;
};

// The key of a render pipeline state: zero-filled first so that padding compares equal.
struct RenderPipelineKeyMetal {
    const GpuProgramMetal* vertex;
    const GpuProgramMetal* fragment;
    const VertexDeclaration* declaration;
    const DeviceBlendState* blend;
    ChannelAssigns channels;
    uint8_t strides[4];
    uint64_t colorFormats[kMaxSupportedRenderTargets];
    uint64_t depthFormat;
    uint64_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t needsDefaultStream;
};

// The graphics device over Metal (our Metal-shaped layer), renderer 16. Made by CreateGfxDeviceMetal; its
// process-wide state is the MetalContext. The frame is driven by the shell (MetalBeginFrame,
// MetalEndFrame); passes open lazily and close when the targets change or the frame is presented.
class GfxDeviceMetal final : public GfxThreadableDevice {
public:
    GfxDeviceMetal();
    ~GfxDeviceMetal() override;

    // --- Lifecycle and frames ---
    void ForgetCachedState() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool PresentsAtFrameEnd() const override { return true; }
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    void ReloadResources() override {}
    void InitDevice(int32_t) override {}
    int32_t QueryContextValue() const override { return 0; }
    void SetContextSwitch(bool) override {}
    void* GetNativeGfxDevice() override { return GetMetalContext().device.Get(); }

    // --- Render states ---
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipY(bool flip) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    // Only remembered: sRGB conversion follows the target's pixel format.
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    // A mirrored world inverts the front-facing winding.
    void SetWorldNegativeScale(bool negative) override;
    void SetGlobalDepthBias(float factor, float units) override;

    // --- Transforms, viewport and scissor ---
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParams.matrices[kBuiltinMatrixView]; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override {
        return m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    }
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return false; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // --- Render targets ---
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    int32_t GetRenderSurfaceSize() const override { return sizeof(RenderSurfaceMetal); }
    // Copies the plain fields and both textures (retained).
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void SetSurfaceFlags(RenderSurfaceBase*, int32_t, int32_t) override {}

    // --- Programs ---
    void DestroySubProgram(SubProgramRecord* subProgram) override { delete subProgram; }
    // Also unbinds the program (and its parameters) from every stage.
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    // stage: 0 vertex to 4 geometry.
    bool IsShaderActive(int32_t stage) const override;
    // Binds the programs of a pass: lays out the draw's constant block and writes their values.
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    // Writes again what the sheet holds into the current block.
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    // Before the draws: the built-in matrices into the block, the block bound, then copied forward.
    void BeforeDrawCall() override;
    // Where a bound stage's constants go (stage 1 vertex, 2 fragment); null when the stage has no constant
    // buffer or the draw's constants were refused.
    uint8_t* GetStageConstants(int32_t stage);
    // The current pass's constants did not fit in a buffer: its draws are refused.
    bool AreConstantsRefused() const { return m_ConstantsRefused; }
    GpuProgramMetal* GetBoundProgram(int32_t stage) const { return m_Programs[stage]; }

    // --- Buffers and vertex declarations ---
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t mode, int32_t label, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    // The device's dynamic vertex buffer arrives with the generic dynamic VBO; until then there is none.
    DynamicVBO* CreateDynamicVBO() override;

    // --- Textures and samplers ---
    // stage: 0 vertex, 1 fragment; an id already bound at a unit is not sent again.
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) override;
    // The mip bias is not used; the settings apply at the next binding.
    void SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, float mipBias, bool hasMipMap, bool sRGB,
                          int32_t depthCompareMode) override;
    void UploadTexture2D(uint32_t textureID, int32_t dimension, const uint8_t* pixels, size_t size, int32_t format,
                         int32_t width, int32_t height, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override;
    void UploadTextureSubData2D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t mip, int32_t x,
                                int32_t y, int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(uint32_t textureID, const uint8_t* pixels, size_t faceSize, size_t size, int32_t edge,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(uint32_t textureID) override;
    void RegisterNativeTexture(uint32_t textureID, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(uint32_t textureID) override;
    intptr_t GetNativeTexturePointer(uint32_t textureID) override;
    void SetTextureName(uint32_t textureID, const char* name) override;
    // The sampler state of 8 settings bytes, made and labelled "Sampler_flt<f>_wrap<w>" on first request.
    mtl::SamplerState* MetalGetSamplerState(const uint8_t settings[8]);
    // Sends the id's texture and sampler to the open pass (stage 1 vertex, 2 fragment); false for an
    // unknown id.
    bool MetalBindTexture(int32_t stage, int32_t unit, int32_t samplerUnit, uint32_t textureID);
    // A new pass lost the bindings: sends the recorded ones again.
    void ResendBoundTextures();
    size_t GetSamplerStateCount() const { return m_SamplerStates.size(); }

    // --- Render surfaces and readback ---
    // Always true: an unknown format or a texture-less surface gets no texture (passes leave it out).
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    // The destination shows the source's resolve texture.
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    // False, writing nothing, when the surface has no texture or the region lies outside it.
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) override;
    bool ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    // Same formats: a GPU copy; otherwise through half-float RGBA on the CPU.
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;

    // --- Draws ---
    // One Metal draw per range, with the pipeline state of the programs, layout, blend state and targets.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    // The cached state of a key (null, also cached, when it failed to build).
    mtl::RenderPipelineState* MetalGetRenderPipelineState(const RenderPipelineKeyMetal& key);
    RenderPipelineKeyMetal MakeRenderPipelineKey(const VertexStreamSource* streams, int32_t streamCount,
                                                 VertexDeclaration* declaration, const ChannelAssigns& channels,
                                                 bool hasDepth, bool hasStencil) const;
    size_t GetPipelineStateCount() const { return m_PipelineStates.size(); }

    // --- Fixed-function state as the draws send it ---
    // The depth-stencil state of a key, made and labelled "DepthState_#<n>" on first request.
    mtl::DepthStencilState* MetalGetDepthStencilState(const DepthStencilKeyMetal& key);
    // The key of the current depth and stencil descriptions and the active depth target.
    DepthStencilKeyMetal MakeDepthStencilKey() const;
    // When dirty: the depth-stencil state (sent only with a depth target) and the stencil reference.
    void ApplyDepthStencilState();
    // When dirty and a raster description is set: cull mode, winding, depth bias and fill mode.
    void ApplyRasterState();
    // A new pass starts from the encoder's defaults: everything is sent again at the next draw.
    void OnRenderPassOpened();

    const DeviceBlendState* GetCurrentBlendState() const { return m_Blend; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_Raster; }
    const DeviceDepthState* GetCurrentDepthState() const { return m_Depth; }
    const DeviceStencilState* GetCurrentStencilState() const { return m_Stencil; }
    int32_t GetStencilReference() const { return m_StencilRef; }
    bool IsRasterDirty() const { return m_RasterDirty; }
    bool IsDepthStencilDirty() const { return m_DepthStencilDirty; }
    bool AreTexturesDirty() const { return m_TexturesDirty; }
    bool GetInvertWinding() const { return m_InvertWinding; }
    size_t GetDepthStencilStateCount() const { return m_DepthStencilStates.size(); }
    size_t GetVertexDeclarationCount() const { return m_VertexDeclarations.GetCount(); }
    ConstantBufferRing& GetConstantBuffers() { return m_ConstantBuffers; }
    mtl::Buffer* GetDefaultAttributeBuffer() const { return m_DefaultAttributes.Get(); }
    const VertexChannelsLayout::Channel& GetDefaultChannel() const { return m_DefaultChannel; }
    // The frame whose display records BeginFrame last took (-1 before the first).
    int32_t GetLastRefreshedFrame() const { return m_LastRefreshedFrame; }

protected:
    GpuProgram* CreateApiGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output) override;

private:
    bool ReadbackIntoView(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                          const ImageView& destination, int32_t destX, int32_t destY);

    template <class Desc, class State>
    struct InterningMap {
        struct Less {
            bool operator()(const Desc& a, const Desc& b) const { return GfxStateLess(a, b); }
        };
        std::map<Desc, std::unique_ptr<State>, Less> states;
        State* Intern(const Desc& description) {
            std::unique_ptr<State>& entry = states[description];
            if (!entry) {
                entry = std::make_unique<State>();
                entry->sourceState = description;
            }
            return entry.get();
        }
    };
    struct KeyLess {
        bool operator()(const DepthStencilKeyMetal& a, const DepthStencilKeyMetal& b) const {
            return std::memcmp(&a, &b, sizeof(DepthStencilKeyMetal)) < 0;
        }
    };

    // Writes the bound programs' values: the whole pass from the sheet, or only what the sheet holds.
    void ApplyBoundPrograms(const ShaderPropertySheet* properties, const ShaderPropertySheet* globals,
                            bool overridingOnly);

    static constexpr int32_t kBoundTextureUnits = 32;
    using SamplerKey = std::array<uint8_t, 8>;

    ConstantBufferRing m_ConstantBuffers;
    std::map<SamplerKey, mtl::Ref<mtl::SamplerState>> m_SamplerStates;
    uint32_t m_BoundTextures[6][kBoundTextureUnits] = {};
    int32_t m_BoundSamplers[6][kBoundTextureUnits] = {};
    InterningMap<GfxBlendState, DeviceBlendState> m_BlendStates;
    InterningMap<GfxDepthState, DeviceDepthState> m_DepthStates;
    InterningMap<GfxStencilState, DeviceStencilState> m_StencilStates;
    InterningMap<GfxRasterState, DeviceRasterState> m_RasterStates;
    std::map<DepthStencilKeyMetal, mtl::Ref<mtl::DepthStencilState>, KeyLess> m_DepthStencilStates;
    struct PipelineKeyLess {
        bool operator()(const RenderPipelineKeyMetal& a, const RenderPipelineKeyMetal& b) const {
            return std::memcmp(&a, &b, sizeof(RenderPipelineKeyMetal)) < 0;
        }
    };
    std::map<RenderPipelineKeyMetal, mtl::Ref<mtl::RenderPipelineState>, PipelineKeyLess> m_PipelineStates;
    int32_t m_DepthStencilLabelCount = 0;

    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    int32_t m_StencilRef = -1;
    bool m_RasterDirty = true;
    bool m_DepthStencilDirty = true;
    bool m_TexturesDirty = true;
    bool m_InvertWinding = false;
    bool m_Wireframe = false;
    bool m_SRGBWrite = false;

    // What the draws last sent: the vertex buffers at Metal buffer indices 1 to 4 and the pipeline.
    mtl::Buffer* m_BoundVertexBuffers[4] = {};
    int64_t m_BoundVertexOffsets[4] = {-1, -1, -1, -1};
    const mtl::RenderPipelineState* m_LastPipeline = nullptr;
    // Programs and their parameters by stage (index 1 vertex, 2 fragment).
    GpuProgramMetal* m_Programs[6] = {};
    const GpuProgramParameters* m_ProgramParameters[6] = {};
    bool m_ConstantsRefused = false;

    VertexDeclarationCacheMetal m_VertexDeclarations;
    RectInt m_Viewport, m_Scissor; // as the callers gave them
    mtl::Ref<mtl::Buffer> m_DefaultAttributes;
    VertexChannelsLayout::Channel m_DefaultChannel;
    int32_t m_LastRefreshedFrame = -1;

    Matrix4x4f m_World;
    Matrix4x4f m_WorldView;
    Matrix4x4f m_Projection;
    uint32_t m_TransformDirty = 0; // bit 0 world, bit 1 view, bit 2 projection
};

// The device for renderer 16, or null when the shell has no Metal device (nothing is logged then).
GfxDevice* CreateGfxDeviceMetal();
// Fills the capabilities record for the shell's Metal device.
void InitMetalGraphicsCaps(GraphicsCaps& caps);

// --- Render surfaces ---
mtl::PixelFormat MetalRenderTextureFormatToPixelFormat(int32_t format, bool sRGB);
// The texture format a readback of that pixel format gives.
int32_t MetalPixelFormatToTextureFormat(mtl::PixelFormat format);
// Makes the surface's texture (registered under its id) from a descriptor it answers (null on failure).
mtl::Ref<mtl::TextureDescriptor> MetalCreateSurfaceTexture(RenderSurfaceMetal& surface, mtl::PixelFormat format);
// Reads a region (origin bottom-left) of the surface's resolve texture or texture into the image, rows
// top first, after all work so far completed; the command buffer is gone afterwards. False when there is
// no texture or the region lies outside it.
bool MetalReadbackRenderTarget(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                               ImageBuffer& image);

// What the shell knows of a surface it wraps around its drawable.
struct MetalExternalSurfaceDesc {
    int32_t width = 0, height = 0, volumeDepth = 1, samples = 1;
    bool backBuffer = false;
};
// The surface's texture id, or a new one from the device when it has none; the texture is registered
// under it.
uint32_t MetalRegisterExternalTexture(RenderSurfaceBase* surface, mtl::Texture* texture);
// Fills a record (allocated when null) for the shell's textures; flag 64 makes a texture-less surface.
// The shell stores its textures into the record afterwards.
RenderSurfaceBase* MetalSetupExternalSurface(RenderSurfaceBase* surface, bool color, int32_t dimension,
                                             uint32_t textureID, mtl::PixelFormat format, uint32_t flags,
                                             const MetalExternalSurfaceDesc& desc);
RenderSurfaceBase* MetalCreateTexturelessSurface(bool color, const MetalExternalSurfaceDesc& desc);

// --- The frame as the shell drives it, and the passes ---
// Opens the frame with the display's colour and depth records: next frame number, command buffer,
// back buffer bound with its clears.
void MetalBeginFrame(RenderSurfaceBase* color, RenderSurfaceBase* depth);
// Detaches the frame's command buffer (null when there was none) for the shell to commit; its
// completion stores the frame number as completed.
mtl::Ref<mtl::CommandBuffer> MetalEndFrame();
mtl::CommandBuffer* MetalGetCurrentCommandBuffer();
void MetalEnsureCommandBuffer();
// clearFlags: bit 0 colour, bit 1 depth, bit 2 stencil.
void MetalBeginRenderPass(uint32_t clearFlags, const float color[4], int32_t stencil, float depth);
void MetalEnsureRenderPass();
void MetalEndRenderPass();
void MetalSetActiveRenderTargets(const RenderTargetSetup& setup);
void MetalSetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
