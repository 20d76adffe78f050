#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ThreadedResources.h"
#include "Runtime/GfxDevice/threaded/ThreadedStream.h"
#include "Runtime/Threads/StreamRing.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <map>

class GfxDeviceWorker;
class ThreadedDisplayList;
class ThreadedDynamicVBO;

// One value of a captured display list that is refreshed from the property sheet at each replay.
struct DisplayListPatch {
    int32_t sheetIndex;   // the value's property index in the sheet at capture, or -1
    int32_t name;         // property name id; 2^30 and above (but -1) is a built-in's index in the low 30 bits
    int64_t dataOffset;   // where the value sits in the captured bytes
    int32_t textureIndex; // texture kind only: the binding's unit and sampler
    int32_t samplerIndex;
};
enum DisplayListPatchKind : int32_t {
    kPatchFloat = 0,   // 4 bytes
    kPatchVector = 1,  // 16 bytes
    kPatchMatrix = 2,  // 64 bytes
    kPatchTexture = 3, // 12 bytes: a texture binding
    kPatchInteger = 4, // 4 bytes, from the sheet only
    kPatchKindCount = 5,
};
constexpr uint32_t kPatchValueSize[kPatchKindCount] = {4, 16, 64, 12, 4};

// One of the client's two command queues: the main ring (cross-thread when threaded) and the capture ring.
struct ClientQueue {
    StreamRing ring;
    dynamic_array<DisplayListPatch> patches[kPatchKindCount] = {
        dynamic_array<DisplayListPatch>(kMemGfxThread), dynamic_array<DisplayListPatch>(kMemGfxThread),
        dynamic_array<DisplayListPatch>(kMemGfxThread), dynamic_array<DisplayListPatch>(kMemGfxThread),
        dynamic_array<DisplayListPatch>(kMemGfxThread)};
    // References a capture took for objects named in its bytes (nested lists, shared sheets); the list
    // made from the capture gives them back when it goes.
    dynamic_array<ThreadSharedObject*> held{kMemGfxThread};
    bool doNotKeep = false; // a capture with this set is run once and not kept
    bool stageInfoValid = false;
    uint8_t stageActive[kShaderStageCount] = {};
    int32_t stencilRefBits = 0;
};

// The graphics device rendering code sees when the device runs threaded. Each operation is answered from
// the client's mirror, written into the command stream for the worker (while serializing), or called on
// the real device (when not threaded, or while the calling thread holds the device). Resources are
// handed out as proxies the worker fills in stream order.
class GfxDeviceClient final : public GfxDevice {
public:
    GfxDeviceClient(bool threaded, uint32_t creationFlags);
    ~GfxDeviceClient() override;

