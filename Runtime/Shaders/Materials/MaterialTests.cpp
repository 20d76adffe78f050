#include "Runtime/Shaders/Materials/Material.h"

#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Shaders/Materials/ShaderVariantCollection.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/ShaderRuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using Direv::Material;
using TestSupport::ObjectHandle;

const char* kColorAndTexture = "properties { _Color (\"Color\", color) = (1, 1, 1, 1)\n"
                               " _MainTex (\"Base\", 2d) = \"white\" {}\n _Gloss (\"Gloss\", float) = 0.5 }\n";

class MaterialTest : public TestSupport::ShaderRuntimeTest {
protected:
    void TearDown() override {
        Material::CleanupClass();
        TestSupport::ShaderRuntimeTest::TearDown();
    }
    static ObjectHandle<Material> ForShader(Shader* shader) {
        return ObjectHandle<Material>(Material::CreateForShader(shader, 0));
    }
    ObjectHandle<Shader> MakeColorShader(const std::string& name = "Lit", const std::string& extra = "") {
        return MakeShader(ShaderText(name, kColorAndTexture + std::string("subshader { ") + extra + Pass("p") + "}"));
    }

    TestSupport::RecordingGfxDevice m_Device;
};

TEST_F(MaterialTest, NewMaterialSavesAndBuildsEveryDeclaredProperty) {
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = ForShader(shader.get());
    EXPECT_STREQ("Lit", material->GetName());
    DirevPropertySheet& saved = material->GetSavedProperties();
    const FastPropertyName color("_Color"), texture("_MainTex");
    ASSERT_EQ(1u, saved.m_Colors.count(color.index));
    EXPECT_EQ(SavedColor(1, 1, 1, 1), saved.m_Colors[color.index]);
    ASSERT_EQ(1u, saved.m_TexEnvs.count(texture.index));
    EXPECT_EQ(DirevTexEnv(), saved.m_TexEnvs[texture.index]);
    EXPECT_FLOAT_EQ(0.5f, saved.m_Floats[FastPropertyName("_Gloss").index]);

    ASSERT_TRUE(material->IsBuilt());
    const ShaderPropertySheet& sheet = *material->GetBuiltProperties();
    EXPECT_GE(sheet.FindVector(color), 0);
    EXPECT_GE(sheet.FindTexture(texture), 0);
    for (const char* aux : {"_MainTex_ST", "_MainTex_TexelSize", "_MainTex_HDR"}) {
        EXPECT_GE(sheet.FindVector(FastPropertyName(aux)), 0) << aux;
    }
    Vector2f scale, offset;
    material->GetTextureScaleAndOffset(texture, scale, offset);
    EXPECT_EQ(1.0f, scale.x);
    EXPECT_EQ(0.0f, offset.y);
    EXPECT_TRUE(material->HasProperty(color));
    EXPECT_FALSE(material->HasProperty(FastPropertyName("_Nothing")));
    EXPECT_EQ(1, material->GetPassCount());
}

TEST_F(MaterialTest, MissingShaderBuildsFromTheErrorShaderOrNotAtAll) {
    {
        // No error shader: nothing is built and every getter answers its empty value.
        ObjectHandle<Material> material = ForShader(nullptr);
        EXPECT_FALSE(material->IsBuilt());
        EXPECT_EQ(0.0f, material->GetFloat(FastPropertyName("_Color")));
        const Vector4f color = material->GetColor(FastPropertyName("_Color"));
        EXPECT_EQ(0.0f, color.x + color.y + color.z + color.w);
        EXPECT_EQ(nullptr, material->GetTexture(FastPropertyName("_MainTex")));
        EXPECT_FALSE(material->HasProperty(FastPropertyName("_Color")));
        EXPECT_EQ(0, material->GetPassCount());
    }
    ObjectHandle<Shader> error = MakeColorShader("Error");
    Shader::SetErrorShaderForTests(error.get());
    ObjectHandle<Shader> gone = MakeColorShader("Gone");
    ObjectHandle<Material> material = ForShader(gone.get());
    gone.reset();
    material->ClearBuiltProperties();
    material->BuildProperties();
    EXPECT_EQ(error.get(), material->GetShader());
    ASSERT_TRUE(material->IsBuilt());
    EXPECT_EQ(error.get(), material->PeekSharedData()->shader);
    EXPECT_TRUE(material->HasProperty(FastPropertyName("_Color")));
}

