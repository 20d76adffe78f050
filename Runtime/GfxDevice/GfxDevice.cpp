#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/GfxDevice/ImmediateModeData.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Player/GraphicsPluginEvents.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

std::atomic<uint32_t> gTextureIDCounter{0};
std::atomic<uint32_t> gComputeBufferIDCounter{0};
const StereoModuleInterface* gStereoModule = nullptr;
AsyncUploadHooks gAsyncUploadHooks = {};
std::atomic<JobQueue*> gGraphicsJobQueue{nullptr};

void ReleaseShared(ThreadSharedObject* data) {
    ThreadSharedObject::Release(data);
}

} // namespace

void SetStereoModuleInterface(const StereoModuleInterface* module) {
    gStereoModule = module;
}

void SetAsyncUploadHooks(const AsyncUploadHooks& hooks) {
    gAsyncUploadHooks = hooks;
}

void FlipRectVertically(int32_t& x, int32_t& y, int32_t& width, int32_t& height, int32_t targetHeight) {
    (void)x;
    (void)width;
    const int32_t low = targetHeight - y - height;
    const int32_t high = targetHeight - y;
    const int32_t newY = std::max(0, std::min(low, high));
    height = std::max(0, std::max(low, high) - newY);
    y = newY;
}

BuiltinShaderParamValues::BuiltinShaderParamValues() {
    for (Vector4f& v : vectors) {
        v = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (int32_t i = kBuiltinVectorLightPosition0; i < kBuiltinVectorLightPosition0 + 8; ++i) {
        vectors[i] = Vector4f(1.0f, 0.0f, 0.0f, 0.0f);
    }
    for (Matrix4x4f& m : matrices) {
        for (int32_t i = 0; i < 16; ++i) {
            m[i] = 0.0f;
        }
    }
}

// --- Geometry-job fences ---

uint32_t GeometryJobFencePool::Create() {
    uint32_t index;
    if (!m_Free.empty()) {
        index = m_Free.back();
        m_Free.pop_back();
    } else {
        index = static_cast<uint32_t>(m_Generation.size());
        m_Generation.push_back(0);
    }
    m_Generation[index] = static_cast<uint8_t>(m_Generation[index] + 1); // odd: handed out
    return (uint32_t(m_Generation[index]) << 24) | index;
}

bool GeometryJobFencePool::IsKnown(uint32_t fence) const {
    const uint32_t index = Index(fence);
    return index < m_Generation.size() && (m_Generation[index] & 1) != 0 && m_Generation[index] == (fence >> 24);
}

bool GeometryJobFencePool::Release(uint32_t fence) {
    if (!IsKnown(fence)) {
        return false;
    }
    const uint32_t index = Index(fence);
    m_Generation[index] = static_cast<uint8_t>(m_Generation[index] + 1);
    m_Free.push_back(index);
    return true;
}

void GeometryJobFencePool::Reset() {
    m_Free.clear();
    for (size_t i = m_Generation.size(); i-- > 0;) {
        if ((m_Generation[i] & 1) != 0) {
            m_Generation[i] = static_cast<uint8_t>(m_Generation[i] + 1);
        }
        m_Free.push_back(static_cast<uint32_t>(i));
    }
}

// --- Construction ---

GfxDevice::GfxDevice() {
    m_Stats.ResetFrameStats();
    m_SavedStats.ResetFrameStats();
    m_Immediate = NewUnderLabel<ImmediateModeData>(kMemGfxDevice, *this);
    for (ListElement*& head : m_BufferLists) {
        head = NewUnderLabel<ListElement>(kMemGfxDevice);
        head->MakeEmptyHead();
    }
}

GfxDevice::~GfxDevice() {
    EndGeometryJobFrame();
    ReleaseDynamicVBO();
    if (m_Immediate != nullptr) {
        // A back end that did not destroy it leaves its buffers to itself.
        DeleteUnderLabel(m_Immediate, kMemGfxDevice);
        m_Immediate = nullptr;
    }
    for (ListElement*& head : m_BufferLists) {
        // Buffers still listed are the back end's to free; they only lose their list.
        while (head->GetNext() != head) {
            head->GetNext()->RemoveFromList();
        }
        head->RemoveFromList();
        DeleteUnderLabel(head, kMemGfxDevice);
        head = nullptr;
    }
}

void GfxDevice::ForgetCachedState() {
    m_UserBackfaceMode = false;
    m_ForceCullMode = -1;
    if (m_Immediate != nullptr) {
        m_Immediate->ResetCurrentVertex();
    }
}

void GfxDevice::BeginNativeAccess() {
    ForgetCachedState();
}

void GfxDevice::EndNativeAccess() {
    ForgetCachedState();
}

// --- Matrices and built-in values ---

void GfxDevice::SetProjectionFlipY(bool flip) {
    if (flip == m_ProjectionFlipY) {
        return;
    }
    m_ProjectionFlipY = flip;
    m_BuiltinParams.vectors[kBuiltinVectorProjectionParams].x = flip ? -1.0f : 1.0f;
    Matrix4x4f& projection = m_BuiltinParams.matrices[kBuiltinMatrixProjection];
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType) {
    SetWorldMatrix(matrix);
    SetWorldNegativeScale((transformType & kTransformTypeOddNegativeScale) != 0);
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool openGLConvention, bool invertY) const {
    if (openGLConvention) {
        return;
    }
    if (invertY) {
        for (int32_t i : {1, 5, 9, 13}) {
            m[i] = -m[i];
        }
    }
    for (int32_t column = 0; column < 4; ++column) {
        m[column * 4 + 2] = 0.5f * m[column * 4 + 2] + 0.5f * m[column * 4 + 3];
    }
}

void GfxDevice::SetLODFade(float fade) {
    const float f = std::floor(16.0f * fade);
    const float q = f > 15.0f ? 0.9375f : f * 0.0625f;
    m_BuiltinParams.vectors[kBuiltinVectorLODFade] = Vector4f(fade, q, 0.0f, 0.0f);
}

void GfxDevice::SetShaderPropertiesShared(const ShaderPropertySheet& properties) {
    SetShaderPropertiesCopied(properties);
}

void GfxDevice::CopyBuiltinParamValues(const GfxDevice& other) {
    std::memcpy(static_cast<void*>(&m_BuiltinParams), &other.m_BuiltinParams, sizeof(m_BuiltinParams));
}

// --- Buffers ---

void GfxDevice::RegisterBuffer(GfxBuffer* buffer) {
    buffer->InsertAfter(*m_BufferLists[buffer->GetKind() == kGfxBufferVertex ? 1 : 0]);
}

void GfxDevice::UnregisterBuffer(GfxBuffer* buffer) {
    buffer->RemoveFromList();
}

VertexBuffer* GfxDevice::GetDefaultVertexStream(int32_t kind, uint32_t vertexCount, uint32_t* outStride) {
    VESPRIN_ASSERT(kind == 0 || kind == 1, "default vertex stream kind %d", kind);
    kind = kind == 1 ? 1 : 0;
    if (outStride != nullptr) {
        *outStride = 8;
    }
    VertexBuffer*& buffer = m_DefaultVertexStreams[kind];
    if (buffer == nullptr) {
        buffer = CreateVertexBuffer();
        if (buffer == nullptr) {
            return nullptr;
        }
    }
    uint32_t n = vertexCount > 1 ? vertexCount : 1;
    if (buffer->GetBufferSize() < size_t(8) * n) {
        uint32_t rounded = 1;
        while (rounded < n) {
            rounded <<= 1;
        }
        n = rounded;
        static const uint8_t kPatterns[2][8] = {{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}, {0, 0, 0xFF, 0, 0xFF, 0, 0, 0}};
        dynamic_array<uint8_t> data(kMemTempAlloc);
        data.resize_uninitialized(size_t(8) * n);
        for (uint32_t v = 0; v < n; ++v) {
            std::memcpy(data.data() + size_t(8) * v, kPatterns[kind], 8);
        }
        UpdateBuffer(buffer, 0, 1, data.size(), data.data(), 0);
    }
    return buffer;
}

int32_t AppendDefaultVertexStreams(GfxDevice& device, VertexStreamSource* streams, int32_t count, int32_t capacity,
                                   uint32_t vertexCount, uint32_t needed, uint32_t available) {
    const uint32_t missing = needed & ~available & GetGraphicsCaps().alwaysAvailableChannels;
    bool added[2] = {false, false};
    for (int32_t i = 0; i < kShaderChannelCount && (1u << i) <= missing; ++i) {
        if (((missing >> i) & 1) == 0) {
            continue;
        }
        // Normals and tangents share one default stream, the other channels the second.
        const int32_t kind = i == kShaderChannelNormal || i == kShaderChannelTangent ? 1 : 0;
        if (added[kind]) {
            continue;
        }
        added[kind] = true;
        VESPRIN_ASSERT(count < capacity, "at most %d vertex streams", int(capacity));
        if (count >= capacity) {
            break;
        }
        uint32_t stride = 8;
        streams[count].buffer = device.GetDefaultVertexStream(kind, vertexCount, &stride);
        streams[count].stride = stride;
        ++count;
    }
    return count;
}

void GfxDevice::DestroyImmediateResources() {
    if (m_Immediate != nullptr) {
        DeleteUnderLabel(m_Immediate, kMemGfxDevice);
        m_Immediate = nullptr;
    }
    for (VertexBuffer*& stream : m_DefaultVertexStreams) {
        if (stream != nullptr) {
            DeleteBuffer(stream);
            stream = nullptr;
        }
    }
}

DynamicVBO& GfxDevice::GetDynamicVBO() {
    if (m_DynamicVBO == nullptr) {
        m_DynamicVBO = CreateDynamicVBO();
    }
    return *m_DynamicVBO;
}

void GfxDevice::ReleaseDynamicVBO() {
    delete m_DynamicVBO;
    m_DynamicVBO = nullptr;
}

void GfxDevice::NotifyDynamicVBOFrame(uint16_t frameNumber) {
    GetDynamicVBO().OnNewFrame(frameNumber);
}

// --- Geometry jobs ---

void SetGraphicsJobQueue(JobQueue* queue) {
    gGraphicsJobQueue.store(queue);
}

JobQueue* GetGraphicsJobQueue() {
    JobQueue* queue = gGraphicsJobQueue.load();
    return queue != nullptr ? queue : GetJobQueue();
}

GfxDevice::GeometryJobEntry& GfxDevice::GeometryJobEntryFor(uint32_t fence) {
    const size_t index = GeometryJobFencePool::Index(fence);
    if (m_GeometryJobs.size() <= index) {
        m_GeometryJobs.resize_initialized(index + 1);
    }
    return m_GeometryJobs[index];
}

void GfxDevice::ScheduleGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count,
                                     bool useSecondInstance) {
    m_GeometryJobs.reserve(m_GeometryJobs.size() + 128);
    for (int32_t i = 0; i < count; ++i) {
        GeometryJobInstruction& record = records[i];
        GeometryJobEntry& entry = GeometryJobEntryFor(record.fence);
        auto pick = [useSecondInstance](GfxBuffer* buffer) {
            return useSecondInstance && buffer != nullptr && buffer->secondInstance != nullptr ? buffer->secondInstance
                                                                                               : buffer;
        };
        record.mappedVertexData = nullptr;
        record.mappedIndexData = nullptr;
        if (GfxBuffer* vb = pick(record.vertexBuffer)) {
            record.mappedVertexData = BeginBufferWrite(vb, record.vertexOffset, record.vertexBytes);
            if (record.mappedVertexData != nullptr) {
                entry.vertexBuffer = vb;
                entry.vertexBytes = record.vertexBytes;
            }
        }
        if (GfxBuffer* ib = pick(record.indexBuffer)) {
            record.mappedIndexData = BeginBufferWrite(ib, record.indexOffset, record.indexBytes);
            if (record.mappedIndexData != nullptr) {
                entry.indexBuffer = ib;
                entry.indexBytes = record.indexBytes;
            }
        }
        GetGraphicsJobQueue()->ScheduleJob(entry.fence, function, &record, JobFence(), kJobStartAtOnce);
    }
}

