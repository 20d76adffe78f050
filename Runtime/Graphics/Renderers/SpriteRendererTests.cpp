#include "Runtime/Graphics/Renderers/SpriteRenderer.h"

#include "Runtime/Graphics/Renderers/RendererFixture.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using RendererTesting::RendererFixture;

class SpriteRendererTest : public RendererFixture {
protected:
    void TearDown() override {
        for (Object* object : m_Made) {
            DestroySingleObject(object);
        }
        m_Made.clear();
        RendererFixture::TearDown();
    }

    Texture2D* MakeTexture(int32_t width = 64, int32_t height = 32) {
        auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        m_Made.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        return texture;
    }
    // A quad sprite over the whole texture at 100 pixels per unit.
    Sprite* MakeSprite(Texture2D* texture, const Vector2f& pivot = Vector2f(0.5f, 0.5f)) {
        auto* sprite = static_cast<Sprite*>(ProduceObject(kSpriteClassID, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->Reset();
        m_Made.push_back(sprite);
        const Rectf rect(0, 0, float(texture->GetDataWidth()), float(texture->GetDataHeight()));
        sprite->Initialize(texture, rect, pivot, 0, Sprite::kMeshTypeFullRect, Vector4f(0, 0, 0, 0), false, 100.0f);
        sprite->AfterLoad(kDefaultAwakeFromLoad);
        return sprite;
    }
    // A sprite whose mesh is `vertices` points (all at the origin) and one triangle.
    Sprite* MakeLargeSprite(uint32_t vertices) {
        Sprite* sprite = MakeSprite(MakeTexture(4, 4));
        SharedSpriteRenderData* data = sprite->GetRenderData().GetSharedData();
        data->vertices.resize_initialized(vertices);
        data->indices.resize_initialized(3);
        data->indices[0] = 0;
        data->indices[1] = 1;
        data->indices[2] = 2;
        return sprite;
    }
    SpriteRenderer& MakeSpriteRenderer(Sprite* sprite = nullptr, const char* name = "Sprite") {
        Transform& transform = MakeObject(name);
        auto* renderer =
            static_cast<SpriteRenderer*>(AddComponentByClassName(transform.GetGameObject(), "SpriteRenderer"));
        EXPECT_NE(renderer, nullptr);
        if (sprite != nullptr) {
            renderer->SetSprite(sprite->GetInstanceID());
        }
        return *renderer;
    }
    static ChannelAssigns Channels(bool normals = false, bool tangents = false) {
        ChannelAssigns channels;
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelColor, 1);
        channels.Bind(kShaderChannelTexCoord0, 4);
        if (normals) {
            channels.Bind(kShaderChannelNormal, 2);
        }
        if (tangents) {
            channels.Bind(kShaderChannelTangent, 12);
        }
        return channels;
    }
    std::vector<GfxDeviceNull::DrawRecord> DynamicDraws() const {
        std::vector<GfxDeviceNull::DrawRecord> out;
        for (const GfxDeviceNull::DrawRecord& draw : device.draws) {
            if (draw.dynamic) {
                out.push_back(draw);
            }
        }
        return out;
    }
    template <typename T>
    static T Read(const GfxDeviceNull::DrawRecord& draw, uint32_t vertex, uint32_t offset) {
        T value;
        std::memcpy(&value, draw.vertices.data() + size_t(vertex) * draw.vertexStride + offset, sizeof(T));
        return value;
    }
    // Draws the renderers as one run, each under a translation by (index, 0, 0).
    void DrawRun(const std::vector<SpriteRenderer*>& renderers, const ChannelAssigns& channels) {
        std::vector<BatchEntry> entries;
        for (size_t i = 0; i < renderers.size(); ++i) {
            Matrix4x4f world;
            world.SetTranslate(Vector3f(float(i), 0, 0));
            entries.push_back({world, renderers[i], -1, 0, kBatchTransformScaled});
        }
        RenderNodeBatch batch;
        batch.entries = entries.data();
        batch.count = int32_t(entries.size());
        renderers[0]->DrawBatch(batch, channels);
    }

    static Vector4f TexelSize(const ShaderPropertySheet& sheet) {
        const int32_t offset = sheet.FindVector(FastPropertyName("_MainTex_TexelSize"));
        EXPECT_GE(offset, 0);
        Vector4f value(-1, -1, -1, -1);
        if (offset >= 0) {
            std::memcpy(&value, sheet.GetValueAt(offset), sizeof value);
        }
        return value;
    }
    static bool HasExternalAlpha(const Direv::Material& material) {
        return std::string(material.GetShaderKeywords().c_str()).find("ETC1_EXTERNAL_ALPHA") != std::string::npos;
    }

    std::vector<Object*> m_Made;
};

TEST_F(SpriteRendererTest, ANewRendererHasTheSpriteDefaultsAndKeepsItsStoredForm) {
    SpriteRenderer& source = MakeSpriteRenderer();
    EXPECT_EQ(source.GetColor(), ColorRGBAf(1, 1, 1, 1));
    EXPECT_EQ(source.GetCastShadows(), 0);
    EXPECT_FALSE(source.GetReceiveShadows());
    EXPECT_EQ(source.GetReflectionProbeUsage(), 0);
    EXPECT_EQ(source.GetLightProbeUsage(), 0);
    EXPECT_EQ(source.GetMaterialCount(), 1);
    EXPECT_EQ(source.GetMaterialID(0), 0); // the default material is not loaded here

    Sprite* sprite = MakeSprite(MakeTexture());
    source.SetSprite(sprite->GetInstanceID());
    source.SetColor(ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    source.SetFlipX(true);
    SpriteRenderer& copy = MakeSpriteRenderer();
    ASSERT_TRUE(TestSupport::CopyThroughStream(source, copy));
    EXPECT_EQ(copy.GetSpriteID(), sprite->GetInstanceID());
    EXPECT_EQ(copy.GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    EXPECT_TRUE(copy.GetFlipX());
    EXPECT_FALSE(copy.GetFlipY());

    TestSupport::StoredData stored = TestSupport::StoreObject(source);
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_Sprite").TypeName(), "PPtr<Sprite>");
    TypeTreeIterator color = FindTypeTreeNode(stored.tree.Root(), "m_Color");
    EXPECT_STREQ(color.TypeName(), "ColorRGBA");
    EXPECT_EQ(color.Node().metaFlags & 0x200000u, 0x200000u);
    EXPECT_STREQ(FindTypeTreeNode(stored.tree.Root(), "m_FlipY").TypeName(), "bool");
    // The tail of the stream: four floats, then the two flags with no padding after them.
    const size_t size = stored.bytes.size();
    ASSERT_GE(size, 18u);
    float blue;
    std::memcpy(&blue, stored.bytes.data() + size - 10, sizeof blue);
    EXPECT_EQ(blue, 0.75f);
    EXPECT_EQ(stored.bytes[size - 2], 1);
    EXPECT_EQ(stored.bytes[size - 1], 0);
}

TEST_F(SpriteRendererTest, VertexColoursFollowTheColourSpace) {
    struct Case {
        float value;
        bool linear;
        uint8_t expected;
    };
    const Case cases[] = {{0.5f, false, 128}, {0.5f, true, 55},  {0.04f, true, 1},
                          {1.0f, true, 255},  {2.0f, true, 255}, {-1.0f, false, 0}};
    for (const Case& c : cases) {
        const ColorRGBA32 packed = ColorRGBA32::FromWord(ConvertSpriteColor(ColorRGBAf(c.value, 0, 0, 0.5f), c.linear));
        EXPECT_EQ(packed.r, c.expected) << c.value << (c.linear ? " linear" : " gamma");
        EXPECT_EQ(packed.a, 128) << "alpha is never converted";
    }

    // A drawn sprite in linear space.
    UseLinearColorSpace();
    ResetCachedActiveColorSpaceForTests();
    SpriteRenderer& renderer = MakeSpriteRenderer(MakeSprite(MakeTexture()));
    renderer.SetColor(ColorRGBAf(0.5f, 1.0f, 0.0f, 1.0f));
    renderer.DrawSubset(0, Channels());
    ASSERT_EQ(DynamicDraws().size(), 1u);
    EXPECT_EQ(ColorRGBA32::FromWord(Read<uint32_t>(DynamicDraws()[0], 0, 12)), ColorRGBA32(55, 255, 0, 255));
    ResetCachedActiveColorSpaceForTests();
}

TEST_F(SpriteRendererTest, ASingleRendererDrawsItsSpriteInLocalSpaceAndWarnsOfASecondMaterial) {
    SpriteRenderer& renderer = MakeSpriteRenderer(MakeSprite(MakeTexture(), Vector2f(0, 0)), "Hero");
    renderer.DrawSubset(0, Channels());
    ASSERT_EQ(DynamicDraws().size(), 1u);
    const GfxDeviceNull::DrawRecord plain = DynamicDraws()[0];
    EXPECT_EQ(plain.vertexCount, 4u);
    EXPECT_EQ(plain.indexCount, 6u);
    EXPECT_EQ(plain.vertexStride, 24u);
    EXPECT_TRUE(log.Messages().empty());

    renderer.DrawSubset(1, Channels());
    EXPECT_EQ(DynamicDraws().size(), 1u);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text, "Hero has more than 1 material attached to its SpriteRenderer. Use Debug "
                                      "Inspector to reset the SpriteRenderer's material list.");
    EXPECT_EQ(log.Messages()[0].type, kLogTypeWarning);
    log.Clear();

    // Flipped along x: every x negated, the bounds mirrored about the pivot.
    const AABB unflipped = renderer.GetLocalBounds();
    EXPECT_EQ(unflipped.GetMin(), Vector3f(0, 0, -0.1f));
    renderer.SetFlipX(true);
    renderer.MarkBoundsDirty();
    renderer.DrawSubset(0, Channels());
    const GfxDeviceNull::DrawRecord flipped = DynamicDraws().back();
    for (uint32_t v = 0; v < 4; ++v) {
        EXPECT_EQ(Read<float>(flipped, v, 0), -Read<float>(plain, v, 0)) << v;
        EXPECT_EQ(Read<float>(flipped, v, 4), Read<float>(plain, v, 4)) << v;
    }
    EXPECT_EQ(renderer.GetLocalBounds().GetMin(), Vector3f(-0.64f, 0, -0.1f));
    EXPECT_EQ(renderer.GetLocalBounds().GetMax(), Vector3f(0, 0.32f, 0.1f));
}

TEST_F(SpriteRendererTest, NothingIsDrawnWithoutASpriteOrWithAnEmptyMesh) {
    SpriteRenderer& none = MakeSpriteRenderer();
    none.DrawSubset(0, Channels());
    EXPECT_EQ(none.GetLocalBounds(), AABB::zero);
    Sprite* empty = MakeSprite(MakeTexture());
    empty->GetRenderData().GetSharedData()->indices.clear();
    SpriteRenderer& hollow = MakeSpriteRenderer(empty);
    hollow.DrawSubset(0, Channels());
    EXPECT_EQ(hollow.AcquireRenderData(), nullptr);
    EXPECT_TRUE(DynamicDraws().empty());
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(SpriteRendererTest, TheSpriteSetsTheTexturePropertiesAndTheExternalAlphaKeyword) {
    Texture2D* main = MakeTexture(64, 32);
    Texture2D* alpha = MakeTexture(64, 32);
    Sprite* withAlpha = MakeSprite(main);
    withAlpha->GetRenderData().alphaTexture = PPtr<Texture2D>(alpha->GetInstanceID());
    Sprite* plain = MakeSprite(main);

    SpriteRenderer& renderer = MakeSpriteRenderer();
    Direv::Material* first = MakeMaterial();
    Direv::Material* second = MakeMaterial();
    renderer.SetMaterialCount(2);
    renderer.SetMaterialID(first->GetInstanceID(), 0);
    renderer.SetMaterialID(second->GetInstanceID(), 1);
    renderer.SetSprite(withAlpha->GetInstanceID());
    for (Direv::Material* material : {first, second}) {
        EXPECT_TRUE(HasExternalAlpha(*material));
    }
    ShaderPropertySheet* sheet = renderer.GetCustomProperties();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(TexelSize(*sheet), Vector4f(1.0f / 64, 1.0f / 32, 64, 32));
    EXPECT_GE(sheet->FindTexture(FastPropertyName("_AlphaTex")), 0);
    const int32_t hash = sheet->GetHash();

    renderer.SetSprite(plain->GetInstanceID());
    for (Direv::Material* material : {first, second}) {
        EXPECT_FALSE(HasExternalAlpha(*material));
    }
    EXPECT_EQ(renderer.GetCustomProperties()->GetHash(), hash); // the same values again

    // A texture that is gone: identifier 0 and a zero texel size.
    Sprite* orphan = MakeSprite(MakeTexture());
    orphan->GetRenderData().texture = PPtr<Texture2D>();
    renderer.SetSprite(orphan->GetInstanceID());
    sheet = renderer.GetCustomProperties();
    EXPECT_EQ(TexelSize(*sheet), Vector4f(0, 0, 0, 0));
}

TEST_F(SpriteRendererTest, NormalsAndTangentsAreWrittenOnlyWhenThePassAsksForThem) {
    struct Case {
        bool normals, tangents;
        uint32_t stride;
    };
    const Case cases[] = {{false, false, 24}, {false, true, 24}, {true, false, 36}, {true, true, 52}};
    for (const Case& c : cases) {
        const uint32_t requested = Channels(c.normals, c.tangents).sourceMap;
        EXPECT_EQ(GetVertexStride(GetSpriteVertexChannels(requested), DefaultChannelFormats), c.stride);
    }

    // In a batch the tangent is the sprite's world x axis with w -1, the normal its negated z axis.
    Sprite* sprite = MakeSprite(MakeTexture());
    SpriteRenderer& a = MakeSpriteRenderer(sprite);
    SpriteRenderer& b = MakeSpriteRenderer(sprite);
    Matrix4x4f rotated; // a quarter turn about z
    rotated.Get(0, 0) = 0;
    rotated.Get(1, 0) = 1;
    rotated.Get(0, 1) = -1;
    rotated.Get(1, 1) = 0;
    const BatchEntry entries[2] = {{rotated, &a, -1, 0, 2}, {rotated, &b, -1, 0, 2}};
    RenderNodeBatch batch;
    batch.entries = entries;
    batch.count = 2;
    a.DrawBatch(batch, Channels(true, true));
    ASSERT_EQ(DynamicDraws().size(), 1u);
    const GfxDeviceNull::DrawRecord draw = DynamicDraws()[0];
    EXPECT_EQ(draw.vertexStride, 52u);
    const Vector3f normal = Read<Vector3f>(draw, 5, 12);
    const Vector4f tangent = Read<Vector4f>(draw, 5, 36);
    EXPECT_NEAR(normal.z, -1.0f, 1e-6f);
    EXPECT_NEAR(tangent.x, 0.0f, 1e-6f);
    EXPECT_NEAR(tangent.y, 1.0f, 1e-6f);
    EXPECT_EQ(tangent.w, -1.0f);
}

TEST_F(SpriteRendererTest, ARunOfQuadSpritesIsOneDrawFromJobsOfSixtyFour) {
    Sprite* sprite = MakeSprite(MakeTexture());
    const uint16_t firstIndex = sprite->GetRenderData().GetSharedData()->indices[0];
    std::vector<SpriteRenderer*> renderers;
    for (int32_t i = 0; i < 100; ++i) {
        renderers.push_back(&MakeSpriteRenderer(sprite));
    }
    renderers[1]->SetFlipX(true);
    DrawRun(renderers, Channels());
    ASSERT_EQ(DynamicDraws().size(), 1u);
    const GfxDeviceNull::DrawRecord draw = DynamicDraws()[0];
    EXPECT_EQ(draw.vertexCount, 400u);
    EXPECT_EQ(draw.indexCount, 600u);
    ASSERT_EQ(draw.indices.size(), 600u);
    // The second job starts at sprite 64: its indices are offset by 256.
    EXPECT_EQ(draw.indices[64 * 6], 256 + firstIndex);
    EXPECT_EQ(draw.indices[99 * 6], 396 + firstIndex);
    // World space: sprite i is moved by i along x; sprite 1 is mirrored about its own pivot.
    const float x0 = Read<float>(draw, 0, 0);
    EXPECT_FLOAT_EQ(Read<float>(draw, 4 * 70, 0), x0 + 70.0f);
    EXPECT_FLOAT_EQ(Read<float>(draw, 4 * 1, 0), 1.0f - x0);
    // Every reference the jobs took is given back.
    EXPECT_EQ(sprite->GetRenderData().GetSharedData()->GetRefCount(), 1);
}

TEST_F(SpriteRendererTest, ARunPastTheVertexLimitIsSplitIntoPasses) {
    Sprite* tenThousand = MakeLargeSprite(10000);
    std::vector<SpriteRenderer*> renderers;
    for (int32_t i = 0; i < 4; ++i) {
        renderers.push_back(&MakeSpriteRenderer(tenThousand));
    }
    DrawRun(renderers, Channels());
    ASSERT_EQ(DynamicDraws().size(), 2u);
    EXPECT_EQ(DynamicDraws()[0].vertexCount, 30000u);
    EXPECT_EQ(DynamicDraws()[1].vertexCount, 10000u);
    // The second pass starts again at base vertex 0.
    EXPECT_EQ(DynamicDraws()[1].indices[0], 0);
    EXPECT_EQ(DynamicDraws()[0].indices[6], 20000);

    // A sprite that can never fit a pass is drawn alone; the others stay one batch.
    device.draws.clear();
    Sprite* quad = MakeSprite(MakeTexture());
    Sprite* huge = MakeLargeSprite(40000);
    DrawRun({&MakeSpriteRenderer(quad), &MakeSpriteRenderer(huge), &MakeSpriteRenderer(quad)}, Channels());
    ASSERT_EQ(DynamicDraws().size(), 2u);
    EXPECT_EQ(DynamicDraws()[0].vertexCount, 40000u);
    EXPECT_EQ(DynamicDraws()[1].vertexCount, 8u);
    EXPECT_EQ(huge->GetRenderData().GetSharedData()->GetRefCount(), 1);
}

TEST_F(SpriteRendererTest, OnlyTheFirstRenderersPropertyBlockAppliesToARun) {
    Sprite* sprite = MakeSprite(MakeTexture());
    SpriteRenderer& a = MakeSpriteRenderer(sprite);
    SpriteRenderer& b = MakeSpriteRenderer(sprite);
    for (auto [renderer, value] : {std::pair{&a, 1.0f}, std::pair{&b, 2.0f}}) {
        ShaderPropertySheet block(kMemTempAlloc);
        block.SetFloat(FastPropertyName("_Marker"), 0, value);
        renderer->SetPropertyBlock(block);
    }
    device.order.clear();
    DrawRun({&a, &b}, Channels());
    EXPECT_EQ(device.order, (std::vector<std::string>{"sheet 1.000000", "draw 12"}));
}

TEST_F(SpriteRendererTest, WorldBoundsCoverTheTransformedBoxAndTheTransformIsNeverMirrored) {
    SpriteRenderer& renderer = MakeSpriteRenderer(MakeSprite(MakeTexture(), Vector2f(0, 0)));
    Transform& transform = *renderer.GetGameObject().GetTransformComponent();
    transform.SetLocalScale(Vector3f(-2, 1, 1));
    transform.SetLocalPosition(Vector3f(1, 0, 0));
    renderer.OnTransformChanged();
    const AABB& world = renderer.GetWorldBounds();
    EXPECT_NEAR(world.GetMin().x, 1.0f - 1.28f, 1e-5f);
    EXPECT_NEAR(world.GetMax().x, 1.0f, 1e-5f);
    EXPECT_NEAR(world.GetMax().y, 0.32f, 1e-5f);
    EXPECT_EQ(renderer.GetTransformType(), kBatchTransformScaled);
}

TEST_F(SpriteRendererTest, AnimationCurvesOnTheSpriteSwapIt) {
    SpriteRendererAnimationBinding binding;
    GenericBinding generic;
    EXPECT_TRUE(binding.GenerateBinding("m_Sprite", true, generic));
    EXPECT_EQ(generic.attribute, 0u);
    EXPECT_FALSE(binding.GenerateBinding("m_Sprite", false, generic));
    EXPECT_FALSE(binding.GenerateBinding("m_Color", true, generic));
    uint32_t attribute = 7;
    EXPECT_EQ(binding.BindValueType(BoundCurve(), generic, attribute), kSpriteClassID);
    EXPECT_EQ(attribute, 0u);

    Sprite* sprite = MakeSprite(MakeTexture());
    SpriteRenderer& renderer = MakeSpriteRenderer();
    BoundCurve curve;
    curve.target = &renderer;
    binding.SetPPtrValue(curve, sprite->GetInstanceID());
    EXPECT_EQ(renderer.GetSpriteID(), sprite->GetInstanceID());
    EXPECT_EQ(binding.GetPPtrValue(curve), sprite->GetInstanceID());
    EXPECT_NE(renderer.GetCustomProperties(), nullptr);
}

TEST_F(SpriteRendererTest, RectTransformsReadTheSpriteSizeThroughTheHook) {
    ASSERT_NE(GetRectTransformHooks().spriteOfRenderer, nullptr);
    SpriteRenderer& renderer = MakeSpriteRenderer();
    Vector2f size, boundsMin;
    EXPECT_FALSE(GetRectTransformHooks().spriteOfRenderer(renderer, size, boundsMin));
    renderer.SetSprite(MakeSprite(MakeTexture(), Vector2f(0.25f, 0.5f))->GetInstanceID());
    ASSERT_TRUE(GetRectTransformHooks().spriteOfRenderer(renderer, size, boundsMin));
    EXPECT_NEAR(size.x, 0.64f, 1e-6f);
    EXPECT_NEAR(size.y, 0.32f, 1e-6f);
    EXPECT_NEAR(boundsMin.x, -0.16f, 1e-6f);
    EXPECT_NEAR(boundsMin.y, -0.16f, 1e-6f);
}

} // namespace
