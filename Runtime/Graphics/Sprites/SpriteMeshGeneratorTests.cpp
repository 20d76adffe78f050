#include "Runtime/Graphics/Sprites/SpriteFixture.h"
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"
#include "Runtime/Graphics/Texture/Texture2D.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

using TestSupport::SpriteFixture;

namespace {

class SpriteOutline : public SpriteFixture {
protected:
    static SpriteOutlineGenerator Trace(int32_t width, int32_t height, const PixelRule& rule, int32_t extrude = 1) {
        const std::vector<ColorRGBA32> pixels = MakePixels(width, height, rule);
        SpriteOutlineGenerator generator;
        generator.TraceOutlines(pixels.data(), width, height, extrude);
        return generator;
    }
    static PixelRule HoleOf(int32_t size) {
        return [size](int32_t x, int32_t y) {
            const int32_t from = 32 - size / 2;
            const bool inHole = x >= from && x < from + size && y >= from && y < from + size;
            return ColorRGBA32(255, 255, 255, inHole ? 0 : 255);
        };
    }
    static PixelRule OnePixelAt(int32_t px, int32_t py) {
        return [px, py](int32_t x, int32_t y) { return ColorRGBA32(255, 0, 0, x == px && y == py ? 255 : 0); };
    }
    // Whether a point lies inside (or on) one of the triangles.
    static bool Covers(const dynamic_array<Vector2f>& vertices, const dynamic_array<uint16_t>& indices,
                       const Vector2f& p) {
        auto cross = [](const Vector2f& a, const Vector2f& b, const Vector2f& c) {
            return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        };
        for (size_t i = 0; i + 2 < indices.size(); i += 3) {
            const Vector2f& a = vertices[indices[i]];
            const Vector2f& b = vertices[indices[i + 1]];
            const Vector2f& c = vertices[indices[i + 2]];
            const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
            const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
            const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
            if (!(negative && positive)) {
                return true;
            }
        }
        return false;
    }

    dynamic_array<SpriteVertex> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    Rectf tight{-7.0f, -7.0f, -7.0f, -7.0f};
    Vector4f uvTransform{-7.0f, -7.0f, -7.0f, -7.0f};

    void Generate(Texture2D* texture, const Rectf& rect, uint32_t extrude = 0, bool isPolygon = false,
                  const Vector2f& offset = Vector2f(0, 0)) {
        GenerateSpriteOutlineMesh(texture, rect, offset, extrude, isPolygon, 100.0f, vertices, indices, tight,
                                  uvTransform);
    }
    // A marker mesh that must survive calls that write nothing.
    void SeedMesh() {
        vertices.resize_initialized(1);
        vertices[0].pos = Vector3f(9, 9, 9);
        const uint16_t marker[3] = {0, 0, 0};
        indices.assign(marker, marker + 3);
    }
};

} // namespace

TEST_F(SpriteOutline, AnOpaqueRectangleIsItsFourCornersInTwoTriangles) {
    const SpriteOutlineGenerator generator = Trace(64, 64, Opaque);
    ASSERT_EQ(generator.GetPaths().size(), 1u);
    const OutlinePath& path = generator.GetPaths()[0];
    EXPECT_FALSE(path.IsHole());
    std::vector<std::pair<float, float>> corners;
    for (const OutlinePoint& point : path.GetPoints()) {
        corners.emplace_back(point.position.x, point.position.y);
    }
    std::sort(corners.begin(), corners.end());
    const std::vector<std::pair<float, float>> expected = {{0, 0}, {0, 64}, {64, 0}, {64, 64}};
    EXPECT_EQ(corners, expected);

    dynamic_array<Vector2f> outline(kMemTempAlloc);
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    ASSERT_TRUE(generator.Triangulate(true, outline, triangles));
    EXPECT_EQ(outline.size(), 4u);
    EXPECT_EQ(triangles.size(), 6u);
    Rectf bounds;
    ASSERT_TRUE(generator.GetBounds(bounds));
    EXPECT_EQ(bounds, Rectf(0, 0, 64, 64));
}

