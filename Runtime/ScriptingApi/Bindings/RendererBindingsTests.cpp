#include "Runtime/ScriptingApi/Bindings/RendererBindings.h"

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Runtime/ScriptingApi/ScriptSide/RendererClasses.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Vela/Coroutine.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

std::string Utf8(System::String* text) {
    return text == nullptr ? "(null)" : System::String::ToUtf8(text);
}

// The classes whose objects a test may leave behind (private copies, defaults, created meshes and sprites).
constexpr int32_t kAssetClasses[] = {kMaterialClassID, kMeshClassID, kSpriteClassID, kTexture2DClassID, kShaderClassID};

class RendererBindingsTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        Shader::ResetStaticStateForTests();
        ProcessPendingRendererRefreshes(true);
        s_Blocks = new System::Collections::Generic::List<Api::MaterialPropertyBlock*>();
        for (int32_t classID : kAssetClasses) {
            for (int32_t id : IdsOf(classID)) {
                m_AssetsBefore.push_back(id);
            }
        }
    }
    void TearDown() override {
        ScriptingApiFixture::TearDown();
        ProcessPendingRendererRefreshes(true);
        // The blocks give their sheets back here, so a finaliser finds nothing left to release.
        for (int32_t i = 0; i < s_Blocks->get_Count(); ++i) {
            Api::MaterialPropertyBlock* block = (*s_Blocks)[i];
            ThreadSharedObject::Release(static_cast<ShaderPropertySheet*>(block->m_Ptr));
            block->m_Ptr = nullptr;
        }
        s_Blocks = nullptr;
        Direv::Material::CleanupClass();
        for (int32_t classID : kAssetClasses) {
            for (int32_t id : IdsOf(classID)) {
                if (std::find(m_AssetsBefore.begin(), m_AssetsBefore.end(), id) == m_AssetsBefore.end()) {
                    DestroySingleObject(FindObjectByInstanceID(id));
                }
            }
        }
        Shader::ResetStaticStateForTests();
    }
    static std::vector<int32_t> IdsOf(int32_t classID) {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        FindAllInstanceIDsOfClass(classID, ids, false);
        return std::vector<int32_t>(ids.begin(), ids.end());
    }

    template <class T>
    T& AddTo(GameObject& gameObject) {
        auto* component = static_cast<T*>(AddComponentByClassName(gameObject, T::kClassName));
        EXPECT_NE(component, nullptr);
        return *component;
    }
    // A mesh renderer with `slots` material slots, slot i holding a material named "M<i>".
    MeshRenderer& MakeRenderer(int32_t slots) {
        MeshRenderer& renderer = AddTo<MeshRenderer>(Make("Holder"));
        renderer.SetMaterialCount(slots);
        for (int32_t i = 0; i < slots; ++i) {
            renderer.SetMaterialID(MakeMaterial(("M" + std::to_string(i)).c_str())->GetInstanceID(), i);
        }
        return renderer;
    }
    Shader* MakeShader(const char* name) {
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScript((std::string("shader \"") + name + "\" { subshader { pass { } } }").c_str());
        return shader;
    }
    Direv::Material* MakeMaterial(const char* name) {
        if (m_Shader == nullptr) {
            m_Shader = MakeShader("Lit");
        }
        Direv::Material* material = Direv::Material::CreateForShader(m_Shader, 0);
        material->SetName(name);
        return material;
    }
    ::Mesh* MakeMesh(const char* name, int32_t vertices = 3) {
        auto* mesh = static_cast<::Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
        mesh->Reset();
        mesh->SetName(name);
        std::vector<Vector3f> positions;
        for (int32_t v = 0; v < vertices; ++v) {
            positions.push_back(Vector3f(float(v), float(v % 2), 0.0f));
        }
        mesh->SetVertices(positions.data(), uint32_t(positions.size()));
        return mesh;
    }
    Api::MaterialPropertyBlock* MakeBlock() {
        auto* block = new Api::MaterialPropertyBlock();
        block->m_Ptr = NewShared<ShaderPropertySheet>(kMemShader);
        s_Blocks->Add(block);
        return block;
    }
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const TestSupport::LogCapture::Message& message : log.Messages()) {
            texts.push_back(message.text);
        }
        return texts;
    }
    static ShaderPropertySheet& Sheet(Api::MaterialPropertyBlock* block) {
        return *static_cast<ShaderPropertySheet*>(block->m_Ptr);
    }

    TestSupport::JobSystemScope m_Jobs;
    TestSupport::LogCapture log;
    TestSupport::RecordingGfxDevice m_Device;
    Shader* m_Shader = nullptr;
    // A global, so the collector sees the blocks until tear-down.
    static inline System::Collections::Generic::List<Api::MaterialPropertyBlock*>* s_Blocks = nullptr;
    std::vector<int32_t> m_AssetsBefore;
};