    // Device creation: the worker made the real device (null with creation flag 8).
    void AttachRealDevice(GfxDevice* realDevice);
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    bool IsThreaded() const { return m_Threaded; }
    bool IsSerializing() const { return m_Serializing; }
    StreamRing& GetCurrentRing() const { return *m_CurrentRing; }
    ClientQueue& GetCurrentQueue() const { return *m_CurrentQueue; }
    StreamRing& GetMainRing() { return m_Queues[0].ring; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    void SetUsePreCreatedStates(bool use) { m_UsePreCreatedStates = use; }

    // Display lists: everything of classes 2 and 4 (and 3 when threaded) goes into the capture ring.
    virtual bool BeginDisplayListCapture();
    // Plays the new list once with properties; false and null when it must not be kept.
    virtual bool EndDisplayListCapture(ThreadedDisplayList** outList, const ShaderPropertySheet* properties);

    // --- The device face ---
    void ForgetCachedState() override;
    void BeginNativeAccess() override {}
    void EndNativeAccess() override {}
    int32_t GetGlLevel() const override { return m_RealDevice != nullptr ? m_RealDevice->GetGlLevel() : 0; }
    void SetDeviceValue(int32_t value) override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetProjectionFlipY(bool flip) override;
    void BlendBarrier() override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetStencilRefBits(int32_t bits) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetUserBackfaceMode(bool enable) override;
    void SetForceCullMode(int32_t cullMode) override;
    void SetWireframe(bool wire) override;
    bool GetWireframe() const override { return m_Wireframe; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override { return m_World; }
    const Matrix4x4f& GetViewMatrix() const override { return m_View; }
    const Matrix4x4f& GetProjectionMatrix() const override { return m_Projection; }
    const Matrix4x4f& GetDeviceProjectionMatrix() const override { return m_DeviceProjection; }
    void SetLODFade(float fade) override;
    void SetWorldNegativeScale(bool negative) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorEnabled; }
    RectInt GetScissorRect() const override { return m_Scissor; }
    void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) override;
    void SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                          int32_t anisoLevel, float mipBias, bool hasMipMap, bool sRGB,
                          int32_t depthCompareMode) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
    bool IsShaderActive(int32_t stage) const override;
    void DestroySubProgram(SubProgramRecord* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void BufferHint(int32_t constantBufferName, int32_t size) override;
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
    void ScheduleGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count,
                              bool useSecondInstance) override;
    void ScheduleDynamicGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count, int32_t topology,
                                     DynamicVBOChunk* chunk) override;
    void PutGeometryJobFence(uint32_t fence) override;
    void EndGeometryJobFrame() override;
    void AddBatchStats(int32_t primitives, int32_t vertices, int32_t objects) override;
    void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t sourceChannels, uint32_t stride,
                              VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                              int32_t topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          int32_t transformFlags) override;
    void EndDynamicBatching(int32_t transformType) override;
    void AddDrawCallStats(int32_t primitives, int32_t vertices, int32_t objects) override;
    void AddPassStats() override;
    void ReleaseSharedMeshData(ThreadSharedObject* data) override;
    void ReleaseSharedTextureData(ThreadSharedObject* data) override;
    void ReleaseSharedJobData(ThreadSharedObject* data) override;
    GPUSkinPoseBuffer* CreateGPUSkinningPoseBuffer() override;
    void DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateGPUSkinningPoseBuffer(GPUSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount) override;
    void SkinOnGPU(const VertexStreamSource& source, int32_t vertexCount, VertexBuffer* boneInfluences,
                   GPUSkinPoseBuffer* poseBuffer, VertexBuffer* destination, int32_t bonesPerVertex,
                   uint32_t channelMask, bool flush) override;
    void SetRenderTargets(const RenderTargetSetup& setup) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void SurfaceHint() override;
    void SurfaceHint2(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveDepth; }
    int32_t GetActiveRenderTargetCount() const override { return m_ActiveColorCount; }
    int32_t GetCurrentTargetWidth() const override;
    int32_t GetCurrentTargetHeight() const override;
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int32_t GetRenderSurfaceSize() const override { return sizeof(ClientRenderSurface); }
    RenderSurfaceBase* AllocRenderSurface(bool color) override;
    void FreeRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) override;
    bool IsRenderTargetSizeSupported(int32_t width, int32_t height) const override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, int32_t flags, int32_t keepFlags) override;
    void RegisterNativeTexture(uint32_t textureID, intptr_t nativeTexture) override;
    void UnregisterNativeTexture(uint32_t textureID) override;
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
    TileSize CreateSparseTexture(uint32_t textureID, int32_t width, int32_t height, int32_t format,
                                 int32_t mipCount) override;
    void UploadSparseTextureTile(uint32_t textureID, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data,
                                 size_t size) override;
    // Answers true when threaded (the render thread decides), else asks the real device.
    bool PresentsAtFrameEnd() const override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame() override { PresentFrameToSurface(nullptr); }
    void PresentFrameToSurface(RenderSurfaceBase* surface) override;
    void NotifyDynamicVBOFrame(uint16_t frameNumber) override;
    bool IsValidState() override { return m_RealDevice == nullptr || m_RealDevice->IsValidState(); }
    bool HandleInvalidState() override;
    void ReservedHookA() override;
    void FinishRendering() override;
    uint32_t PushCpuFence() override;
    uint32_t PeekNextCpuFence() override;
    void WaitForCpuFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int32_t unit, float x, float y, float z) override;
    void ImmediateBegin(int32_t topology, const ChannelAssigns* channels) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) override;
    bool ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width,
                               int32_t height) override;
    void BeforeDrawCall() override;
    void ResetDefaultState(bool full) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float factor, float units) override;
    void SetTextureName(uint32_t textureID, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void ReloadResources() override {}
    void RenderHint() override;
    int32_t GetDefaultRenderTextureFormat() const override;
    int32_t GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeGfxDevice() override;
    intptr_t GetNativeTexturePointer(uint32_t textureID) override;
    void InvokeDeviceEventForAllPlugins(int32_t event) override;
    void InvokePluginCallback(void (*callback)(int32_t eventID), int32_t eventID) override;
    void SetComputeBufferData(ComputeBufferID id, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID id, void* destination, size_t size) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int32_t index, uint32_t textureID) override;
    void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID id) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    ComputeProgramHandle CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgramHandle& handle) override;
    void ResolveComputeProgramResources(ComputeProgramHandle handle, void* kernel, void* constantBufferGroups,
                                        void* valueUniforms, bool resolved) override;
    void CreateComputeConstantBuffers(int32_t count, const uint32_t* sizes, ComputeBufferID* outIDs) override;
    void DestroyComputeConstantBuffers(int32_t count, ComputeBufferID* ids) override;
    void CreateComputeBuffer(ComputeBufferID id, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID id) override;
    void SetComputeUniform(ComputeProgramHandle handle, const void* parameter, size_t byteSize,
                           const void* data) override;
    void UpdateComputeConstantBuffers(int32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) override;
    void UpdateComputeResources(const void* textures, const void* samplers, const void* buffers) override;
    void ComputeHint(ComputeProgramHandle handle) override;
    void DispatchComputeProgram(ComputeProgramHandle handle, int32_t x, int32_t y, int32_t z) override;
    void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) override;
    void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID argumentBuffer, uint32_t offset) override;
    void SetColorWriteSwitch(bool on) override;
    void NotifyStereoDevice1(intptr_t value) override;
    void NotifyStereoDevice2(intptr_t value) override;
    void NotifyStereoDevice3(intptr_t value) override;
    bool ReservedQueryE() const override;
    int64_t ReservedValueA() const override { return m_GpuProfilerTimer; }
    int64_t NotifyDisplayRendering(int32_t displayIndex) override;
    void AsyncUploadTimeSlice(int32_t timeSliceMS, int32_t bufferSizeMB) override;
    bool SyncAsyncUpload(void* uploadManager, void* request, uint32_t fence) override;
    void CopyBuiltinParamValues(const GfxDevice& other) override;
    DynamicVBO* CreateDynamicVBO() override;

    // The real compute constant-buffer cell behind a client id (null when unknown).
    ComputeConstantBufferCell* GetConstantBufferCell(ComputeBufferID id) const;

