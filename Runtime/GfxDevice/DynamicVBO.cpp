#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>

namespace {

// The frame's identifiers are shared by every buffer, so chunks taken by jobs of one frame never meet.
std::atomic<uint32_t> gFrameNumber{0};
std::atomic<int32_t> gFrameChunkCounter{0};
std::atomic<int32_t> gThreadedChunkCounter{0};

bool StagesQuads(int32_t topology) {
    return topology == kPrimitiveQuads && !GetGraphicsCaps().hasNativeQuads;
}

} // namespace

DynamicVBO::DynamicVBO() : m_Threaded(!CurrentThreadIsMainThread()) {}

uint32_t DynamicVBO::AdvanceFrame() {
    gFrameChunkCounter.store(0);
    return gFrameNumber.fetch_add(1) + 1;
}

uint32_t DynamicVBO::GetFrameNumber() {
    return gFrameNumber.load();
}

DynamicVBOChunk DynamicVBO::NewChunkHandle() {
    DynamicVBOChunk handle;
    if (m_Threaded) {
        handle.id = gThreadedChunkCounter.fetch_add(1);
        handle.frame = kNeverExpires;
    } else {
        handle.id = gFrameChunkCounter.fetch_add(1);
        handle.frame = static_cast<int32_t>(gFrameNumber.load() & 0x7FFFFFFFu);
    }
    return handle;
}

bool DynamicVBO::IsHandleValid(const DynamicVBOChunk& handle) const {
    if (handle.id == -1) {
        return false;
    }
    return m_Threaded || handle.frame < 0 || handle.frame == static_cast<int32_t>(gFrameNumber.load() & 0x7FFFFFFFu);
}

bool DynamicVBO::GetChunk(uint32_t vertexStride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                          DynamicVBOChunk* handle) {
    if (!IsHandleValid(*handle)) {
        *handle = NewChunkHandle();
    }
    handle->vertexData = nullptr;
    handle->indexData = nullptr;
    DynamicVBOChunkInfo* info = GetChunkInfo(*handle, true);
    const uint64_t vertexBytes = uint64_t(vertexStride) * vertexCount;
    const uint64_t indexBytes = uint64_t(indexCount) * 2;
    bool ok = info != nullptr && vertexBytes <= UINT32_MAX && indexBytes <= UINT32_MAX;
    if (ok) {
        *info = DynamicVBOChunkInfo();
        info->stride = vertexStride;
        info->topology = topology;
        info->vertexCount = vertexCount;
        info->indexCount = indexCount;
        info->indexed = indexCount != 0 ? 1 : 0;
    }
    const bool staged = ok && StagesQuads(topology);
    if (staged && indexCount != 0) {
        m_QuadIndices.resize_uninitialized(indexCount);
        handle->indexData = m_QuadIndices.data();
    }
    if (ok && vertexBytes != 0) {
        handle->vertexData = AllocateVertices(static_cast<uint32_t>(vertexBytes), *handle);
        ok = handle->vertexData != nullptr;
    }
    if (ok && !staged && indexBytes != 0) {
        handle->indexData = AllocateIndices(static_cast<uint32_t>(indexBytes), *handle);
        ok = handle->indexData != nullptr;
    }
    if (!ok) {
        if (info != nullptr) {
            FinishChunk(*handle, 0, 0);
            info->vertexCount = info->indexCount = 0; // a caller that draws it anyway draws nothing
        }
        handle->vertexData = nullptr;
        handle->indexData = nullptr;
    }
    m_ChunkOpen = ok;
    return ok;
}

