#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

class GfxDevice;

// The vertex immediate mode writes: position, normal, colour and four texture coordinates, 88 bytes.
struct ImmediateVertexData {
    float position[3];
    float normal[3];
    float color[4];
    float texCoords[4][3];
};
static_assert(sizeof(ImmediateVertexData) == 88);

// Streams vertex-by-vertex drawing through a window of 768 vertices, flushing when it is full.
class ImmediateModeData {
public:
    static constexpr uint32_t kMaxVertices = 768;
    static constexpr uint32_t kQuadIndexCount = 1152;

    explicit ImmediateModeData(GfxDevice& device);
    ~ImmediateModeData();
    ImmediateModeData(const ImmediateModeData&) = delete;
    ImmediateModeData& operator=(const ImmediateModeData&) = delete;

    void Begin(int32_t topology, const ChannelAssigns* channels);
    void Vertex(float x, float y, float z);
    void End();
    void ResetCurrentVertex();
    bool IsOpen() const { return m_Write != nullptr; }

    ImmediateVertexData current;
    const ChannelAssigns& GetDefaultChannels() const { return m_DefaultChannels; }
    const ChannelAssigns& GetActiveChannels() const { return m_Channels; }
    uint32_t GetVertexCount() const { return m_Count; }
    // The layout of the immediate vertex, restricted to the channels of a source mask.
    static VertexChannelsLayout GetLayout(uint32_t sourceMask);

private:
    bool OpenWriting();
    void Flush();

    GfxDevice& m_Device;
    ChannelAssigns m_Channels;
    ChannelAssigns m_DefaultChannels;
    VertexBuffer* m_VertexBuffer = nullptr;
    IndexBuffer* m_QuadIndexBuffer = nullptr;
    DynamicVBOChunk m_Chunk;
    uint8_t* m_Write = nullptr;
    uint32_t m_Count = 0;
    ImmediateVertexData m_Saved;
    int32_t m_Topology = kPrimitiveTriangles;
    bool m_UsesDynamicVBO;
};
