#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"
#include "Runtime/GfxDevice/opengles/RenderSurfaceGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include <map>
#include <memory>
#include <vector>

class ContextManagerGLES;
class DataBufferGLES;
class FramebufferStateGLES;

// A compute program's value uniform as SetComputeUniform receives it (the parameter description).
enum : int32_t { kComputeUniformFloat = 0, kComputeUniformInt = 1, kComputeUniformUInt = 5 };
struct ComputeUniformGLES {
    int32_t location;
    int32_t baseType; // kComputeUniform*
    int32_t rows;     // 1 for scalars and vectors
    int32_t columns;
    int32_t arraySize; // 1 for a single value
};
// What one dispatch reads and writes (UpdateComputeResources' first argument). A written entry with a
// negative binding is an image at unit (binding without its sign bit) and names a texture id.
struct ComputeResourcesGLES {
    struct Texture {
        int32_t unit;
        uint32_t textureID;
        int32_t dimension;
        int32_t samplerKind;
    };
    struct Buffer {
        int32_t binding;
        uint32_t id;
        // Written buffers with an append/consume counter: its atomic-counter binding point and byte offset.
        int32_t counterBinding = -1;
        int32_t counterOffset = -1;
    };
    const Texture* textures = nullptr;
    int32_t textureCount = 0;
    const Buffer* reads = nullptr;
    int32_t readCount = 0;
    const Buffer* writes = nullptr;
    int32_t writeCount = 0;
};
// One kernel's tables of a compute shader as ResolveComputeProgramResources fills them (names are
// shader property name ids).
struct ComputeKernelTablesGLES {
    struct Binding {
        int32_t name;
        int32_t binding;
    };
    struct ConstantBuffer {
        int32_t name;
        uint32_t value; // low 16 bits: the binding
    };
    struct BindingEntry {
        int32_t kind; // 4: a constant buffer
        int32_t binding;
    };
    struct Texture {
        int32_t name;
        int32_t binding;
        int32_t sampler; // -1: the texture's own sampling
        uint32_t flags;
    };
    std::vector<ConstantBuffer> constantBuffers;
    std::vector<BindingEntry> constantBufferBindings; // one per constant buffer
    std::vector<Texture> textures;
    std::vector<Binding> buffers;
    std::vector<Binding> uniformBlocks;
};
// The members of a named uniform block, shared by the kernels that use it.
struct ComputeMemberGroupGLES {
    int32_t name;
    int32_t size;
    std::vector<GpuProgramParameters::ValueParameter> members;
};
struct ComputeValueUniformGLES {
    int32_t name;
    int32_t location;
    int32_t type;
    int32_t rows;
    int32_t columns;
    int32_t arraySize;
};

class GlslGpuProgramGLES;

// The graphics device over OpenGL ES 2.0 and 3.x (and desktop core GL): the GL API object, the device
// state record with its four state-object caches, the context manager and the constant-buffer set. Made
// by CreateGfxDeviceGLES for renderers 8, 11 and 17; used by one thread at a time, the one that owns
// the GL context (ownership moves through Release/AcquireThreadOwnership).
class GfxDeviceGLES final : public GfxThreadableDevice {
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // Second-phase construction: creates the master context and fills the capabilities. Always true.
    bool Init(int32_t level);
    void OnContextCreatedOrMadeCurrent(uintptr_t contextKey);

    // --- Lifecycle ---
    void ForgetCachedState() override;
    void BeginNativeAccess() override;
    void EndNativeAccess() override;
    int32_t GetGlLevel() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override;
    bool PresentsAtFrameEnd() const override { return true; }
    void FinishRendering() override;
    bool IsValidState() override { return true; }
    bool HandleInvalidState() override;
    void ReloadResources() override;
    void ReleaseThreadOwnership() override;
    void AcquireThreadOwnership() override;
    void ResetDefaultState(bool full) override;
    void InitDevice(int32_t glLevel) override { Init(glLevel); }
    int32_t QueryContextValue() const override;
    void SetContextSwitch(bool lineSmoothing) override;

