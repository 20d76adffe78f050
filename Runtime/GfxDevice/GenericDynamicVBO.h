#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class GfxDevice;

// The dynamic vertex buffer of the real devices: chunks sub-allocated from device vertex and index
// buffers kept for the whole run and reused from the start of their lists every frame.
//   mode 1: each chunk has a buffer of its own, sized exactly;
//   mode 2: chunks follow one another in shared buffers that grow by powers of two.
// A chunk's record lives in the array of its frame's parity until the next frame of that parity.
class GenericDynamicVBO : public DynamicVBO {
public:
    enum : int32_t { kModeBufferPerChunk = 1, kModeSharedBuffers = 2 };

    // The minimum sizes (bytes) apply to every device buffer the mode makes.
    GenericDynamicVBO(GfxDevice& device, int32_t bufferMode, uint32_t minVertexBytes, uint32_t minIndexBytes);
    ~GenericDynamicVBO() override;

    void OnNewFrame(uint16_t frameNumber) override;
    DynamicVBOChunkInfo* GetChunkInfo(const DynamicVBOChunk& handle, bool create) override;
    void* AllocateVertices(uint32_t bytes, DynamicVBOChunk& handle) override;
    uint16_t* AllocateIndices(uint32_t bytes, DynamicVBOChunk& handle) override;
    void DrawRanges(const DynamicVBOChunk& handle, const ChannelAssigns& channels, uint32_t channelMask,
                    VertexDeclaration* declaration, DynamicVBODrawRange* ranges, int32_t count,
                    uint32_t stride) override;
    void FinishChunk(const DynamicVBOChunk& handle, uint32_t vertexCount, uint32_t indexCount) override;

    int32_t GetBufferMode() const { return m_BufferMode; }
    // The device buffers made so far (kind kGfxBufferVertex or kGfxBufferIndex).
    size_t GetBufferCount(int32_t kind) const { return m_Lists[kind].buffers.size(); }
    GfxBuffer* GetBuffer(int32_t kind, size_t index) const { return m_Lists[kind].buffers[index]; }

private:
    struct BufferList {
        dynamic_array<GfxBuffer*> buffers{kMemGfxDevice};
        uint32_t offset = 0;  // bytes into the current buffer
        int64_t current = -1; // -1 before the first use
        uint32_t minimum = 0;
    };
    void* Allocate(int32_t kind, uint32_t bytes, DynamicVBOChunk& handle);

    GfxDevice& m_Device;
    int32_t m_BufferMode;
    BufferList m_Lists[2];
    // Chunk records of even frames, odd frames, and handles that never expire.
    dynamic_array<DynamicVBOChunkInfo> m_ChunkInfos[3];
};
