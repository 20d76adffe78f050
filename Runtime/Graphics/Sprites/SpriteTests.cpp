#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Sprites/SpriteFixture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Utilities/EngineString.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using TestSupport::SpriteFixture;

namespace {

class SpriteAsset : public SpriteFixture {
protected:
    const dynamic_array<SpriteVertex>& Vertices(Sprite& sprite) {
        return sprite.GetRenderData().GetSharedData()->vertices;
    }
    const dynamic_array<uint16_t>& Indices(Sprite& sprite) { return sprite.GetRenderData().GetSharedData()->indices; }
};

constexpr float kEps = 1e-5f;

// The stored form of version 1, whose vertices carried their texture coordinates.
struct StoredVertexV1 {
    Vector3f pos{0, 0, 0};
    Vector2f uv{0, 0};
    static const char* GetTypeString() { return "SpriteVertex"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.SetVersion(1);
        transfer.Transfer(pos, "pos");
        transfer.Transfer(uv, "uv");
    }
};

struct StoredRenderDataV1 {
    PPtr<Texture2D> texture, alphaTexture;
    dynamic_array<StoredVertexV1> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> indices{kMemTempAlloc};
    Rectf textureRect;
    Vector2f textureRectOffset{0, 0};
    uint32_t settingsRaw = 0;
    Vector4f uvTransform{0, 0, 0, 0};
    static const char* GetTypeString() { return "SpriteRenderData"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.Transfer(texture, "texture");
        transfer.Transfer(alphaTexture, "alphaTexture");
        transfer.Transfer(vertices, "vertices");
        transfer.Transfer(indices, "indices");
        transfer.Align();
        transfer.Transfer(textureRect, "textureRect");
        transfer.Transfer(textureRectOffset, "textureRectOffset");
        transfer.Transfer(settingsRaw, "settingsRaw");
        transfer.Transfer(uvTransform, "uvTransform");
    }
};

struct StoredSpriteV1 {
    EngineString name{"old"};
    Rectf rect;
    Vector2f offset{0, 0};
    Vector4f border{0, 0, 0, 0};
    float pixelsToUnits = 100.0f;
    uint32_t extrude = 0;
    bool isPolygon = false;
    StoredRenderDataV1 renderData;
    static const char* GetTypeString() { return "Sprite"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(rect, "m_Rect");
        transfer.Transfer(offset, "m_Offset");
        transfer.Transfer(border, "m_Border");
        transfer.Transfer(pixelsToUnits, "m_PixelsToUnits");
        transfer.Transfer(extrude, "m_Extrude");
        transfer.Transfer(isPolygon, "m_IsPolygon");
        transfer.Align();
        transfer.Transfer(renderData, "m_RD");
        transfer.Align();
    }
};

} // namespace

TEST_F(SpriteAsset, ACentredPivotMapsTheQuadOntoItsRectangle) {
    Texture2D* texture = MakeTexture(128, 64, Opaque);
    Sprite* sprite = MakeSprite();
    const Rectf rect(16.0f, 8.0f, 64.0f, 32.0f);
    sprite->Initialize(texture, rect, Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeFullRect, Vector4f(0, 0, 0, 0), false,
                       100.0f);
    EXPECT_EQ(sprite->GetOffset(), Vector2f(0.0f, 0.0f));
    EXPECT_EQ(sprite->GetRenderData().uvTransform, Vector4f(100.0f, 48.0f, 100.0f, 24.0f));
    EXPECT_TRUE(sprite->GetRenderData().uvDirty);

    sprite->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(sprite->GetRenderData().uvDirty);
    float minU = 1, maxU = 0, minV = 1, maxV = 0;
    for (const SpriteVertex& vertex : Vertices(*sprite)) {
        minU = std::min(minU, vertex.uv.x);
        maxU = std::max(maxU, vertex.uv.x);
        minV = std::min(minV, vertex.uv.y);
        maxV = std::max(maxV, vertex.uv.y);
    }
    EXPECT_NEAR(minU, 16.0f / 128.0f, kEps);
    EXPECT_NEAR(maxU, 80.0f / 128.0f, kEps);
    EXPECT_NEAR(minV, 8.0f / 64.0f, kEps);
    EXPECT_NEAR(maxV, 40.0f / 64.0f, kEps);
    EXPECT_EQ(sprite->GetOuterUVs(), Vector4f(16.0f / 128.0f, 8.0f / 64.0f, 80.0f / 128.0f, 40.0f / 64.0f));
    EXPECT_EQ(sprite->GetPadding(), Vector4f(0, 0, 0, 0));
}