    // --- Render states ---
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void BlendBarrier() override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_State.sRGBWrite = enable; }
    bool GetSRGBWrite() override { return false; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetWorldNegativeScale(bool negative) override;

    // --- Transforms, viewport and scissor ---
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_BuiltinParams.matrices[kBuiltinMatrixView]; }
    const Matrix4x4f& GetProjectionMatrix() const override {
        return m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return GetProjectionMatrix(); }
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }

    // --- Textures, programs, surfaces (the parts the later layers fill are marked there) ---
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, float mipBias, bool hasMipMap, bool sRGB,
                          int32_t depthCompareMode) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    bool IsShaderActive(int32_t stage) const override;
    void DestroySubProgram(SubProgramRecord* subProgram) override { delete subProgram; }
    // Text sub-programs (type 0) that reach this device passed the shader-platform filter: GLSL for it.
    GpuProgram* CreateGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int32_t GetDefaultRenderTextureFormat() const override;
    void SetColorWriteSwitch(bool on) override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int32_t GetActiveRenderTargetCount() const override;
    RenderSurfaceBase* GetBackBufferColorSurface() override;
    RenderSurfaceBase* GetBackBufferDepthSurface() override;
    int32_t GetRenderSurfaceSize() const override { return sizeof(RenderSurfaceGLES); }
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    // Records for the platform shell (freed with FreeRenderSurface, or DestroyRenderSurface for shell
    // surfaces): a back-buffer record without storage of its own, and a surface the shell creates itself,
    // completed as a render texture's surface is (format: a RenderTextureFormat, or a depth format).
    RenderSurfaceBase* CreateBackBufferSurfaceRecord(bool color, int32_t width, int32_t height);
    struct ShellSurfaceDesc {
        bool color;
        uint32_t textureID;
        uint32_t flags;
        int32_t dimension, width, height, depth, samples, format;
    };
    RenderSurfaceBase* CreateShellSurfaceRecord(const ShellSurfaceDesc& desc);
    // A record over a GL texture or renderbuffer the shell owns (the existing record is updated, null
    // makes one): a texture gets a texture id mapped to its name. The device makes and deletes no storage
    // for it; ForgetWrappedSurface drops the framebuffers that use it and frees the record.
    struct WrappedSurfaceDesc {
        int32_t width, height, depth, samples;
        bool backBuffer;
    };
    RenderSurfaceBase* WrapGLSurface(RenderSurfaceBase* existing, bool color, uint32_t texture, uint32_t renderbuffer,
                                     uint32_t internalFormat, const WrappedSurfaceDesc& desc);
    void ForgetWrappedSurface(RenderSurfaceBase* surface);
    void SetSurfaceFlags(RenderSurfaceBase*, int32_t, int32_t) override {}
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
    void UnregisterNativeTexture(uint32_t textureID) override;
    intptr_t GetNativeTexturePointer(uint32_t textureID) override;
    TileSize CreateSparseTexture(uint32_t textureID, int32_t width, int32_t height, int32_t format,
                                 int32_t mipCount) override;
    void UploadSparseTextureTile(uint32_t textureID, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data,
                                 size_t size) override;
    void SetTextureName(uint32_t textureID, const char* name) override;

    // --- Compute and random-write targets ---
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& handle) override;
    // kernel: a ComputeKernelTablesGLES; constantBufferGroups: a std::vector<ComputeMemberGroupGLES>;
    // valueUniforms: a std::vector<ComputeValueUniformGLES>.
    void ResolveComputeProgramResources(ComputeProgramHandle handle, void* kernel, void* constantBufferGroups,
                                        void* valueUniforms, bool resolved) override;
    void SetComputeUniform(ComputeProgramHandle handle, const void* parameter, size_t byteSize,
                           const void* data) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* outIDs) override;
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* ids) override;
    void UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    // A buffer of a program's value stream, bound for the next draws at its storage binding (and counter).
    void BindComputeBufferForDraw(ComputeBufferID id, int32_t binding, int32_t counterBinding, int32_t counterOffset);
    // resources: a ComputeResourcesGLES; the other two are not used.
    void UpdateComputeResources(const void* resources, const void* samplers, const void* buffers) override;
    void DispatchComputeProgram(ComputeProgramHandle handle, int32_t x, int32_t y, int32_t z) override;
    void SetRandomWriteTargetTexture(int32_t index, uint32_t textureID) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID id) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) override;
    bool ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;

    // --- Geometry and draws ---
    IndexBuffer* CreateIndexBuffer() override;
    VertexBuffer* CreateVertexBuffer() override;
    void UpdateBuffer(GfxBuffer* buffer, int32_t mode, int32_t label, size_t size, const void* data,
                      uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& layout) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID argumentBuffer, uint32_t offset) override;
    // Skinning by transform feedback, where the capabilities have it (no pose buffer otherwise).
    GPUSkinPoseBuffer* CreateGPUSkinningPoseBuffer() override;
    void DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, int32_t vertexCount, VertexBuffer* boneInfluences,
                   GPUSkinPoseBuffer* poseBuffer, VertexBuffer* destination, int32_t bonesPerVertex,
                   uint32_t channelMask, bool flush) override;
    DynamicVBO* CreateDynamicVBO() override;
    // The frame tells the dynamic VBO its number; this device has none yet, so there is nobody to tell.
    void NotifyDynamicVBOFrame(uint16_t frameNumber) override;
    void BufferHint(int32_t constantBufferName, int32_t size) override;

    // The program and parameters the next draws use (null when none).
    GlslGpuProgramGLES* GetCurrentProgram() const { return m_Program; }
    const GpuProgramParameters* GetCurrentProgramParameters() const { return m_ProgramParameters; }
    size_t GetVertexDeclarationCount() const { return m_VertexDeclarations.GetCount(); }

    // --- The GL layer's view ---
    GLApiGLES& GetApi() { return m_Api; }
    DeviceStateGLES& GetState() { return m_State; }
    ContextManagerGLES& GetContextManager() { return *m_Contexts; }
    FramebufferStateGLES& GetFramebufferState();
    UniformBufferSetGLES& GetConstantBuffers() { return m_ConstantBuffers; }
    // Sends the default render state and makes the default state objects current.
    void ResetDeviceStateRecord();
    void ResetDeviceTextureUnits();
    // Colour surfaces whose mip maps are made once they stop being render targets.
    void QueueAutomaticMips(RenderSurfaceGLES* surface);
    void GenerateQueuedMips();
    void ForgetQueuedMips(RenderSurfaceGLES* surface);
    size_t GetBlendStateCount() const { return m_BlendStates.size(); }
    size_t GetRasterStateCount() const { return m_RasterStates.size(); }

    const DeviceDepthStateGLES* GetDepthStateWithWrite(const DeviceDepthStateGLES* state, bool write);
    const DeviceStencilStateGLES* GetStencilStateWithWriteMask(const DeviceStencilStateGLES* state, uint8_t mask);