TEST_F(MaterialTest, SavedValuesSurviveShaderChangesAndUndeclaredWritesDoNot) {
    ObjectHandle<Shader> withGloss = MakeColorShader("WithGloss");
    ObjectHandle<Shader> plain = MakeShader(ShaderText("Plain", "subshader { " + Pass("p") + "}"));
    ObjectHandle<Material> material = ForShader(withGloss.get());
    const FastPropertyName gloss("_Gloss"), other("_Other");
    material->SetFloat(gloss, 0.25f);

    material->SetShader(plain.get());
    EXPECT_FLOAT_EQ(0.25f, material->GetSavedProperties().m_Floats[gloss.index]);
    EXPECT_LT(material->GetBuiltProperties()->FindFloat(gloss), 0);
    EXPECT_EQ(0.0f, material->GetFloat(gloss));
    material->SetShader(withGloss.get());
    EXPECT_FLOAT_EQ(0.25f, material->GetFloat(gloss));

    // A name the shader does not declare reaches the sheet only, until the next build.
    material->SetFloat(other, 7.0f);
    EXPECT_FLOAT_EQ(7.0f, material->GetFloat(other));
    EXPECT_EQ(0u, material->GetSavedProperties().m_Floats.count(other.index));
    material->BuildProperties();
    EXPECT_EQ(0.0f, material->GetFloat(other));
}

TEST_F(MaterialTest, SavedGammaColourIsLinearInTheSheetAndGammaWhenRead) {
    UseLinearColorSpace();
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = ForShader(shader.get());
    const FastPropertyName color("_Color");
    material->GetSavedProperties().m_Colors[color.index] = SavedColor(0.5f, 0.25f, 1.0f, 0.5f);
    material->BuildProperties();
    const ShaderPropertySheet& sheet = *material->GetBuiltProperties();
    const float* stored = sheet.GetValueAt(sheet.FindVector(color));
    EXPECT_NEAR(GammaToLinearSpace(0.5f), stored[0], 1e-6f);
    EXPECT_NEAR(0.5f, stored[3], 1e-6f); // alpha is not converted
    const Vector4f read = material->GetColor(color);
    EXPECT_NEAR(0.5f, read.x, 1e-5f);
    EXPECT_NEAR(0.25f, read.y, 1e-5f);
}

TEST_F(MaterialTest, TexturesAreSavedAndBoundWithTheirScaleAndOffset) {
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = ForShader(shader.get());
    ObjectHandle<Texture2D> texture = TestSupport::MakeObject<Texture2D>(kMemTexture);
    const FastPropertyName name("_MainTex");
    material->SetTexture(name, texture.get());
    EXPECT_EQ(texture.get(), material->GetTexture(name));
    const ShaderPropertySheet& sheet = *material->GetBuiltProperties();
    EXPECT_EQ(static_cast<int32_t>(texture->GetTextureID()),
              sheet.GetTextureEntryAt(sheet.FindTexture(name)).textureID);
    material->SetTextureScaleAndOffset(name, Vector2f(2, 3), Vector2f(0.5f, 0.25f));
    material->SetTextureScaleOffsetComponent(name, 3, 0.75f);
    Vector2f scale, offset;
    material->GetTextureScaleAndOffset(name, scale, offset);
    EXPECT_EQ(3.0f, scale.y);
    EXPECT_EQ(0.75f, offset.y);
    const DirevTexEnv& saved = material->GetSavedProperties().m_TexEnvs[name.index];
    EXPECT_EQ(texture->GetInstanceID(), saved.m_Texture.GetInstanceID());
    EXPECT_EQ(0.75f, saved.m_Offset.y);
    // A rebuild binds the saved texture again.
    material->BuildProperties();
    const ShaderPropertySheet& rebuilt = *material->GetBuiltProperties();
    EXPECT_EQ(static_cast<int32_t>(texture->GetTextureID()),
              rebuilt.GetTextureEntryAt(rebuilt.FindTexture(name)).textureID);
    material->SetTexture(name, nullptr);
    EXPECT_EQ(nullptr, material->GetTexture(name));
}