TEST_F(SpriteAsset, ACornerPivotPlacesTheQuadAndBoundsInUnits) {
    Texture2D* texture = MakeTexture(64, 32, Opaque);
    Sprite* sprite = MakeSprite();
    sprite->Initialize(texture, Rectf(0, 0, 64, 32), Vector2f(0.0f, 0.0f), 0, Sprite::kMeshTypeFullRect,
                       Vector4f(4, 2, 6, 8), false, 100.0f);
    ASSERT_EQ(Vertices(*sprite).size(), 4u);
    ASSERT_EQ(Indices(*sprite).size(), 6u);
    Vector2f low(1e9f, 1e9f), high(-1e9f, -1e9f);
    for (const SpriteVertex& vertex : Vertices(*sprite)) {
        low = Vector2f(std::min(low.x, vertex.pos.x), std::min(low.y, vertex.pos.y));
        high = Vector2f(std::max(high.x, vertex.pos.x), std::max(high.y, vertex.pos.y));
        EXPECT_EQ(vertex.pos.z, 0.0f);
    }
    EXPECT_NEAR(low.x, 0.0f, kEps);
    EXPECT_NEAR(low.y, 0.0f, kEps);
    EXPECT_NEAR(high.x, 0.64f, kEps);
    EXPECT_NEAR(high.y, 0.32f, kEps);

    const AABB bounds = sprite->GetBounds();
    EXPECT_NEAR(bounds.m_Center.x, 0.32f, kEps);
    EXPECT_NEAR(bounds.m_Center.y, 0.16f, kEps);
    EXPECT_EQ(bounds.m_Center.z, 0.0f);
    EXPECT_NEAR(bounds.m_Extent.x, 0.32f, kEps);
    EXPECT_NEAR(bounds.m_Extent.y, 0.16f, kEps);
    EXPECT_NEAR(bounds.m_Extent.z, 0.1f, kEps);
    // Flipped about the pivot.
    const AABB flipped = sprite->GetBounds(Vector2f(0, 0), true, false);
    EXPECT_NEAR(flipped.m_Center.x, -0.32f, kEps);
    EXPECT_NEAR(flipped.m_Extent.x, 0.32f, kEps);

    EXPECT_EQ(sprite->GetMinSize(), Vector2f(10.0f, 10.0f));
    EXPECT_EQ(sprite->GetInnerUVs(), Vector4f(4.0f / 64.0f, 2.0f / 32.0f, 58.0f / 64.0f, 24.0f / 32.0f));
}

TEST_F(SpriteAsset, ATightRequestTooSmallToTraceBuildsAQuadMarkedTight) {
    Texture2D* texture = MakeTexture(64, 64, Opaque);
    Sprite* sprite = MakeSprite();
    sprite->Initialize(texture, Rectf(0, 0, 31, 64), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeTight,
                       Vector4f(0, 0, 0, 0), false, 100.0f);
    EXPECT_EQ(Vertices(*sprite).size(), 4u);
    EXPECT_NE(sprite->GetRenderData().settingsRaw & kSpriteMeshTight, 0u);
    EXPECT_EQ(sprite->GetRenderData().textureRect, Rectf(0, 0, 31, 64));

    // Big enough: traced (a hole in the middle makes the outline more than a quad).
    Texture2D* holed = MakeTexture(64, 64, [](int32_t x, int32_t y) {
        const bool inHole = x >= 12 && x < 52 && y >= 12 && y < 52;
        return ColorRGBA32(255, 255, 255, inHole ? 0 : 255);
    });
    sprite->Initialize(holed, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeTight,
                       Vector4f(0, 0, 0, 0), false, 100.0f);
    EXPECT_GT(Vertices(*sprite).size(), 4u);
    EXPECT_NE(sprite->GetRenderData().settingsRaw & kSpriteMeshTight, 0u);
}

TEST_F(SpriteAsset, PackingRotationsMirrorOrSwapTheCoordinates) {
    Texture2D* texture = MakeTexture(64, 64, Opaque);
    Sprite* sprite = MakeSprite();
    sprite->Initialize(texture, Rectf(0, 0, 64, 32), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0), false, 100.0f);
    SpriteRenderData& data = sprite->GetRenderData();
    // Vertex 0 is the top-left corner (-0.32, 0.16); the rectangle covers u 0..1, v 0..0.5.
    struct Case {
        uint32_t rotation;
        Vector2f uv;
    };
    const Case cases[] = {
        {0, {0.0f, 0.5f}},    {1, {1.0f, 0.5f}},    {2, {0.0f, 0.0f}},
        {3, {1.0f, 0.0f}},    {4, {0.75f, -0.25f}}, // u from y, v from x
        {5, {0.75f, -0.25f}},                       // unknown: the coordinates stay as they were
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotation);
        data.settingsRaw =
            (data.settingsRaw & ~(0xFu << kSpritePackingRotationShift)) | (c.rotation << kSpritePackingRotationShift);
        data.RefreshUVs(true, Vector2f(0.5f, 0.5f), sprite->GetRect());
        EXPECT_NEAR(Vertices(*sprite)[0].uv.x, c.uv.x, kEps);
        EXPECT_NEAR(Vertices(*sprite)[0].uv.y, c.uv.y, kEps);
    }
}

