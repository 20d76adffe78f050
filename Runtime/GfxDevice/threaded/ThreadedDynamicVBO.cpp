#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// --- The four operations: the base's flow while serializing, else the real device's buffer ---

bool ThreadedDynamicVBO::GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                                  DynamicVBOChunk* handle) {
    if (!m_Client.IsSerializing()) {
        GfxDevice* real = m_Client.GetRealDevice();
        return real != nullptr && real->GetDynamicVBO().GetChunk(stride, vertexCount, indexCount, topology, handle);
    }
    return DynamicVBO::GetChunk(stride, vertexCount, indexCount, topology, handle);
}

void ThreadedDynamicVBO::ReleaseChunk(DynamicVBOChunk& handle, uint32_t verticesWritten, uint32_t indicesWritten) {
    if (!m_Client.IsSerializing()) {
        if (GfxDevice* real = m_Client.GetRealDevice()) {
            real->GetDynamicVBO().ReleaseChunk(handle, verticesWritten, indicesWritten);
        }
        return;
    }
    DynamicVBO::ReleaseChunk(handle, verticesWritten, indicesWritten);
}

void ThreadedDynamicVBO::DrawChunk(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                                   VertexDeclaration* declaration, const DynamicVBOSubMesh* subMeshes, int32_t count) {
    if (!m_Client.IsSerializing()) {
        if (GfxDevice* real = m_Client.GetRealDevice()) {
            real->GetDynamicVBO().DrawChunk(handle, channels, channelMask,
                                            ThreadedVertexDeclaration::RealOf(declaration), subMeshes, count);
        }
        return;
    }
    DynamicVBO::DrawChunk(handle, channels, channelMask, declaration, subMeshes, count);
}

void ThreadedDynamicVBO::OnNewFrame(uint16_t frameNumber) {
    DynamicVBO::OnNewFrame(frameNumber);
    m_Records.clear();
    if (!m_Client.IsSerializing()) {
        if (GfxDevice* real = m_Client.GetRealDevice()) {
            real->GetDynamicVBO().OnNewFrame(frameNumber);
        }
    }
}

// --- The storage of the base's flow ---

DynamicVBOChunkInfo* ThreadedDynamicVBO::GetChunkInfo(const DynamicVBOChunk& handle, bool create) {
    for (Record& record : m_Records) {
        if (record.handle.id == handle.id && record.handle.frame == handle.frame) {
            return &record.info;
        }
    }
    if (!create) {
        return nullptr;
    }
    m_Records.push_back({handle, DynamicVBOChunkInfo()});
    m_Records.back().handle.vertexData = nullptr;
    m_Records.back().handle.indexData = nullptr;
    return &m_Records.back().info;
}

void* ThreadedDynamicVBO::AllocateVertices(uint32_t bytes, DynamicVBOChunk&) {
    m_Vertices.resize_uninitialized(bytes);
    return m_Vertices.data();
}

uint16_t* ThreadedDynamicVBO::AllocateIndices(uint32_t bytes, DynamicVBOChunk&) {
    m_Indices.resize_uninitialized((bytes + 1) / 2);
    return m_Indices.data();
}

void ThreadedDynamicVBO::FinishChunk(const DynamicVBOChunk& handle, uint32_t vertexCount, uint32_t indexCount) {
    DynamicVBOChunkInfo* info = GetChunkInfo(handle, false);
    if (info == nullptr) {
        return;
    }
    if (vertexCount == 0 || (info->indexed != 0 && indexCount == 0)) {
        // Nothing to draw: the chunk is not sent, and its draws send nothing.
        info->vertexCount = info->indexCount = 0;
    } else {
        CommandWriter writer(m_Client.GetCurrentRing(), m_Client.m_CaptureDepth > 0);
        writer.Id(kGfxCmd_DynamicVBOChunk);
        ThreadedChunkPayload payload{info->stride, vertexCount, info->indexed != 0 ? indexCount : 0u, info->topology,
                                     handle};
        payload.handle.vertexData = nullptr;
        payload.handle.indexData = nullptr;
        writer.RecordOf(payload, true);
        writer.Streamed(m_Vertices.data(), size_t(vertexCount) * info->stride);
        if (payload.indexCount != 0) {
            writer.Streamed(m_Indices.data(), size_t(payload.indexCount) * 2);
        }
        writer.Submit();
    }
    m_Vertices = dynamic_array<uint8_t>(kMemGfxThread);
    m_Indices = dynamic_array<uint16_t>(kMemGfxThread);
}

void ThreadedDynamicVBO::DrawRanges(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                                    VertexDeclaration* declaration, DynamicVBODrawRange* ranges, int32_t count,
                                    uint32_t stride) {
    if (count <= 0) {
        return;
    }
    m_Client.BeforeDrawCall();
    CommandWriter writer(m_Client.GetCurrentRing(), m_Client.m_CaptureDepth > 0);
    writer.Id(kGfxCmd_DynamicVBODraw);
    ThreadedChunkDrawPayload payload{channels, channelMask, declaration, handle, uint32_t(count), stride};
    payload.handle.vertexData = nullptr;
    payload.handle.indexData = nullptr;
    writer.RecordOf(payload, true);
    writer.Bytes(ranges, sizeof(DynamicVBODrawRange) * size_t(count));
    writer.Submit();
}