void DynamicVBO::ReleaseChunk(DynamicVBOChunk& handle, uint32_t verticesWritten, uint32_t indicesWritten) {
    DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr) {
        return;
    }
    // Never more than the chunk has room for.
    info->vertexCount = verticesWritten < info->vertexCount ? verticesWritten : info->vertexCount;
    info->indexCount = indicesWritten < info->indexCount ? indicesWritten : info->indexCount;
    if (StagesQuads(info->topology)) {
        const uint32_t n = info->indexed ? info->indexCount : info->vertexCount;
        const uint32_t triangleIndices = n / 4 * 6;
        uint16_t* out = triangleIndices != 0 ? AllocateIndices(triangleIndices * 2, handle) : nullptr;
        if (out != nullptr) {
            const uint16_t* staged = info->indexed ? m_QuadIndices.data() : nullptr;
            for (uint32_t q = 0; q + 4 <= n; q += 4) {
                const uint16_t a = staged != nullptr ? staged[q] : uint16_t(q);
                const uint16_t b = staged != nullptr ? staged[q + 1] : uint16_t(q + 1);
                const uint16_t c = staged != nullptr ? staged[q + 2] : uint16_t(q + 2);
                const uint16_t d = staged != nullptr ? staged[q + 3] : uint16_t(q + 3);
                out[0] = a, out[1] = b, out[2] = c, out[3] = a, out[4] = c, out[5] = d;
                out += 6;
            }
        }
        info->topology = kPrimitiveTriangles;
        info->indexed = 1;
        info->indexCount = out != nullptr ? triangleIndices : 0;
        m_QuadIndices = dynamic_array<uint16_t>(kMemDynamicGeometry);
    }
    handle.indexData = nullptr;
    handle.vertexData = nullptr;
    m_ChunkOpen = false;
    FinishChunk(handle, info->vertexCount, info->indexCount);
}

void DynamicVBO::DrawChunk(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                           VertexDeclaration* declaration, const DynamicVBOSubMesh* subMeshes, int32_t count) {
    const DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr || info->vertexCount == 0 || (info->indexed && info->indexCount == 0)) {
        return;
    }
    DynamicVBOSubMesh whole;
    if (subMeshes == nullptr) {
        whole.stride = static_cast<int32_t>(info->stride);
        whole.vertexCount = info->vertexCount;
        whole.indexCount = info->indexCount;
        subMeshes = &whole;
        count = 1;
    }
    if (count <= 0) {
        return;
    }
    constexpr int32_t kStackRanges = 70;
    DynamicVBODrawRange stackRanges[kStackRanges];
    dynamic_array<DynamicVBODrawRange> heapRanges(kMemTempAlloc);
    DynamicVBODrawRange* ranges = stackRanges;
    if (count > kStackRanges) {
        heapRanges.resize_initialized(static_cast<size_t>(count));
        ranges = heapRanges.data();
    }
    for (int32_t i = 0; i < count; ++i) {
        const DynamicVBOSubMesh& sub = subMeshes[i];
        DynamicVBODrawRange& range = ranges[i];
        range = DynamicVBODrawRange();
        range.topology = info->topology;
        range.vertexCount = sub.vertexCount;
        if (info->indexed) {
            range.firstIndexByte = sub.firstIndexByte;
            range.indexCount = sub.indexCount;
            range.baseVertex = sub.firstVertexByte;
        } else {
            range.firstVertex = sub.firstVertexByte;
        }
    }
    DrawRanges(handle, channels, channelMask, declaration, ranges, count, static_cast<uint32_t>(subMeshes[0].stride));
}

void DynamicVBO::OnNewFrame(uint16_t) {
    gThreadedChunkCounter.store(0);
}

DynamicVBOChunkInfo* DynamicVBO::GetChunkInfo(const DynamicVBOChunk&, bool) {
    return nullptr;
}

void* DynamicVBO::AllocateVertices(uint32_t, DynamicVBOChunk&) {
    return nullptr;
}

uint16_t* DynamicVBO::AllocateIndices(uint32_t, DynamicVBOChunk&) {
    return nullptr;
}

void DynamicVBO::DrawRanges(const DynamicVBOChunk&, const ChannelAssigns&, uint32_t, VertexDeclaration*,
                            DynamicVBODrawRange*, int32_t, uint32_t) {}

void DynamicVBO::FinishChunk(const DynamicVBOChunk&, uint32_t, uint32_t) {}