TEST_F(SpriteAsset, CoordinatesWaitForAMissingTexture) {
    Sprite* sprite = MakeSprite();
    sprite->Initialize(nullptr, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0), false, 100.0f);
    sprite->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(sprite->GetRenderData().uvDirty);
    EXPECT_EQ(sprite->GetOuterUVs(), Vector4f(0, 0, 1, 1));

    sprite->GetRenderData().texture = PPtr<Texture2D>(MakeTexture(128, 128, Opaque));
    sprite->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(sprite->GetRenderData().uvDirty);
    EXPECT_NEAR(Vertices(*sprite)[3].uv.x, 0.5f, kEps);
    EXPECT_NEAR(Vertices(*sprite)[3].uv.y, 0.0f, kEps);

    // A texture reload marks every sprite again.
    Sprite::InvalidateAllUVs();
    EXPECT_TRUE(sprite->GetRenderData().uvDirty);
}

TEST_F(SpriteAsset, AWriteLeavesABlockHeldElsewhereUntouched) {
    Texture2D* texture = MakeTexture(64, 64, Opaque);
    Sprite* sprite = MakeSprite();
    sprite->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0), false, 100.0f);
    SharedSpriteRenderData* held = sprite->GetRenderData().GetSharedData();
    held->AddRef(); // a renderer's reference
    const Vector3f before = held->vertices[1].pos;

    sprite->Initialize(texture, Rectf(0, 0, 32, 16), Vector2f(0.0f, 0.0f), 0, Sprite::kMeshTypeFullRect,
                       Vector4f(0, 0, 0, 0), false, 100.0f);
    sprite->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_NE(sprite->GetRenderData().GetSharedData(), held);
    EXPECT_EQ(held->vertices[1].pos, before);
    EXPECT_EQ(held->vertices[1].uv, Vector2f(0, 0));
    EXPECT_NEAR(Vertices(*sprite)[1].pos.x, 0.32f, kEps);
    ThreadSharedObject::Release(held);
}

TEST_F(SpriteAsset, TheStoredFormRoundTripsAndCoordinatesAreRegenerated) {
    Texture2D* texture = MakeTexture(64, 64, Opaque);
    Sprite* source = MakeSprite();
    source->Initialize(texture, Rectf(8, 4, 32, 48), Vector2f(0.25f, 0.75f), 3, Sprite::kMeshTypeFullRect,
                       Vector4f(1, 2, 3, 4), false, 50.0f);
    source->AfterLoad(kDefaultAwakeFromLoad);
    Sprite* copy = MakeSprite();
    ASSERT_TRUE(TestSupport::CopyThroughStream(*source, *copy));
    EXPECT_EQ(copy->GetRect(), source->GetRect());
    EXPECT_EQ(copy->GetOffset(), source->GetOffset());
    EXPECT_EQ(copy->GetBorder(), source->GetBorder());
    EXPECT_EQ(copy->GetPixelsToUnits(), 50.0f);
    EXPECT_EQ(copy->GetExtrude(), 3u);
    EXPECT_EQ(copy->GetRenderData().texture, source->GetRenderData().texture);
    EXPECT_EQ(copy->GetRenderData().textureRect, source->GetRenderData().textureRect);
    EXPECT_EQ(copy->GetRenderData().uvTransform, source->GetRenderData().uvTransform);
    ASSERT_EQ(Indices(*copy).size(), Indices(*source).size());
    ASSERT_EQ(Vertices(*copy).size(), 4u);
    EXPECT_TRUE(copy->GetRenderData().uvDirty);
    EXPECT_EQ(Vertices(*copy)[2].uv, Vector2f(0, 0)); // not stored

    copy->AfterLoad(kDefaultAwakeFromLoad);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Vertices(*copy)[i].pos, Vertices(*source)[i].pos);
        EXPECT_NEAR(Vertices(*copy)[i].uv.x, Vertices(*source)[i].uv.x, kEps);
        EXPECT_NEAR(Vertices(*copy)[i].uv.y, Vertices(*source)[i].uv.y, kEps);
    }
}

