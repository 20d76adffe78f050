#pragma once

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class JobQueue;
class ShaderPropertySheet;
class ThreadSharedObject;
class GpuProgram;
class GpuProgramParameters;
struct CreateGpuProgramOutput;
class ImmediateModeData;

// A built-in texture value: the first four words of a property sheet's texture entry.
struct BuiltinTextureSlot {
    int32_t textureID = 0;
    int32_t dimension = 0;
    int32_t requiredDimension = 5;
    int32_t defaultTextureName = -1;
};

// The values the device supplies to shaders by built-in name, copied whole between devices.
struct BuiltinShaderParamValues {
    BuiltinShaderParamValues();
    Vector4f vectors[BuiltinShaderParamNames::kVectorCount];
    Matrix4x4f matrices[BuiltinShaderParamNames::kMatrixCount];
    BuiltinTextureSlot textures[BuiltinShaderParamNames::kTextureCount];
};

enum : int32_t {
    kBuiltinVectorLightPosition0 = 8,
    kBuiltinVectorProjectionParams = 38,
    kBuiltinVectorLODFade = 60,
    kBuiltinMatrixView = 0,
    kBuiltinMatrixProjection = 1,
    kBuiltinMatrixViewProjection = 2,
};

// Bit 2 of a transform type: mirrored (negative scale).
enum : int32_t { kTransformTypeOddNegativeScale = 4 };

// Hands out the fences of geometry jobs: the low 24 bits index the device's job table, the top 8 bits
// tell reused indices apart.
class GeometryJobFencePool {
public:
    uint32_t Create();
    // True when the pool knew the fence (it is then forgotten).
    bool Release(uint32_t fence);
    bool IsKnown(uint32_t fence) const;
    void Reset();
    static uint32_t Index(uint32_t fence) { return fence & 0xFFFFFFu; }

private:
    dynamic_array<uint8_t> m_Generation{kMemGfxDevice}; // per index; odd while handed out
    dynamic_array<uint32_t> m_Free{kMemGfxDevice};
};

// The one interface through which the engine renders. Back ends derive (through GfxThreadableDevice);
// headless runs use GfxDeviceNull. Every call is made on the device's thread.
class GfxDevice {
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;
    // The deleting destructor's form: destroys and frees the device.
    void DeleteDevice() { delete this; }

