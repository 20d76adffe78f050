#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/ImageFilterFixture.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Graphics/Drawing/SplashScreen.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gDrawn;

// An element at a fixed pixel rectangle that records its draws by name.
class TestElement : public GUIElement {
public:
    TestElement() : GUIElement(kMemBaseObject, kCreateObjectDefault) {}
    int32_t GetClassID() const override { return kGUITextClassID; } // a listed element class nobody builds
    void RenderGUIElement(const Rectf& cameraRect) override {
        gDrawn.push_back(name);
        seenRect = cameraRect;
        sRGBWhileDrawing = GetGfxDevice().GetSRGBWrite();
    }
    Rectf GetScreenRect(const Rectf&) override { return rect; }

    std::string name;
    Rectf rect{0.0f, 0.0f, 100.0f, 100.0f};
    Rectf seenRect;
    bool sRGBWhileDrawing = true;
};

struct GUIVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};

class GUILayerTest : public FilterTesting::FilterFixture {
protected:
    void SetUp() override {
        FilterFixture::SetUp();
        ASSERT_NE(GetGUIElementRegistry(), nullptr);
        GetGUIElementRegistry()->ApplyPendingChanges();
        gDrawn.clear();
    }
    void TearDown() override {
        DestroyElements();
        FilterFixture::TearDown();
        GetGUIElementRegistry()->ApplyPendingChanges();
    }
    GUILayer& AddLayer(Camera& camera) {
        auto* layer = static_cast<GUILayer*>(AddComponentByClassName(camera.GetGameObject(), "GUILayer"));
        EXPECT_NE(layer, nullptr);
        return *layer;
    }
    // An enabled element on its own game object at local z, on a layer.
    TestElement& AddElement(const char* name, float z, int32_t layer = 0) {
        Transform& transform = TestSupport::MakeGameObject(name);
        m_Elements.push_back(&transform);
        transform.SetLocalPosition(Vector3f(0.0f, 0.0f, z));
        transform.GetGameObject().SetLayer(uint32_t(layer));
        void* memory = EngineAllocate(sizeof(TestElement), kMemBaseObject, 16, "", __LINE__);
        auto* element = static_cast<TestElement*>(RegisterRuntimeObject(new (memory) TestElement()));
        element->name = name;
        transform.GetGameObject().AddComponentInternal(element); // joins the pending list
        return *element;
    }
    void DestroyElements() {
        for (Transform* transform : m_Elements) {
            TestSupport::DestroyGameObjectTree(*transform);
        }
        m_Elements.clear();
    }

private:
    std::vector<Transform*> m_Elements;
};

