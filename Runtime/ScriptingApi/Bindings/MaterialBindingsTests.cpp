#include "Runtime/ScriptingApi/Bindings/MaterialBindings.h"

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Tests/Support/GraphicsBindingsFixture.h"
#include "Tests/Support/SizedScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;
using Direv::Material;

namespace {

const char* kProperties = "properties { _Color (\"Color\", color) = (1, 1, 1, 1)\n"
                          " _MainTex (\"Base\", 2d) = \"white\" {}\n _Gloss (\"Gloss\", float) = 0.5 }\n";

class MaterialBindingsTest : public GraphicsBindingsFixture {
protected:
    Shader& LitShader(const std::string& name = "Lit", const std::string& tags = "", int32_t passes = 1) {
        std::string body = std::string(kProperties) + "subshader { " + tags;
        for (int32_t i = 0; i < passes; ++i) {
            body += Pass();
        }
        return MakeShader(name, body + "}");
    }
    Api::Material* MakeMaterial(Shader& shader) {
        return Wrap<Api::Material>(Own(Material::CreateForShader(&shader, 0)));
    }
    static Material& Native(Api::Material* wrapper) { return *static_cast<Material*>(wrapper->m_CachedPtr); }
    static int32_t ID(const char* name) { return SCRIPT_INTERNAL_CALL(Shader, PropertyToID)(Text(name)); }
};

TEST_F(MaterialBindingsTest, PropertyNamesResolveOnceAndNullIsNoProperty) {
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Shader, PropertyToID)(nullptr), -1);
    const int32_t mainTex = ID("_MainTex");
    EXPECT_EQ(ID("_MainTex"), mainTex);
    EXPECT_EQ(mainTex, FastPropertyName("_MainTex").index);
    const int32_t fresh = ID("_BindingsFreshName");
    EXPECT_NE(fresh, mainTex);
    EXPECT_EQ(ID("_BindingsFreshName"), fresh);
}

TEST_F(MaterialBindingsTest, ShaderFindAsksOnlyTheRegistryAndItsLegacyNames) {
    auto find = [](const char* name) { return SCRIPT_INTERNAL_CALL(Shader, Find)(Text(name)); };
    Shader& legacy = LitShader("Legacy Shaders/Diffuse");
    m_Mapper->m_Shaders.Add(&legacy, "Legacy Shaders/Diffuse");
    LitShader("Hidden/HeldButNotListed");

    TestSupport::LogCapture log;
    EXPECT_EQ(find("No Such Shader"), nullptr);
    EXPECT_EQ(find("Hidden/HeldButNotListed"), nullptr) << "a shader the registry does not list";
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_EQ(find("Diffuse"), Wrap<Api::Shader>(legacy)) << "through the legacy-name table";

    Shader& current = LitShader("Diffuse");
    m_Mapper->m_Shaders.Add(&current, "Diffuse");
    EXPECT_EQ(find("Diffuse"), Wrap<Api::Shader>(current)) << "the name itself comes first";
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Shader, Find)(nullptr), nullptr);
}

TEST_F(MaterialBindingsTest, RenderQueueIsStoredAsGivenAndResetByANewShader) {
    Shader& transparent = LitShader("Q", "tags { \"Queue\" = \"Transparent\" } ");
    Api::Material* material = MakeMaterial(transparent);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, get_renderQueue)(material), 3000);
    SCRIPT_INTERNAL_CALL(Material, set_renderQueue)(material, 5000);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, get_renderQueue)(material), 5000) << "not clamped";
    SCRIPT_INTERNAL_CALL(Material, set_renderQueue)(material, -1);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, get_renderQueue)(material), 3000);

    SCRIPT_INTERNAL_CALL(Material, set_renderQueue)(material, 1234);
    Shader& opaque = LitShader("Opaque");
    SCRIPT_INTERNAL_CALL(Material, set_shader)(material, Wrap<Api::Shader>(opaque));
    EXPECT_EQ(Native(material).GetCustomRenderQueue(), -1);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, get_renderQueue)(material), 2000);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, get_shader)(material), Wrap<Api::Shader>(opaque));
}