TEST_F(MaterialTest, WriteAfterAcquireCopiesTheSharedData) {
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = ForShader(shader.get());
    const FastPropertyName gloss("_Gloss");
    SharedMaterialData* held = material->AcquireSharedMaterialData();
    ASSERT_EQ(2, held->GetRefCount());
    material->SetFloat(gloss, 0.75f);

    SharedMaterialData* own = material->PeekSharedData();
    ASSERT_NE(held, own);
    EXPECT_EQ(1, own->GetRefCount());
    EXPECT_EQ(1, held->GetRefCount());
    EXPECT_FLOAT_EQ(0.5f, *held->properties.GetValueAt(held->properties.FindFloat(gloss)));
    EXPECT_FLOAT_EQ(0.75f, material->GetFloat(gloss));
    ThreadSharedObject::Release(held); // the last reference: freed (the sanitizer build checks)

    // Unshared, a write changes the data in place.
    material->SetFloat(gloss, 0.125f);
    EXPECT_EQ(own, material->PeekSharedData());

    // A renderer's reference outlives the material.
    SharedMaterialData* kept = material->AcquireSharedMaterialData();
    material.reset();
    EXPECT_EQ(1, kept->GetRefCount());
    EXPECT_FALSE(kept->Has(SharedMaterialData::kBuilt));
    EXPECT_FLOAT_EQ(0.125f, *kept->properties.GetValueAt(kept->properties.FindFloat(gloss)));
    ThreadSharedObject::Release(kept);
}

TEST_F(MaterialTest, DefaultAndMissingMaterialsAreMadeOnce) {
    ObjectHandle<Shader> error = MakeColorShader("Error");
    Shader::SetErrorShaderForTests(error.get());
    Material* missing = Material::GetMissingMaterial();
    EXPECT_EQ(missing, Material::GetMissingMaterial());
    EXPECT_EQ(0, missing->GetShaderInstanceID());
    EXPECT_EQ(error.get(), missing->GetShader());
    EXPECT_EQ(kHideFlagHiddenHelper, missing->GetHideFlags());
    // Without a "Standard" shader the default material draws with the error shader.
    Material* defaults = Material::GetDefaultMaterial();
    EXPECT_EQ(defaults, Material::GetDefaultMaterial());
    EXPECT_EQ(error->GetInstanceID(), defaults->GetShaderInstanceID());
    EXPECT_EQ(kHideFlagHiddenHelper, defaults->GetHideFlags());
    ObjectHandle<ShaderVariantCollection> renderer = TestSupport::MakeObject<ShaderVariantCollection>();
    ObjectHandle<Material> instance(Material::GetInstantiatedMaterial(nullptr, *renderer));
    EXPECT_STREQ("Error (Instance)", instance->GetName());
    DestroySingleObject(missing);
    DestroySingleObject(defaults);
    Material::CleanupClass();
}

TEST_F(MaterialTest, KeywordsStaySortedAndChangeOnlyWhenNeeded) {
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = ForShader(shader.get());
    material->SetShaderKeywordsText("C A");
    material->AfterLoad(kDefaultAwakeFromLoad);
    material->EnableKeyword("B");
    EXPECT_EQ("A B C", std::string(material->GetShaderKeywords().c_str()));
    EXPECT_TRUE(material->PeekSharedData()->Has(SharedMaterialData::kHashesStale));
    material->UpdateStateHashes();
    material->EnableKeyword("B");
    EXPECT_EQ("A B C", std::string(material->GetShaderKeywords().c_str()));
    EXPECT_FALSE(material->PeekSharedData()->Has(SharedMaterialData::kHashesStale));
    material->DisableKeyword("A");
    material->DisableKeyword("Z");
    EXPECT_EQ("B C", std::string(material->GetShaderKeywords().c_str()));
    EXPECT_TRUE(material->PeekSharedData()->keywords.IsEnabled(ShaderKeywordMap::GetIndex("C")));
}

TEST_F(MaterialTest, RenderQueueFallsBackToTheShadersForNegativeValues) {
    ObjectHandle<Shader> shader = MakeColorShader("Q", "tags { \"Queue\" = \"Transparent\" } ");
    ObjectHandle<Material> material = ForShader(shader.get());
    for (auto [custom, expected] : {std::pair{-5, 3000}, {-1, 3000}, {0, 0}, {4500, 4500}}) {
        material->SetCustomRenderQueue(custom);
        EXPECT_EQ(expected, material->GetActualRenderQueue()) << custom;
    }
    material->SetShader(shader.get());
    EXPECT_EQ(-1, material->GetCustomRenderQueue());
}

