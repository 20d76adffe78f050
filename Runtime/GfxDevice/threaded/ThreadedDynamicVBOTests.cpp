#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"

#include "Runtime/GfxDevice/ChannelAssigns.h"

#include "Tests/Support/ThreadedDeviceFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using TestSupport::ThreadedDeviceTest;
using ThreadedDynamicVBOTest = ThreadedDeviceTest;

} // namespace

TEST_F(ThreadedDynamicVBOTest, AChunkTravelsWithItsVerticesAndIndicesStreamed) {
    MakeThreaded();
    const StreamRing& ring = client->GetMainRing();
    DynamicVBO& vbo = client->GetDynamicVBO();
    DynamicVBOChunk chunk;
    ASSERT_TRUE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, &chunk));
    std::vector<uint8_t> vertices(36);
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i] = uint8_t(i + 1);
    }
    const uint16_t indices[3] = {2, 0, 1};
    std::memcpy(chunk.vertexData, vertices.data(), vertices.size());
    std::memcpy(chunk.indexData, indices, sizeof(indices));

    const uint32_t at = ring.GetWritePosition();
    vbo.ReleaseChunk(chunk, 3, 3);
    EXPECT_EQ(TestSupport::RingWordAt(ring, at), uint32_t(kGfxCmd_DynamicVBOChunk));
    const uint32_t vertexBlock = ((at + 4 + 7) & ~7u) + uint32_t(sizeof(ThreadedChunkPayload));
    EXPECT_EQ(TestSupport::RingWordAt(ring, vertexBlock), 36u);
    EXPECT_EQ(std::memcmp(ring.Data() + vertexBlock + 4, vertices.data(), 36), 0);
    EXPECT_EQ(TestSupport::RingWordAt(ring, vertexBlock + 40), StreamRing::kStreamedChunkMarker);
    EXPECT_EQ(TestSupport::RingWordAt(ring, vertexBlock + 44), 6u);
    EXPECT_EQ(std::memcmp(ring.Data() + vertexBlock + 48, indices, 6), 0);
    EXPECT_EQ(TestSupport::RingWordAt(ring, vertexBlock + 56), StreamRing::kStreamedChunkMarker);

    vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr, 0);
    Sync();
    ASSERT_EQ(real->draws.size(), 1u);
    const GfxDeviceNull::DrawRecord& draw = real->draws[0];
    EXPECT_TRUE(draw.dynamic);
    EXPECT_EQ(draw.vertices, vertices);
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{2, 0, 1}));
}

TEST_F(ThreadedDynamicVBOTest, ChunksWithNothingToDrawSendNothing) {
    MakeThreaded();
    const StreamRing& ring = client->GetMainRing();
    DynamicVBO& vbo = client->GetDynamicVBO();
    DynamicVBOSubMesh range;
    range.stride = 12;
    range.vertexCount = 3;
    range.indexCount = 3;
    struct Case {
        const char* what;
        uint32_t vertices, indicesAsked, indicesWritten;
    };
    for (const Case& c : {Case{"no vertices", 0, 0, 0}, Case{"indices asked for, none written", 3, 3, 0}}) {
        SCOPED_TRACE(c.what);
        DynamicVBOChunk chunk;
        ASSERT_TRUE(vbo.GetChunk(12, 3, c.indicesAsked, kPrimitiveTriangles, &chunk));
        const uint32_t at = ring.GetWritePosition();
        vbo.ReleaseChunk(chunk, c.vertices, c.indicesWritten);
        vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, nullptr, 0);
        vbo.DrawChunk(chunk, ChannelAssigns(), 1, nullptr, &range, 1);
        EXPECT_EQ(ring.GetWritePosition(), at);
    }
    Sync();
    EXPECT_TRUE(real->draws.empty());
}
