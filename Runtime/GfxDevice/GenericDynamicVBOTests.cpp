#include "Runtime/GfxDevice/GenericDynamicVBO.h"

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Player/PlayerHooks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A null device that keeps the ranges and index buffer of every draw.
class RangeRecordingDevice : public GfxDeviceNull {
public:
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override {
        drawnRanges.insert(drawnRanges.end(), ranges, ranges + rangeCount);
        drawnStreams.push_back(streamCount);
        GfxDeviceNull::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    std::vector<DrawBuffersRange> drawnRanges;
    std::vector<int32_t> drawnStreams;
};

void Fill(DynamicVBOChunk& chunk, uint32_t bytes, uint8_t value) {
    std::memset(chunk.vertexData, value, bytes);
}

} // namespace

TEST(GenericDynamicVBO, QuadChunkWithoutNativeQuadsDrawsTwoTrianglesPerWholeQuad) {
    ASSERT_FALSE(GetGraphicsCaps().hasNativeQuads);
    GfxDeviceNull device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 6, 0, kPrimitiveQuads, &chunk));
    EXPECT_EQ(chunk.indexData, nullptr);
    Fill(chunk, 72, 1);
    vbo.ReleaseChunk(chunk, 6, 0);
    vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_TRUE(device.draws[0].dynamic);
    EXPECT_EQ(device.draws[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));

    // Staged indices of an indexed quad chunk are turned the same way; a partial quad is dropped.
    ASSERT_TRUE(vbo.GetChunk(12, 8, 7, kPrimitiveQuads, &chunk));
    ASSERT_NE(chunk.indexData, nullptr);
    const uint16_t quads[7] = {4, 5, 6, 7, 0, 1, 2};
    std::memcpy(chunk.indexData, quads, sizeof(quads));
    vbo.ReleaseChunk(chunk, 8, 7);
    vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].indices, (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));
}

TEST(GenericDynamicVBO, SharedBuffersMoveOnWhenAChunkWouldReachTheEndAndGrowByPowersOfTwo) {
    GfxDeviceNull device;
    GenericDynamicVBO vbo(device, GenericDynamicVBO::kModeSharedBuffers, 64, 16);
    DynamicVBOChunk a, b, c;
    ASSERT_TRUE(vbo.GetChunk(16, 2, 3, kPrimitiveTriangles, &a));
    vbo.ReleaseChunk(a, 2, 3);
    ASSERT_EQ(vbo.GetBufferCount(kGfxBufferVertex), 1u);
    EXPECT_EQ(vbo.GetBuffer(kGfxBufferVertex, 0)->GetBufferSize(), 64u);
    // 32 bytes at offset 32 would end exactly at 64: the next buffer.
    ASSERT_TRUE(vbo.GetChunk(16, 2, 0, kPrimitiveTriangles, &b));
    vbo.ReleaseChunk(b, 2, 0);
    ASSERT_EQ(vbo.GetBufferCount(kGfxBufferVertex), 2u);
    EXPECT_EQ(vbo.GetChunkInfo(b, false)->vertexBuffer, vbo.GetBuffer(kGfxBufferVertex, 1));
    EXPECT_EQ(vbo.GetChunkInfo(b, false)->vertexOffset, 0u);
    // 100 bytes grow a fresh buffer to 128.
    ASSERT_TRUE(vbo.GetChunk(20, 5, 0, kPrimitiveTriangles, &c));
    vbo.ReleaseChunk(c, 5, 0);
    ASSERT_EQ(vbo.GetBufferCount(kGfxBufferVertex), 3u);
    EXPECT_EQ(vbo.GetBuffer(kGfxBufferVertex, 2)->GetBufferSize(), 128u);

    // A new frame starts over at the first buffer.
    vbo.OnNewFrame(uint16_t(DynamicVBO::AdvanceFrame()));
    DynamicVBOChunk d;
    ASSERT_TRUE(vbo.GetChunk(16, 2, 0, kPrimitiveTriangles, &d));
    EXPECT_EQ(vbo.GetChunkInfo(d, false)->vertexBuffer, vbo.GetBuffer(kGfxBufferVertex, 0));
    vbo.ReleaseChunk(d, 2, 0);
}

