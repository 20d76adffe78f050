#include "Runtime/Objects/UnusedAssetCollection.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptLiveness.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/InstanceIDMap.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/CallbackListScope.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <string>
#include <vector>

namespace {

// Stand-ins for the asset classes whose subsystems come later: a leaf texture, a material that
// references textures, a renderer that references materials, an asset bundle that lists its contents.
class TestTexture : public NamedObject {
public:
    using NamedObject::NamedObject;
    int32_t GetClassID() const override { return kTexture2DClassID; }
};

class TestMaterial : public NamedObject {
public:
    using NamedObject::NamedObject;
    int32_t GetClassID() const override { return kMaterialClassID; }
    void VirtualRedirectTransfer(ReferenceRemapper& transfer) override {
        NamedObject::Transfer(transfer);
        transfer.Transfer(textures, "m_Textures");
    }
    dynamic_array<PPtr<Object>> textures;
};

class TestRenderer : public Component {
public:
    using Component::Component;
    int32_t GetClassID() const override { return kMeshRendererClassID; }
    void VirtualRedirectTransfer(ReferenceRemapper& transfer) override {
        Component::Transfer(transfer);
        transfer.Transfer(materials, "m_Materials");
    }
    dynamic_array<PPtr<Object>> materials;
};

class TestBundle : public NamedObject {
public:
    using NamedObject::NamedObject;
    int32_t GetClassID() const override { return kAssetBundleClassID; }
    void VirtualRedirectTransfer(ReferenceRemapper& transfer) override { transfer.Transfer(content, "m_Content"); }
    PPtr<Object> content;
};

class UnusedAssetCollectionTest : public testing::Test {
protected:
    void SetUp() override {
        m_Factories.Add(kTexture2DClassID, &ProduceObjectOfClass<TestTexture>);
        m_Factories.Add(kMaterialClassID, &ProduceObjectOfClass<TestMaterial>);
        m_Factories.Add(kMeshRendererClassID, &ProduceObjectOfClass<TestRenderer>);
        m_Factories.Add(kAssetBundleClassID, &ProduceObjectOfClass<TestBundle>);
    }

    template <typename T>
    T* Make(int32_t classID) {
        Object* object = ProduceObject(classID, 0, kMemBaseObject, kCreateObjectDefault);
        m_Made.push_back(object->GetInstanceID());
        return static_cast<T*>(object);
    }
    TestTexture* Texture() { return Make<TestTexture>(kTexture2DClassID); }
    TestMaterial* Material(std::initializer_list<Object*> textures) {
        auto* material = Make<TestMaterial>(kMaterialClassID);
        for (Object* texture : textures) {
            material->textures.push_back(PPtr<Object>(texture));
        }
        return material;
    }
    TestRenderer* Renderer(GameObject& gameObject, std::initializer_list<Object*> materials) {
        auto* renderer = Make<TestRenderer>(kMeshRendererClassID);
        for (Object* material : materials) {
            renderer->materials.push_back(PPtr<Object>(material));
        }
        gameObject.AddComponentInternal(renderer);
        return renderer;
    }

    // Collects with the console captured; answers its lines.
    std::vector<std::string> Collect(bool scanScriptHeap = false) {
        TestSupport::LogCapture capture;
        CollectUnusedAssets(scanScriptHeap);
        std::vector<std::string> lines;
        for (const auto& line : capture.Console()) {
            lines.push_back(line.text);
        }
        m_Reports = capture.Messages().size();
        return lines;
    }

    static bool Alive(const Object* object, int32_t id) {
        Object* found = FindObjectByInstanceID(id);
        return found != nullptr && found == object;
    }
    static bool Alive(int32_t id) { return FindObjectByInstanceID(id) != nullptr; }

    void TearDown() override {
        for (auto it = m_Made.rbegin(); it != m_Made.rend(); ++it) {
            if (Object* object = FindObjectByInstanceID(*it)) {
                if (auto* component = dynamic_cast<Component*>(object);
                    component != nullptr && component->GetGameObjectPtr() != nullptr) {
                    continue; // goes with its game object
                }
                DestroySingleObject(object);
            }
        }
    }