void GfxDevice::ScheduleDynamicGeometryJobs(JobFunc function, GeometryJobInstruction* records, int32_t count,
                                            int32_t topology, DynamicVBOChunk* chunk) {
    if (count <= 0) {
        return;
    }
    constexpr int32_t kStackRecords = 124;
    std::pair<JobFunc, void*> stackJobs[kStackRecords];
    std::vector<std::pair<JobFunc, void*>> heapJobs;
    std::pair<JobFunc, void*>* jobs = stackJobs;
    if (count > kStackRecords) {
        heapJobs.resize(size_t(count));
        jobs = heapJobs.data();
    }
    m_GeometryJobs.reserve(m_GeometryJobs.size() + 128);

    uint64_t stride = 0;
    for (int32_t i = 0; i < count; ++i) {
        const uint64_t s = records[i].vertexStride;
        if (s != 0) {
            stride = stride == 0 ? s : stride / std::gcd(stride, s) * s;
        }
    }
    auto alignUp = [](uint64_t offset, uint64_t s) { return s == 0 ? offset : (offset + s - 1) / s * s; };
    uint64_t bytes = 0;
    uint64_t indices = 0;
    for (int32_t i = 0; i < count; ++i) {
        bytes = alignUp(bytes, records[i].vertexStride) + uint64_t(records[i].vertexCount) * records[i].vertexStride;
        indices += records[i].indexCount;
    }
    const uint32_t vertexCount = stride == 0 ? 0 : static_cast<uint32_t>((bytes + stride - 1) / stride);
    const uint32_t indexCount = static_cast<uint32_t>(indices);

    DynamicVBOChunk received;
    if ((vertexCount != 0 || indexCount != 0) &&
        GetDynamicVBO().GetChunk(static_cast<uint32_t>(stride), vertexCount, indexCount, topology, &received)) {
        m_GeometryJobChunk = received;
    } else {
        received = DynamicVBOChunk();
    }
    if (chunk != nullptr) {
        *chunk = received;
    }
    GeometryJobEntry& entry = GeometryJobEntryFor(records[0].fence);
    if (received.vertexData != nullptr || received.indexData != nullptr) {
        entry.dynamicVertexCount = vertexCount;
        entry.dynamicIndexCount = indexCount;
    }
    uint64_t offset = 0;
    uint64_t indexOffset = 0;
    for (int32_t i = 0; i < count; ++i) {
        GeometryJobInstruction& record = records[i];
        offset = alignUp(offset, record.vertexStride);
        record.mappedVertexData = record.vertexCount != 0 && received.vertexData != nullptr
                                      ? static_cast<uint8_t*>(received.vertexData) + offset
                                      : nullptr;
        record.mappedIndexData =
            record.indexCount != 0 && received.indexData != nullptr ? received.indexData + indexOffset : nullptr;
        offset += uint64_t(record.vertexCount) * record.vertexStride;
        indexOffset += record.indexCount;
        jobs[i] = {function, &record};
    }
    GetGraphicsJobQueue()->ScheduleJobList(entry.fence, jobs, static_cast<uint32_t>(count), JobFence(),
                                           kJobStartAtOnce);
}

