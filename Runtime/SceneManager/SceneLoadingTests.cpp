#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/SceneManager/SceneTestAssets.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/PersistenceFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

template <class TransferFunction>
void SceneTests::StandInTexture::Transfer(TransferFunction& transfer) {
    NamedObject::Transfer(transfer);
    transfer.Transfer(value, "m_Value");
    if constexpr (TransferFunction::kIsReading) {
        reads.push_back(value);
    }
}
IMPLEMENT_OBJECT_TRANSFER(SceneTests::StandInTexture)

namespace {

using TestSupport::LogCapture;
using TestSupport::MakeGameObject;

using SceneTests::StandInTexture;

// Build settings with two scenes, the persistent manager, and the scene files:
//   "assets.assets":        texture 1
//   "sharedassets0.assets": preload data at 1 listing assets.assets' texture, texture 2 at 2
//   "level0":               root "A" with child "A1", root "B", texture 3
class SceneLoadingTest : public TestSupport::PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        InitManagerTableClassIDs();
        factories.Add(kTexture2DClassID, &ProduceObjectOfClass<StandInTexture>);
        StandInTexture::reads.clear();
        settings =
            static_cast<BuildSettings*>(ProduceObject(kBuildSettingsClassID, 0, kMemManager, kCreateObjectDefault));
        settings->scenes = {EngineString("Assets/Scenes/Start.direv"), EngineString("Assets/Other.direv")};
        settings->AfterLoad(kDefaultAwakeFromLoad);
        SetManagerInTable(kBuildSettings, settings);
        GetRuntimeSceneManager();
        FindAllInstanceIDsOfClass(kObjectClassID, before, true);
    }
    void TearDown() override {
        DestroyPreloadManager();
        RuntimeSceneManager& scenes = GetRuntimeSceneManager();
        scenes.UnloadAllScenes();
        while (scenes.GetSceneCount() != 0) {
            scenes.RemoveScene(scenes.GetSceneAt(0));
        }
        scenes.ClearDontDestroyOnLoad();
        DestroyAllGameObjects();
        DestroySingleObject(settings);
        // Whatever the loads left (assets, managers) goes too.
        dynamic_array<int32_t> after(kMemTempAlloc);
        FindAllInstanceIDsOfClass(kObjectClassID, after, true);
        for (int32_t id : after) {
            if (!std::binary_search(before.begin(), before.end(), id)) {
                DestroySingleObject(FindObjectByInstanceID(id));
            }
        }
        PersistenceTest::TearDown();
    }
    static void DestroyAllGameObjects() {
        dynamic_array<int32_t> ids(kMemTempAlloc);
        FindAllInstanceIDsOfClass(kGameObjectClassID, ids, false);
        for (int32_t id : ids) {
            auto* gameObject = static_cast<GameObject*>(FindObjectByInstanceID(id)); // may be gone with its root
            Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
            if (transform != nullptr && transform->GetParent() == nullptr) {
                TestSupport::DestroyGameObjectTree(*transform);
            }
        }
    }
    StandInTexture* NewTexture(int32_t value) {
        auto* texture =
            static_cast<StandInTexture*>(ProduceObject(kTexture2DClassID, 0, kMemBaseObject, kCreateObjectDefault));
        texture->value = value;
        return texture;
    }
    void WriteScene() {
        StandInTexture* shared = NewTexture(1);
        WriteFile("assets.assets", {{shared, 1}});
        int32_t sharedID = manager->InstanceIDForLocalID("assets.assets", 1);
        DestroySingleObject(shared);

        auto* preload =
            static_cast<PreloadData*>(ProduceObject(kPreloadDataClassID, 0, kMemBaseObject, kCreateObjectDefault));
        preload->m_Assets.push_back(PPtr<Object>(sharedID));
        StandInTexture* second = NewTexture(2);
        WriteFile("sharedassets0.assets", {{preload, 1}, {second, 2}});
        DestroySingleObject(preload);
        DestroySingleObject(second);

        Transform& a = MakeGameObject("A");
        Transform& a1 = MakeGameObject("A1", &a);
        Transform& b = MakeGameObject("B");
        StandInTexture* third = NewTexture(3);
        WriteFile("level0", {{&a.GetGameObject(), 1},
                             {&a, 2},
                             {&a1.GetGameObject(), 3},
                             {&a1, 4},
                             {&b.GetGameObject(), 5},
                             {&b, 6},
                             {third, 7}});
        TestSupport::DestroyGameObjectTree(a);
        TestSupport::DestroyGameObjectTree(b);
        DestroySingleObject(third);
    }
    RuntimeScene* LoadLevel0(int32_t mode) {
        return GetRuntimeSceneManager().LoadScene("Assets/Scenes/Start.direv", "level0", "sharedassets0.assets",
                                                  nullptr, 0, mode);
    }
    static std::vector<EngineString> RootNames(const RuntimeScene& scene) {
        std::vector<EngineString> names;
        for (Transform* root = scene.FirstRoot(); root != nullptr; root = root->GetRootLinkInternal().next) {
            names.emplace_back(root->GetGameObject().GetName());
        }
        std::sort(names.begin(), names.end(),
                  [](const EngineString& x, const EngineString& y) { return std::strcmp(x.c_str(), y.c_str()) < 0; });
        return names;
    }
    static GameObject* FindGameObject(const char* name) {
        dynamic_array<Object*> objects(kMemTempAlloc);
        FindAllObjectsOfClass(kGameObjectClassID, objects, false);
        for (Object* object : objects) {
            if (std::strcmp(object->GetName(), name) == 0) {
                return static_cast<GameObject*>(object);
            }
        }
        return nullptr;
    }

    TestSupport::ClassFactoryScope factories;
    BuildSettings* settings = nullptr;
    dynamic_array<int32_t> before{kMemTempAlloc};
};