TEST_F(MaterialTest, InstancesAreMadeOncePerRenderer) {
    ObjectHandle<Shader> shader = MakeColorShader("Glass");
    ObjectHandle<Material> material = ForShader(shader.get());
    material->SetCustomRenderQueue(2100);
    material->EnableKeyword("K");
    ObjectHandle<ShaderVariantCollection> rendererA = TestSupport::MakeObject<ShaderVariantCollection>();
    ObjectHandle<ShaderVariantCollection> rendererB = TestSupport::MakeObject<ShaderVariantCollection>();

    ObjectHandle<Material> instance(Material::GetInstantiatedMaterial(material.get(), *rendererA));
    ASSERT_NE(material.get(), instance.get());
    EXPECT_STREQ("Glass (Instance)", instance->GetName());
    EXPECT_EQ(instance.get(), Material::GetInstantiatedMaterial(instance.get(), *rendererA));
    EXPECT_EQ(rendererA->GetInstanceID(), instance->GetInstanceOwner());
    EXPECT_EQ(2100, instance->GetCustomRenderQueue());
    EXPECT_EQ("K", std::string(instance->GetShaderKeywords().c_str()));
    EXPECT_EQ(material->GetSavedProperties(), instance->GetSavedProperties());
    ASSERT_NE(material->PeekSharedData(), instance->PeekSharedData());
    EXPECT_EQ(1, instance->PeekSharedData()->GetRefCount());

    ObjectHandle<Material> second(Material::GetInstantiatedMaterial(instance.get(), *rendererB));
    EXPECT_STREQ("Glass (Instance) (Instance)", second->GetName());
}

TEST_F(MaterialTest, CopyMergesSavedValuesAndTakesTheSettings) {
    ObjectHandle<Shader> shader = MakeColorShader("Copied");
    ObjectHandle<Material> source = ForShader(shader.get());
    source->SetFloat(FastPropertyName("_Gloss"), 0.9f);
    source->GetSavedProperties().m_Floats[FastPropertyName("_Kept").index] = 3.0f;
    source->SetLightmapFlags(2);
    source->SetTag(GetShaderTagID("RenderType"), GetShaderTagID("Opaque"));
    ObjectHandle<Material> copy(Material::CreateCopy(*source, 0));
    EXPECT_STREQ("Copied", copy->GetName());
    EXPECT_FLOAT_EQ(0.9f, copy->GetFloat(FastPropertyName("_Gloss")));
    EXPECT_FLOAT_EQ(3.0f, copy->GetSavedProperties().m_Floats[FastPropertyName("_Kept").index]);
    EXPECT_EQ(2u, copy->GetLightmapFlags());
    EXPECT_EQ(GetShaderTagID("Opaque"), copy->GetTag(GetShaderTagID("RenderType")));
    EXPECT_EQ(-1, copy->GetTag(GetShaderTagID("Other")));
}

TEST_F(MaterialTest, PassCacheEntriesAreReleasedAndReordered) {
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = ForShader(shader.get());
    auto* held = NewShared<ShaderPropertySheet>(kMemShader);
    held->AddRef();
    MaterialPassCacheEntry entry;
    entry.objects[1] = held;
    entry.pointers[2] = held;
    entry.order[0] = 0;
    material->GetPassCacheForEditing().push_back(entry);
    material->SetFloat(FastPropertyName("_Gloss"), 1.0f);
    EXPECT_TRUE(material->PeekSharedData()->Has(SharedMaterialData::kPendingRefresh));
    SharedMaterialData* acquired = material->AcquireSharedMaterialData();
    EXPECT_FALSE(acquired->Has(SharedMaterialData::kPendingRefresh));
    const MaterialPassCacheEntry& reset = material->GetPassCache()[0];
    EXPECT_EQ(nullptr, reset.objects[1]);
    EXPECT_EQ(nullptr, reset.pointers[2]);
    EXPECT_EQ(3, reset.order[0]);
    EXPECT_EQ(0, reset.order[3]);
    EXPECT_EQ(1, held->GetRefCount());
    ThreadSharedObject::Release(held);
    ThreadSharedObject::Release(acquired);
}

TEST_F(MaterialTest, PropertyWritesThatStatesReadMakeTheHashesStale) {
    ObjectHandle<Shader> shader =
        MakeShader(ShaderText("Blend", "properties { _Src (\"Src\", float) = 1\n _Free (\"Free\", float) = 0 }\n",
                              "subshader { " + Pass("p", "blend [_Src] zero") + "}"));
    ObjectHandle<Material> material = ForShader(shader.get());
    const int32_t before = material->PeekSharedData()->stateHash;
    material->SetFloat(FastPropertyName("_Free"), 1.0f);
    EXPECT_FALSE(material->PeekSharedData()->Has(SharedMaterialData::kHashesStale));
    material->SetFloat(FastPropertyName("_Src"), 5.0f);
    EXPECT_TRUE(material->PeekSharedData()->Has(SharedMaterialData::kHashesStale));
    SharedMaterialData* acquired = material->AcquireSharedMaterialData();
    EXPECT_FALSE(acquired->Has(SharedMaterialData::kHashesStale));
    EXPECT_NE(before, acquired->stateHash);
    ThreadSharedObject::Release(acquired);
}