void GfxDevice::FinishGeometryJobEntry(GeometryJobEntry& entry) {
    if (!entry.fence.IsEmpty()) {
        SyncFence(entry.fence);
    }
    if (entry.vertexBuffer != nullptr) {
        EndBufferWrite(entry.vertexBuffer, entry.vertexBytes);
    }
    if (entry.indexBuffer != nullptr) {
        EndBufferWrite(entry.indexBuffer, entry.indexBytes);
    }
    entry.vertexBuffer = entry.indexBuffer = nullptr;
    entry.vertexBytes = entry.indexBytes = 0;
    if (entry.dynamicVertexCount != 0 || entry.dynamicIndexCount != 0) {
        if (DynamicVBO::IsValidChunk(m_GeometryJobChunk) && m_DynamicVBO != nullptr) {
            m_DynamicVBO->ReleaseChunk(m_GeometryJobChunk, entry.dynamicVertexCount, entry.dynamicIndexCount);
        }
        m_GeometryJobChunk = DynamicVBOChunk();
        entry.dynamicVertexCount = entry.dynamicIndexCount = 0;
    }
}

void GfxDevice::PutGeometryJobFence(uint32_t fence) {
    if (!m_JobFences.Release(fence)) {
        return;
    }
    const size_t index = GeometryJobFencePool::Index(fence);
    if (index < m_GeometryJobs.size()) {
        FinishGeometryJobEntry(m_GeometryJobs[index]);
    }
}