    virtual void ForgetCachedState();
    virtual void BeginNativeAccess();
    virtual void EndNativeAccess();
    virtual int32_t GetGlLevel() const { return 0; }
    virtual void SetDeviceValue(int32_t value) { m_DeviceValue = value; }
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) = 0;
    virtual void SetProjectionFlipY(bool flip);
    virtual void BlendBarrier() {}
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) = 0;
    // Bits callers OR into every stencil reference they pass to SetStencilState.
    virtual void SetStencilRefBits(int32_t bits) { m_StencilRefBits = bits; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetUserBackfaceMode(bool enable) = 0;
    virtual void SetForceCullMode(int32_t cullMode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() const = 0;
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetViewMatrix(const Matrix4x4f& matrix) = 0;
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix) = 0;
    virtual const Matrix4x4f& GetWorldViewMatrix() = 0;
    virtual const Matrix4x4f& GetWorldMatrix() const = 0;
    virtual const Matrix4x4f& GetViewMatrix() const = 0;
    virtual const Matrix4x4f& GetProjectionMatrix() const = 0;
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const = 0;
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool openGLConvention, bool invertY) const;
    virtual void SetLODFade(float fade);
    virtual void SetWorldNegativeScale(bool negative) = 0;
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;
    virtual void SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) = 0;
    // Sampling parameters of a texture; the last three values are the texture's own, passed through.
    virtual void SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                  int32_t anisoLevel, float mipBias, bool hasMipMap, bool sRGB,
                                  int32_t depthCompareMode) = 0;
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties);
    virtual GpuProgram* CreateGpuProgram(int32_t type, const char* source, CreateGpuProgramOutput& output);
    // A program reads each value from properties (the material's) first and from globals (the pass
    // context's) where properties lacks it; either may be null.
    virtual void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) = 0;
    virtual bool IsShaderActive(int32_t stage) const = 0;
    virtual void DestroySubProgram(SubProgramRecord* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);
    virtual void BufferHint(int32_t /*constantBufferName*/, int32_t /*size*/) {}
    virtual IndexBuffer* CreateIndexBuffer() { return nullptr; }
    virtual VertexBuffer* CreateVertexBuffer() { return nullptr; }
    virtual void UpdateBuffer(GfxBuffer* /*buffer*/, int32_t /*mode*/, int32_t /*usage*/, size_t /*size*/,
                              const void* /*data*/, uint32_t /*flags*/) {}
    virtual void* BeginBufferWrite(GfxBuffer* /*buffer*/, size_t /*offset*/, size_t /*size*/) { return nullptr; }
    virtual void EndBufferWrite(GfxBuffer* /*buffer*/, size_t /*bytesWritten*/) {}
    virtual void DeleteBuffer(GfxBuffer* /*buffer*/) {}
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelsLayout& /*layout*/) { return nullptr; }
    virtual void DrawBuffers(GfxBuffer* /*indexBuffer*/, const VertexStreamSource* /*streams*/, int32_t /*streamCount*/,
                             const DrawBuffersRange* /*ranges*/, int32_t /*rangeCount*/,
                             VertexDeclaration* /*declaration*/, const ChannelAssigns& /*channels*/) {}
    virtual void ScheduleGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count,
                                      bool useSecondInstance);
    virtual void ScheduleDynamicGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count,
                                             int32_t topology, DynamicVBOChunk* chunk);
    virtual void PutGeometryJobFence(uint32_t fence);
    virtual void EndGeometryJobFrame();
    virtual void AddBatchStats(int32_t primitives, int32_t vertices, int32_t objects);
    virtual void BeginDynamicBatching(const ChannelAssigns& channels, uint32_t sourceChannels, uint32_t stride,
                                      VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                      int32_t topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                  int32_t transformFlags);
    virtual void EndDynamicBatching(int32_t transformType);
    virtual void AddDrawCallStats(int32_t primitives, int32_t vertices, int32_t objects);
    virtual void AddPassStats();
    virtual void ReleaseSharedMeshData(ThreadSharedObject* data);
    virtual void ReleaseSharedTextureData(ThreadSharedObject* data);
    virtual void ReleaseSharedJobData(ThreadSharedObject* data);
    virtual GPUSkinPoseBuffer* CreateGPUSkinningPoseBuffer() { return nullptr; }
    virtual void DeleteGPUSkinningPoseBuffer(GPUSkinPoseBuffer* /*buffer*/) {}
    virtual void UpdateGPUSkinningPoseBuffer(GPUSkinPoseBuffer* /*buffer*/, const Matrix4x4f* /*bones*/,
                                             int32_t /*boneCount*/) {}
    // Skins the source vertices (position, then normal and tangent as the channel mask has them) with the
    // bone influences (index and weight per bone of each vertex) into the destination. Requests may be
    // held until one comes with `flush` set.
    virtual void SkinOnGPU(const VertexStreamSource& /*source*/, int32_t /*vertexCount*/,
                           VertexBuffer* /*boneInfluences*/, GPUSkinPoseBuffer* /*poseBuffer*/,
                           VertexBuffer* /*destination*/, int32_t /*bonesPerVertex*/, uint32_t /*channelMask*/,
                           bool /*flush*/) {}
    virtual void SetRenderTargets(const RenderTargetSetup& setup) = 0;
    virtual RenderSurfaceBase* CreateRenderColorSurface(uint32_t textureID, int32_t width, int32_t height,
                                                        int32_t samples, int32_t volumeDepth, int32_t dimension,
                                                        int32_t format, uint32_t createFlags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(uint32_t textureID, int32_t width, int32_t height,
                                                        int32_t samples, int32_t dimension, int32_t depthFormat,
                                                        uint32_t createFlags);
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase* /*color*/, RenderSurfaceBase* /*depth*/) {}
    virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
    virtual void SurfaceHint() {}
    virtual void SurfaceHint2(RenderSurfaceBase* /*surface*/) {}
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) const = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const = 0;
    virtual int32_t GetActiveRenderTargetCount() const = 0;
    virtual int32_t GetCurrentTargetWidth() const;
    virtual int32_t GetCurrentTargetHeight() const;
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    virtual int32_t GetRenderSurfaceSize() const = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    virtual void FreeRenderSurface(RenderSurfaceBase* surface);
    virtual bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t format) = 0;
    virtual bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source);
    virtual bool IsRenderTargetSizeSupported(int32_t width, int32_t height) const;
    virtual void SetSurfaceFlags(RenderSurfaceBase* surface, int32_t flags, int32_t keepFlags) = 0;
    virtual uint32_t CreateTextureID();
    virtual void FreeTextureID(uint32_t /*textureID*/) {}
    virtual void RegisterNativeTexture(uint32_t textureID, intptr_t nativeTexture);
    virtual void UnregisterNativeTexture(uint32_t textureID);
    // Upload flags: 1 always, 2 first upload (or a full one), 4 asked for by the texture, 16 the CPU keeps
    // the pixels. usageMode is the texture's "m_LightmapFormat"; colorSpace 1 asks for sRGB sampling.
    virtual void UploadTexture2D(uint32_t textureID, int32_t dimension, const uint8_t* pixels, size_t size,
                                 int32_t format, int32_t width, int32_t height, int32_t mipCount, uint32_t uploadFlags,
                                 int32_t usageMode, int32_t colorSpace) = 0;
    virtual void UploadTextureSubData2D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t mip, int32_t x,
                                        int32_t y, int32_t width, int32_t height, int32_t format) = 0;
    // Six faces of faceSize bytes each (size = 6 x faceSize), each edge pixels square.
    virtual void UploadTextureCube(uint32_t textureID, const uint8_t* pixels, size_t faceSize, size_t size,
                                   int32_t edge, int32_t format, int32_t mipCount, uint32_t uploadFlags,
                                   int32_t colorSpace) = 0;
    virtual void UploadTexture3D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t width, int32_t height,
                                 int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(uint32_t textureID) = 0;
    struct TileSize {
        int32_t width, height;
    };
    virtual TileSize CreateSparseTexture(uint32_t /*textureID*/, int32_t /*width*/, int32_t /*height*/,
                                         int32_t /*format*/, int32_t /*mipCount*/) {
        return {1, 1};
    }
    virtual void UploadSparseTextureTile(uint32_t /*textureID*/, int32_t /*tileX*/, int32_t /*tileY*/, int32_t /*mip*/,
                                         const uint8_t* /*data*/, size_t /*size*/) {}
    virtual bool PresentsAtFrameEnd() const = 0;
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void PresentFrame() = 0;
    virtual void PresentFrameToSurface(RenderSurfaceBase* /*surface*/) { PresentFrame(); }
    virtual void NotifyDynamicVBOFrame(uint16_t frameNumber);
    virtual bool IsValidState() = 0;
    virtual bool HandleInvalidState() { return true; }
    // CPU fences: the threaded client puts one into its command stream and waits until its worker has
    // passed it; a direct device has nothing to wait for.
    virtual uint32_t PushCpuFence() { return 0; }
    virtual uint32_t PeekNextCpuFence() { return 0; }
    virtual void WaitForCpuFence(uint32_t /*fence*/) {}
    virtual void ReservedHookA() {}
    virtual void FinishRendering() = 0;
    virtual bool ReservedQueryC() const { return false; }
    virtual bool ReservedQueryD() const { return false; }
    virtual void ReservedHookB() {}
    virtual void ReleaseThreadOwnership() {}
    virtual void AcquireThreadOwnership() {}
    virtual void DrawImmediateShape(int32_t shape, float x, float y, float z, float size);
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    virtual void ImmediateBegin(int32_t topology, const ChannelAssigns* channels);
    virtual void ImmediateEnd();
    virtual bool CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) = 0;
    virtual bool ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                               int32_t destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y,
                                       int32_t width, int32_t height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void ReservedHookC() {}
    virtual void ResetDefaultState(bool /*full*/) {}
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats() {}
    virtual void SetGlobalDepthBias(float factor, float units);
    virtual void SetTextureName(uint32_t /*textureID*/, const char* /*name*/) {}
    virtual void SetRenderSurfaceName(RenderSurfaceBase* /*surface*/, const char* /*name*/) {}
    virtual void SetBufferName(GfxBuffer* /*buffer*/, const char* /*name*/) {}
    virtual void SetGpuProgramName(GpuProgram* /*program*/, const char* /*name*/) {}
    virtual void ReloadResources() = 0;
    virtual void RenderHint() {}
    virtual int32_t GetDefaultRenderTextureFormat() const { return 0; }
    virtual int32_t GetDefaultHDRRenderTextureFormat() const { return 2; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(uint32_t /*textureID*/) { return 0; }
    virtual void InvokeDeviceEventForAllPlugins(int32_t event);
    virtual void InvokePluginCallback(void (*callback)(int32_t eventID), int32_t eventID);
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID /*id*/) {}
    virtual void SetComputeBufferData(ComputeBufferID /*id*/, const void* /*data*/, size_t /*size*/) {}
    virtual void GetComputeBufferData(ComputeBufferID /*id*/, void* /*destination*/, size_t /*size*/) {}
    virtual void CopyComputeBufferCount(ComputeBufferID /*source*/, ComputeBufferID /*destination*/,
                                        uint32_t /*offset*/) {}
    virtual void SetRandomWriteTargetTexture(int32_t /*index*/, uint32_t /*textureID*/) {}
    virtual void SetRandomWriteTargetBuffer(int32_t /*index*/, ComputeBufferID /*id*/) {}
    virtual void ClearRandomWriteTargets() {}
    virtual bool HasRandomWriteTargets() const { return false; }
    virtual ComputeProgramHandle CreateComputeProgram(const uint8_t* /*code*/, size_t /*size*/) { return nullptr; }
    virtual void DestroyComputeProgram(ComputeProgramHandle& /*handle*/) {}
    // Fills the compute shader's tables of one kernel from the linked program (the back end defines the
    // tables' form); with `resolved` the tables exist and only their bindings are brought up to date.
    virtual void ResolveComputeProgramResources(ComputeProgramHandle /*handle*/, void* /*kernel*/,
                                                void* /*constantBufferGroups*/, void* /*valueUniforms*/,
                                                bool /*resolved*/) {}
    virtual void CreateComputeConstantBuffers(int32_t /*count*/, const uint32_t* /*sizes*/,
                                              ComputeBufferID* /*outIDs*/) {}
    virtual void DestroyComputeConstantBuffers(int32_t /*count*/, ComputeBufferID* /*ids*/) {}
    virtual void CreateComputeBuffer(ComputeBufferID /*id*/, size_t /*count*/, size_t /*stride*/, uint32_t /*flags*/) {}
    virtual void DestroyComputeBuffer(ComputeBufferID /*id*/) {}
    virtual void SetComputeUniform(ComputeProgramHandle /*handle*/, const void* /*parameter*/, size_t /*byteSize*/,
                                   const void* /*data*/) {}
    virtual void UpdateComputeConstantBuffers(int32_t /*count*/, const ComputeBufferID* /*buffers*/,
                                              uint32_t /*dirtyMask*/, const uint8_t* /*data*/,
                                              const uint32_t* /*sizes*/, const uint32_t* /*offsets*/,
                                              const int32_t* /*bindPoints*/) {}
    virtual void UpdateComputeResources(const void* /*textures*/, const void* /*samplers*/, const void* /*buffers*/) {}
    virtual void ComputeHint(ComputeProgramHandle /*handle*/) {}
    virtual void DispatchComputeProgram(ComputeProgramHandle /*handle*/, int32_t /*x*/, int32_t /*y*/, int32_t /*z*/) {}
    virtual void DrawNullGeometry(int32_t /*topology*/, int32_t /*vertexCount*/, int32_t /*instanceCount*/) {}
    virtual void DrawNullGeometryIndirect(int32_t /*topology*/, ComputeBufferID /*argumentBuffer*/,
                                          uint32_t /*offset*/) {}
    virtual void SetColorWriteSwitch(bool /*on*/) {}
    virtual void NotifyStereoDevice1(intptr_t value);
    virtual void NotifyStereoDevice2(intptr_t value);
    virtual void NotifyStereoDevice3(intptr_t value);
    virtual bool ReservedQueryE() const { return true; }
    virtual int64_t ReservedValueA() const { return 0; }
    virtual int64_t ReservedValueB() const { return 0; }
    virtual int64_t NotifyDisplayRendering(int32_t /*displayIndex*/) { return 0; }
    virtual void AsyncUploadTimeSlice(int32_t timeSliceMS, int32_t bufferSizeMB);
    virtual bool SyncAsyncUpload(void* uploadManager, void* request, uint32_t fence);
    virtual void CopyBuiltinParamValues(const GfxDevice& other);
    virtual intptr_t ExecuteAfterJob(intptr_t (*function)(void* userData), void* userData, JobFence* fence);
    virtual DynamicVBO* CreateDynamicVBO() = 0;

    // Non-virtual services of the base.
    int32_t GetRenderer() const { return m_Renderer; }
    int32_t GetDeviceValue() const { return m_DeviceValue; }
    // A further value that identifies the back end beside the renderer id (2 on Metal); a threaded client
    // copies it from its real device.
    int32_t GetIdentifyingValue() const { return m_IdentifyingValue; }
    bool IsInsideFrame() const { return m_InsideFrame; }
    DynamicVBO& GetDynamicVBO();
    void ReleaseDynamicVBO();
    void RegisterBuffer(GfxBuffer* buffer);
    static void UnregisterBuffer(GfxBuffer* buffer);
    const ListElement& GetBufferList(int32_t kind) const { return *m_BufferLists[kind]; }
    void DestroyImmediateResources();
    // The vertex buffer of a default stream (kind 0 or 1) holding at least vertexCount vertices of 8 bytes.
    VertexBuffer* GetDefaultVertexStream(int32_t kind, uint32_t vertexCount, uint32_t* outStride);
    uint32_t CreateGeometryJobFence() { return m_JobFences.Create(); }

    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParams; }
    // Left, right, bottom, top, near and far planes of the current view, for culling immediate geometry.
    Plane* GetFrustumPlanes() { return m_FrustumPlanes; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParams; }
    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetSavedStats() const { return m_SavedStats; }
    dynamic_array<uint8_t>& GetParamsScratchBuffer() { return m_ParamsScratch; }
    ImmediateModeData* GetImmediateModeData() { return m_Immediate; }
    bool GetProjectionFlipY() const { return m_ProjectionFlipY; }
    // Bytes of every render texture's surfaces (added at creation, subtracted at release) and the count
    // of grabs into render textures.
    int64_t GetRenderTextureBytes() const { return m_RenderTextureBytes; }
    void AddRenderTextureBytes(int64_t bytes) { m_RenderTextureBytes += bytes; }
    int32_t GetGrabCount() const { return m_GrabCount; }
    void IncrementGrabCount() { ++m_GrabCount; }
    bool GetUserBackfaceMode() const { return m_UserBackfaceMode; }
    int32_t GetStencilRefBits() const { return m_StencilRefBits; }
    int32_t GetForceCullMode() const { return m_ForceCullMode; }
    float GetGlobalDepthBiasFactor() const { return m_GlobalDepthBiasFactor; }
    float GetGlobalDepthBiasUnits() const { return m_GlobalDepthBiasUnits; }
    bool IsDynamicBatchOpen() const { return m_Batch.open; }