TEST_F(RendererBindingsTest, MaterialGetterMakesOnePrivateCopyThatTheSharedGetterThenGives) {
    MeshRenderer& renderer = MakeRenderer(1);
    Direv::Material* original = renderer.GetMaterial(0);
    auto* script = Wrap<Api::Renderer>(renderer);

    Api::Material* first = SCRIPT_INTERNAL_CALL(Renderer, get_material)(script);
    ASSERT_NE(first, nullptr);
    auto* copy = static_cast<Direv::Material*>(first->m_CachedPtr);
    EXPECT_NE(copy, original);
    EXPECT_STREQ("M0 (Instance)", copy->GetName());
    EXPECT_EQ(renderer.GetInstanceID(), copy->GetInstanceOwner());
    EXPECT_EQ(first, SCRIPT_INTERNAL_CALL(Renderer, get_material)(script));
    EXPECT_EQ(first, SCRIPT_INTERNAL_CALL(Renderer, get_sharedMaterial)(script));
    EXPECT_EQ(0, original->GetInstanceOwner());
    EXPECT_EQ(copy->GetInstanceID(), renderer.GetMaterialID(0));
}

TEST_F(RendererBindingsTest, MaterialGetterOnARendererWithoutSlotsCopiesTheStandardDefault) {
    TestSupport::ObjectHandle<ScriptMapper> mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
    Shader* standard = MakeShader("Standard");
    mapper->m_Shaders.Add(standard, "Standard");
    MeshRenderer& renderer = MakeRenderer(0);
    auto* script = Wrap<Api::Renderer>(renderer);
    EXPECT_EQ(nullptr, SCRIPT_INTERNAL_CALL(Renderer, get_sharedMaterial)(script));

    Api::Material* copy = SCRIPT_INTERNAL_CALL(Renderer, get_material)(script);
    ASSERT_NE(copy, nullptr);
    auto* material = static_cast<Direv::Material*>(copy->m_CachedPtr);
    EXPECT_STREQ("Standard (Instance)", material->GetName());
    EXPECT_EQ(standard, material->GetShader());
    EXPECT_EQ(1, renderer.GetMaterialCount());
    EXPECT_EQ(material->GetInstanceID(), renderer.GetMaterialID(0));
}

TEST_F(RendererBindingsTest, MaterialsGetterMakesEverySlotPrivateOnce) {
    MeshRenderer& renderer = MakeRenderer(2);
    auto* script = Wrap<Api::Renderer>(renderer);
    System::ArrayOf<Api::Material*>* materials = SCRIPT_INTERNAL_CALL(Renderer, get_materials)(script);
    ASSERT_EQ(2u, materials->GetLength());
    for (int32_t i = 0; i < 2; ++i) {
        auto* copy = static_cast<Direv::Material*>((*materials)[i]->m_CachedPtr);
        EXPECT_EQ(("M" + std::to_string(i) + " (Instance)"), copy->GetName());
        EXPECT_EQ(copy->GetInstanceID(), renderer.GetMaterialID(i));
    }
    System::ArrayOf<Api::Material*>* again = SCRIPT_INTERNAL_CALL(Renderer, get_materials)(script);
    EXPECT_EQ((*materials)[1], (*again)[1]);
}