private:
    friend class ThreadedDisplayList;
    friend class ThreadedDynamicVBO;

    // A writer on the current ring; commands of the main ring only use GetMainWriter.
    CommandWriter Writer() { return CommandWriter(*m_CurrentRing, m_CaptureDepth > 0); }
    // Class 3: written when threaded, else run on the real device. Capture does not apply to a client
    // without a thread.
    bool WritesThreadedOnly() const { return m_Threaded; }
    // A synchronous command is written only where an answer can come back (not into a capture, whose
    // replay would write into a dead stack frame).
    bool CanWaitForReply() const;
    void WaitForReply();
    void WaitForPresent();
    bool IsWorkerBroken() const;
    void ReportWorkerStoppedOnce();
    void SetContentState(RenderSurfaceBase* surface, uint8_t state);
    void MarkDoNotKeep() { m_CurrentQueue->doNotKeep = true; }
    struct DescLess {
        template <class T>
        bool operator()(const T& a, const T& b) const {
            return GfxStateLess(a, b);
        }
    };
    template <class Record, class Desc>
    Record* FindOrCreateState(std::map<Desc, Record*, DescLess>& map, const Desc& desc, DeviceCommand command);
    // Packs one stage's values, the material's first and then the globals'. A capture packs the material's
    // alone, as patches: a replay refreshes them from the sheet it is played with.
    void WriteShaderStage(GpuProgramParameters& parameters, const ShaderPropertySheet* properties,
                          const ShaderPropertySheet* globals, bool capturing);
    void FillPreCreatedStates();
    void SendOwnershipCommand(DeviceCommand command);

    uint32_t m_CreationFlags = 0;
    bool m_Threaded = false;
    bool m_Serializing = false;
    bool m_UsePreCreatedStates = true;
    GfxDevice* m_RealDevice = nullptr;
    GfxDeviceWorker* m_Worker = nullptr;
    ClientQueue m_Queues[2];
    ClientQueue* m_CurrentQueue = &m_Queues[0];
    StreamRing* m_CurrentRing = &m_Queues[0].ring;
    int32_t m_CaptureDepth = 0;
    bool m_Capturing = false;

    std::map<GfxBlendState, ClientBlendState*, DescLess> m_BlendStates;
    std::map<GfxDepthState, ClientDepthState*, DescLess> m_DepthStates;
    std::map<GfxStencilState, ClientStencilState*, DescLess> m_StencilStates;
    std::map<GfxRasterState, ClientRasterState*, DescLess> m_RasterStates;
    bool m_HasPreCreatedStates = false;
    ClientBlendState m_PreBlend[16];
    ClientDepthState m_PreDepth[2][9];
    ClientRasterState m_PreRaster[3];
    ThreadedVertexDeclarationCache m_Declarations;

    Matrix4x4f m_World, m_View, m_Projection, m_DeviceProjection, m_WorldView;
    uint32_t m_MatrixDirty = 7; // bit 0 world, 1 view, 2 projection changed
    RectInt m_Viewport, m_Scissor;
    bool m_ScissorEnabled = false;
    RenderSurfaceBase* m_ActiveColor[kMaxSupportedRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 0;
    int32_t m_ActiveSetupFlags = 0;
    bool m_TrackSurfaceContents = true;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_RandomWriteActive = false;
    bool m_PresentOutstanding = false;
    uint32_t m_PresentCount = 0;
    uint32_t m_CpuFence = 0;
    int32_t m_OwnershipDepth = 0;
    int64_t m_GpuProfilerTimer = 0;
    bool m_ReportedWorkerStop = false;
    dynamic_array<uint8_t> m_PackScratch{kMemGfxThread};
    dynamic_array<ComputeConstantBufferCell*> m_ConstantBufferCells{kMemGfxThread};
};