void GfxDevice::EndGeometryJobFrame() {
    for (GeometryJobEntry& entry : m_GeometryJobs) {
        FinishGeometryJobEntry(entry);
    }
    m_JobFences.Reset();
}

// --- Dynamic batching ---

void GfxDevice::BeginDynamicBatching(const ChannelAssigns& channels, uint32_t sourceChannels, uint32_t stride,
                                     VertexDeclaration* declaration, uint32_t maxVertices, uint32_t maxIndices,
                                     int32_t topology) {
    m_Batch.startTicks = GetTicks();
    m_Batch.channels = channels;
    m_Batch.sourceChannels = sourceChannels;
    m_Batch.maxVertices = maxVertices;
    m_Batch.topology = topology;
    m_Batch.stride = stride;
    m_Batch.declaration = declaration;
    m_Batch.vertices = m_Batch.indices = m_Batch.objects = 0;
    m_Batch.chunk = DynamicVBOChunk();
    m_Batch.maxIndices = topology == kPrimitiveQuads ? maxIndices / 4 * 6 : maxIndices;
    const int32_t requested = topology == kPrimitiveQuads ? kPrimitiveTriangles : topology;
    m_Batch.open = GetDynamicVBO().GetChunk(stride, maxVertices, m_Batch.maxIndices, requested, &m_Batch.chunk);
    m_Batch.vertexWrite = m_Batch.open ? static_cast<uint8_t*>(m_Batch.chunk.vertexData) : nullptr;
    m_Batch.indexWrite = m_Batch.open ? m_Batch.chunk.indexData : nullptr;
}