TEST_F(RendererBindingsTest, MaterialSettersStoreSlotZeroWithoutCopying) {
    MeshRenderer& three = MakeRenderer(3);
    const int32_t slot1 = three.GetMaterialID(1);
    Direv::Material* shared = MakeMaterial("Shared");
    auto* sharedScript = Wrap<Api::Material>(*shared);
    SCRIPT_INTERNAL_CALL(Renderer, set_material)(Wrap<Api::Renderer>(three), sharedScript);
    EXPECT_EQ(3, three.GetMaterialCount());
    EXPECT_EQ(shared->GetInstanceID(), three.GetMaterialID(0));
    EXPECT_EQ(slot1, three.GetMaterialID(1));
    EXPECT_EQ(0, shared->GetInstanceOwner());

    MeshRenderer& empty = MakeRenderer(0);
    SCRIPT_INTERNAL_CALL(Renderer, set_sharedMaterial)(Wrap<Api::Renderer>(empty), nullptr);
    EXPECT_EQ(1, empty.GetMaterialCount());
    EXPECT_EQ(0, empty.GetMaterialID(0));
}

TEST_F(RendererBindingsTest, SortingOrderWrapsToSixteenBitsAndMakesTheKey) {
    MeshRenderer& renderer = MakeRenderer(1);
    auto* script = Wrap<Api::Renderer>(renderer);
    EXPECT_EQ(0x80008000u, renderer.GetSortingValue());
    struct Case {
        int32_t order, stored;
        uint32_t key;
    };
    for (const Case& c : {Case{40000, -25536, 0x80001C40u}, Case{-32768, -32768, 0x80000000u}, Case{0, 0, 0x80008000u},
                          Case{32767, 32767, 0x8000FFFFu}}) {
        SCRIPT_INTERNAL_CALL(Renderer, set_sortingOrder)(script, c.order);
        EXPECT_EQ(c.stored, SCRIPT_INTERNAL_CALL(Renderer, get_sortingOrder)(script)) << c.order;
        EXPECT_EQ(c.key, renderer.GetSortingValue()) << c.order;
    }
}

TEST_F(RendererBindingsTest, SortingLayerNamesFindTheLayersIdentifier) {
    std::vector<SortingLayerEntry> layers(3);
    layers[0].name = "Back";
    layers[0].uniqueID = 77;
    layers[1].name = "Default";
    layers[2].name = "Front";
    layers[2].uniqueID = 91;
    m_Tags->SetSortingLayers(layers);
    MeshRenderer& renderer = MakeRenderer(1);
    auto* script = Wrap<Api::Renderer>(renderer);

    SCRIPT_INTERNAL_CALL(Renderer, set_sortingLayerName)(script, Text("Front"));
    EXPECT_EQ(91, SCRIPT_INTERNAL_CALL(Renderer, get_sortingLayerID)(script));
    EXPECT_EQ("Front", Utf8(SCRIPT_INTERNAL_CALL(Renderer, get_sortingLayerName)(script)));
    // Front is one above the default layer.
    EXPECT_EQ(0x80018000u, renderer.GetSortingValue());
    for (const char* unknown : {"front", ""}) {
        SCRIPT_INTERNAL_CALL(Renderer, set_sortingLayerName)(script, Text("Front"));
        SCRIPT_INTERNAL_CALL(Renderer, set_sortingLayerName)(script, Text(unknown));
        EXPECT_EQ(0, SCRIPT_INTERNAL_CALL(Renderer, get_sortingLayerID)(script)) << unknown;
        EXPECT_EQ("Default", Utf8(SCRIPT_INTERNAL_CALL(Renderer, get_sortingLayerName)(script)));
    }
}