    TestSupport::ClassFactoryScope m_Factories;
    std::vector<int32_t> m_Made;
    size_t m_Reports = 0;
};

std::string UnloadingLine(int unloaded) {
    return "\nUnloading " + std::to_string(unloaded) +
           " unused Assets to reduce memory usage. Loaded Objects now: " + std::to_string(GetInstanceIDMap().Size()) +
           ".\n";
}

void ExpectTimingLine(const std::string& line) {
    static const std::regex pattern("Total: [0-9.]+ ms \\(FindLiveObjects: [0-9.]+ ms CreateObjectMapping: [0-9.]+ ms "
                                    "MarkObjects: [0-9.]+ ms  DeleteObjects: [0-9.]+ ms\\)\n\n");
    EXPECT_TRUE(std::regex_match(line, pattern)) << line;
}

} // namespace

TEST_F(UnusedAssetCollectionTest, DeletesWhatNoSceneObjectReachesAndReportsIt) {
    Transform& scene = TestSupport::MakeGameObject("Scene");
    TestTexture* lost = Texture();
    TestTexture* used = Texture();
    TestMaterial* material = Material({used});
    TestRenderer* renderer = Renderer(scene.GetGameObject(), {material});
    const int32_t lostID = lost->GetInstanceID();
    auto manager = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
    auto* unlisted =
        static_cast<TimeManager*>(ProduceObject(kTimeManagerClassID, 0, kMemManager, kCreateObjectDefault));
    const int32_t unlistedID = unlisted->GetInstanceID();

    std::vector<std::string> console = Collect();
    EXPECT_FALSE(Alive(lostID));
    EXPECT_FALSE(Alive(unlistedID)) << "a manager outside the table is an ordinary object";
    EXPECT_TRUE(Alive(used, used->GetInstanceID()));
    EXPECT_TRUE(Alive(material, material->GetInstanceID()));
    EXPECT_TRUE(Alive(renderer, renderer->GetInstanceID()));
    EXPECT_TRUE(Alive(manager.get(), manager->GetInstanceID()));
    EXPECT_TRUE(Alive(&scene, scene.GetInstanceID()));
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console[0], UnloadingLine(2));
    ExpectTimingLine(console[1]);
    EXPECT_EQ(m_Reports, 0u) << "no report besides the console lines";

    // Nothing left to delete.
    console = Collect();
    ASSERT_EQ(console.size(), 2u);
    EXPECT_EQ(console[0], UnloadingLine(0));

    // Once the renderer lets go, the chain goes; the keep flag holds an object and what it references.
    TestTexture* kept = Texture();
    TestMaterial* keeper = Material({kept});
    keeper->SetHideFlags(kHideFlagDontUnloadUnusedAsset);
    const int32_t materialID = material->GetInstanceID();
    const int32_t usedID = used->GetInstanceID();
    renderer->materials.clear();
    console = Collect();
    EXPECT_FALSE(Alive(materialID));
    EXPECT_FALSE(Alive(usedID));
    EXPECT_TRUE(Alive(kept, kept->GetInstanceID()));
    EXPECT_TRUE(Alive(keeper, keeper->GetInstanceID()));
    EXPECT_EQ(console[0], UnloadingLine(2));

    TestSupport::DestroyGameObjectTree(scene);
}

TEST_F(UnusedAssetCollectionTest, BundlesSurviveWithoutKeepingTheirContents) {
    auto* bundle = Make<TestBundle>(kAssetBundleClassID);
    TestTexture* content = Texture();
    bundle->content = PPtr<Object>(content);
    const int32_t contentID = content->GetInstanceID();
    bundle->SetPersistent(true);
    Collect();
    EXPECT_TRUE(Alive(bundle, bundle->GetInstanceID()));
    EXPECT_FALSE(Alive(contentID));
    bundle->SetPersistent(false);
}