TEST_F(MaterialBindingsTest, KeywordsChangeTheMaterialOnlyWhenTheirBitChanges) {
    Api::Material* material = MakeMaterial(LitShader());
    auto enable = [&](const char* keyword) { SCRIPT_INTERNAL_CALL(Material, EnableKeyword)(material, Text(keyword)); };
    auto disable = [&](const char* keyword) {
        SCRIPT_INTERNAL_CALL(Material, DisableKeyword)(material, Text(keyword));
    };
    enable("BINDINGS_B");
    enable("BINDINGS_A");
    EXPECT_STREQ(Native(material).GetShaderKeywords().c_str(), "BINDINGS_A BINDINGS_B");

    // A keyword already enabled leaves the text alone, even one that no longer matches the set.
    Native(material).SetShaderKeywordsText("kept as it is");
    enable("BINDINGS_A");
    EXPECT_STREQ(Native(material).GetShaderKeywords().c_str(), "kept as it is");

    const int32_t known = ShaderKeywordMap::GetCount();
    const ShaderKeywordSet before = Native(material).PeekSharedData()->keywords;
    disable("BINDINGS_NEVER_SEEN");
    EXPECT_EQ(ShaderKeywordMap::GetCount(), known + 1) << "the unknown keyword joins the map";
    EXPECT_STREQ(Native(material).GetShaderKeywords().c_str(), "kept as it is");
    EXPECT_EQ(std::memcmp(&before, &Native(material).PeekSharedData()->keywords, sizeof before), 0);

    disable("BINDINGS_B");
    EXPECT_STREQ(Native(material).GetShaderKeywords().c_str(), "BINDINGS_A");
}

TEST_F(MaterialBindingsTest, PropertiesTravelThroughTheirIdentifiers) {
    Api::Material* material = MakeMaterial(LitShader());
    const int32_t color = ID("_Color"), gloss = ID("_Gloss"), mainTex = ID("_MainTex"), missing = ID("_NotThere");

    Api::Color red{1.0f, 0.0f, 0.0f, 0.5f};
    SCRIPT_INTERNAL_CALL(Material, INTERNAL_CALL_SetColor)(material, color, red);
    Api::Color read{9.0f, 9.0f, 9.0f, 9.0f};
    SCRIPT_INTERNAL_CALL(Material, INTERNAL_CALL_GetColor)(material, color, read);
    EXPECT_EQ(read.r, 1.0f);
    EXPECT_EQ(read.a, 0.5f);
    SCRIPT_INTERNAL_CALL(Material, INTERNAL_CALL_GetColor)(material, missing, read);
    EXPECT_EQ(read.r + read.g + read.b + read.a, 0.0f) << "a missing colour is (0, 0, 0, 0)";

    SCRIPT_INTERNAL_CALL(Material, SetFloat)(material, gloss, 0.25f);
    EXPECT_EQ(Native(material).GetFloat(FastPropertyName(gloss)), 0.25f);
    EXPECT_TRUE(SCRIPT_INTERNAL_CALL(Material, HasProperty)(material, gloss));
    EXPECT_FALSE(SCRIPT_INTERNAL_CALL(Material, HasProperty)(material, missing));

    auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    Own(texture).Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32));
    SCRIPT_INTERNAL_CALL(Material, SetTexture)(material, mainTex, Wrap<Api::Texture>(*texture));
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, GetTexture)(material, mainTex), Wrap<Api::Texture>(*texture));
    SCRIPT_INTERNAL_CALL(Material, SetTexture)(material, mainTex, nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, GetTexture)(material, mainTex), nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, GetTexture)(material, missing), nullptr);
}

TEST_F(MaterialBindingsTest, TextureOffsetKeepsTheCurrentScale) {
    Api::Material* material = MakeMaterial(LitShader());
    const FastPropertyName mainTex("_MainTex");
    Native(material).SetTextureScaleAndOffset(mainTex, Vector2f(2.0f, 3.0f), Vector2f(0.0f, 0.0f));
    struct Case {
        const char* name;
        Vector2f scale;
    };
    for (const Case& c : {Case{"_MainTex", Vector2f(2.0f, 3.0f)}, Case{"_LacksIt", Vector2f(1.0f, 1.0f)}}) {
        Api::Vector2 offset{0.5f, 0.25f};
        SCRIPT_INTERNAL_CALL(Material, INTERNAL_CALL_SetTextureOffset)(material, Text(c.name), offset);
        Vector2f scale, stored;
        Native(material).GetTextureScaleAndOffset(FastPropertyName(c.name), scale, stored);
        EXPECT_EQ(scale, c.scale) << c.name;
        EXPECT_EQ(stored, Vector2f(0.5f, 0.25f)) << c.name;
    }
}