TEST_F(RendererBindingsTest, PropertyBlocksAreCopiedAndAnEqualBlockLeavesTheRendererAlone) {
    MeshRenderer& renderer = MakeRenderer(1);
    auto* script = Wrap<Api::Renderer>(renderer);
    Api::MaterialPropertyBlock* block = MakeBlock();
    const FastPropertyName gloss("_Glossiness");
    Sheet(block).SetFloat(gloss, 0, 0.25f);

    SCRIPT_INTERNAL_CALL(Renderer, SetPropertyBlock)(script, block);
    ShaderPropertySheet* own = renderer.GetCustomProperties();
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, &Sheet(block));
    EXPECT_FLOAT_EQ(0.25f, own->GetFloatAt(own->FindFloat(gloss)));

    Api::MaterialPropertyBlock* equal = MakeBlock();
    Sheet(equal).SetFloat(gloss, 0, 0.25f);
    SCRIPT_INTERNAL_CALL(Renderer, SetPropertyBlock)(script, equal);
    EXPECT_EQ(own, renderer.GetCustomProperties());

    Sheet(block).SetFloat(gloss, 0, 0.75f);
    EXPECT_FLOAT_EQ(0.25f, own->GetFloatAt(own->FindFloat(gloss)));
    SCRIPT_INTERNAL_CALL(Renderer, SetPropertyBlock)(script, block);
    EXPECT_FLOAT_EQ(0.75f, renderer.GetCustomProperties()->GetFloatAt(own->FindFloat(gloss)));

    Api::MaterialPropertyBlock* read = MakeBlock();
    SCRIPT_INTERNAL_CALL(Renderer, GetPropertyBlock)(script, read);
    EXPECT_FLOAT_EQ(0.75f, Sheet(read).GetFloatAt(Sheet(read).FindFloat(gloss)));

    Api::MaterialPropertyBlock* emptied = MakeBlock();
    ThreadSharedObject::Release(&Sheet(emptied));
    emptied->m_Ptr = nullptr;
    SCRIPT_INTERNAL_CALL(Renderer, SetPropertyBlock)(script, emptied);
    EXPECT_EQ(nullptr, renderer.GetCustomProperties());
}

TEST_F(RendererBindingsTest, GetPropertyBlockEmptiesTheDestinationOrRefusesNone) {
    auto* script = Wrap<Api::Renderer>(MakeRenderer(1));
    Api::MaterialPropertyBlock* dest = MakeBlock();
    Sheet(dest).SetFloat(FastPropertyName("_Glossiness"), 0, 1.0f);
    SCRIPT_INTERNAL_CALL(Renderer, GetPropertyBlock)(script, dest);
    EXPECT_EQ(0, Sheet(dest).GetPropertyCount());

    Api::MaterialPropertyBlock* destroyed = MakeBlock();
    ThreadSharedObject::Release(&Sheet(destroyed));
    destroyed->m_Ptr = nullptr;
    for (Api::MaterialPropertyBlock* none : {static_cast<Api::MaterialPropertyBlock*>(nullptr), destroyed}) {
        EXPECT_EQ("System.NullReferenceException: dest property block is null", Raised([&] {
                      SCRIPT_INTERNAL_CALL(Renderer, GetPropertyBlock)
                      (script, none);
                  }));
    }
}

TEST_F(RendererBindingsTest, DestroyedComponentsRaiseTheNullReceiverError) {
    MeshRenderer& renderer = MakeRenderer(1);
    auto* script = Wrap<Api::Renderer>(renderer);
    DestroyObjectChecked(&renderer);
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { SCRIPT_INTERNAL_CALL(Renderer, get_material)(script); }));
    EXPECT_EQ("System.NullReferenceException: ", Raised([&] { SCRIPT_INTERNAL_CALL(MeshFilter, get_mesh)(nullptr); }));
}

TEST_F(RendererBindingsTest, MeshFilterGetterMakesAPrivateCopyOnce) {
    GameObject& holder = Make("Holder");
    MeshFilter& filter = AddTo<MeshFilter>(holder);
    MeshRenderer& renderer = AddTo<MeshRenderer>(holder);
    ::Mesh* shared = MakeMesh("Rock");
    auto* script = Wrap<Api::MeshFilter>(filter);
    SCRIPT_INTERNAL_CALL(MeshFilter, set_sharedMesh)(script, Wrap<Api::Mesh>(*shared));
    EXPECT_EQ(shared->GetInstanceID(), renderer.GetMeshID());
    Api::Bounds bounds;
    SCRIPT_INTERNAL_CALL(Renderer, INTERNAL_get_bounds)(Wrap<Api::Renderer>(renderer), bounds);
    EXPECT_FLOAT_EQ(1.0f, bounds.m_Center.x);
    EXPECT_FLOAT_EQ(0.5f, bounds.m_Extents.y);

    Api::Mesh* copy = SCRIPT_INTERNAL_CALL(MeshFilter, get_mesh)(script);
    auto* mesh = static_cast<::Mesh*>(copy->m_CachedPtr);
    ASSERT_NE(mesh, shared);
    EXPECT_STREQ("Rock Instance", mesh->GetName());
    EXPECT_EQ(3u, mesh->GetVertexCount());
    EXPECT_EQ(copy, SCRIPT_INTERNAL_CALL(MeshFilter, get_mesh)(script));
    EXPECT_EQ(copy, SCRIPT_INTERNAL_CALL(MeshFilter, get_sharedMesh)(script));
    EXPECT_EQ(mesh->GetInstanceID(), renderer.GetMeshID());

    // Without a mesh the filter gets a new empty one named after its game object.
    GameObject& bareObject = Make("Bare");
    MeshFilter& bare = AddTo<MeshFilter>(bareObject);
    // A renderer without a mesh has no extent: zero bounds.
    bounds.m_Center.x = 7.0f;
    SCRIPT_INTERNAL_CALL(Renderer, INTERNAL_get_bounds)(Wrap<Api::Renderer>(AddTo<MeshRenderer>(bareObject)), bounds);
    EXPECT_FLOAT_EQ(0.0f, bounds.m_Center.x);
    auto* made =
        static_cast<::Mesh*>(SCRIPT_INTERNAL_CALL(MeshFilter, get_mesh)(Wrap<Api::MeshFilter>(bare))->m_CachedPtr);
    EXPECT_STREQ("Bare", made->GetName());
    EXPECT_EQ(made->GetInstanceID(), bare.GetSharedMesh());
}