void GfxDevice::DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                                 uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                 int32_t transformFlags) {
    if (!m_Batch.open) {
        return;
    }
    const bool strip = m_Batch.topology == kPrimitiveTriangleStrip;
    const bool quads = m_Batch.topology == kPrimitiveQuads;
    uint32_t written = quads ? indexCount / 4 * 6 : indexCount;
    if (strip) {
        written += (m_Batch.vertices != 0 ? 2 : 0) + (indexCount % 2);
    }
    // A mesh that does not fit would write past the chunk.
    if (m_Batch.vertices + vertexCount > m_Batch.maxVertices || m_Batch.indices + written > m_Batch.maxIndices) {
        VESPRIN_ASSERT(false, "dynamic batch overflow: %u vertices, %u indices", vertexCount, indexCount);
        return;
    }
    const uint16_t rebase = static_cast<uint16_t>(m_Batch.vertices - firstVertex);
    uint16_t* out = m_Batch.indexWrite;
    if (quads) {
        for (uint32_t q = 0; q + 4 <= indexCount; q += 4) {
            const uint16_t a = uint16_t(indices[q] + rebase), b = uint16_t(indices[q + 1] + rebase),
                           c = uint16_t(indices[q + 2] + rebase), d = uint16_t(indices[q + 3] + rebase);
            const uint16_t six[6] = {a, b, c, a, c, d};
            std::memcpy(out, six, sizeof(six));
            out += 6;
        }
    } else {
        if (strip && m_Batch.vertices != 0 && indexCount != 0) {
            *out++ = m_Batch.indexWrite[-1];
            *out++ = uint16_t(indices[0] + rebase);
        }
        for (uint32_t i = 0; i < indexCount; ++i) {
            *out++ = uint16_t(indices[i] + rebase);
        }
        if (strip && indexCount % 2 != 0) {
            *out = out[-1];
            ++out;
        }
    }
    const bool normals = source.normalOffset >= 0 && (m_Batch.sourceChannels & (1u << kShaderChannelNormal)) != 0;
    const bool tangents = source.tangentOffset >= 0 && (m_Batch.sourceChannels & (1u << kShaderChannelTangent)) != 0;
    const uint8_t* in = source.data + size_t(source.stride) * firstVertex;
    const uint8_t* extras = source.extraBytes != 0 ? in + source.extraOffset : nullptr;
    TransformVerticesStrided(m_Batch.vertexWrite, matrix, vertexCount, in, normals ? source.normalOffset : -1,
                             tangents ? source.tangentOffset : -1, source.stride, extras,
                             MakeExtrasDescription(source.extraBytes, source.stride),
                             static_cast<uint32_t>(transformFlags));
    m_Batch.vertexWrite += size_t(m_Batch.stride) * vertexCount;
    const uint32_t appended = static_cast<uint32_t>(out - m_Batch.indexWrite);
    m_Batch.indexWrite = out;
    m_Batch.vertices += vertexCount;
    m_Batch.indices += appended;
    m_Batch.objects += 1;
}