TEST_F(MaterialTest, UnusedAssetCollectionKeepsWhatAKeptMaterialReferences) {
    ObjectHandle<Shader> used = MakeColorShader("Used");
    Shader* unused = MakeColorShader("Unused").release();
    const int32_t unusedID = unused->GetInstanceID();
    ObjectHandle<Material> material = ForShader(used.get());
    material->SetHideFlags(kHideFlagDontUnloadUnusedAsset);
    CollectUnusedAssets(false);
    EXPECT_EQ(used.get(), FindObjectByInstanceID(used->GetInstanceID()));
    EXPECT_EQ(material.get(), FindObjectByInstanceID(material->GetInstanceID()));
    EXPECT_EQ(nullptr, FindObjectByInstanceID(unusedID));
}

// ---------------------------------------------------------------------------------------------------
// Transfers

// "name:type(children)" depth first.
std::string Describe(const TypeTreeIterator& node) {
    std::string text = std::string(node.FieldName()) + ":" + node.TypeName();
    if (TypeTreeIterator child = node.FirstChild()) {
        text += "(";
        for (; child; child = child.NextSibling()) {
            text += Describe(child) + (child.NextSibling() ? " " : "");
        }
        text += ")";
    }
    return text;
}

size_t FindText(const dynamic_array<uint8_t>& bytes, const std::string& text) {
    std::string all(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return all.find(text);
}

TEST_F(MaterialTest, StreamRoundTripKeepsEverythingInNameOrder) {
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = ForShader(shader.get());
    // Registered in this order, so identifier order differs from byte-wise name order.
    const FastPropertyName lower("alpha_m4"), upper("Zeta_m4");
    material->GetSavedProperties().m_Floats[lower.index] = 1.0f;
    material->GetSavedProperties().m_Floats[upper.index] = 2.0f;
    material->GetSavedProperties().m_Colors[upper.index] = SavedColor(1, 2, 3, 4);
    material->GetSavedProperties().m_TexEnvs[FastPropertyName("_MainTex").index].m_Scale = Vector2f(2, 3);
    material->SetTag(GetShaderTagID("tagLower_m4"), GetShaderTagID("v1"));
    material->SetTag(GetShaderTagID("TagUpper_m4"), GetShaderTagID("v2"));
    material->SetShaderKeywordsText("K1 K2");
    material->SetCustomRenderQueue(2450);
    material->SetLightmapFlags(1);

    TestSupport::StoredData stored = TestSupport::StoreObject(*material);
    EXPECT_LT(FindText(stored.bytes, "Zeta_m4"), FindText(stored.bytes, "alpha_m4"));
    EXPECT_LT(FindText(stored.bytes, "TagUpper_m4"), FindText(stored.bytes, "tagLower_m4"));
    EXPECT_EQ(6, stored.tree.Root().Node().version);

    std::string fields;
    for (TypeTreeIterator child = stored.tree.Root().FirstChild(); child; child = child.NextSibling()) {
        fields += std::string(child.FieldName()) + ":" + child.TypeName() + " ";
        if (std::string(child.FieldName()) == "m_SavedProperties") {
            EXPECT_EQ(2, child.Node().version);
            const std::string pairHead =
                "Array:Array(size:int data:pair(first:FastPropertyName(name:string(Array:Array(size:int data:char))) "
                "second:";
            EXPECT_EQ("m_SavedProperties:DirevPropertySheet("
                      "m_TexEnvs:map(" +
                          pairHead +
                          "DirevTexEnv(m_Texture:PPtr<Texture>(m_FileID:int m_PathID:SInt64) "
                          "m_Scale:Vector2f(x:float y:float) m_Offset:Vector2f(x:float y:float))))) "
                          "m_Floats:map(" +
                          pairHead + "float))) m_Colors:map(" + pairHead +
                          "ColorRGBA(r:float g:float b:float a:float)))))",
                      Describe(child));
        }
    }
    EXPECT_EQ("m_Name:string m_Shader:PPtr<Shader> m_ShaderKeywords:string m_LightmapFlags:unsigned int "
              "m_CustomRenderQueue:int stringTagMap:map m_SavedProperties:DirevPropertySheet ",
              fields);

    ObjectHandle<Material> read = TestSupport::MakeObject<Material>(kMemMaterial);
    ASSERT_TRUE(TestSupport::CopyThroughStream(*material, *read));
    EXPECT_EQ(material->GetSavedProperties(), read->GetSavedProperties());
    EXPECT_EQ(material->GetTagMap(), read->GetTagMap());
    EXPECT_EQ("K1 K2", std::string(read->GetShaderKeywords().c_str()));
    EXPECT_EQ(2450, read->GetCustomRenderQueue());
    EXPECT_EQ(1u, read->GetLightmapFlags());
    EXPECT_EQ(shader->GetInstanceID(), read->GetShaderInstanceID());
    EXPECT_STREQ(material->GetName(), read->GetName());
    read->AfterLoad(kDefaultAwakeFromLoad);
    EXPECT_TRUE(read->PeekSharedData()->keywords.IsEnabled(ShaderKeywordMap::GetIndex("K2")));

    // The tolerant reader (files of another layout) reads the same.
    ObjectHandle<Material> tolerant = TestSupport::MakeObject<Material>(kMemMaterial);
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*tolerant, stored));
    EXPECT_EQ(material->GetSavedProperties(), tolerant->GetSavedProperties());
    EXPECT_EQ(material->GetTagMap(), tolerant->GetTagMap());
}

