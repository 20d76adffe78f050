#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

// The device of runs without graphics (renderer 4): every operation gives a neutral answer, state
// objects are cached per description, surfaces are memory only, the dynamic vertex buffer lives in
// memory, and draws are recorded so that tests can read them.
class GfxDeviceNull : public GfxThreadableDevice {
public:
    // One draw as the device saw it, with a copy of the vertices of its range and of its indices;
    // dynamic draws are those of the dynamic vertex buffer.
    struct DrawRecord {
        bool dynamic = false;
        int32_t topology = 0;
        uint32_t vertexCount = 0;
        uint32_t indexCount = 0;
        uint32_t vertexStride = 0;
        uint32_t channelMask = 0;
        std::vector<uint8_t> vertices;
        std::vector<uint16_t> indices;
    };

    GfxDeviceNull();
    ~GfxDeviceNull() override;

    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; }
    void SetRasterState(const DeviceRasterState* state) override { m_Raster = state; }
    void SetDepthState(const DeviceDepthState* state) override { m_Depth = state; }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override {
        m_Stencil = state;
        m_StencilRef = stencilRef;
    }
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override { m_UserBackfaceMode = enable; }
    void SetForceCullMode(int32_t cullMode) override { m_ForceCullMode = cullMode; }
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override { m_World = matrix; }
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParams.matrices[kBuiltinMatrixView]; }
    const Matrix4x4f& GetProjectionMatrix() const override {
        return m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetWorldNegativeScale(bool negative) override { m_NegativeScale = negative; }
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override {
        m_Scissor = rect;
        m_ScissorEnabled = true;
    }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(int32_t /*textureID*/, int32_t /*dimension*/, int32_t /*filterMode*/, int32_t /*wrapMode*/,
                          int32_t /*anisoLevel*/, float /*mipBias*/, bool /*hasMipMap*/, bool /*sRGB*/,
                          int32_t /*depthCompareMode*/) override {}
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    bool IsShaderActive(int32_t stage) const override;
    void DestroySubProgram(SubProgramRecord* subProgram) override { delete subProgram; }
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t mode, int32_t usage, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* /*source*/, RenderSurfaceBase* /*destination*/) override {}
    void DiscardContents(RenderSurfaceBase*& surface) override {
        if (surface != nullptr) {
            surface->loadAction = 2;
        }
    }
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveTargets.depth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveTargets.colorCount; }
    int32_t GetRenderSurfaceSize() const override { return sizeof(RenderSurfaceBase); }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* /*surface*/, int32_t /*format*/) override { return true; }
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* /*surface*/, int32_t /*depthFormat*/) override { return true; }
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* /*surface*/) override {}
    void SetSurfaceFlags(RenderSurfaceBase* /*surface*/, int32_t /*flags*/, int32_t /*keepFlags*/) override {}
    void UploadTexture2D(uint32_t textureID, int32_t dimension, const uint8_t* pixels, size_t size, int32_t format,
                         int32_t width, int32_t height, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override;
    void UploadTextureSubData2D(uint32_t /*textureID*/, const uint8_t* /*pixels*/, size_t /*size*/, int32_t /*mip*/,
                                int32_t /*x*/, int32_t /*y*/, int32_t /*width*/, int32_t /*height*/,
                                int32_t /*format*/) override {}
    void UploadTextureCube(uint32_t textureID, const uint8_t* pixels, size_t faceSize, size_t size, int32_t edge,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override;
    void UploadTexture3D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(uint32_t textureID) override { TextureIdMap::Remove(textureID); }
    bool PresentsAtFrameEnd() const override { return true; }
    void BeginFrame() override { m_InsideFrame = true; }
    void EndFrame() override { m_InsideFrame = false; }
    void PresentFrame() override { ++presentedFrames; }
    bool IsValidState() override { return true; }
    void FinishRendering() override {}
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) override;
    bool ReadbackImage(void* /*image*/, int32_t /*left*/, int32_t /*bottom*/, int32_t /*width*/, int32_t /*height*/,
                       int32_t /*destX*/, int32_t /*destY*/) override {
        return false;
    }
    void GrabIntoRenderTexture(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/, int32_t /*x*/, int32_t /*y*/,
                               int32_t /*width*/, int32_t /*height*/) override {}
    void BeforeDrawCall() override {}
    void ReloadResources() override;
    DynamicVBO* CreateDynamicVBO() override;
    void InitDevice(int32_t /*glLevel*/) override {}
    int32_t QueryContextValue() const override { return 0; }
    void SetContextSwitch(bool /*enable*/) override {}

    // What tests read.
    std::vector<DrawRecord> draws;
    std::vector<std::string> log;
    int32_t presentedFrames = 0;
    const DeviceBlendState* GetBoundBlendState() const { return m_Blend; }
    const DeviceRasterState* GetBoundRasterState() const { return m_Raster; }
    const DeviceDepthState* GetBoundDepthState() const { return m_Depth; }
    const DeviceStencilState* GetBoundStencilState() const { return m_Stencil; }
    int32_t GetStencilRef() const { return m_StencilRef; }
    bool IsWorldNegativeScale() const { return m_NegativeScale; }
    size_t GetBlendStateCount() const { return m_BlendStates.size(); }
    // True while the dynamic vertex buffer draws a chunk (its draws are recorded with the chunk's
    // channel mask).
    bool IsDrawingDynamicChunk() const { return m_DrawingDynamicChunk; }
    void SetDrawingDynamicChunk(bool drawing, uint32_t channelMask) {
        m_DrawingDynamicChunk = drawing;
        m_DynamicChannelMask = channelMask;
    }

private:
    template <class Desc, class State>
    struct StateCache {
        struct Less {
            bool operator()(const Desc& a, const Desc& b) const { return GfxStateLess(a, b); }
        };
        std::map<Desc, std::unique_ptr<State>, Less> states;
        State* Get(const Desc& desc) {
            std::unique_ptr<State>& state = states[desc];
            if (!state) {
                state = std::make_unique<State>(State{desc});
            }
            return state.get();
        }
        size_t size() const { return states.size(); }
    };
    class DeclarationCache : public VertexDeclarationCache {
    public:
        ~DeclarationCache() override { Clear(); }

    protected:
        VertexDeclaration* CreateVertexDeclaration(const VertexChannelsLayout& layout) override {
            return new VertexDeclaration(layout);
        }
        void DestroyVertexDeclaration(VertexDeclaration* declaration) override { delete declaration; }
    };
    struct NullBufferData {
        std::vector<uint8_t> bytes;
        bool mapped = false;
    };

    StateCache<GfxBlendState, DeviceBlendState> m_BlendStates;
    StateCache<GfxDepthState, DeviceDepthState> m_DepthStates;
    StateCache<GfxStencilState, DeviceStencilState> m_StencilStates;
    StateCache<GfxRasterState, DeviceRasterState> m_RasterStates;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    int32_t m_StencilRef = 0;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_NegativeScale = false;
    bool m_ScissorEnabled = false;
    RectInt m_Viewport;
    RectInt m_Scissor;
    Matrix4x4f m_World;
    Matrix4x4f m_WorldView;
    GpuProgram* m_Programs[kShaderStageCount] = {};
    GpuProgramParameters* m_Parameters[kShaderStageCount] = {};
    RenderTargetSetup m_ActiveTargets;
    DeclarationCache m_Declarations;
    std::map<const GfxBuffer*, NullBufferData> m_BufferData;
    bool m_DrawingDynamicChunk = false;
    uint32_t m_DynamicChannelMask = 0;
};