void GfxDevice::EndDynamicBatching(int32_t transformType) {
    if (!m_Batch.open) {
        return;
    }
    DynamicVBO& vbo = GetDynamicVBO();
    vbo.ReleaseChunk(m_Batch.chunk, m_Batch.vertices, m_Batch.indices);
    SetWorldMatrixAndType(Matrix4x4f(), transformType);
    vbo.DrawChunk(m_Batch.chunk, m_Batch.channels, m_Batch.sourceChannels, m_Batch.declaration, nullptr, 0);
    m_Batch.chunk = DynamicVBOChunk();
    m_Stats.frame.batchingTicks += GetTicks() - m_Batch.startTicks;
    const int32_t drawn = m_Batch.topology == kPrimitiveQuads ? kPrimitiveTriangles : m_Batch.topology;
    m_Stats.AddDrawCall(static_cast<int32_t>(GetPrimitiveCount(m_Batch.indices, drawn)),
                        static_cast<int32_t>(m_Batch.vertices), static_cast<int32_t>(m_Batch.objects));
    m_Batch.open = false;
    m_Batch.vertexWrite = nullptr;
    m_Batch.indexWrite = nullptr;
}

// --- Statistics ---

void GfxDevice::AddBatchStats(int32_t primitives, int32_t vertices, int32_t objects) {
    m_Stats.AddBatch(primitives, vertices, objects);
}

void GfxDevice::AddDrawCallStats(int32_t primitives, int32_t vertices, int32_t objects) {
    m_Stats.AddDrawCall(primitives, vertices, objects);
}

void GfxDevice::AddPassStats() {
    m_Stats.frame.appliedPasses += 1;
}

void GfxDevice::ResetFrameStats() {
    m_Stats.ResetFrameStats();
}

void GfxDevice::BeginFrameStats() {
    m_Stats.BeginFrameStats();
}

void GfxDevice::EndFrameStats() {
    m_Stats.EndFrameStats();
}

void GfxDevice::SaveStats() {
    m_SavedStats.CopyAllDrawStats(m_Stats);
}

void GfxDevice::RestoreStats() {
    m_Stats.CopyAllDrawStats(m_SavedStats);
}