protected:
    // The back end's program object for a program type that runs here (see CreateGpuProgram); null when
    // the back end has none.
    virtual GpuProgram* CreateApiGpuProgram(int32_t /*type*/, const char* /*source*/,
                                            CreateGpuProgramOutput& /*output*/) {
        return nullptr;
    }
    void SetRenderer(int32_t renderer) { m_Renderer = renderer; }

    struct GeometryJobEntry {
        GfxBuffer* vertexBuffer = nullptr;
        GfxBuffer* indexBuffer = nullptr;
        uint32_t vertexBytes = 0;
        uint32_t indexBytes = 0;
        JobFence fence;
        uint32_t dynamicVertexCount = 0;
        uint32_t dynamicIndexCount = 0;
    };
    void FinishGeometryJobEntry(GeometryJobEntry& entry);
    GeometryJobEntry& GeometryJobEntryFor(uint32_t fence);

    BuiltinShaderParamValues m_BuiltinParams;
    Plane m_FrustumPlanes[6] = {};
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame = false;
    VertexBuffer* m_DefaultVertexStreams[2] = {};
    float m_GlobalDepthBiasFactor = 0.0f;
    float m_GlobalDepthBiasUnits = 0.0f;
    int32_t m_StencilRefBits = 0;
    bool m_ProjectionFlipY = false;
    int64_t m_RenderTextureBytes = 0;
    int32_t m_GrabCount = 0;
    bool m_UserBackfaceMode = false;
    int32_t m_ForceCullMode = -1;
    int32_t m_Renderer = kGfxRendererNull;
    int32_t m_DeviceValue = 0;
    int32_t m_IdentifyingValue = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    ImmediateModeData* m_Immediate = nullptr;
    dynamic_array<GeometryJobEntry> m_GeometryJobs{kMemGfxDevice};
    DynamicVBOChunk m_GeometryJobChunk;
    GeometryJobFencePool m_JobFences;
    dynamic_array<uint8_t> m_ParamsScratch{kMemGfxDevice};
    DynamicVBO* m_DynamicVBO = nullptr;
    ListElement* m_BufferLists[2] = {};

    struct DynamicBatchState {
        bool open = false;
        uint64_t startTicks = 0;
        ChannelAssigns channels;
        uint32_t sourceChannels = 0;
        uint32_t maxVertices = 0, maxIndices = 0;
        uint32_t vertices = 0, indices = 0, objects = 0;
        int32_t topology = 0;
        uint32_t stride = 0;
        DynamicVBOChunk chunk;
        uint8_t* vertexWrite = nullptr;
        uint16_t* indexWrite = nullptr;
        VertexDeclaration* declaration = nullptr;
    } m_Batch;
};