TEST_F(SpriteAsset, DamagedStoredDataIsRefusedAtLoad) {
    Texture2D* texture = MakeTexture(64, 64, Opaque);
    struct Case {
        const char* name;
        std::vector<uint16_t> indices;
        float pixelsToUnits;
        const char* message;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        {"Short",
         {0, 1, 2, 2},
         100.0f,
         "Sprite 'Short' has damaged mesh data (4 indices for 4 vertices); it draws nothing."},
        {"Outside", {0, 1, 4}, 100.0f, "Sprite 'Outside' has damaged mesh data (3 indices for 4 vertices)"},
        {"Zero", {0, 1, 2}, 0.0f, "Sprite 'Zero' has an invalid pixels per unit value; 100 is used."},
        {"Negative", {0, 1, 2}, -5.0f, "Sprite 'Negative' has an invalid pixels per unit value"},
        {"NaN", {0, 1, 2}, nan, "Sprite 'NaN' has an invalid pixels per unit value"},
        {"Infinite", {0, 1, 2}, inf, "Sprite 'Infinite' has an invalid pixels per unit value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sprite* source = MakeSprite();
        source->SetName(c.name);
        source->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), false, c.pixelsToUnits);
        source->GetRenderData().GetSharedData()->indices.assign(c.indices.data(), c.indices.data() + c.indices.size());
        Sprite* loaded = MakeSprite();
        ASSERT_TRUE(TestSupport::CopyThroughStream(*source, *loaded));
        log.Clear();
        loaded->AfterLoad(kDefaultAwakeFromLoad);
        EXPECT_EQ(log.Count(c.message), 1u);
        const bool badScale = !(c.pixelsToUnits > 0.0f) || !std::isfinite(c.pixelsToUnits);
        EXPECT_EQ(loaded->GetPixelsToUnits(), badScale ? 100.0f : c.pixelsToUnits);
        EXPECT_EQ(Indices(*loaded).size(), badScale ? 3u : 0u);
    }
    // A sound sprite loads without a message.
    Sprite* sound = MakeSprite();
    sound->Initialize(texture, Rectf(0, 0, 64, 64), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeFullRect,
                      Vector4f(0, 0, 0, 0), false, 100.0f);
    log.Clear();
    sound->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_FALSE(log.Has("Sprite"));
    EXPECT_EQ(Indices(*sound).size(), 6u);
}

TEST_F(SpriteAsset, VersionOneVerticesWithTheirCoordinatesLoad) {
    Texture2D* texture = MakeTexture(64, 64, Opaque);
    StoredSpriteV1 old;
    old.rect = Rectf(0, 0, 64, 64);
    old.renderData.texture = PPtr<Texture2D>(texture);
    old.renderData.textureRect = old.rect;
    old.renderData.uvTransform = Vector4f(100, 32, 100, 32);
    const StoredVertexV1 corners[3] = {
        {{-0.32f, 0.32f, 0}, {7, 7}}, {{0.32f, 0.32f, 0}, {8, 8}}, {{-0.32f, -0.32f, 0}, {9, 9}}};
    old.renderData.vertices.assign(corners, corners + 3);
    const uint16_t triangle[3] = {0, 1, 2};
    old.renderData.indices.assign(triangle, triangle + 3);
    TestSupport::StoredData stored = TestSupport::StoreStructure(old, "Sprite");

    Sprite* sprite = MakeSprite();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*sprite, stored));
    EXPECT_STREQ(sprite->GetName(), "old");
    EXPECT_EQ(sprite->GetRect(), Rectf(0, 0, 64, 64));
    ASSERT_EQ(Vertices(*sprite).size(), 3u);
    EXPECT_EQ(Vertices(*sprite)[1].pos, Vector3f(0.32f, 0.32f, 0));
    EXPECT_EQ(Vertices(*sprite)[2].pos, Vector3f(-0.32f, -0.32f, 0));
    EXPECT_EQ(Vertices(*sprite)[1].uv, Vector2f(8, 8));
    EXPECT_EQ(Indices(*sprite).size(), 3u);
    // The stored coordinates are replaced by regenerated ones after load.
    sprite->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_NEAR(Vertices(*sprite)[1].uv.x, 1.0f, kEps);
    EXPECT_NEAR(Vertices(*sprite)[1].uv.y, 1.0f, kEps);
    EXPECT_NEAR(Vertices(*sprite)[2].uv.x, 0.0f, kEps);
}