void GfxDevice::ReleaseSharedMeshData(ThreadSharedObject* data) {
    ReleaseShared(data);
}

void GfxDevice::ReleaseSharedTextureData(ThreadSharedObject* data) {
    ReleaseShared(data);
}

void GfxDevice::ReleaseSharedJobData(ThreadSharedObject* data) {
    ReleaseShared(data);
}

void GfxDevice::SetGlobalDepthBias(float factor, float units) {
    m_GlobalDepthBiasFactor = factor;
    m_GlobalDepthBiasUnits = units;
}

// --- Render surfaces ---

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color) {
    const size_t size = static_cast<size_t>(GetRenderSurfaceSize());
    VESPRIN_ASSERT(size >= sizeof(RenderSurfaceBase), "render surface record of %zu bytes", size);
    void* block = EngineAllocate(size, kMemGfxDevice, alignof(RenderSurfaceBase), "", __LINE__);
    std::memset(block, 0, size);
    auto* surface = static_cast<RenderSurfaceBase*>(block);
    surface->samples = 1;
    surface->colorSurface = color ? 1 : 0;
    return surface;
}

void GfxDevice::FreeRenderSurface(RenderSurfaceBase* surface) {
    EngineFree(surface, kMemGfxDevice);
}

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(uint32_t textureID, int32_t width, int32_t height,
                                                       int32_t samples, int32_t volumeDepth, int32_t dimension,
                                                       int32_t format, uint32_t createFlags) {
    RenderSurfaceBase* surface = AllocRenderSurface(true);
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->volumeDepth = volumeDepth;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dim = dimension;
    surface->backBuffer = 0;
    if (!CreateColorSurfacePlatform(surface, format)) {
        surface->flags |= kSurfaceCreateFailed;
    }
    return surface;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(uint32_t textureID, int32_t width, int32_t height,
                                                       int32_t samples, int32_t dimension, int32_t depthFormat,
                                                       uint32_t createFlags) {
    RenderSurfaceBase* surface = AllocRenderSurface(false);
    surface->textureID = textureID;
    surface->width = width;
    surface->height = height;
    surface->volumeDepth = 1;
    surface->samples = samples;
    surface->flags = createFlags;
    surface->dim = dimension;
    surface->backBuffer = 0;
    if (!CreateDepthSurfacePlatform(surface, depthFormat)) {
        surface->flags |= kSurfaceCreateFailed;
    }
    return surface;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface) {
    if (surface == nullptr || surface->backBuffer != 0) {
        return;
    }
    DestroyRenderSurfacePlatform(surface);
    FreeRenderSurface(surface);
    surface = nullptr;
}

int32_t GfxDevice::GetCurrentTargetWidth() const {
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->width : 0;
}

int32_t GfxDevice::GetCurrentTargetHeight() const {
    const RenderSurfaceBase* surface = GetActiveRenderColorSurface(0);
    return surface != nullptr ? surface->height : 0;
}

void GfxDevice::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (color != nullptr) {
        if (m_BackBufferColor == nullptr) {
            m_BackBufferColor = AllocRenderSurface(true);
        }
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
    }
    if (depth != nullptr) {
        if (m_BackBufferDepth == nullptr) {
            m_BackBufferDepth = AllocRenderSurface(false);
        }
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
    }
    for (RenderSurfaceBase* surface : {m_BackBufferColor, m_BackBufferDepth}) {
        if (surface != nullptr) {
            surface->backBuffer = 1;
        }
    }
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* destination, const RenderSurfaceBase* source) {
    std::memcpy(static_cast<void*>(destination), source, static_cast<size_t>(GetRenderSurfaceSize()));
}

bool GfxDevice::IsRenderTargetSizeSupported(int32_t width, int32_t height) const {
    const int32_t limit = GetGraphicsCaps().maxRenderTargetSize;
    return width <= limit && height <= limit;
}

// --- Identifiers and native textures ---