TEST_F(MaterialTest, WrittenUnbuiltMaterialCarriesTheShadersDefaults) {
    ObjectHandle<Shader> shader = MakeColorShader();
    ObjectHandle<Material> material = TestSupport::MakeObject<Material>(kMemMaterial);
    material->SetShaderInstanceID(shader->GetInstanceID());
    ASSERT_FALSE(material->IsBuilt());
    ObjectHandle<Material> read = TestSupport::MakeObject<Material>(kMemMaterial);
    ASSERT_TRUE(TestSupport::CopyThroughStream(*material, *read));
    DirevPropertySheet& saved = read->GetSavedProperties();
    EXPECT_EQ(1u, saved.m_Colors.count(FastPropertyName("_Color").index));
    EXPECT_EQ(1u, saved.m_TexEnvs.count(FastPropertyName("_MainTex").index));
    EXPECT_EQ(1u, saved.m_Floats.count(FastPropertyName("_Gloss").index));
}

// The stored form with the tag map and one saved float map given as lists, so names can repeat.
struct HandMadeMaterial {
    static const char* GetTypeString() { return "Material"; }
    EngineString name{"hand"};
    int32_t shaderFile = 0;
    int64_t shaderPath = 0;
    EngineString keywords;
    uint32_t lightmapFlags = 5;
    int32_t queue = -1;
    std::vector<std::pair<EngineString, EngineString>> tags;
    int32_t texEnvCount = 0;
    std::vector<std::pair<EngineString, float>> floats;
    int32_t colorCount = 0;

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(shaderFile, "m_FileID");
        transfer.Transfer(shaderPath, "m_PathID");
        transfer.Transfer(keywords, "m_ShaderKeywords");
        transfer.Transfer(lightmapFlags, "m_LightmapFlags");
        transfer.Transfer(queue, "m_CustomRenderQueue");
        transfer.Transfer(tags, "stringTagMap");
        transfer.Transfer(texEnvCount, "m_TexEnvs");
        transfer.Transfer(floats, "m_Floats");
        transfer.Transfer(colorCount, "m_Colors");
    }
};

TEST_F(MaterialTest, NamesGivenTwiceKeepTheirFirstValue) {
    HandMadeMaterial hand;
    hand.tags = {{"RenderType", "First"}, {"RenderType", "Second"}};
    hand.floats = {{"_Twice_m4", 1.0f}, {"_Twice_m4", 2.0f}};
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(hand);
    ObjectHandle<Material> material = TestSupport::MakeObject<Material>(kMemMaterial);
    ASSERT_TRUE(ReadFromMemory(*material, bytes, 0));
    EXPECT_EQ(GetShaderTagID("First"), material->GetTag(GetShaderTagID("RenderType")));
    EXPECT_EQ(1u, material->GetTagMap().size());
    EXPECT_FLOAT_EQ(1.0f, material->GetSavedProperties().m_Floats[FastPropertyName("_Twice_m4").index]);
}

} // namespace