TEST_F(SpriteOutline, SimplifiedOutlinesStillCoverEveryOpaquePixel) {
    struct Case {
        const char* name;
        PixelRule rule;
    };
    const Case cases[] = {
        {"disc",
         [](int32_t x, int32_t y) {
             const int32_t dx = x - 30, dy = y - 34;
             return ColorRGBA32(0, 0, 0, dx * dx + dy * dy <= 400 ? 255 : 0);
         }},
        {"L shape", [](int32_t x, int32_t y) { return ColorRGBA32(0, 0, 0, (x < 12 || y < 10) ? 200 : 0); }},
        {"two blobs",
         [](int32_t x, int32_t y) {
             const bool a = x >= 4 && x < 20 && y >= 40 && y < 60;
             const bool b = x >= 36 && x < 60 && y >= 4 && y < 28 && x + y > 50;
             return ColorRGBA32(0, 0, 0, (a || b) ? 1 : 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpriteOutlineGenerator generator = Trace(64, 64, c.rule);
        dynamic_array<Vector2f> outline(kMemTempAlloc);
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        ASSERT_TRUE(generator.Triangulate(true, outline, triangles));
        size_t uncovered = 0;
        for (int32_t y = 0; y < 64; ++y) {
            for (int32_t x = 0; x < 64; ++x) {
                if (c.rule(x, y).a != 0 && !Covers(outline, triangles, Vector2f(float(x) + 0.5f, float(y) + 0.5f))) {
                    ++uncovered;
                }
            }
        }
        EXPECT_EQ(uncovered, 0u);
        // Simplified: far fewer points than the traced boundary.
        EXPECT_LT(outline.size(), 40u);
    }
}

TEST_F(SpriteOutline, SmallContoursAreDiscarded) {
    struct Case {
        const char* name;
        int32_t x, y;
        size_t paths;
    };
    // A centre pixel dilates into a plus of five pixels, a corner pixel into three. The traced corner
    // contours step diagonally across inner corners: an octagon of area 7 (kept) and a notched square of
    // area 3.5 (below 4: dropped).
    const Case cases[] = {{"centre", 32, 32, 1}, {"corner", 0, 0, 0}, {"edge", 32, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SpriteOutlineGenerator generator = Trace(64, 64, OnePixelAt(c.x, c.y));
        EXPECT_EQ(generator.GetPaths().size(), c.paths);
        dynamic_array<Vector2f> outline(kMemTempAlloc);
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        EXPECT_EQ(generator.Triangulate(true, outline, triangles), c.paths != 0);
        Rectf bounds;
        EXPECT_EQ(generator.GetBounds(bounds), c.paths != 0);
    }
    const SpriteOutlineGenerator plus = Trace(64, 64, OnePixelAt(32, 32));
    EXPECT_FLOAT_EQ(plus.GetPaths()[0].GetArea(), 7.0f);
}

TEST_F(SpriteOutline, OnlyLargeHolesStayOpen) {
    struct Case {
        int32_t size;
        size_t paths;
        bool centreCovered;
    };
    // The hole limit of a 64 x 64 sprite is 1024; dilation shrinks each hole by a pixel a side.
    const Case cases[] = {{10, 1, true}, {40, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const SpriteOutlineGenerator generator = Trace(64, 64, HoleOf(c.size));
        ASSERT_EQ(generator.GetPaths().size(), c.paths);
        dynamic_array<Vector2f> outline(kMemTempAlloc);
        dynamic_array<uint16_t> triangles(kMemTempAlloc);
        ASSERT_TRUE(generator.Triangulate(true, outline, triangles));
        EXPECT_EQ(Covers(outline, triangles, Vector2f(32.5f, 32.5f)), c.centreCovered);
        EXPECT_TRUE(Covers(outline, triangles, Vector2f(2.5f, 2.5f)));
    }
    const SpriteOutlineGenerator kept = Trace(64, 64, HoleOf(40));
    const auto hole = std::find_if(kept.GetPaths().begin(), kept.GetPaths().end(),
                                   [](const OutlinePath& path) { return path.IsHole(); });
    ASSERT_NE(hole, kept.GetPaths().end());
    EXPECT_FLOAT_EQ(hole->GetArea(), 1296.0f);
}

TEST_F(SpriteOutline, TheStoredMeshIsTheTessellationReversedAroundThePivot) {
    Texture2D* texture = MakeTexture(64, 64, HoleOf(40));
    Generate(texture, Rectf(0, 0, 64, 64), 0, false, Vector2f(-16.0f, 8.0f));
    const SpriteOutlineGenerator generator = Trace(64, 64, HoleOf(40));
    dynamic_array<Vector2f> outline(kMemTempAlloc);
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    ASSERT_TRUE(generator.Triangulate(true, outline, triangles));

    ASSERT_EQ(indices.size(), triangles.size());
    EXPECT_TRUE(std::equal(indices.begin(), indices.end(), std::make_reverse_iterator(triangles.end())));
    ASSERT_EQ(vertices.size(), outline.size());
    // Pivot in pixels: (32 - 16, 32 + 8).
    for (size_t i = 0; i < outline.size(); ++i) {
        EXPECT_FLOAT_EQ(vertices[i].pos.x, (outline[i].x - 16.0f) / 100.0f);
        EXPECT_FLOAT_EQ(vertices[i].pos.y, (outline[i].y - 40.0f) / 100.0f);
        EXPECT_EQ(vertices[i].pos.z, 0.0f);
        EXPECT_EQ(vertices[i].uv, Vector2f(0, 0));
    }
    EXPECT_EQ(uvTransform, Vector4f(100.0f, 16.0f, 100.0f, 40.0f));
    EXPECT_EQ(tight, Rectf(0, 0, 64, 64));
}

TEST_F(SpriteOutline, ExtrusionIsCappedAt32Pixels) {
    Texture2D* texture = MakeTexture(128, 128, OnePixelAt(64, 64));
    auto verticesFor = [&](uint32_t extrude) {
        Generate(texture, Rectf(0, 0, 128, 128), extrude, true);
        std::vector<std::pair<float, float>> out;
        for (const SpriteVertex& vertex : vertices) {
            out.emplace_back(vertex.pos.x, vertex.pos.y);
        }
        return out;
    };
    const auto capped = verticesFor(32);
    EXPECT_EQ(verticesFor(100), capped);
    EXPECT_NE(verticesFor(31), capped);
    // 32 pixels of dilation around the pixel, plus the one-pixel outward push, within the rectangle.
    Generate(texture, Rectf(0, 0, 128, 128), 100, true);
    EXPECT_GE(tight.width, 65.0f);
    EXPECT_LE(tight.width, 68.0f);
}

TEST_F(SpriteOutline, NothingIsWrittenWhenTheRectangleOrTextureIsMissing) {
    Texture2D* texture = MakeTexture(64, 64, Opaque);
    struct Case {
        const char* name;
        Texture2D* texture;
        Rectf rect;
    };
    const Case cases[] = {
        {"left of the image", texture, Rectf(-1, 0, 32, 32)},
        {"below the image", texture, Rectf(0, -0.5f, 32, 32)},
        {"two pixels past the top", texture, Rectf(0, 0, 32, 66)},
        {"past the right edge", texture, Rectf(70, 0, 8, 8)},
        {"no texture", nullptr, Rectf(0, 0, 32, 32)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SeedMesh();
        log.Clear();
        Generate(c.texture, c.rect);
        EXPECT_EQ(vertices.size(), 1u);
        EXPECT_EQ(indices.size(), 3u);
        EXPECT_EQ(tight, Rectf(-7, -7, -7, -7));
        EXPECT_EQ(uvTransform, Vector4f(-7, -7, -7, -7));
        EXPECT_EQ(log.Count(""), 0u);
    }
}

TEST_F(SpriteOutline, PixelRectanglesRoundOutwardAndTolerateOnePixelOfOvershoot) {
    struct Case {
        Rectf rect;
        bool ok;
        SpritePixelRect expected;
    };
    const Case cases[] = {
        {Rectf(0, 0, 64, 32), true, {0, 0, 64, 32}},
        {Rectf(0.5f, 1.25f, 10.0f, 10.0f), true, {0, 1, 11, 12}},
        {Rectf(60.5f, 0, 4.0f, 33.0f), true, {60, 0, 64, 32}}, // one pixel over both ways: clamped
        {Rectf(60.5f, 0, 6.0f, 8.0f), false, {}},
        {Rectf(-0.01f, 0, 8.0f, 8.0f), false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rect.x << "," << c.rect.y << "," << c.rect.width << "," << c.rect.height);
        SpritePixelRect out;
        ASSERT_EQ(GetSpritePixelRect(64, 32, c.rect, out), c.ok);
        if (c.ok) {
            EXPECT_EQ(out.left, c.expected.left);
            EXPECT_EQ(out.bottom, c.expected.bottom);
            EXPECT_EQ(out.right, c.expected.right);
            EXPECT_EQ(out.top, c.expected.top);
        }
    }
}

TEST_F(SpriteOutline, UnreadablePixelsOrNoOpaquePixelLeaveTheMesh) {
    Texture2D* unreadable = Make<Texture2D>();
    ASSERT_TRUE(unreadable->InitTexture(64, 64, kTexFormatRGBA32, kTextureInitNoImageData));
    SeedMesh();
    Generate(unreadable, Rectf(0, 0, 64, 64));
    EXPECT_EQ(log.Count("Sprite outline generation failed - could not read texture pixel data. Did you forget to "
                        "make the texture readable?"),
              1u);
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 3u);
    EXPECT_EQ(tight, Rectf(-7, -7, -7, -7));

    // Fully transparent: no contour, the mesh stays and the tight rectangle is the whole rectangle.
    Texture2D* clear = MakeTexture(64, 64, Transparent);
    SeedMesh();
    Generate(clear, Rectf(8, 8, 32, 16));
    EXPECT_EQ(vertices.size(), 1u);
    EXPECT_EQ(indices.size(), 3u);
    EXPECT_EQ(tight, Rectf(0, 0, 32, 16));
}