TEST_F(RendererBindingsTest, UnreadableMeshesRefuseEveryDataCallWithTheChannelsMessage) {
    ::Mesh* mesh = MakeMesh("M");
    mesh->SetReadable(false);
    auto* script = Wrap<Api::Mesh>(*mesh);
    struct Case {
        const char* message;
        std::function<size_t()> call;
    };
    const Case cases[] = {
        {"Not allowed to access vertices on mesh 'M'",
         [&] { return SCRIPT_INTERNAL_CALL(Mesh, get_vertices)(script)->GetLength(); }},
        {"Not allowed to access normals on mesh 'M'",
         [&] { return SCRIPT_INTERNAL_CALL(Mesh, get_normals)(script)->GetLength(); }},
        {"Not allowed to access tangents on mesh 'M'",
         [&] { return SCRIPT_INTERNAL_CALL(Mesh, get_tangents)(script)->GetLength(); }},
        {"Not allowed to access uv on mesh 'M'",
         [&] { return SCRIPT_INTERNAL_CALL(Mesh, get_uv)(script)->GetLength(); }},
        {"Not allowed to access uv on mesh 'M'",
         [&] { return SCRIPT_INTERNAL_CALL(Mesh, get_uv2)(script)->GetLength(); }},
        {"Not allowed to access colors on mesh 'M'",
         [&] { return SCRIPT_INTERNAL_CALL(Mesh, get_colors32)(script)->GetLength(); }},
        {"Not allowed to call GetIndices() on mesh 'M'",
         [&] { return SCRIPT_INTERNAL_CALL(Mesh, GetIndices)(script, 0)->GetLength(); }},
    };
    for (const Case& c : cases) {
        log.Clear();
        EXPECT_EQ(0u, c.call()) << c.message;
        EXPECT_EQ(std::vector<std::string>{c.message}, Texts()) << c.message;
    }
    log.Clear();
    auto* positions = new System::Collections::Generic::List<Api::Vector3>();
    positions->Add(Api::Vector3{1.0f, 2.0f, 3.0f});
    SCRIPT_INTERNAL_CALL(Mesh, SetVerticesInternal)(script, positions);
    SCRIPT_INTERNAL_CALL(Mesh, RecalculateBounds)(script);
    EXPECT_EQ((std::vector<std::string>{"Not allowed to access vertices on mesh 'M'",
                                        "Not allowed to call RecalculateBounds() on mesh 'M'"}),
              Texts());
    EXPECT_EQ(3u, mesh->GetVertexCount());
}

