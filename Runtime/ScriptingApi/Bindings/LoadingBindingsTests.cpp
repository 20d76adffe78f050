#include "Runtime/ScriptingApi/Bindings/LoadingBindings.h"

#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"

#include "Platform/ScriptRuntime/ScriptRuntimeTestSupport.h"
#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Objects/AsyncOperation.h"
#include "Runtime/Objects/TextAsset.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/SceneManager/ResourceManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

std::string Utf8(System::String* text) {
    return text == nullptr ? "(null)" : System::String::ToUtf8(text);
}

// Reaches the stored text, which the engine fills only from files.
struct TextAssetAccess : TextAsset {
    static EngineString& Script(TextAsset& asset) { return asset.*(&TextAssetAccess::m_Script); }
};

// An operation the test finishes; counts its deletion.
class TestOperation final : public ::AsyncOperation {
public:
    explicit TestOperation(bool* deleted) : m_Deleted(deleted) {}
    ~TestOperation() override { *m_Deleted = true; }
    bool IsDone() override { return false; }
    float GetProgress() override { return 0.5f; }
    int32_t GetPriority() override { return m_Priority; }
    void SetPriority(int32_t priority) override { m_Priority = priority; }

private:
    bool* m_Deleted;
    int32_t m_Priority = 3;
};

// A bundle load whose outcome the test records.
class TestBundleLoad final : public AssetBundleLoadFromAsyncOperation {
public:
    TestBundleLoad() : AssetBundleLoadFromAsyncOperation("test") {}
    void Finish(int32_t bundleID) {
        m_BundleInstanceID.store(bundleID);
        SetState(kFinished);
    }
};

class LoadingBindingsTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        m_Resources = TestSupport::MakeManagerInSlot<ResourceManager>(kResourceManager);
    }
    void TearDown() override {
        for (Api::AsyncOperation* operation : m_Operations) {
            LoadingBindings::InternalDestroy(operation);
        }
        for (::Object* object : m_Objects) {
            DestroySingleObject(object);
        }
        // A loading thread left running would perform a later test's queued scene loads.
        DestroyPreloadManager();
        m_Resources.reset();
        ScriptingApiFixture::TearDown();
    }
    template <class T>
    T* MakeAsset(const char* name) {
        auto* object = static_cast<T*>(ProduceObject(T::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
        object->SetName(name);
        m_Objects.push_back(object);
        return object;
    }
    template <class T>
    T* Track(T* operation) {
        m_Operations.push_back(operation);
        return operation;
    }

    TestSupport::ObjectHandle<ResourceManager> m_Resources;
    std::vector<::Object*> m_Objects;
    std::vector<Api::AsyncOperation*> m_Operations; // on the test's stack, seen by the collector
};

TEST_F(LoadingBindingsTest, ResourcesAreFoundIgnoringCaseAndSeparatorAndByComponent) {
    TextAsset* panel = MakeAsset<TextAsset>("panel");
    m_Resources->AddResource("ui/panel", panel->GetInstanceID());
    GameObject& prefab = Make("Prefab");
    m_Resources->AddResource("prefabs/hero", prefab.GetInstanceID());

    for (const char* path : {"UI/Panel", "ui\\PANEL", "ui/panel"}) {
        Api::Object* found = Api::Resources::Load(Text(path));
        ASSERT_NE(found, nullptr) << path;
        EXPECT_EQ(found->m_CachedPtr, panel) << path;
    }
    EXPECT_EQ(Api::Resources::Load(Text("ui/panel"), TypeOf<Api::Transform>()), nullptr);
    EXPECT_EQ(Api::Resources::Load(Text("ui/nothing")), nullptr);

    Api::Object* root = Api::Resources::Load(Text("Prefabs/Hero"), TypeOf<Api::Transform>());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_CachedPtr, prefab.GetTransformComponent());
    EXPECT_EQ(Api::Resources::Load(Text("Prefabs/Hero"), TypeOf<Api::TextAsset>()), nullptr);
    EXPECT_EQ(Api::Resources::Load<Api::TextAsset>(Text("ui/panel"))->m_CachedPtr, panel);

    EXPECT_EQ(Raised([] { Api::Resources::Load(Text("ui/panel"), nullptr); }), "System.NullReferenceException: (null)");
}

