#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;

// The fixed part of a chunk as the stream carries it (10102), before its streamed vertices and indices.
struct ThreadedChunkPayload {
    uint32_t stride, vertexCount, indexCount;
    int32_t topology;
    DynamicVBOChunk handle; // the client's handle; its pointers travel as null
};

// The fixed part of a draw of a chunk (10103), before its ranges.
struct ThreadedChunkDrawPayload {
    ChannelAssigns channels;
    uint32_t channelMask;
    VertexDeclaration* declaration;
    DynamicVBOChunk handle;
    uint32_t rangeCount, stride;
};

// The client's dynamic vertex buffer: the base's chunk flow over client memory; a finished chunk is
// streamed to the worker, whose real device's dynamic buffer holds the GPU copy, and its draws follow it.
// Without serializing every operation goes to the real device's dynamic buffer.
class ThreadedDynamicVBO final : public DynamicVBO {
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}
    ~ThreadedDynamicVBO() override = default;

    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology,
                  DynamicVBOChunk* handle) override;
    void ReleaseChunk(DynamicVBOChunk& handle, uint32_t verticesWritten, uint32_t indicesWritten) override;
    void DrawChunk(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const DynamicVBOSubMesh* subMeshes, int32_t count) override;
    void OnNewFrame(uint16_t frameNumber) override;

    // The storage of the base's flow: records and staging in client memory; finishing sends the chunk
    // (nothing without vertices, or with indices asked for and none written), drawing sends its ranges.
    DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunk& handle, bool create) override;
    void* AllocateVertices(uint32_t bytes, DynamicVBOChunk& handle) override;
    uint16_t* AllocateIndices(uint32_t bytes, DynamicVBOChunk& handle) override;
    void DrawRanges(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                    VertexDeclaration* declaration, DynamicVBODrawRange* ranges, int32_t count,
                    uint32_t stride) override;
    void FinishChunk(const DynamicVBOChunk& handle, uint32_t vertexCount, uint32_t indexCount) override;

private:
    struct Record {
        DynamicVBOChunk handle;
        DynamicVBOChunkInfo info;
    };

    GfxDeviceClient& m_Client;
    dynamic_array<Record> m_Records{kMemGfxThread}; // this frame's chunks
    dynamic_array<uint8_t> m_Vertices{kMemGfxThread};
    dynamic_array<uint16_t> m_Indices{kMemGfxThread};
};
