#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDevice.h"

namespace {

constexpr size_t kInitialChunkInfos = 64;
constexpr int32_t kNeverExpiresArray = 2;

uint64_t RoundUp(uint64_t value, uint64_t multiple) {
    return multiple == 0 ? value : (value + multiple - 1) / multiple * multiple;
}

uint64_t NextPowerOfTwo(uint64_t value) {
    uint64_t p = 1;
    while (p < value) {
        p <<= 1;
    }
    return p;
}

} // namespace

GenericDynamicVBO::GenericDynamicVBO(GfxDevice& device, int32_t bufferMode, uint32_t minVertexBytes,
                                     uint32_t minIndexBytes)
    : m_Device(device), m_BufferMode(bufferMode) {
    for (BufferList& list : m_Lists) {
        list.buffers.reserve(8);
    }
    m_Lists[kGfxBufferVertex].minimum = minVertexBytes;
    m_Lists[kGfxBufferIndex].minimum = minIndexBytes;
    for (dynamic_array<DynamicVBOChunkInfo>& infos : m_ChunkInfos) {
        infos = dynamic_array<DynamicVBOChunkInfo>(kMemRenderer);
        infos.reserve(kInitialChunkInfos);
    }
}

GenericDynamicVBO::~GenericDynamicVBO() {
    for (int32_t kind : {kGfxBufferVertex, kGfxBufferIndex}) {
        for (GfxBuffer* buffer : m_Lists[kind].buffers) {
            m_Device.DeleteBuffer(buffer);
        }
    }
}

void GenericDynamicVBO::OnNewFrame(uint16_t frameNumber) {
    DynamicVBO::OnNewFrame(frameNumber);
    m_ChunkInfos[frameNumber & 1].clear();
    m_ChunkInfos[kNeverExpiresArray].clear();
    for (BufferList& list : m_Lists) {
        if (list.current != -1) {
            list.current = 0;
        }
        list.offset = 0;
    }
}

DynamicVBOChunkInfo* GenericDynamicVBO::GetChunkInfo(const DynamicVBOChunk& handle, bool create) {
    if (handle.id < 0) {
        return nullptr;
    }
    dynamic_array<DynamicVBOChunkInfo>& infos = m_ChunkInfos[handle.frame < 0 ? kNeverExpiresArray : handle.frame & 1];
    const size_t id = static_cast<size_t>(handle.id);
    if (id >= infos.size()) {
        if (!create) {
            return nullptr;
        }
        if (id + 1 > infos.capacity()) {
            size_t capacity = infos.capacity() != 0 ? infos.capacity() : kInitialChunkInfos;
            while (capacity < id + 1) {
                capacity *= 2;
            }
            infos.reserve(capacity);
        }
        infos.resize_initialized(id + 1, DynamicVBOChunkInfo());
    }
    return &infos[id];
}

void* GenericDynamicVBO::Allocate(int32_t kind, uint32_t bytes, DynamicVBOChunk& handle) {
    DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr) {
        return nullptr;
    }
    BufferList& list = m_Lists[kind];
    if (m_BufferMode != kModeSharedBuffers) {
        list.current += 1;
        list.offset = 0;
    } else if (list.current < 0) {
        list.current = 0;
        list.offset = 0;
    } else {
        // Index space is aligned to the vertex stride as well.
        const uint64_t aligned = RoundUp(list.offset, info->stride);
        const size_t current = static_cast<size_t>(list.current);
        const uint64_t size = current < list.buffers.size() ? list.buffers[current]->GetBufferSize() : 0;
        if (aligned + bytes >= size) {
            list.current += 1;
            list.offset = 0;
        } else {
            list.offset = static_cast<uint32_t>(aligned);
        }
    }
    const size_t current = static_cast<size_t>(list.current);
    while (current >= list.buffers.size()) {
        GfxBuffer* created = nullptr;
        if (kind == kGfxBufferVertex) {
            created = m_Device.CreateVertexBuffer();
        } else {
            created = m_Device.CreateIndexBuffer();
        }
        if (created == nullptr) {
            list.current -= 1;
            return nullptr;
        }
        list.buffers.push_back(created);
    }
    GfxBuffer* buffer = list.buffers[current];
    const uint64_t wanted = bytes > list.minimum ? bytes : list.minimum;
    if (m_BufferMode == kModeSharedBuffers) {
        if (buffer->GetBufferSize() < wanted) {
            m_Device.UpdateBuffer(buffer, m_BufferMode, 1, size_t(NextPowerOfTwo(wanted)), nullptr, 0);
        }
    } else if (buffer->GetBufferSize() != wanted) {
        m_Device.UpdateBuffer(buffer, m_BufferMode, 1, size_t(wanted), nullptr, 0);
    }
    if (buffer->GetBufferSize() < uint64_t(list.offset) + bytes) {
        return nullptr;
    }
    if (kind == kGfxBufferVertex) {
        info->vertexBuffer = buffer;
    } else {
        info->indexBuffer = buffer;
    }
    return m_Device.BeginBufferWrite(buffer, list.offset, bytes);
}