// The back ends' base: five more operations after the device's own.
class GfxThreadableDevice : public GfxDevice {
public:
    virtual void ReservedThreadableHook() {}
    // Looks values up as SetShadersMainThread does: properties first, then globals.
    virtual void SetShadersThreadable(GpuProgram* const programs[kShaderStageCount],
                                      const GpuProgramParameters* const parameters[kShaderStageCount],
                                      const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) = 0;
    virtual void InitDevice(int32_t glLevel) = 0;
    virtual int32_t QueryContextValue() const = 0;
    virtual void SetContextSwitch(bool enable) = 0;

    void SetShadersMainThread(GpuProgram* const programs[kShaderStageCount],
                              const GpuProgramParameters* const parameters[kShaderStageCount],
                              const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) override;
};

// Appends to streams[count..capacity) the device's default streams for the needed channels that neither
// the available ones nor anything but the device's defaults provide; answers the new stream count.
int32_t AppendDefaultVertexStreams(GfxDevice& device, VertexStreamSource* streams, int32_t count, int32_t capacity,
                                   uint32_t vertexCount, uint32_t needed, uint32_t available);

// Binds programs the way the device takes them: a threadable device directly, any other (the threaded
// device's client) through SetShadersMainThread.
void SetShadersOnDevice(GfxDevice& device, GpuProgram* const programs[kShaderStageCount],
                        const GpuProgramParameters* const parameters[kShaderStageCount],
                        const ShaderPropertySheet* properties, const ShaderPropertySheet* globals);

