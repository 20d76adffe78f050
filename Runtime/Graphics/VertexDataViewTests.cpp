#include "Runtime/Graphics/VertexDataView.h"

#include <gtest/gtest.h>

namespace {

// Two streams: position (12 bytes) in stream 0, colour (4 bytes) at offset 4 of stream 1, which starts
// at byte 48 and has a stride of 12; channel 2 is absent.
struct TwoStreamMesh {
    ChannelInfo channels[8] = {{0, 0, 0, 3}, {1, 4, 2, 4}, {1, 0, 0, 0}};
    StreamInfo streams[4] = {{0x01, 0, 0, 12, 0}, {0x02, 48, 0, 12, 0}};
    uint8_t bytes[96] = {};

    VertexDataView View() { return {channels, streams, bytes}; }
};

} // namespace

TEST(VertexDataView, ChannelAccessAddsStreamAndChannelOffsetsAndTheElementStride) {
    TwoStreamMesh mesh;
    VertexChannelAccess position = GetVertexChannelAccess(mesh.View(), 0, 3);
    EXPECT_EQ(position.pointer, mesh.bytes + 36);
    EXPECT_EQ(position.stride, 12u);
    VertexChannelAccess colour = GetVertexChannelAccess(mesh.View(), 1, 2);
    EXPECT_EQ(colour.pointer, mesh.bytes + 48 + 4 + 2 * 12);
    EXPECT_EQ(colour.stride, 12u);
}

TEST(VertexDataView, NoChannelAnAbsentChannelOrNoBytesGiveNullAndStrideOne) {
    TwoStreamMesh mesh;
    VertexDataView empty = mesh.View();
    empty.bytes = nullptr;
    struct Case {
        VertexDataView view;
        int32_t channel;
    };
    for (const Case& c : {Case{mesh.View(), -1}, Case{mesh.View(), 2}, Case{empty, 0}}) {
        VertexChannelAccess access = GetVertexChannelAccess(c.view, c.channel, 5);
        EXPECT_EQ(access.pointer, nullptr) << c.channel;
        EXPECT_EQ(access.stride, 1u) << c.channel;
    }
}