void* GenericDynamicVBO::AllocateVertices(uint32_t bytes, DynamicVBOChunk& handle) {
    return Allocate(kGfxBufferVertex, bytes, handle);
}

uint16_t* GenericDynamicVBO::AllocateIndices(uint32_t bytes, DynamicVBOChunk& handle) {
    return static_cast<uint16_t*>(Allocate(kGfxBufferIndex, bytes, handle));
}

void GenericDynamicVBO::FinishChunk(const DynamicVBOChunk& handle, uint32_t vertexCount, uint32_t indexCount) {
    DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr) {
        return;
    }
    BufferList& vertices = m_Lists[kGfxBufferVertex];
    BufferList& indices = m_Lists[kGfxBufferIndex];
    info->vertexOffset = vertices.offset;
    info->indexOffset = indices.offset;
    const uint32_t vertexBytes = info->stride * vertexCount;
    const uint32_t indexBytes = 2 * indexCount;
    vertices.offset += vertexBytes;
    indices.offset += indexBytes;
    if (info->vertexBuffer != nullptr) {
        m_Device.EndBufferWrite(info->vertexBuffer, vertexBytes);
    }
    if (info->indexBuffer != nullptr) {
        m_Device.EndBufferWrite(info->indexBuffer, indexBytes);
    }
}

void GenericDynamicVBO::DrawRanges(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                                   VertexDeclaration* declaration, DynamicVBODrawRange* ranges, int32_t count,
                                   uint32_t stride) {
    const DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr || info->vertexBuffer == nullptr || count <= 0 || stride == 0) {
        return;
    }
    auto toVertexIndex = [&](uint32_t byteOffset) {
        return static_cast<uint32_t>((uint64_t(stride) - 1 + info->vertexOffset + byteOffset) / stride);
    };
    uint32_t drawVertices = 0;
    for (int32_t i = 0; i < count; ++i) {
        DynamicVBODrawRange& range = ranges[i];
        if (info->indexBuffer != nullptr) {
            range.firstIndexByte += info->indexOffset;
            range.baseVertex = toVertexIndex(range.baseVertex);
        } else {
            range.firstVertex = toVertexIndex(range.firstVertex);
        }
        const uint32_t end = range.firstVertex + range.baseVertex + range.vertexCount;
        drawVertices = end > drawVertices ? end : drawVertices;
    }
    constexpr int32_t kMaxStreams = 4;
    VertexStreamSource streams[kMaxStreams];
    streams[0].buffer = static_cast<VertexBuffer*>(info->vertexBuffer);
    streams[0].stride = stride;
    const int32_t streamCount =
        AppendDefaultVertexStreams(m_Device, streams, 1, kMaxStreams, drawVertices, channels.sourceMap, channelMask);
    m_Device.DrawBuffers(info->indexBuffer, streams, streamCount, ranges, count, declaration, channels);
}