TEST_F(SceneLoadingTest, LoadSceneReadsThePreloadListFirstAndActivatesTheSceneWithItsRoots) {
    WriteScene();
    RuntimeScene* scene = LoadLevel0(kSceneLoadSingle);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(StandInTexture::reads, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    EXPECT_EQ(GetRuntimeSceneManager().GetActiveScene(), scene);
    EXPECT_STREQ(scene->GetName().c_str(), "Start");
    EXPECT_EQ(RootNames(*scene), (std::vector<EngineString>{EngineString("A"), EngineString("B")}));

    // One block of identifiers: each object's identifier follows from its local ID.
    GameObject* a = FindGameObject("A");
    GameObject* b = FindGameObject("B");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetInstanceID() - a->GetInstanceID(), 2 * (5 - 1));
    EXPECT_EQ(b->GetTransformComponent()->GetInstanceID() - a->GetInstanceID(), 2 * (6 - 1));
    EXPECT_FALSE(a->IsPersistent());
    EXPECT_FALSE(GetPreloadManager().IsBusy());
}

TEST_F(SceneLoadingTest, ASingleLoadQueuesTheUnusedAssetUnloadAfterTheSceneAndAnAdditiveLoadDoesNot) {
    WriteScene();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    for (int32_t mode : {kSceneLoadSingle, kSceneLoadAdditive}) {
        RuntimeScene* scene = nullptr;
        LoadSceneOperation* operation = scenes.LoadSceneAsync("Assets/Scenes/Start.direv", "level0",
                                                              "sharedassets0.assets", nullptr, 0, mode, false, &scene);
        dynamic_array<PreloadManagerOperation*> queued = GetPreloadManager().GetQueuedOperations();
        ASSERT_EQ(queued.size(), mode == kSceneLoadSingle ? 2u : 1u) << mode;
        EXPECT_EQ(queued[0], operation);
        if (mode == kSceneLoadSingle) {
            EXPECT_NE(dynamic_cast<UnloadUnusedAssetsOperation*>(queued[1]), nullptr);
        }
        EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoading);
        GetPreloadManager().WaitForAll();
        EXPECT_TRUE(operation->IsDone());
        EXPECT_FLOAT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();
    }
    EXPECT_EQ(scenes.GetSceneCount(), 2u); // the additive scene joined the single one
}

TEST_F(SceneLoadingTest, WithActivationDisallowedTheSceneWaitsAtNinetyPercentUntilAllowedOrForced) {
    WriteScene();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    PreloadManager& preload = GetPreloadManager();
    for (bool force : {false, true}) {
        RuntimeScene* scene = nullptr;
        LoadSceneOperation* operation =
            scenes.LoadSceneAsync("Assets/Scenes/Start.direv", "level0", "sharedassets0.assets", nullptr, 0,
                                  kSceneLoadAdditive, false, &scene);
        operation->SetAllowSceneActivation(false);
        while (operation->GetState() != PreloadManagerOperation::kPerformed) {
            preload.IntegrateOnMainThread();
            Thread::Sleep(0.001);
        }
        for (int frame = 0; frame < 5; ++frame) {
            preload.IntegrateOnMainThread();
        }
        EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
        EXPECT_FALSE(operation->IsDone());
        EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoading);
        EXPECT_EQ(scene->RootCount(), 0u); // nothing awoken yet
        if (force) {
            preload.WaitForAll();
        } else {
            operation->SetAllowSceneActivation(true);
            preload.IntegrateOnMainThread();
        }
        EXPECT_TRUE(operation->IsDone()) << force;
        EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
        EXPECT_EQ(scene->RootCount(), 2u);
        operation->Release();
    }
}