TEST_F(MaterialBindingsTest, CreationBindsTheReceiverAndRefusesADeadArgument) {
    Shader& shader = LitShader("Made");
    auto* made = new Api::Material();
    SCRIPT_INTERNAL_CALL(Material, Internal_CreateWithShader)(made, Wrap<Api::Shader>(shader));
    ASSERT_NE(made->m_CachedPtr, nullptr);
    Own(&Native(made));
    EXPECT_STREQ(Native(made).GetName(), "Made");
    EXPECT_EQ(Native(made).GetHideFlags(), 0u);
    EXPECT_EQ(made->m_CachedPtr->GetCachedScriptWrapper(), made);

    Native(made).EnableKeyword("BINDINGS_COPIED");
    Native(made).SetCustomRenderQueue(2500);
    auto* copy = new Api::Material();
    SCRIPT_INTERNAL_CALL(Material, Internal_CreateWithMaterial)(copy, made);
    ASSERT_NE(copy->m_CachedPtr, nullptr);
    Own(&Native(copy));
    EXPECT_STREQ(Native(copy).GetName(), "Made");
    EXPECT_STREQ(Native(copy).GetShaderKeywords().c_str(), "BINDINGS_COPIED");
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Material, get_renderQueue)(copy), 2500);

    auto* createWithShader = SCRIPT_INTERNAL_CALL(Material, Internal_CreateWithShader);
    auto* createWithMaterial = SCRIPT_INTERNAL_CALL(Material, Internal_CreateWithMaterial);
    auto* renderQueue = SCRIPT_INTERNAL_CALL(Material, get_renderQueue);
    auto* unbound = new Api::Material();
    EXPECT_EQ(Raised([&] { createWithShader(unbound, nullptr); }), "System.NullReferenceException: ");
    EXPECT_EQ(Raised([&] { createWithMaterial(unbound, unbound); }), "System.NullReferenceException: ");
    EXPECT_EQ(unbound->m_CachedPtr, nullptr);
    EXPECT_EQ(Raised([&] { renderQueue(nullptr); }), "System.NullReferenceException: ");

    auto* dead = new Api::Material();
    createWithShader(dead, Wrap<Api::Shader>(shader));
    DestroySingleObject(dead->m_CachedPtr);
    EXPECT_EQ(Raised([&] { renderQueue(dead); }), "System.NullReferenceException: ");
    EXPECT_EQ(Raised([&] { createWithMaterial(unbound, dead); }), "System.NullReferenceException: ");
}

// --- Property blocks.

class PropertyBlockTest : public MaterialBindingsTest {
protected:
    Api::MaterialPropertyBlock* MakeBlock() {
        auto* block = new Api::MaterialPropertyBlock();
        block->Construct();
        return block;
    }
    static ShaderPropertySheet& SheetOf(Api::MaterialPropertyBlock* block) {
        return *static_cast<ShaderPropertySheet*>(block->m_Ptr);
    }
};