TEST_F(LoadingBindingsTest, LoadAllMatchesTheFolderAndWhatLiesBelowIt) {
    const char* paths[] = {"ui", "ui/x", "uikit/y", "other/z"};
    for (const char* path : paths) {
        m_Resources->AddResource(path, MakeAsset<TextAsset>(path)->GetInstanceID());
    }
    auto names = [](System::Array* found) {
        std::string text;
        for (size_t i = 0; i < System::Array::GetLength(found); ++i) {
            auto* object = static_cast<Api::Object*>(ScriptingArrayGetElement(found, i));
            text += static_cast<NamedObject*>(object->m_CachedPtr)->GetName() + std::string(" ");
        }
        return text;
    };
    EXPECT_EQ(names(Api::Resources::LoadAll(Text("UI"), TypeOf<Api::TextAsset>())), "ui ui/x ");
    EXPECT_EQ(names(Api::Resources::LoadAll(Text("ui/"), TypeOf<Api::TextAsset>())), "ui/x ");
    EXPECT_EQ(names(Api::Resources::LoadAll(Text(""), TypeOf<Api::TextAsset>())), "other/z ui ui/x uikit/y ");
    EXPECT_EQ(names(Api::Resources::LoadAll(Text(""), TypeOf<Api::Transform>())), "");
    EXPECT_EQ(Raised([] { Api::Resources::LoadAll(nullptr, TypeOf<Api::TextAsset>()); }),
              "System.ArgumentException: Input path is null.");
}

TEST_F(LoadingBindingsTest, OperationPropertiesAndTheNegativePriority) {
    bool deleted = false;
    auto* operation = Track(LoadingBindings::NewOperationObject<Api::AsyncOperation>(new TestOperation(&deleted)));
    EXPECT_FALSE(operation->get_isDone());
    EXPECT_FLOAT_EQ(operation->get_progress(), 0.5f);
    EXPECT_EQ(operation->get_priority(), 3);
    {
        TestSupport::LogCapture log;
        operation->set_priority(-5);
        EXPECT_TRUE(log.Has("Priority can't be set to negative value"));
    }
    EXPECT_EQ(operation->get_priority(), 0);
    EXPECT_TRUE(operation->get_allowSceneActivation());

    LoadingBindings::InternalDestroy(operation);
    EXPECT_TRUE(deleted);
    EXPECT_EQ(Raised([&] { operation->get_isDone(); }), "System.NullReferenceException: GetRef");
}

[[gnu::noinline]] void DropOperationObject(::AsyncOperation* operation) {
    LoadingBindings::NewOperationObject<Api::AsyncOperation>(operation);
}

TEST_F(LoadingBindingsTest, CollectedOperationObjectReleasesOnlyItsOwnReference) {
    bool deleted = false;
    auto* operation = new TestOperation(&deleted);
    operation->Retain(); // the loading system's
    DropOperationObject(operation);
    EXPECT_TRUE(ScriptRuntimeTestSupport::CollectUntil([&] {
        ReleaseQueuedCoroutines(); // the frame's releases for the finaliser thread
        return operation->GetRefCount() == 1;
    }));
    EXPECT_FALSE(deleted);
    operation->Release();
    EXPECT_TRUE(deleted);
}