TEST_F(SceneLoadingTest, ResolveSceneFilesByNameAndIndex) {
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    EngineString path, level, shared;
    int32_t index = 0;
    for (const char* name : {"start", "Scenes/Start", "START"}) {
        ASSERT_TRUE(scenes.ResolveSceneFiles(name, -1, path, level, shared, index)) << name;
        EXPECT_STREQ(path.c_str(), "Assets/Scenes/Start.direv");
        EXPECT_STREQ(level.c_str(), "level0");
        EXPECT_STREQ(shared.c_str(), "sharedassets0.assets");
        EXPECT_EQ(index, 0);
    }
    ASSERT_TRUE(scenes.ResolveSceneFiles("", 1, path, level, shared, index));
    EXPECT_STREQ(level.c_str(), "level1");
    EXPECT_STREQ(shared.c_str(), "sharedassets1.assets");

    LogCapture log;
    EXPECT_FALSE(scenes.ResolveSceneFiles("", 2, path, level, shared, index));
    EXPECT_FALSE(scenes.ResolveSceneFiles("", -5, path, level, shared, index));
    EXPECT_TRUE(log.Messages().empty());
    EXPECT_TRUE(path.empty());
    EXPECT_EQ(index, -1);
    EXPECT_FALSE(scenes.ResolveSceneFiles("Nope", -1, path, level, shared, index));
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].text,
              "Scene 'Nope' (-1) couldn't be loaded because it has not been added to the build settings or the "
              "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu File->Build "
              "Settings...");
}

TEST_F(SceneLoadingTest, KeptRootsAndWhatTheyReferenceSurviveASingleLoadWhileTheWorldGoes) {
    WriteScene();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.CreateAndActivateEmptyScene();
    Transform& keeper = MakeGameObject("keeper");
    Transform& child = MakeGameObject("keeperChild", &keeper);
    MakeGameObject("doomed");
    {
        LogCapture log;
        EXPECT_FALSE(scenes.DontDestroyOnLoad(&child.GetGameObject()));
        EXPECT_TRUE(log.Has("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."));
        EXPECT_FALSE(scenes.DontDestroyOnLoad(nullptr));
    }
    EXPECT_TRUE(scenes.DontDestroyOnLoad(&keeper)); // a component stands for its game object
    EXPECT_EQ(keeper.GetSceneInternal(), nullptr);
    int32_t keeperID = keeper.GetGameObject().GetInstanceID();
    int32_t childID = child.GetInstanceID();

    {
        LogCapture log;
        RuntimeScene* scene = LoadLevel0(kSceneLoadSingle);
        EXPECT_EQ(scenes.GetSceneCount(), 1u); // the empty scene went with the world
        EXPECT_EQ(scenes.GetActiveScene(), scene);
    }
    EXPECT_NE(FindObjectByInstanceID(keeperID), nullptr);
    EXPECT_NE(FindObjectByInstanceID(childID), nullptr);
    EXPECT_FALSE(HasKeepMark(*FindObjectByInstanceID(keeperID))); // the mark is only for the load
    EXPECT_EQ(FindGameObject("doomed"), nullptr);
    EXPECT_NE(FindGameObject("A"), nullptr);
}

TEST_F(SceneLoadingTest, AScenesStillLoadingSurvivesUnloadingAllScenes) {
    WriteScene();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    RuntimeScene* empty = scenes.CreateAndActivateEmptyScene();
    EXPECT_EQ(empty->GetLoadState(), RuntimeScene::kLoaded);
    RuntimeScene* loading = nullptr;
    LoadSceneOperation* operation = scenes.LoadSceneAsync("Assets/Scenes/Start.direv", "level0", "sharedassets0.assets",
                                                          nullptr, 0, kSceneLoadAdditive, false, &loading);
    scenes.UnloadAllScenes();
    ASSERT_EQ(scenes.GetSceneCount(), 1u);
    EXPECT_EQ(scenes.GetSceneAt(0), loading);
    EXPECT_EQ(scenes.GetActiveScene(), nullptr);
    operation->Release();
    // Dropping the never-run operation removes its scene.
    DestroyPreloadManager();
    EXPECT_EQ(scenes.GetSceneCount(), 0u);
}

TEST_F(SceneLoadingTest, ALevelThatCannotBeReadIsReportedAndTheSceneStillLoads) {
    std::ofstream(PathOf("level7"), std::ios::binary) << std::string(64, '\x7f');
    LogCapture log;
    RuntimeScene* scene =
        GetRuntimeSceneManager().LoadScene("Assets/Missing.direv", "level7", "", nullptr, 7, kSceneLoadAdditive);
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].type, kLogTypeError);
    EXPECT_EQ(log.Messages()[0].text, "Failed to load 'level7' because its serialized file version is higher than "
                                      "what this version of Direv supports.");
    EXPECT_EQ(scene->GetLoadState(), RuntimeScene::kLoaded);
    EXPECT_EQ(scene->RootCount(), 0u);
}

TEST_F(SceneLoadingTest, UnloadingTheLastLoadedSceneIsRefused) {
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    RuntimeScene* first = scenes.CreateAndActivateEmptyScene();
    RuntimeScene* second = scenes.CreateEmptyScene();
    Transform& root = MakeGameObject("inFirst");
    EXPECT_EQ(root.GetSceneInternal(), first);
    int32_t rootID = root.GetGameObject().GetInstanceID();
    EXPECT_TRUE(scenes.UnloadScene(first));
    EXPECT_EQ(FindObjectByInstanceID(rootID), nullptr);
    EXPECT_EQ(scenes.GetActiveScene(), second);
    LogCapture log;
    EXPECT_FALSE(scenes.UnloadScene(second));
    EXPECT_TRUE(log.Has("Unloading the last scene (build index: -1), is not supported."));
}

} // namespace