TEST_F(UnusedAssetCollectionTest, APrefabStaysWholeOrGoesWhole) {
    // A persistent prefab: Root > Arm > Hand, with a renderer on Arm.
    Transform& root = TestSupport::MakeGameObject("Root", nullptr, kTransformClassID, false);
    Transform& arm = TestSupport::MakeGameObject("Arm", &root, kTransformClassID, false);
    Transform& hand = TestSupport::MakeGameObject("Hand", &arm, kTransformClassID, false);
    TestRenderer* armRenderer = Renderer(arm.GetGameObject(), {});
    std::vector<Object*> prefab = {&root, &arm, &hand, armRenderer};
    for (Transform* transform : {&root, &arm, &hand}) {
        prefab.push_back(&transform->GetGameObject());
    }
    for (Object* object : prefab) {
        object->SetPersistent(true);
    }
    std::vector<int32_t> ids;
    for (Object* object : prefab) {
        ids.push_back(object->GetInstanceID());
    }

    // Reached through one component from a scene renderer: everything stays.
    Transform& scene = TestSupport::MakeGameObject("Scene");
    TestRenderer* sceneRenderer = Renderer(scene.GetGameObject(), {armRenderer});
    Collect();
    for (size_t i = 0; i < prefab.size(); ++i) {
        EXPECT_TRUE(Alive(prefab[i], ids[i])) << i;
    }

    // Nothing reaches it: all seven go.
    sceneRenderer->materials.clear();
    std::vector<std::string> console = Collect();
    for (size_t i = 0; i < prefab.size(); ++i) {
        EXPECT_FALSE(Alive(ids[i])) << i;
    }
    ASSERT_FALSE(console.empty());
    EXPECT_EQ(console[0], UnloadingLine(7));
    TestSupport::DestroyGameObjectTree(scene);
}

namespace {
int32_t gMarkedByScene = 0;
int32_t gLoadedDuringCollection = 0;
} // namespace

