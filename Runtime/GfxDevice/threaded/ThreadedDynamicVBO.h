#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class GfxDeviceClient;

// The client's dynamic vertex buffer: a chunk is collected in client memory and, at its end, streamed to
// the worker, whose real device's dynamic buffer holds the GPU copy. Without serializing every operation
// goes to the real device's dynamic buffer.
class ThreadedDynamicVBO final : public DynamicVBO {
public:
    explicit ThreadedDynamicVBO(GfxDeviceClient& client) : m_Client(client) {}
    ~ThreadedDynamicVBO() override = default;

    // Opens a chunk: staging for vertexCount vertices of stride bytes and indexCount 16-bit indices.
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t renderMode,
                  DynamicVBOChunk* outChunk) override;
    // Sends what was written (nothing without vertices, or with indices asked for and none written).
    void ReleaseChunk(DynamicVBOChunk& chunk, uint32_t vertexCount, uint32_t indexCount) override;
    void DrawChunk(const DynamicVBOChunk& chunk, const ChannelAssigns& channels, uint32_t channelMask,
                   VertexDeclaration* declaration, const DrawBuffersRange* ranges, int32_t rangeCount) override;
    void OnNewFrame(uint16_t frameNumber) override;

    // A fresh handle number for a chunk the worker's device fills (dynamic geometry jobs).
    int32_t NewChunkHandle() { return m_NextHandle++; }

private:
    GfxDeviceClient& m_Client;
    dynamic_array<uint8_t> m_Vertices{kMemGfxThread};
    dynamic_array<uint16_t> m_Indices{kMemGfxThread};
    uint32_t m_Stride = 0;
    int32_t m_RenderMode = 0;
    bool m_IndicesRequested = false;
    uint32_t m_LastVertexCount = 0;
    uint32_t m_LastIndexCount = 0;
    bool m_ChunkValid = false;
    int32_t m_DroppedChunk = -1; // the last chunk released without being sent
    int32_t m_NextHandle = 1;
};