TEST(GenericDynamicVBO, HandleOfAnEarlierFrameIsInvalidAndGetsANewIdentifier) {
    GfxDeviceNull device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk kept;
    for (int i = 0; i < 3; ++i) {
        kept = DynamicVBOChunk();
        ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, &kept));
        vbo.ReleaseChunk(kept, 3, 0);
    }
    EXPECT_TRUE(vbo.IsHandleValid(kept));
    const DynamicVBOChunk before = kept;
    // The same handle in the same frame keeps its identifier.
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, &kept));
    vbo.ReleaseChunk(kept, 3, 0);
    EXPECT_EQ(kept.id, before.id);

    // The player loop's step: the next frame, passed to the device.
    const uint16_t next = GetPlayerGraphicsHooks().nextDynamicGeometryFrame();
    const uint32_t frame = DynamicVBO::GetFrameNumber();
    EXPECT_EQ(next, uint16_t(frame));
    device.NotifyDynamicVBOFrame(next);
    EXPECT_FALSE(vbo.IsHandleValid(kept));
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, &kept));
    EXPECT_EQ(kept.id, 0);
    EXPECT_EQ(uint32_t(kept.frame), frame & 0x7FFFFFFFu);
    vbo.ReleaseChunk(kept, 3, 0);
    EXPECT_FALSE(vbo.IsHandleValid(DynamicVBOChunk()));
}

TEST(GenericDynamicVBO, EmptyChunksDrawNothingAndRangesBecomeVertexIndices) {
    RangeRecordingDevice device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(24, 4, 6, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 0, 6);
    vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr, 0);
    ASSERT_TRUE(vbo.GetChunk(24, 4, 6, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 4, 0); // indexed, but no index written
    vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr, 0);
    EXPECT_TRUE(device.drawnRanges.empty());

    DynamicVBOChunk plain;
    ASSERT_TRUE(vbo.GetChunk(24, 4, 0, kPrimitiveTriangles, &plain));
    vbo.ReleaseChunk(plain, 4, 0);
    DynamicVBOSubMesh sub;
    sub.stride = 24;
    sub.firstVertexByte = 48;
    sub.vertexCount = 2;
    vbo.DrawChunk(plain, ChannelAssigns(), 1, nullptr, &sub, 1);
    ASSERT_EQ(device.drawnRanges.size(), 1u);
    EXPECT_EQ(device.drawnRanges[0].firstVertex, 2u);
    EXPECT_EQ(device.drawnRanges[0].vertexCount, 2u);

    // Indexed: the byte offset becomes the base vertex.
    DynamicVBOChunk indexed;
    ASSERT_TRUE(vbo.GetChunk(24, 4, 6, kPrimitiveTriangles, &indexed));
    vbo.ReleaseChunk(indexed, 4, 6);
    sub.indexCount = 3;
    sub.firstIndexByte = 6;
    vbo.DrawChunk(indexed, ChannelAssigns(), 1, nullptr, &sub, 1);
    ASSERT_EQ(device.drawnRanges.size(), 2u);
    EXPECT_EQ(device.drawnRanges[1].baseVertex, 2u);
    EXPECT_EQ(device.drawnRanges[1].firstIndexByte, 6u);
    EXPECT_EQ(device.drawnRanges[1].indexCount, 3u);
}

TEST(GenericDynamicVBO, ChannelsThePassNeedsAndTheChunkLacksComeFromDefaultStreams) {
    RangeRecordingDevice device;
    GetGraphicsCaps().alwaysAvailableChannels = (1u << kShaderChannelColor) | (1u << kShaderChannelNormal);
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 3, 0, kPrimitiveTriangles, &chunk));
    vbo.ReleaseChunk(chunk, 3, 0);
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    channels.Bind(kShaderChannelNormal, 1);
    channels.Bind(kShaderChannelColor, 2);
    vbo.DrawChunk(chunk, channels, 1u << kShaderChannelVertex, nullptr, nullptr, 0);
    vbo.DrawChunk(chunk, channels, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor), nullptr, nullptr, 0);
    GetGraphicsCaps().alwaysAvailableChannels = 4;
    EXPECT_EQ(device.drawnStreams, (std::vector<int32_t>{3, 2}));
}

TEST(GenericDynamicVBO, FailedAllocationAnswersFalseWithNullPointers) {
    // The base device makes no buffers.
    class NoBuffers : public GfxDeviceNull {
    public:
        VertexBuffer* CreateVertexBuffer() override { return nullptr; }
    } device;
    DynamicVBO& vbo = device.GetDynamicVBO();
    DynamicVBOChunk chunk;
    EXPECT_FALSE(vbo.GetChunk(12, 3, 3, kPrimitiveTriangles, &chunk));
    EXPECT_EQ(chunk.vertexData, nullptr);
    EXPECT_EQ(chunk.indexData, nullptr);
    EXPECT_FALSE(vbo.IsChunkOpen());
    vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr, 0);
    EXPECT_TRUE(device.draws.empty());
}