uint32_t GfxDevice::CreateTextureID() {
    return gTextureIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

ComputeBufferID GfxDevice::CreateComputeBufferID() {
    return gComputeBufferIDCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::RegisterNativeTexture(uint32_t textureID, intptr_t nativeTexture) {
    TextureIdMap::Update(textureID, NativeTextureRecord{nativeTexture, 0});
}

void GfxDevice::UnregisterNativeTexture(uint32_t textureID) {
    TextureIdMap::Remove(textureID);
}

// --- Plug-ins, stereo, uploads, jobs ---

void GfxDevice::InvokeDeviceEventForAllPlugins(int32_t event) {
    if (!IsGfxDeviceCreated()) {
        return;
    }
    struct Context {
        GfxDevice* device;
        int32_t event;
    } context{this, event};
    ForEachRenderingPlugin(
        [](const RenderingPlugin& plugin, void* data) {
            auto* c = static_cast<Context*>(data);
            if (plugin.deviceEvent != nullptr) {
                c->device->BeginNativeAccess();
                plugin.deviceEvent(c->device, c->device->GetRenderer(), c->event);
                c->device->EndNativeAccess();
            }
        },
        &context);
}

void GfxDevice::InvokePluginCallback(void (*callback)(int32_t eventID), int32_t eventID) {
    BeginNativeAccess();
    if (callback != nullptr) {
        callback(eventID);
    }
    EndNativeAccess();
}

namespace {
void NotifyStereo(void (*StereoModuleInterface::*notify)(intptr_t), intptr_t value) {
    if (gStereoModule != nullptr && gStereoModule->*notify != nullptr) {
        (gStereoModule->*notify)(value);
    }
}
} // namespace

void GfxDevice::NotifyStereoDevice1(intptr_t value) {
    NotifyStereo(&StereoModuleInterface::notify1, value);
}

void GfxDevice::NotifyStereoDevice2(intptr_t value) {
    NotifyStereo(&StereoModuleInterface::notify2, value);
}

void GfxDevice::NotifyStereoDevice3(intptr_t value) {
    NotifyStereo(&StereoModuleInterface::notify3, value);
}

void GfxDevice::AsyncUploadTimeSlice(int32_t timeSliceMS, int32_t bufferSizeMB) {
    if (gAsyncUploadHooks.timeSlice != nullptr) {
        gAsyncUploadHooks.timeSlice(*this, timeSliceMS, bufferSizeMB);
    }
}

bool GfxDevice::SyncAsyncUpload(void* uploadManager, void* request, uint32_t fence) {
    // Without the upload manager no request can progress; waiting would never end.
    if (gAsyncUploadHooks.timeSlice == nullptr || gAsyncUploadHooks.hasReachedFence == nullptr) {
        return false;
    }
    while (!gAsyncUploadHooks.hasReachedFence(uploadManager, request, fence)) {
        AsyncUploadTimeSlice(2, 0);
    }
    return true;
}

intptr_t GfxDevice::ExecuteAfterJob(intptr_t (*function)(void* userData), void* userData, JobFence* fence) {
    if (fence != nullptr && !fence->IsEmpty()) {
        SyncFence(*fence);
    }
    return function != nullptr ? function(userData) : 0;
}

void SetShadersOnDevice(GfxDevice& device, GpuProgram* const programs[kShaderStageCount],
                        const GpuProgramParameters* const parameters[kShaderStageCount],
                        const ShaderPropertySheet* properties, const ShaderPropertySheet* globals) {
    if (auto* threadable = dynamic_cast<GfxThreadableDevice*>(&device)) {
        threadable->SetShadersThreadable(programs, parameters, properties, globals);
    } else {
        device.SetShadersMainThread(programs, parameters, properties, globals);
    }
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const[kShaderStageCount],
                                               const GpuProgramParameters* const[kShaderStageCount],
                                               const ShaderPropertySheet*, const ShaderPropertySheet*) {
    ReportError("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
}