TEST_F(PropertyBlockTest, ABlockOwnsOneReferenceOfAnEmptySheetUntilDestroyed) {
    Api::MaterialPropertyBlock* block = MakeBlock();
    ASSERT_NE(block->m_Ptr, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block->m_Ptr) % 16, 0u);
    EXPECT_EQ(SheetOf(block).GetPropertyCount(), 0);
    EXPECT_EQ(SheetOf(block).GetRefCount(), 1);

    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, SetFloat)(block, ID("_Gloss"), 2.0f);
    EXPECT_EQ(SheetOf(block).GetPropertyCount(), 1);
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, Clear)(block);
    EXPECT_EQ(SheetOf(block).GetPropertyCount(), 0);

    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, DestroyBlock)(block);
    EXPECT_EQ(block->m_Ptr, nullptr) << "emptied, so no later call reaches the freed sheet";
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, DestroyBlock)(block);
    auto* setFloat = SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, SetFloat);
    auto* setColor = SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, INTERNAL_CALL_SetColor);
    auto* getTexture = SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, GetTexture);
    auto* clear = SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, Clear);
    auto* setTexture = SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, SetTexture);
    Api::Color color{};
    EXPECT_EQ(Raised([&] { setFloat(block, 0, 1.0f); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(Raised([&] { setColor(block, 0, color); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(Raised([&] { getTexture(block, 0); }), "System.NullReferenceException: GetRef");
    EXPECT_EQ(Raised([&] { clear(block); }), "System.NullReferenceException: GetRef");
    // The texture is checked first.
    EXPECT_EQ(Raised([&] { setTexture(block, 0, nullptr); }), "System.ArgumentException: texture is null");
}

TEST_F(PropertyBlockTest, ColoursAreStoredLinearInLinearSpaceAndFloatsAsGiven) {
    UseLinearColorSpace();
    Api::MaterialPropertyBlock* block = MakeBlock();
    Api::Color color{0.5f, 0.25f, 1.0f, 0.5f};
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, INTERNAL_CALL_SetColor)(block, ID("_Tint"), color);
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, SetFloat)(block, ID("_Level"), 0.5f);
    const ShaderPropertySheet& sheet = SheetOf(block);
    const float* stored = sheet.GetValueAt(sheet.FindVector(FastPropertyName(ID("_Tint"))));
    EXPECT_NEAR(stored[0], GammaToLinearSpace(0.5f), 1e-6f);
    EXPECT_NEAR(stored[1], GammaToLinearSpace(0.25f), 1e-6f);
    EXPECT_EQ(stored[2], 1.0f);
    EXPECT_EQ(stored[3], 0.5f) << "alpha unchanged";
    EXPECT_EQ(*sheet.GetValueAt(sheet.FindFloat(FastPropertyName(ID("_Level")))), 0.5f);
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, DestroyBlock)(block);
}

TEST_F(PropertyBlockTest, TexturesAreKeptByTheirDeviceIdentifier) {
    Api::MaterialPropertyBlock* block = MakeBlock();
    auto* texture = static_cast<Texture2D*>(ProduceObject(Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
    Own(texture).Reset();
    ASSERT_TRUE(texture->InitTexture(4, 4, kTexFormatARGB32));
    texture->Apply(false, false);
    const int32_t mainTex = ID("_MainTex");
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, SetTexture)(block, mainTex, Wrap<Api::Texture>(*texture));
    const ShaderPropertySheet& sheet = SheetOf(block);
    const ShaderTextureEntry& entry = sheet.GetTextureEntryAt(sheet.FindTexture(FastPropertyName(mainTex)));
    EXPECT_EQ(entry.textureID, static_cast<int32_t>(texture->GetTextureID()));
    EXPECT_EQ(entry.dimension, kTexDim2D);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, GetTexture)(block, mainTex), Wrap<Api::Texture>(*texture));
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, GetTexture)(block, ID("_Other")), nullptr);

    // An identifier that no texture owns any more finds nothing.
    SheetOf(block).SetTextureID(FastPropertyName(mainTex), 0x7FFFFF, kTexDim2D);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, GetTexture)(block, mainTex), nullptr);
    SheetOf(block).SetTextureID(FastPropertyName(mainTex), 0, kTexDim2D);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, GetTexture)(block, mainTex), nullptr);
    SCRIPT_INTERNAL_CALL(MaterialPropertyBlock, DestroyBlock)(block);
}

// --- Blit, command buffers, sorting layers.

TEST_F(MaterialBindingsTest, BlitNeedsAMaterialAndDrawsItsPassesIntoTheGivenTarget) {
    Api::Material* material = MakeMaterial(LitShader("Triple", "", 3));
    auto* blit = SCRIPT_INTERNAL_CALL(Graphics, Internal_BlitMaterial);
    EXPECT_EQ(Raised([&] { blit(nullptr, nullptr, nullptr, -1, kScriptTrue); }),
              "System.ArgumentException: material is null");
    EXPECT_EQ(m_Device.immediateShapes, 0);

    auto* target =
        static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    Own(target).Reset();
    ASSERT_TRUE(RenderTexture::SetActive(target));
    SCRIPT_INTERNAL_CALL(Graphics, Internal_BlitMaterial)(nullptr, nullptr, material, -1, kScriptTrue);
    EXPECT_EQ(m_Device.immediateShapes, 3) << "pass -1 draws every pass";
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "a null destination is the back buffer";

    SCRIPT_INTERNAL_CALL(Graphics, Internal_BlitMaterial)
    (nullptr, Wrap<Api::RenderTexture>(*target), material, 1, kScriptTrue);
    EXPECT_EQ(m_Device.immediateShapes, 4);
    EXPECT_EQ(RenderTexture::GetActive(), target);
}