// The optional stereo-rendering module's notifications; null while the module is absent.
struct StereoModuleInterface {
    void (*notify1)(intptr_t value);
    void (*notify2)(intptr_t value);
    void (*notify3)(intptr_t value);
};
void SetStereoModuleInterface(const StereoModuleInterface* module);

// What the asynchronous upload manager of the mesh and texture layer gives the device; until it is
// installed, time slices do nothing and no request ever reaches its fence.
struct AsyncUploadHooks {
    void (*timeSlice)(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB);
    bool (*hasReachedFence)(void* uploadManager, void* request, uint32_t fence);
};
void SetAsyncUploadHooks(const AsyncUploadHooks& hooks);

// --- The current device ---

// The device all rendering uses; null removes it.
void SetGfxDevice(GfxDevice* device);
bool IsGfxDeviceCreated();
// Only while a device exists; without one an assert, and a null device that ignores every call.
GfxDevice& GetGfxDevice();
GfxDevice& GetUncheckedGfxDevice();
// The real device behind a recording client when one is set, else the current device.
GfxDevice& GetRealGfxDevice();
GfxDevice& GetRealGfxDeviceForTextures();
bool IsRealGfxDeviceThread();
void SetRealGfxDevice(GfxDevice* device);
void SetRealGfxDeviceThreadOwnership();
// The real device behind a client; a device made directly is the current one and goes with it.
void DestroyRealGfxDevice();
// 0 none, 1 threaded client, 2 client without a render thread.
void SetGfxClientMode(int32_t mode);
int32_t GetGfxClientMode();

