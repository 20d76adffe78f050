#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/ImmediateModeData.h"

#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<ImmediateVertexData> Vertices(const GfxDeviceNull::DrawRecord& draw) {
    std::vector<ImmediateVertexData> out(draw.vertices.size() / sizeof(ImmediateVertexData));
    std::memcpy(out.data(), draw.vertices.data(), out.size() * sizeof(ImmediateVertexData));
    return out;
}

// Builds the device with immediate mode streaming through device buffers instead of chunks.
struct WithoutChunks {
    WithoutChunks() { GetGraphicsCaps().immediateUsesDynamicVBO = false; }
    ~WithoutChunks() { GetGraphicsCaps().immediateUsesDynamicVBO = true; }
};

} // namespace

TEST(ImmediateMode, AFullWindowOfTrianglesFlushesAtItsLastVertex) {
    GfxDeviceNull device;
    device.ImmediateBegin(kPrimitiveTriangles, nullptr);
    for (int32_t i = 0; i < 767; ++i) {
        device.ImmediateVertex(float(i), 0, 0);
    }
    EXPECT_TRUE(device.draws.empty());
    device.ImmediateVertex(767, 0, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].vertexCount, 768u);
    EXPECT_EQ(GetPrimitiveCount(device.draws[0].vertexCount, device.draws[0].topology), 256u);
    EXPECT_EQ(device.GetImmediateModeData()->GetVertexCount(), 0u);
    device.ImmediateEnd();
    EXPECT_EQ(device.draws.size(), 1u);
}

TEST(ImmediateMode, AStripGoesOnAcrossAFlushFromItsLastTwoVertices) {
    GfxDeviceNull device;
    device.ImmediateBegin(kPrimitiveTriangleStrip, nullptr);
    for (int32_t i = 0; i < 1000; ++i) {
        device.ImmediateVertex(float(i), 0, 0);
    }
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].vertexCount, 768u);
    EXPECT_EQ(device.draws[1].vertexCount, 234u);
    const std::vector<ImmediateVertexData> second = Vertices(device.draws[1]);
    EXPECT_EQ(second[0].position[0], 766.0f);
    EXPECT_EQ(second[1].position[0], 767.0f);
    EXPECT_EQ(second[2].position[0], 768.0f);
    EXPECT_EQ(GetPrimitiveCount(768, kPrimitiveTriangleStrip) + GetPrimitiveCount(234, kPrimitiveTriangleStrip), 998u);
}

TEST(ImmediateMode, AttributesApplyToTheFollowingVerticesAndBadCallsAreIgnored) {
    GfxDeviceNull device;
    device.ImmediateVertex(1, 2, 3); // no primitive open
    device.ImmediateBegin(kPrimitiveLines, nullptr);
    device.ImmediateColor(0.25f, 0.5f, 0.75f, 1.0f);
    device.ImmediateNormal(0, 0, 1);
    device.ImmediateTexCoordAll(9, 9, 9);
    device.ImmediateTexCoord(1, 1, 2, 3);
    device.ImmediateTexCoord(4, 7, 7, 7);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateBegin(kPrimitiveTriangles, nullptr); // already open
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].topology, kPrimitiveLines);
    const std::vector<ImmediateVertexData> v = Vertices(device.draws[0]);
    ASSERT_EQ(v.size(), 2u);
    EXPECT_EQ(v[1].color[1], 0.5f);
    EXPECT_EQ(v[1].normal[2], 1.0f);
    EXPECT_EQ(v[1].texCoords[0][0], 9.0f);
    EXPECT_EQ(v[1].texCoords[1][2], 3.0f);
    EXPECT_EQ(v[1].texCoords[3][0], 9.0f);
    // The default binding: position, normal, colour and four coordinates.
    EXPECT_EQ(device.draws[0].channelMask, 0x7Fu);
    EXPECT_EQ(device.GetImmediateModeData()->GetDefaultChannels().GetSourceForTarget(2), kShaderChannelNormal);

    device.ImmediateBegin(kPrimitivePoints, nullptr);
    EXPECT_EQ(device.GetImmediateModeData()->current.color[1], 1.0f); // reset by Begin
    device.ImmediateEnd();
    EXPECT_EQ(device.draws.size(), 1u); // nothing to draw
}