TEST_F(UnusedAssetCollectionTest, SceneMarkersKeepObjectsAndLoadsDuringTheCollectionAreReported) {
    TestSupport::CallbackListScope scope(GetGlobalCallbacks().unusedAssetScan);
    CallbackArray_Register(GetGlobalCallbacks().unusedAssetScan, [](GenericSlowGarbageCollector& collector) {
        collector.MarkByInstanceID(gMarkedByScene);
        collector.MarkByInstanceID(0);
        collector.MarkByInstanceID(123456789); // no such object
        gLoadedDuringCollection =
            ProduceObject(kTexture2DClassID, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
    });
    TestMaterial* held = Material({Texture()});
    gMarkedByScene = held->GetInstanceID();
    TestSupport::LogCapture capture;
    CollectUnusedAssets(false);
    m_Made.push_back(gLoadedDuringCollection);
    EXPECT_TRUE(Alive(held, gMarkedByScene));
    EXPECT_TRUE(Alive(held->textures[0].GetInstanceID()));
    EXPECT_TRUE(Alive(gLoadedDuringCollection)) << "objects made meanwhile are not candidates";
    EXPECT_TRUE(capture.Has("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks "
                            "or crashes."));
}

namespace {

// The script side of the heap test: wrappers of engine objects, a script instance that references
// one, and a class whose static field holds one.
class EngineWrapper : public System::Object {
    SCRIPT_OBJECT(EngineWrapper, System::Object)

public:
    int32_t instanceID = 0;
};

class Instance : public System::Object {
    SCRIPT_OBJECT(Instance, System::Object)

public:
    EngineWrapper* texture = nullptr;
};

class Statics : public System::Object {
    SCRIPT_OBJECT(Statics, System::Object)

public:
    static inline EngineWrapper* s_Held = nullptr;
};

class ScriptRuntimeEnvironment : public testing::Environment {
public:
    void SetUp() override {
        ScriptRuntime::Initialize("UnusedAssetTest Domain");
        ScriptImage* image = ScriptImage::Load("Assembly-UnusedAssetTest");
        ScriptClassBuilder<EngineWrapper>(image, "RododOzavud", "EngineWrapper")
            .Field("m_InstanceID", SCRIPT_FIELD(EngineWrapper, instanceID));
        ScriptClassBuilder<Instance>(image, "Game", "Instance").Field("texture", SCRIPT_FIELD(Instance, texture));
        ScriptClassBuilder<Statics>(image, "Game", "Statics").StaticField("s_Held", &Statics::s_Held);
    }
    void TearDown() override { ScriptRuntime::Shutdown(); }
};
testing::Environment* const gScriptEnvironment = testing::AddGlobalTestEnvironment(new ScriptRuntimeEnvironment());

// A script component (class 114) whose script instance is held through a strong handle.
class TestScriptComponent : public Behaviour {
public:
    using Behaviour::Behaviour;
    int32_t GetClassID() const override { return kVelaBehaviourClassID; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    ScriptGCHandle instance = 0;
    int32_t script = 0;
};

int gUnloaded = 0;

// What the scripting glue will install: the liveness calculation over ScriptLiveness.
struct LivenessState {
    LivenessState(ScriptClass* filter, int32_t capacity, ScriptingLivenessReport report, void* userData)
        : liveness(filter, capacity, &Forward, this), report(report), userData(userData) {}

    ScriptLiveness liveness;
    ScriptingLivenessReport report;
    void* userData;

    static void Forward(System::Object** objects, int32_t count, void* data) {
        auto* state = static_cast<LivenessState*>(data);
        std::vector<ScriptingObjectPtr> batch(objects, objects + count);
        state->report(batch.data(), count, state->userData);
    }
};

ScriptingObjectBridge LivenessBridge() {
    ScriptingObjectBridge bridge{};
    bridge.getInstanceID = [](ScriptingObjectPtr object) {
        return static_cast<EngineWrapper*>(static_cast<System::Object*>(object))->instanceID;
    };
    bridge.engineObjectClass = []() -> ScriptingClassPtr { return EngineWrapper::StaticClass(); };
    bridge.livenessBegin = [](ScriptingClassPtr filter, int32_t capacity, ScriptingLivenessReport report, void* data,
                              ScriptingWorldCallback, ScriptingWorldCallback) -> void* {
        return new LivenessState(static_cast<ScriptClass*>(filter), capacity, report, data);
    };
    bridge.livenessFromRoot = [](ScriptingObjectPtr root, void* state) {
        static_cast<LivenessState*>(state)->liveness.FromRoot(static_cast<System::Object*>(root));
    };
    bridge.livenessFromStatics = [](void* state) { static_cast<LivenessState*>(state)->liveness.FromStatics(); };
    bridge.livenessEnd = [](void* state) { delete static_cast<LivenessState*>(state); };
    bridge.scriptOfComponent = [](Component& component) { return static_cast<TestScriptComponent&>(component).script; };
    bridge.instanceOfComponent = [](Component& component) -> ScriptingObjectPtr {
        return ScriptGCHandleGetTarget(static_cast<TestScriptComponent&>(component).instance);
    };
    bridge.unloadComponent = [](Component&) { ++gUnloaded; };
    return bridge;
}

} // namespace

TEST_F(UnusedAssetCollectionTest, TheScriptHeapScanKeepsWhatScriptsReference) {
    m_Factories.Add(kVelaBehaviourClassID, &ProduceObjectOfClass<TestScriptComponent>);
    SetScriptingObjectBridge(LivenessBridge());
    gUnloaded = 0;
    // A run-time script component without a game object, held only by a static script field, whose script
    // instance references a texture's wrapper; and a texture whose wrapper nothing references.
    auto* component = Make<TestScriptComponent>(kVelaBehaviourClassID);
    TestTexture* referenced = Texture();
    TestTexture* script = Texture(); // stands in for its script asset, a leaf
    component->script = script->GetInstanceID();
    auto* instance = new Instance();
    instance->texture = new EngineWrapper();
    instance->texture->instanceID = referenced->GetInstanceID();
    const ScriptGCHandle handle = ScriptGCHandleNew(instance);
    component->instance = handle;
    Statics::s_Held = new EngineWrapper();
    Statics::s_Held->instanceID = component->GetInstanceID();
    const int32_t ids[] = {component->GetInstanceID(), referenced->GetInstanceID(), script->GetInstanceID()};

    Collect(true);
    for (int32_t id : ids) {
        EXPECT_TRUE(Alive(id)) << id;
    }
    // Without the scan only the engine's own references count: everything goes, the component after its
    // unload notification.
    Collect(false);
    for (int32_t id : ids) {
        EXPECT_FALSE(Alive(id)) << id;
    }
    EXPECT_EQ(gUnloaded, 1);

    ScriptGCHandleFree(handle);
    Statics::s_Held = nullptr;
    SetScriptingObjectBridge({});
}