enum GfxCreateFlags : uint32_t {
    kGfxCreateThreaded = 0x1,
    kGfxCreateApiFlag = 0x2,
    kGfxCreateDirect = 0x4,
    kGfxCreateNoWorker = 0x8,
    kGfxCreateDontSetCurrent = 0x20,
};

// The queue the devices' geometry jobs go to. Start-up makes the main job queue the graphics layer's, and
// clean-up clears it before that queue goes; while none is set they go to the main queue.
void SetGraphicsJobQueue(JobQueue* queue);
JobQueue* GetGraphicsJobQueue();

// One factory per renderer; back ends register theirs at start-up (null removes it).
using GfxDeviceFactory = GfxDevice* (*)(int32_t renderer);
void RegisterGfxDeviceFactory(int32_t renderer, GfxDeviceFactory factory);
// The device of the renderer's registered factory; null for a renderer without one.
GfxDevice* CreateApiGfxDevice(int32_t renderer, bool flag);
// The threaded arrangement's factory; until one is installed, flag 0x4 (always set) goes straight to
// CreateApiGfxDevice.
using GfxDeviceForFlagsFactory = GfxDevice* (*)(int32_t renderer, uint32_t flags);
void SetCreateGfxDeviceForFlags(GfxDeviceForFlagsFactory factory);
GfxDevice* CreateGfxDeviceForFlags(int32_t renderer, uint32_t flags);
// The rendering interface the platform chose: 2 OpenGL ES 2.0, 3 OpenGL ES 3.x, 4 Metal, others none.
void SetChosenRenderingInterface(int32_t code);
int32_t GetChosenRenderingInterface();
// Creates the device once at start; null when none could be made.
GfxDevice* InitializeGfxDevice(uint32_t flags);
// The flags the last InitializeGfxDevice passed to the factory.
uint32_t GetLastGfxCreateFlags();

// What the texture layer fills once it exists; until then the steps do nothing and a dimension's
// default texture is identifier 0.
struct GfxTextureHooks {
    void (*createRenderTextureMap)();
    void (*activateBackBuffer)();
    void (*reloadAllTextures)();
    void (*recreateAllRenderTextures)();
    uint32_t (*defaultTextureForDimension)(int32_t dimension);
};
void SetGfxTextureHooks(const GfxTextureHooks& hooks);
const GfxTextureHooks& GetGfxTextureHooks();
uint32_t GetDefaultTextureIDForDimension(int32_t dimension);