TEST_F(RendererBindingsTest, MeshDataCrossesAsListsAndArrays) {
    auto* script = new Api::Mesh();
    script->Construct();
    auto* mesh = static_cast<::Mesh*>(script->m_CachedPtr);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(script, Wrap<Api::Mesh>(*mesh));

    auto* positions = new System::Collections::Generic::List<Api::Vector3>();
    for (float x : {0.0f, 1.0f, 2.0f, 3.0f}) {
        positions->Add(Api::Vector3{x, 2.0f * x, 0.5f});
    }
    SCRIPT_INTERNAL_CALL(Mesh, SetVerticesInternal)(script, positions);
    System::ArrayOf<Api::Vector3>* read = SCRIPT_INTERNAL_CALL(Mesh, get_vertices)(script);
    ASSERT_EQ(4u, read->GetLength());
    EXPECT_FLOAT_EQ(6.0f, (*read)[3].y);
    EXPECT_EQ(0u, SCRIPT_INTERNAL_CALL(Mesh, get_normals)(script)->GetLength());
    auto* items = static_cast<System::ArrayOf<Api::Vector3>*>(SCRIPT_INTERNAL_CALL(Mesh, ExtractListData)(positions));
    ASSERT_GE(items->GetLength(), 4u);
    EXPECT_FLOAT_EQ(3.0f, (*items)[3].x);
    EXPECT_EQ(nullptr, SCRIPT_INTERNAL_CALL(Mesh, ExtractListData)(nullptr));

    auto* triangles = new System::Collections::Generic::List<int32_t>();
    for (int32_t index : {0, 1, 2, 2, 1, 3}) {
        triangles->Add(index);
    }
    SCRIPT_INTERNAL_CALL(Mesh, SetTrianglesInternal)(script, triangles, 0);
    System::ArrayOf<int32_t>* indices = SCRIPT_INTERNAL_CALL(Mesh, GetIndices)(script, 0);
    ASSERT_EQ(6u, indices->GetLength());
    EXPECT_EQ(3, (*indices)[5]);
    log.Clear();
    EXPECT_EQ(0u, SCRIPT_INTERNAL_CALL(Mesh, GetIndices)(script, 4)->GetLength());
    EXPECT_EQ(std::vector<std::string>{"Failed getting indices. Submesh index is out of bounds."}, Texts());

    auto* uvs = System::ArrayOf<Api::Vector2>::New(4);
    (*uvs)[2] = Api::Vector2{0.25f, 0.75f};
    // An element count past the array is cut to the array.
    SCRIPT_INTERNAL_CALL(Mesh, SetUVsInternal)(script, uvs, 1, 2, 40);
    System::ArrayOf<Api::Vector2>* uv2 = SCRIPT_INTERNAL_CALL(Mesh, get_uv2)(script);
    ASSERT_EQ(4u, uv2->GetLength());
    EXPECT_FLOAT_EQ(0.75f, (*uv2)[2].y);
    SCRIPT_INTERNAL_CALL(Mesh, SetUVsInternal)(script, nullptr, 1, 2, 0);
    EXPECT_EQ(0u, SCRIPT_INTERNAL_CALL(Mesh, get_uv2)(script)->GetLength());
}

TEST_F(RendererBindingsTest, BlendShapeWeightsStayInsideTheMeshsShapes) {
    ::Mesh* mesh = MakeMesh("Face");
    BlendShapeData& shapes = mesh->GetBlendShapesForWriting();
    shapes.channels.resize(2);
    shapes.channels[0].name = "smile";
    shapes.channels[1].name = "frown";
    SkinnedMeshRenderer& renderer = AddTo<SkinnedMeshRenderer>(Make("Skin"));
    auto* script = Wrap<Api::SkinnedMeshRenderer>(renderer);
    SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, set_sharedMesh)(script, Wrap<Api::Mesh>(*mesh));
    ASSERT_EQ(2u, renderer.GetBlendShapeChannelCount());

    EXPECT_FLOAT_EQ(0.0f, SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, GetBlendShapeWeight)(script, 1));
    SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, SetBlendShapeWeight)(script, 1, 40.0f);
    EXPECT_FLOAT_EQ(40.0f, SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, GetBlendShapeWeight)(script, 1));
    EXPECT_EQ(2u, renderer.GetBlendShapeWeights().size());
    for (int32_t beyond : {2, 9, -1}) {
        EXPECT_FLOAT_EQ(0.0f, SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, GetBlendShapeWeight)(script, beyond));
    }
    log.Clear();
    SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, SetBlendShapeWeight)(script, -1, 5.0f);
    EXPECT_EQ(std::vector<std::string>{"Array index (-1) is out of bounds (size=2)"}, Texts());

    EXPECT_EQ("System.NullReferenceException: ", Raised([&] {
                  SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, BakeMesh)
                  (script, nullptr);
              }));
}