TEST_F(LoadingBindingsTest, BundleChecksAndTheCreateRequest) {
    EXPECT_EQ(Api::AssetBundle::LoadFromMemory(nullptr), nullptr);
    EXPECT_EQ(Api::AssetBundle::LoadFromMemoryAsync(nullptr), nullptr);

    AssetBundle* scenes = MakeAsset<AssetBundle>("scenes");
    scenes->m_IsStreamedSceneAssetBundle = true;
    auto* bundle = ScriptingWrapperOf<Api::AssetBundle>(scenes);
    System::Type* type = TypeOf<Api::TextAsset>();
    const std::string refused =
        "System.InvalidOperationException: This method cannot be used on a streamed scene AssetBundle.";
    EXPECT_EQ(Raised([&] { bundle->LoadAsset(Text("a"), type); }), refused);
    EXPECT_EQ(Raised([&] { bundle->LoadAssetAsync(Text("a"), type); }), refused);
    EXPECT_EQ(Raised([&] { bundle->LoadAllAssets(type); }), refused);
    EXPECT_EQ(Raised([&] { bundle->LoadAsset(Text(""), type); }).rfind("System.ArgumentException", 0), 0u);
    EXPECT_EQ(Raised([&] { bundle->LoadAsset(nullptr, type); }).rfind("System.ArgumentNullException", 0), 0u);
    EXPECT_EQ(Raised([&] { bundle->LoadAsset(Text("a"), nullptr); }).rfind("System.ArgumentNullException", 0), 0u);
    EXPECT_EQ(Raised([&] { bundle->LoadAllAssets(nullptr); }).rfind("System.ArgumentNullException", 0), 0u);

    auto* load = new TestBundleLoad();
    auto* request = Track(LoadingBindings::NewOperationObject<Api::AssetBundleCreateRequest>(load));
    EXPECT_EQ(request->GetClass()->GetName(), "AssetBundleCreateRequest");
    EXPECT_EQ(request->get_assetBundle(), nullptr);
    load->Finish(scenes->GetInstanceID());
    EXPECT_TRUE(request->get_isDone());
    EXPECT_EQ(request->get_assetBundle(), bundle);
    load->Release(); // the integration's reference
}

TEST_F(LoadingBindingsTest, TextAssetTextStopsAtZeroWhileBytesKeepEverything) {
    auto* asset = MakeAsset<TextAsset>("data");
    TextAssetAccess::Script(*asset) = EngineString("ab\0cd", 5);
    auto* wrapper = ScriptingWrapperOf<Api::TextAsset>(asset);
    EXPECT_EQ(Utf8(wrapper->get_text()), "ab");
    System::ArrayOf<uint8_t>* bytes = wrapper->get_bytes();
    ASSERT_EQ(bytes->GetLength(), 5u);
    EXPECT_EQ(std::string(bytes->Data(), bytes->Data() + 5), std::string("ab\0cd", 5));
}

// Scenes --------------------------------------------------------------------------------------------------

class SceneBindingsTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        // The queued loads run on the preload thread, which reads through the persistent manager and the
        // file system, as in the player.
        if (GetPersistentManager() == nullptr) {
            CreateFileSystem();
            CreateAsyncReadManager();
            CreatePathNamePersistentManager();
            m_OwnsPersistence = true;
        }
        m_Settings =
            static_cast<BuildSettings*>(ProduceObject(kBuildSettingsClassID, 0, kMemManager, kCreateObjectDefault));
        m_Settings->scenes = {EngineString("Assets/Start.scene"), EngineString("Assets/Courses/Level1.scene")};
        m_Settings->AfterLoad(kDefaultAwakeFromLoad);
        SetManagerInTable(kBuildSettings, m_Settings);
    }
    void TearDown() override {
        for (Api::AsyncOperation* operation : m_Operations) {
            LoadingBindings::InternalDestroy(operation);
        }
        DestroyPreloadManager();
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        while (scenes.GetSceneCount() != 0) {
            scenes.RemoveScene(scenes.GetSceneAt(0));
        }
        SetManagerInTable(kBuildSettings, nullptr);
        DestroySingleObject(m_Settings);
        if (m_OwnsPersistence) {
            DestroyPersistentManager();
            DestroyFileSystem();
        }
        ScriptingApiFixture::TearDown();
    }
    Api::AsyncOperation* Load(const char* name, Api::SceneManagement::LoadSceneMode mode) {
        Api::AsyncOperation* operation = Api::SceneManagement::SceneManager::LoadSceneAsync(Text(name), mode);
        if (operation != nullptr) {
            m_Operations.push_back(operation);
        }
        return operation;
    }
    static RuntimeScene* Newest() {
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        return scenes.GetSceneCount() != 0 ? scenes.GetSceneAt(scenes.GetSceneCount() - 1) : nullptr;
    }

    BuildSettings* m_Settings = nullptr;
    bool m_OwnsPersistence = false;
    std::vector<Api::AsyncOperation*> m_Operations;
};

