#pragma once

#include <cstddef>
#include <cstdint>

// One vertex channel of a mesh's vertex data: where it lies and what it holds (4 bytes).
struct ChannelInfo {
    uint8_t stream;    // 0-3
    uint8_t offset;    // bytes into one vertex of its stream
    uint8_t format;    // channel format value
    uint8_t dimension; // components; 0 = the channel is absent
};
static_assert(sizeof(ChannelInfo) == 4);

// One vertex stream: its channels, where its first vertex lies and its bytes per vertex.
struct StreamInfo {
    uint32_t channelMask;
    uint32_t offset; // bytes into the vertex bytes
    uint16_t reserved0;
    uint8_t stride;
    uint8_t reserved1;
};
static_assert(sizeof(StreamInfo) == 12);

// What channel access reads of a mesh's vertex data; borrowed, the mesh keeps it.
struct VertexDataView {
    static constexpr int32_t kChannelCount = 8;
    static constexpr int32_t kStreamCount = 4;

    const ChannelInfo* channels; // kChannelCount entries
    const StreamInfo* streams;   // kStreamCount entries
    uint8_t* bytes;              // null when the mesh holds no vertex data
};

// The first byte of one element of a channel and the distance to the next element.
struct VertexChannelAccess {
    uint8_t* pointer;
    uint32_t stride;
};

// Channel -1, a mesh without vertex bytes or an absent channel give (null, 1). The caller checks the
// channel's format and dimension first; channel is -1 or below kChannelCount.
VertexChannelAccess GetVertexChannelAccess(const VertexDataView& data, int32_t channel, uint32_t element);