TEST_F(RendererBindingsTest, BonesCrossAsTransformArraysWithNullsKept) {
    SkinnedMeshRenderer& renderer = AddTo<SkinnedMeshRenderer>(Make("Skin"));
    auto* script = Wrap<Api::SkinnedMeshRenderer>(renderer);
    Transform* bone = Make("Bone").GetTransformComponent();
    auto* bones = System::ArrayOf<Api::Transform*>::New(2);
    (*bones)[1] = Wrap<Api::Transform>(*bone);
    SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, set_bones)(script, bones);
    System::ArrayOf<Api::Transform*>* read = SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, get_bones)(script);
    ASSERT_EQ(2u, read->GetLength());
    EXPECT_EQ(nullptr, (*read)[0]);
    EXPECT_EQ((*bones)[1], (*read)[1]);
    SCRIPT_INTERNAL_CALL(SkinnedMeshRenderer, set_bones)(script, nullptr);
    EXPECT_EQ(0u, renderer.GetBones().size());
}

class SpriteBindingsTest : public RendererBindingsTest {
protected:
    Api::Texture2D* MakeTexture(int32_t width, int32_t height) {
        auto* texture =
            static_cast<::Texture2D*>(ProduceObject(::Texture2D::kClassID, 0, kMemTexture, kCreateObjectDefault));
        EXPECT_TRUE(texture->InitTexture(width, height, kTexFormatRGBA32, 0));
        return Wrap<Api::Texture2D>(*texture);
    }
    static Api::Sprite* Create(Api::Texture2D* texture, Api::Rect rect) {
        Api::Vector2 pivot{0.5f, 0.5f};
        Api::Vector4 border{1.0f, 2.0f, 3.0f, 4.0f};
        return SCRIPT_INTERNAL_CALL(Sprite, INTERNAL_CALL_Create)(texture, rect, pivot, 100.0f, 0,
                                                                  Api::kSpriteMeshFullRect, border);
    }
};

TEST_F(SpriteBindingsTest, SpritesMayReachTheTexturesEdgeButNotPassIt) {
    Api::Texture2D* texture = MakeTexture(64, 32);
    Api::Sprite* sprite = Create(texture, Api::Rect{0.0f, 0.0f, 64.0f, 32.0f});
    ASSERT_NE(sprite, nullptr);
    Api::Rect rect;
    SCRIPT_INTERNAL_CALL(Sprite, INTERNAL_get_rect)(sprite, rect);
    EXPECT_FLOAT_EQ(64.0f, rect.width);
    EXPECT_EQ(texture, SCRIPT_INTERNAL_CALL(Sprite, get_texture)(sprite));
    Api::Vector2 minSize;
    SCRIPT_INTERNAL_CALL(DataUtility, Internal_GetMinSize)(sprite, minSize);
    EXPECT_FLOAT_EQ(4.0f, minSize.x);
    EXPECT_FLOAT_EQ(6.0f, minSize.y);

    EXPECT_EQ("System.ArgumentException: Could not create sprite (1.000000, 0.000000, 64.000000, 32.000000) from a "
              "64x32 texture.",
              Raised([&] {
                  Create(texture, Api::Rect{1.0f, 0.0f, 64.0f, 32.0f});
              }));
    EXPECT_EQ("System.ArgumentException: Could not create sprite (0.000000, 0.500000, 8.000000, 32.000000) from a "
              "64x32 texture.",
              Raised([&] {
                  Create(texture, Api::Rect{0.0f, 0.5f, 8.0f, 32.0f});
              }));
    EXPECT_EQ(nullptr, Create(nullptr, Api::Rect{0.0f, 0.0f, 1.0f, 1.0f}));
}