TEST_F(SceneBindingsTest, NamesMatchTheFileOrThePathBelowTheTopFolder) {
    struct Case {
        const char* name;
        bool found;
    };
    for (const Case& c : {Case{"LEVEL1", true}, Case{"Courses/Level1", true}, Case{"Assets/Courses/Level1", false}}) {
        TestSupport::LogCapture log;
        Api::AsyncOperation* operation = Load(c.name, Api::SceneManagement::Single);
        EXPECT_EQ(operation != nullptr, c.found) << c.name;
        if (operation != nullptr) {
            EXPECT_EQ(operation->GetClass()->GetName(), "AsyncOperation");
            EXPECT_EQ(Newest()->GetPath(), EngineString("Assets/Courses/Level1.scene"));
            // The caller's spelling names the scene.
            Api::SceneManagement::Scene scene{Newest()->GetHandle()};
            EXPECT_EQ(Utf8(scene.get_name()), c.name);
        }
    }
    Api::SceneManagement::SceneManager::LoadScene(Text("level1"));
    EXPECT_EQ(Newest()->GetName(), EngineString("level1"));
}

// A single load also queues the unload of unused assets; only mode 1 is additive.
TEST_F(SceneBindingsTest, EveryModeButOneLoadsSingle) {
    auto queuedUnloads = [] {
        int count = 0;
        dynamic_array<PreloadManagerOperation*> queued = GetPreloadManager().GetQueuedOperations();
        queued.push_back(GetPreloadManager().CurrentOperation());
        for (PreloadManagerOperation* operation : queued) {
            count += dynamic_cast<UnloadUnusedAssetsOperation*>(operation) != nullptr ? 1 : 0;
        }
        return count;
    };
    Load("Level1", Api::SceneManagement::Additive);
    EXPECT_EQ(queuedUnloads(), 0);
    Load("Level1", static_cast<Api::SceneManagement::LoadSceneMode>(2));
    EXPECT_EQ(queuedUnloads(), 1);
}

TEST_F(SceneBindingsTest, UnknownSceneIsReportedAndGivesNull) {
    TestSupport::LogCapture log;
    EXPECT_EQ(Load("Nope", Api::SceneManagement::Single), nullptr);
    EXPECT_TRUE(log.Has("Scene 'Nope' (-1) couldn't be loaded because it has not been added to the build settings or "
                        "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                        "File->Build Settings..."));
    Api::SceneManagement::SceneManager::LoadScene(Text("Nope"));
    Api::Application::LoadLevel(Text("Nope"));
    EXPECT_EQ(log.Count("Scene 'Nope' (-1)"), 3u);
}

TEST_F(SceneBindingsTest, SceneValuesCompareByHandle) {
    using Api::SceneManagement::Scene;
    EXPECT_EQ(Utf8((Scene{987654}).get_name()), "(null)");
    Scene a{5};
    EXPECT_TRUE(a.Equals(System::Box<Scene>::New(Scene{5})));
    EXPECT_FALSE(a.Equals(System::Box<Scene>::New(Scene{6})));
    EXPECT_FALSE(a.Equals(nullptr));
    EXPECT_FALSE(a.Equals(System::Box<int32_t>::New(5)));

    RuntimeScene* active = GetRuntimeSceneManager().CreateAndActivateEmptyScene();
    EXPECT_EQ(Api::SceneManagement::SceneManager::GetActiveScene().get_handle(), active->GetHandle());
}

} // namespace