protected:
    GpuProgram* CreateApiGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output) override;

private:
    template <class Desc, class State>
    struct StateCache {
        struct Less {
            bool operator()(const Desc& a, const Desc& b) const { return GfxStateLess(a, b); }
        };
        std::map<Desc, std::unique_ptr<State>, Less> states;
        size_t size() const { return states.size(); }
        // The object of a description, made (and its GL values filled by `fill`) on first request.
        template <class Fill>
        State* Get(const Desc& description, Fill fill) {
            std::unique_ptr<State>& entry = states[description];
            if (!entry) {
                entry = std::make_unique<State>();
                entry->sourceState = description;
                fill(*entry);
            }
            return entry.get();
        }
    };
    void ApplyFrontFace();
    // The GL name of a texture id's record, creating the record and a texture of the dimension as needed.
    uint32_t GetOrCreateTextureName(uint32_t textureID, int32_t dimension);
    void BindTextureForWork(uint32_t name, int32_t dimension);
    void ForgetTextureRecord(uint32_t textureID);
    uint64_t GetTextureEpoch(uint32_t textureID) const;
    // An append/consume counter's atomic-counter binding point and byte offset (-1: none).
    struct CounterBinding {
        int32_t point, offset;
    };
    void BindComputeBuffer(ComputeBufferID id, int32_t binding, bool write, bool markUsed,
                           CounterBinding counter = {-1, -1}, bool resetCounter = false);
    void BindCounter(ComputeBufferID id, CounterBinding counter, bool reset);
    void BindImageTexture(int32_t unit, uint32_t textureID);
    void SetRandomWriteTarget(int32_t index, uint32_t textureID, ComputeBufferID bufferID);
    void BindRandomWriteTargets();
    void ReleaseComputeResources();
    bool CreateSurfaceObjects(RenderSurfaceGLES* surface, int32_t row);
    void CreateSurfaceStorage(RenderSurfaceGLES* surface);
    // Resolves a multisampled surface bound to the current framebuffer into the destination's storage.
    void ResolveSurface(RenderSurfaceGLES* source, RenderSurfaceGLES* destination);
    // Uploads every face and level of a whole image, converting or decoding what GL cannot take as it is.
    void UploadTextureImage(uint32_t name, int32_t dimension, int32_t format, const uint8_t* pixels, size_t faceSize,
                            int32_t width, int32_t height, int32_t depth, int32_t mipCount, int32_t colorSpace);
    void ReleaseSamplers();
    void MakeProgramCurrent(GpuProgram* program, const GpuProgramParameters* parameters);
    void UploadBuiltinMatrix(int32_t index, const Matrix4x4f& matrix);
    // Buffers the engine did not delete before the device goes.
    void DeleteRemainingBuffers();
    // The pending target's first colour and depth surfaces: what the state setters test for storage.
    const RenderSurfaceBase* PendingColor() const;
    const RenderSurfaceBase* PendingDepth() const;

    GLApiGLES m_Api;
    DeviceStateGLES m_State;
    std::unique_ptr<ContextManagerGLES> m_Contexts;
    FramebufferStateGLES* m_Framebuffers = nullptr; // the current context's, null between contexts
    UniformBufferSetGLES m_ConstantBuffers;
    StateCache<GfxBlendState, DeviceBlendStateGLES> m_BlendStates;
    StateCache<GfxDepthState, DeviceDepthStateGLES> m_DepthStates;
    StateCache<GfxStencilState, DeviceStencilStateGLES> m_StencilStates;
    StateCache<GfxRasterState, DeviceRasterStateGLES> m_RasterStates;
    dynamic_array<RenderSurfaceGLES*> m_MipQueue{kMemGfxDevice};
    Matrix4x4f m_World;
    Matrix4x4f m_WorldView;
    bool m_WorldViewDirty = true;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    bool m_Initialized = false;
    GlslGpuProgramGLES* m_Program = nullptr;
    const GpuProgramParameters* m_ProgramParameters = nullptr; // its built-in matrix table too
    VertexDeclarationCacheGLES m_VertexDeclarations;
    struct SparseTextureGLES {
        int32_t width, height, tileWidth, tileHeight, sparseLevels, formatRow;
    };
    std::map<uint32_t, SparseTextureGLES> m_SparseTextures;
    // Texture id -> the barrier epoch of its last GPU write; render-texture format of render textures.
    std::map<uint32_t, uint64_t> m_TextureEpochs;
    std::map<uint32_t, int32_t> m_RenderTextureFormats;
    struct ComputeBufferGLES {
        DataBufferGLES* buffer = nullptr;
        size_t count = 0, stride = 0;
        uint32_t flags = 0;
        uint64_t writtenEpoch = 0;
        // Append and counter buffers: the counter's own 4 bytes, where it was last bound, and the slot of
        // the shared counter buffer it occupies (-1 none).
        DataBufferGLES* counter = nullptr;
        CounterBinding counterBinding{-1, -1};
        int32_t slot = -1;
        uint64_t lastBoundEpoch = 0;
    };
    std::map<ComputeBufferID, ComputeBufferGLES> m_ComputeBuffers;
    // 256 four-byte counters that the atomic-counter binding points read; the table says whose counter
    // each slot holds (0 none).
    static constexpr int32_t kCounterSlots = 256;
    DataBufferGLES* m_SharedCounters = nullptr;
    ComputeBufferID m_CounterSlots[kCounterSlots] = {};
    std::map<ComputeBufferID, DataBufferGLES*> m_ComputeConstantBuffers;
};

// The device for renderer 8, 11 or 17; null for other renderers. The level follows the renderer (and,
// for 11, the platform's chosen interface).
GfxDevice* CreateGfxDeviceGLES(int32_t renderer);

// --- The platform's context services, replaceable (the shell installs its own; the default is the
// headless EGL context) ---
struct GLESContextServices {
    bool (*createMasterContext)(int32_t apiVersion);
    bool (*makeMasterContextCurrent)();
    void (*clearCurrentContext)();
    // True when the query worked; *lost tells whether the context was lost.
    bool (*queryContextLost)(bool* lost);
    void (*releaseMasterContext)();
    void (*presentFrame)(const GfxDeviceStats& stats);
};
void SetGLESContextServices(const GLESContextServices& services);
const GLESContextServices& GetGLESContextServices();
void ResetGLESContextServices();