TEST_F(MaterialBindingsTest, ReleasingACommandBufferGivesBackOneReferenceOnce) {
    auto* buffer = NewShared<RenderingCommandBuffer>(kMemRenderer);
    buffer->AddRef(); // the render path's
    auto* script = new Api::Rendering::CommandBuffer();
    script->m_Ptr = buffer;
    SCRIPT_INTERNAL_CALL(CommandBuffer, ReleaseBuffer)(script);
    EXPECT_EQ(script->m_Ptr, nullptr);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    SCRIPT_INTERNAL_CALL(CommandBuffer, ReleaseBuffer)(script);
    SCRIPT_INTERNAL_CALL(CommandBuffer, ReleaseBuffer)(nullptr);
    EXPECT_EQ(buffer->GetRefCount(), 1);
    ThreadSharedObject::Release(buffer);
}

TEST_F(MaterialBindingsTest, SortingLayerValuesCountFromTheDefaultLayer) {
    std::vector<SortingLayerEntry> layers(3);
    layers[0].name = "Back";
    layers[0].uniqueID = 77;
    layers[1].name = "Default";
    layers[1].uniqueID = 0;
    layers[2].name = "Front";
    layers[2].uniqueID = 99;
    m_Tags->SetSortingLayers(layers);
    struct Case {
        int32_t id, value;
    };
    for (const Case& c : {Case{0, 0}, Case{77, -1}, Case{99, 1}, Case{1234, 0}}) {
        EXPECT_EQ(SCRIPT_INTERNAL_CALL(SortingLayer, GetLayerValueFromID)(c.id), c.value) << c.id;
    }
}

// An element at a fixed pixel rectangle.
class HitElement : public GUIElement {
public:
    HitElement() : GUIElement(kMemBaseObject, kCreateObjectDefault) {}
    int32_t GetClassID() const override { return kGUITextClassID; } // a listed element class nobody builds
    void RenderGUIElement(const Rectf&) override {}
    Rectf GetScreenRect(const Rectf&) override { return Rectf(0.0f, 0.0f, 100.0f, 100.0f); }
};

TEST_F(MaterialBindingsTest, TheGUILayerHitTestAnswersTheElementUnderTheScreenPoint) {
    TestSupport::InstallSizedScreen(800, 600);
    Transform& cameraObject = TestSupport::MakeGameObject("Eye");
    Keep(cameraObject.GetGameObject());
    ASSERT_NE(AddComponentByClassName(cameraObject.GetGameObject(), "Camera"), nullptr);
    auto* layer = static_cast<::GUILayer*>(AddComponentByClassName(cameraObject.GetGameObject(), "GUILayer"));
    ASSERT_NE(layer, nullptr);
    GameObject& holder = Make("Button");
    void* memory = EngineAllocate(sizeof(HitElement), kMemBaseObject, 16, "", __LINE__);
    auto* element = static_cast<HitElement*>(RegisterRuntimeObject(new (memory) HitElement()));
    holder.AddComponentInternal(element);
    GetGUIElementRegistry()->ApplyPendingChanges();

    auto* hitTest = SCRIPT_INTERNAL_CALL(GUILayer, INTERNAL_CALL_HitTest);
    Api::GUILayer* wrapper = Wrap<Api::GUILayer>(*layer);
    Api::Vector3 inside{50.0f, 50.0f, 0.0f}, beside{300.0f, 50.0f, 0.0f}, offScreen{-10.0f, 50.0f, 0.0f};
    EXPECT_EQ(hitTest(wrapper, inside), Wrap<Api::GUIElement>(*element));
    EXPECT_EQ(hitTest(wrapper, beside), nullptr);
    EXPECT_EQ(hitTest(wrapper, offScreen), nullptr);
    EXPECT_EQ(Raised([&] { hitTest(nullptr, inside); }), "System.NullReferenceException: ");
    DestroyObjectChecked(&holder);
    GetGUIElementRegistry()->ApplyPendingChanges();
    TestSupport::RemoveSizedScreen();
}

} // namespace
