#include "Runtime/Geometry/TriangleStrip.h"
#include "Runtime/Geometry/VertexWelding.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <vector>

TEST(TriangleStrip, SkipsDegeneratePositionsButKeepsTheirParity) {
    struct Case {
        std::vector<uint16_t> strip;
        std::vector<uint16_t> triangles;
    };
    for (const Case& c : {Case{{0, 1}, {}}, Case{{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
                          Case{{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}}, Case{{5, 5, 5}, {}}}) {
        int32_t n = static_cast<int32_t>(c.strip.size());
        int32_t count = CountStripTriangles(c.strip.data(), n);
        ASSERT_EQ(static_cast<size_t>(count) * 3, c.triangles.size());
        std::vector<uint16_t> out(c.triangles.size() + 1, 0xFFFF);
        StripToTriangleList(c.strip.data(), n, out.data());
        EXPECT_EQ(out.back(), 0xFFFF) << "wrote past the triangles";
        out.pop_back();
        EXPECT_EQ(out, c.triangles);
    }
}

TEST(VertexWelding, MergesEqualPositionsAndRewritesIndices) {
    // A quad as two triangles with its shared corners duplicated, plus -0 beside 0.
    dynamic_array<Vector3f> vertices;
    for (Vector3f v : {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(1, 1, 0), Vector3f(-0.0f, -0.0f, -0.0f),
                       Vector3f(1, 1, 0), Vector3f(0, 1, 0)}) {
        vertices.push_back(v);
    }
    dynamic_array<uint16_t> indices;
    for (uint16_t i : {0, 1, 2, 3, 4, 5}) {
        indices.push_back(i);
    }
    dynamic_array<int32_t> remap;
    ASSERT_TRUE(WeldVertices(vertices, indices, remap));
    ASSERT_EQ(vertices.size(), 4u);
    EXPECT_EQ(vertices[3], Vector3f(0, 1, 0));
    EXPECT_EQ((std::vector<uint16_t>(indices.begin(), indices.end())), (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ((std::vector<int32_t>(remap.begin(), remap.end())), (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));

    // Nothing to merge: unchanged, false.
    dynamic_array<uint16_t> same = indices;
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_EQ(vertices.size(), 4u);
    EXPECT_EQ((std::vector<uint16_t>(indices.begin(), indices.end())),
              (std::vector<uint16_t>(same.begin(), same.end())));

    dynamic_array<Vector3f> none;
    dynamic_array<uint16_t> noIndices;
    EXPECT_FALSE(WeldVertices(none, noIndices, remap));
    EXPECT_TRUE(remap.empty());
}

TEST(VertexWelding, RefusesIndicesPastTheVertices) {
    dynamic_array<Vector3f> vertices(2, Vector3f(1, 2, 3));
    dynamic_array<uint16_t> indices;
    indices.push_back(0);
    indices.push_back(2);
    dynamic_array<int32_t> remap;
    TestSupport::LogCapture log;
    EXPECT_FALSE(WeldVertices(vertices, indices, remap));
    EXPECT_TRUE(log.Has("refers past the last vertex"));
    EXPECT_EQ(vertices.size(), 2u);
    EXPECT_EQ(indices[1], 2);
}