TEST(ImmediateMode, ShapesAreACubeOfQuadsAndAnOutwardFacingDodecahedron) {
    GfxDeviceNull device;
    TestSupport::LogCapture log;
    device.DrawImmediateShape(2, 0, 0, 0, 1);
    EXPECT_TRUE(log.Has("Unknown ImmediateShape"));
    EXPECT_TRUE(device.draws.empty());

    device.DrawImmediateShape(kImmediateShapeCube, 0, 0, 0, 1);
    ASSERT_EQ(device.draws.size(), 1u);
    // Without native quads the chunk's quads are drawn as two triangles each.
    EXPECT_EQ(device.draws[0].topology, kPrimitiveTriangles);
    EXPECT_EQ(device.draws[0].indexCount, 36u);
    EXPECT_EQ(std::vector<uint16_t>(device.draws[0].indices.begin(), device.draws[0].indices.begin() + 6),
              (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    std::vector<ImmediateVertexData> cube = Vertices(device.draws[0]);
    ASSERT_EQ(cube.size(), 24u);
    for (const ImmediateVertexData& v : cube) {
        for (float c : v.position) {
            EXPECT_EQ(std::fabs(c), 1.0f);
        }
    }

    device.DrawImmediateShape(kImmediateShapeSphere, 1, 2, 3, 2);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].topology, kPrimitiveTriangles);
    std::vector<ImmediateVertexData> sphere = Vertices(device.draws[1]);
    ASSERT_EQ(sphere.size(), 108u);
    EXPECT_NEAR(sphere[0].position[2], 3 + 0.795f * 1.258408f * 2, 1e-4);
    for (size_t t = 0; t < sphere.size(); t += 3) {
        float p[3][3];
        for (int k = 0; k < 3; ++k) {
            for (int c = 0; c < 3; ++c) {
                p[k][c] = sphere[t + k].position[c] - (c == 0 ? 1.0f : c == 1 ? 2.0f : 3.0f);
            }
            EXPECT_NEAR(std::sqrt(p[k][0] * p[k][0] + p[k][1] * p[k][1] + p[k][2] * p[k][2]), 1.258408 * 2, 0.01);
        }
        const float e1[3] = {p[1][0] - p[0][0], p[1][1] - p[0][1], p[1][2] - p[0][2]};
        const float e2[3] = {p[2][0] - p[0][0], p[2][1] - p[0][1], p[2][2] - p[0][2]};
        const float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2],
                            e1[0] * e2[1] - e1[1] * e2[0]};
        EXPECT_GT(n[0] * p[0][0] + n[1] * p[0][1] + n[2] * p[0][2], 0.0f) << "triangle " << t / 3;
    }
}

TEST(ImmediateMode, WithoutChunksQuadsDrawThroughTheSharedQuadIndices) {
    WithoutChunks setting;
    GfxDeviceNull device;
    device.ImmediateBegin(kPrimitiveQuads, nullptr);
    for (int32_t i = 0; i < 8; ++i) {
        device.ImmediateVertex(float(i), 0, 0);
    }
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 1u);
    const GfxDeviceNull::DrawRecord& draw = device.draws[0];
    EXPECT_FALSE(draw.dynamic);
    EXPECT_EQ(draw.topology, kPrimitiveTriangles);
    EXPECT_EQ(draw.indexCount, 12u);
    EXPECT_EQ(draw.indices, (std::vector<uint16_t>{1, 2, 0, 2, 3, 0, 5, 6, 4, 6, 7, 4}));
    EXPECT_EQ(draw.vertexStride, 88u);
    EXPECT_EQ(Vertices(draw)[7].position[0], 7.0f);

    device.ImmediateBegin(kPrimitiveLineStrip, nullptr);
    device.ImmediateVertex(0, 0, 0);
    device.ImmediateVertex(1, 0, 0);
    device.ImmediateEnd();
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].topology, kPrimitiveLineStrip);
    EXPECT_TRUE(device.draws[1].indices.empty());
}

TEST(ImmediateMode, ScreenMemoryCountsFrontBufferAndEverySampleOfBackAndDepth) {
    GfxDeviceStats stats;
    EXPECT_EQ(stats.screenBytes, 0xC000);
    stats.SetScreenParams(1024, 768, 4, 4, 4, 2);
    EXPECT_EQ(stats.screenBytes, 15728640);
    stats.SetScreenParams(512, 512, -1, -1, -1, -1);
    EXPECT_EQ(stats.screenBytes, 512 * 512 * (4 + 2 * 8));
    stats.SetScreenParams(10, 10, 2, 1, 0, 0);
    EXPECT_EQ(stats.screenBytes, 10 * 10 * (1 + 1 * 2));
}