TEST_F(GUILayerTest, AnElementEnabledAndDisabledInOneFrameLeavesTheSetUnchanged) {
    Camera& camera = MakeCamera();
    GUILayer& layer = AddLayer(camera);
    TestElement& element = AddElement("Blink", 0.0f);
    element.SetEnabled(false);
    EXPECT_EQ(GetGUIElementRegistry()->GetPendingCount(), 2u);
    EXPECT_EQ(GetGUIElementRegistry()->GetElements().count(element.GetInstanceID()), 0u) << "not before a render";
    layer.RenderGUIElements();
    EXPECT_EQ(GetGUIElementRegistry()->GetElements().count(element.GetInstanceID()), 0u);
    EXPECT_EQ(GetGUIElementRegistry()->GetPendingCount(), 0u);
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(GUILayerTest, TheCamerasRenderDrawsSeenElementsLowestZFirstWithSRGBWritesOff) {
    Camera& camera = MakeCamera();
    camera.SetCullingMask((1u << 0) | (1u << 2));
    AddLayer(camera);
    TestElement& top = AddElement("Top", 2.0f);
    AddElement("Bottom", 1.0f);
    AddElement("IgnoreRaycast", 1.5f, 2);
    AddElement("Hidden", 0.5f, 5);
    CullResults results;
    Camera::StandardCull(camera, results);
    Camera::StandardRender(camera, results, GetSharedPassContext(), kRenderSetupTarget);
    EXPECT_EQ(gDrawn, (std::vector<std::string>{"Bottom", "IgnoreRaycast", "Top"}));
    EXPECT_EQ(top.seenRect.width, 1000.0f);

    device.SetSRGBWrite(true);
    Camera::RenderGUILayer(camera);
    EXPECT_FALSE(top.sRGBWhileDrawing);
    EXPECT_TRUE(device.GetSRGBWrite()) << "restored after the elements";

    // A disabled layer draws nothing.
    gDrawn.clear();
    static_cast<Behaviour*>(camera.GetGameObject().QueryComponentByClassID(kGUILayerClassID))->SetEnabled(false);
    Camera::RenderGUILayer(camera);
    EXPECT_TRUE(gDrawn.empty());
}

TEST_F(GUILayerTest, TheHitTestTakesTheHighestZThenTheSmallerIdentifier) {
    Camera& camera = MakeCamera();
    GUILayer& layer = AddLayer(camera);
    TestElement& first = AddElement("First", 1.0f);
    TestElement& second = AddElement("Second", 1.0f);
    TestElement& ignored = AddElement("IgnoreRaycast", 5.0f, 2);
    TestElement& far = AddElement("Far", 3.0f);
    far.rect = Rectf(500.0f, 0.0f, 500.0f, 500.0f);
    TestElement* smaller = first.GetInstanceID() < second.GetInstanceID() ? &first : &second;
    EXPECT_EQ(layer.HitTest(50.0f, 50.0f), nullptr) << "pending elements are not hit";
    layer.RenderGUIElements();
    EXPECT_EQ(layer.HitTest(50.0f, 50.0f), smaller);
    EXPECT_EQ(layer.HitTest(600.0f, 50.0f), &far);
    EXPECT_EQ(layer.HitTest(99.0f, 150.0f), nullptr);
    (void)ignored;
    // The viewport's right and top edges are outside it.
    EXPECT_EQ(layer.HitTest(1000.0f, 50.0f), nullptr);
    EXPECT_EQ(layer.HitTest(600.0f, 500.0f), nullptr);
    EXPECT_EQ(layer.HitTest(999.0f, 499.0f), &far);
}

class GUITextureTest : public GUILayerTest {
protected:
    void SetUp() override {
        GUILayerTest::SetUp();
        m_Texture = TestSupport::MakeObject<Texture2D>(kMemTexture);
        m_Texture->InitTexture(64, 32, kTexFormatRGBA32, 0);
        Shader& shader = AddShader("GUITexture", 1);
        m_Material = TestSupport::MakeObject<Direv::Material>(kMemMaterial);
        m_Material->SetShader(&shader);
    }
    void TearDown() override {
        m_Material.reset();
        m_Texture.reset();
        GUILayerTest::TearDown();
    }
    FilterTesting::ChunkRecorder& Recorder() {
        chunks.GetDynamicVBO();
        return *chunks.recorder;
    }
    static std::vector<GUIVertex> Vertices(const FilterTesting::ChunkRecorder::Chunk& chunk) {
        std::vector<GUIVertex> vertices(chunk.vertices);
        std::memcpy(vertices.data(), chunk.vertexBytes.data(), vertices.size() * sizeof(GUIVertex));
        return vertices;
    }

    FilterTesting::ChunkDevice chunks; // current while the test runs
    TestSupport::ObjectHandle<Texture2D> m_Texture;
    TestSupport::ObjectHandle<Direv::Material> m_Material;
};

TEST_F(GUITextureTest, APlainQuadRoundsItsEdgesAndWritesFourVerticesAndSixIndices) {
    FilterTesting::ChunkRecorder& recorder = Recorder();
    const ColorRGBA32 color{10, 20, 30, 40};
    DrawGUITexture(Rectf(9.6f, 20.4f, 10.0f, 5.0f), m_Texture.get(), 0, 0, 0, 0, color, m_Material.get());
    ASSERT_EQ(recorder.chunks.size(), 1u);
    const FilterTesting::ChunkRecorder::Chunk& chunk = recorder.chunks.begin()->second;
    EXPECT_EQ(chunk.stride, 24u);
    EXPECT_EQ(chunk.vertices, 4u);
    EXPECT_EQ(chunk.indices, 6u);
    EXPECT_EQ(chunk.draws, 1);
    EXPECT_EQ(chunk.indexData, (std::vector<uint16_t>{0, 2, 1, 1, 2, 3}));
    const std::vector<GUIVertex> v = Vertices(chunk);
    // xLeft 10, xRight floor(20.1) = 20, yTop 20, yBottom floor(25.9) = 25.
    EXPECT_EQ(v[0].x, 10.0f);
    EXPECT_EQ(v[0].y, 25.0f);
    EXPECT_EQ(v[1].x, 20.0f);
    EXPECT_EQ(v[3].y, 20.0f);
    EXPECT_EQ(v[3].u, 1.0f);
    EXPECT_EQ(v[3].v, 1.0f);
    uint32_t packed;
    std::memcpy(&packed, &color, 4);
    EXPECT_EQ(v[2].color, packed);
}

TEST_F(GUITextureTest, ABorderedQuadIsAFourByFourGridOfNineCells) {
    FilterTesting::ChunkRecorder& recorder = Recorder();
    DrawGUITexture(Rectf(0.0f, 0.0f, 40.0f, 20.0f), m_Texture.get(), 8, 4, 2, 6, ColorRGBA32{255, 255, 255, 255},
                   m_Material.get());
    ASSERT_EQ(recorder.chunks.size(), 1u);
    const FilterTesting::ChunkRecorder::Chunk& chunk = recorder.chunks.begin()->second;
    EXPECT_EQ(chunk.vertices, 16u);
    EXPECT_EQ(chunk.indices, 54u);
    const std::vector<GUIVertex> v = Vertices(chunk);
    // Row 1, column 1: x = 0 + left, y = bottom (20) - 6, u = 8 / 64, v = 6 / 32.
    EXPECT_EQ(v[5].x, 8.0f);
    EXPECT_EQ(v[5].y, 14.0f);
    EXPECT_EQ(v[5].u, 8.0f / 64.0f);
    EXPECT_EQ(v[5].v, 6.0f / 32.0f);
    // Row 2, column 2: x = 40 - right, y = top (0) + 2.
    EXPECT_EQ(v[10].x, 36.0f);
    EXPECT_EQ(v[10].y, 2.0f);
    EXPECT_EQ(v[10].u, 1.0f - 4.0f / 64.0f);
    // The last cell starts at vertex 10.
    EXPECT_EQ(std::vector<uint16_t>(chunk.indexData.end() - 6, chunk.indexData.end()),
              (std::vector<uint16_t>{10, 14, 11, 11, 14, 15}));
}

TEST_F(GUITextureTest, ANullTextureIsReportedAndDrawsNothing) {
    FilterTesting::ChunkRecorder& recorder = Recorder();
    DrawGUITexture(Rectf(0.0f, 0.0f, 4.0f, 4.0f), nullptr, ColorRGBA32{255, 255, 255, 255}, m_Material.get());
    EXPECT_TRUE(log.Has("DrawGUITexture: texture is null"));
    EXPECT_TRUE(recorder.chunks.empty());
}

TEST_F(GUITextureTest, APaddedNPOTTextureSamplesOnlyItsImage) {
    GetGraphicsCaps().npot = 0;
    TestSupport::ObjectHandle<Texture2D> npot = TestSupport::MakeObject<Texture2D>(kMemTexture);
    npot->InitTexture(100, 50, kTexFormatRGBA32, 0);
    ASSERT_EQ(npot->GetGLWidth(), 128);
    ShaderPropertySheet sheet(kMemTempAlloc);
    const FastPropertyName mainTex("_MainTex");
    sheet.SetTexture(mainTex, nullptr, true);
    SetGUITextureMainTex(sheet, npot.get());
    auto scaleOffsetOf = [&] {
        const float* value = sheet.GetValueAt(sheet.FindVector(FastPropertyName("_MainTex_ST")));
        return Vector4f(value[0], value[1], value[2], value[3]);
    };
    ASSERT_GE(sheet.FindTexture(mainTex), 0);
    const Vector4f scaleOffset = scaleOffsetOf();
    EXPECT_FLOAT_EQ(scaleOffset.x, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(scaleOffset.y, 50.0f / 64.0f);

    // A power-of-two texture keeps the whole range.
    SetGUITextureMainTex(sheet, m_Texture.get());
    const Vector4f plain = scaleOffsetOf();
    EXPECT_EQ(plain.x, 1.0f);
    EXPECT_EQ(plain.y, 1.0f);
}

TEST_F(GUITextureTest, TheSplashDrawsThroughTheEngineFunction) {
    const GUIDrawingHooks& hooks = GetGUIDrawingHooks();
    ASSERT_NE(hooks.drawGUITexture, nullptr);
    hooks.drawGUITexture(0.0f, 0.0f, 4.0f, 4.0f, nullptr, ColorRGBA32{255, 255, 255, 255});
    EXPECT_TRUE(log.Has("DrawGUITexture: texture is null"));
}

} // namespace