TEST_F(SpriteBindingsTest, TightlyPackedSpritesHaveNoTextureRectangle) {
    Api::Sprite* sprite = Create(MakeTexture(16, 16), Api::Rect{0.0f, 0.0f, 8.0f, 8.0f});
    SpriteRenderData& data = static_cast<::Sprite*>(sprite->m_CachedPtr)->GetRenderData();
    data.textureRect = Rectf(2.0f, 3.0f, 8.0f, 8.0f);
    Api::Rect rect;
    for (uint32_t settings : {0u, kSpritePacked | kSpritePackingModeRectangle}) {
        data.settingsRaw = settings;
        SCRIPT_INTERNAL_CALL(Sprite, INTERNAL_get_textureRect)(sprite, rect);
        EXPECT_FLOAT_EQ(3.0f, rect.y);
    }
    data.settingsRaw = kSpritePacked | kSpriteMeshTight;
    EXPECT_EQ("RododOzavud.DirevException: Sprite is not rectangle-packed. TextureRect is invalid.", Raised([&] {
                  SCRIPT_INTERNAL_CALL(Sprite, INTERNAL_get_textureRect)
                  (sprite, rect);
              }));
}

TEST_F(SpriteBindingsTest, SpriteRenderersTakeSpritesColoursAndFlips) {
    SpriteRenderer& renderer = AddTo<SpriteRenderer>(Make("Sprite"));
    auto* script = Wrap<Api::SpriteRenderer>(renderer);
    Api::Sprite* sprite = Create(MakeTexture(8, 8), Api::Rect{0.0f, 0.0f, 8.0f, 8.0f});
    SCRIPT_INTERNAL_CALL(SpriteRenderer, SetSprite_INTERNAL)(script, sprite);
    EXPECT_EQ(sprite, SCRIPT_INTERNAL_CALL(SpriteRenderer, GetSprite_INTERNAL)(script));
    SCRIPT_INTERNAL_CALL(SpriteRenderer, SetSprite_INTERNAL)(script, nullptr);
    EXPECT_EQ(nullptr, SCRIPT_INTERNAL_CALL(SpriteRenderer, GetSprite_INTERNAL)(script));

    Api::Color colour{0.1f, 0.2f, 0.3f, 0.4f};
    SCRIPT_INTERNAL_CALL(SpriteRenderer, INTERNAL_set_color)(script, colour);
    Api::Color read;
    SCRIPT_INTERNAL_CALL(SpriteRenderer, INTERNAL_get_color)(script, read);
    EXPECT_FLOAT_EQ(0.3f, read.b);
    SCRIPT_INTERNAL_CALL(SpriteRenderer, set_flipY)(script, ScriptBool(2));
    EXPECT_EQ(kScriptTrue, SCRIPT_INTERNAL_CALL(SpriteRenderer, get_flipY)(script));
    EXPECT_EQ(kScriptFalse, SCRIPT_INTERNAL_CALL(SpriteRenderer, get_flipX)(script));
}

struct DestroyedGroups {
    static inline std::vector<void*> groups;
    static void Destroy(void* group) { groups.push_back(group); }
};

TEST_F(RendererBindingsTest, CullingGroupsAreDisposedOnceAndAFinalisedOneReportsIt) {
    CullingGroupBindings::SetCullingGroupDestroyer(&DestroyedGroups::Destroy);
    DestroyedGroups::groups.clear();
    int native = 0;
    auto* group = new Api::CullingGroup();
    group->m_NativeHandle = &native;
    group->Dispose();
    group->Dispose();
    EXPECT_EQ(std::vector<void*>{&native}, DestroyedGroups::groups);
    EXPECT_EQ(nullptr, group->m_NativeHandle);
    EXPECT_TRUE(Texts().empty());

    group->m_NativeHandle = &native;
    group->Finalize();
    EXPECT_EQ(nullptr, group->m_NativeHandle);
    EXPECT_EQ(2u, DestroyedGroups::groups.size());
    EXPECT_EQ(std::vector<std::string>{"Culling group was not disposed. You have to call Dispose explicitly from the "
                                       "main thread. This will likely result in a crash."},
              Texts());

    // The finaliser's thread leaves the group's destruction to the main thread.
    int second = 0;
    group->m_NativeHandle = &second;
    std::thread([group] { group->Finalize(); }).join();
    EXPECT_EQ(nullptr, group->m_NativeHandle);
    EXPECT_EQ(2u, DestroyedGroups::groups.size());
    ReleaseQueuedCoroutines();
    EXPECT_EQ((std::vector<void*>{&native, &native, &second}), DestroyedGroups::groups);
    CullingGroupBindings::SetCullingGroupDestroyer(nullptr);
}

} // namespace
