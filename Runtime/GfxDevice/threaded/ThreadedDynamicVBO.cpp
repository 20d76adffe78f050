#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t renderMode,
                                  DynamicVBOChunk* outChunk) {
    if (!m_Client.IsSerializing()) {
        GfxDevice* real = m_Client.GetRealDevice();
        return real != nullptr && real->GetDynamicVBO().GetChunk(stride, vertexCount, indexCount, renderMode, outChunk);
    }
    m_Stride = stride;
    m_RenderMode = renderMode;
    DynamicVBOChunk chunk;
    chunk.id = NewChunkHandle();
    chunk.vertexStride = stride;
    chunk.maxVertices = vertexCount;
    chunk.maxIndices = indexCount;
    chunk.topology = renderMode;
    m_IndicesRequested = indexCount != 0;
    if (vertexCount != 0) {
        m_Vertices.resize_uninitialized(size_t(stride) * vertexCount);
        chunk.vertexData = m_Vertices.data();
    }
    if (indexCount != 0) {
        m_Indices.resize_uninitialized(indexCount);
        chunk.indexData = m_Indices.data();
    }
    const bool success =
        (vertexCount == 0 || chunk.vertexData != nullptr) && (indexCount == 0 || chunk.indexData != nullptr);
    m_ChunkValid = success;
    if (outChunk != nullptr) {
        *outChunk = chunk;
    }
    return success;
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunk& chunk, uint32_t vertexCount, uint32_t indexCount) {
    if (!m_Client.IsSerializing()) {
        if (GfxDevice* real = m_Client.GetRealDevice()) {
            real->GetDynamicVBO().ReleaseChunk(chunk, vertexCount, indexCount);
        }
        return;
    }
    m_LastVertexCount = vertexCount;
    m_LastIndexCount = indexCount;
    m_ChunkValid = false;
    chunk.vertexCount = vertexCount;
    chunk.indexCount = indexCount;
    if (vertexCount != 0 && (indexCount != 0 || !m_IndicesRequested)) {
        CommandWriter writer(m_Client.GetCurrentRing(), m_Client.m_CaptureDepth > 0);
        writer.Id(kGfxCmd_DynamicVBOChunk);
        struct {
            uint32_t stride, vertexCount, indexCount;
            int32_t renderMode;
            DynamicVBOChunk chunk;
        } payload{m_Stride, vertexCount, indexCount, m_RenderMode, chunk};
        payload.chunk.vertexData = nullptr;
        payload.chunk.indexData = nullptr;
        writer.RecordOf(payload, true);
        writer.Streamed(m_Vertices.data(), size_t(vertexCount) * m_Stride);
        if (indexCount != 0) {
            writer.Streamed(m_Indices.data(), size_t(indexCount) * 2);
        }
        writer.Submit();
    } else {
        m_LastVertexCount = 0;
        m_DroppedChunk = chunk.id;
    }
    m_Vertices.clear();
    m_Vertices.shrink_to_fit();
    m_Indices.clear();
    m_Indices.shrink_to_fit();
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunk& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) {
    if (!m_Client.IsSerializing()) {
        if (GfxDevice* real = m_Client.GetRealDevice()) {
            real->GetDynamicVBO().DrawChunk(chunk, channels, channelMask,
                                            ThreadedVertexDeclaration::RealOf(declaration), ranges, rangeCount);
        }
        return;
    }
    m_Client.BeforeDrawCall();
    if (ranges == nullptr || rangeCount <= 0) {
        ranges = nullptr;
        rangeCount = 0;
    }
    // A chunk that was not sent has nothing to draw, whatever the ranges say.
    const uint32_t vertexCount = ranges != nullptr ? ranges[0].vertexCount : m_LastVertexCount;
    if (vertexCount == 0 || chunk.id == m_DroppedChunk) {
        return;
    }
    CommandWriter writer(m_Client.GetCurrentRing(), m_Client.m_CaptureDepth > 0);
    writer.Id(kGfxCmd_DynamicVBODraw);
    struct {
        ChannelAssigns channels;
        uint32_t channelMask;
        VertexDeclaration* declaration;
        DynamicVBOChunk chunk;
        uint32_t rangeCount, pad;
    } payload{channels, channelMask, declaration, chunk, uint32_t(rangeCount), 0};
    payload.chunk.vertexData = nullptr;
    payload.chunk.indexData = nullptr;
    writer.RecordOf(payload, true);
    writer.Bytes(ranges, sizeof(DrawBuffersRange) * size_t(rangeCount));
    writer.Submit();
}

void ThreadedDynamicVBO::OnNewFrame(uint16_t frameNumber) {
    if (!m_Client.IsSerializing()) {
        if (GfxDevice* real = m_Client.GetRealDevice()) {
            real->GetDynamicVBO().OnNewFrame(frameNumber);
        }
    }
}
