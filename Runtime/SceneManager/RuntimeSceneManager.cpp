#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/AfterLoadQueue.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/SceneManager/LoadOperation.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>

namespace {

void LinkRoot(RuntimeScene* scene, Transform& transform) {
    if (scene != nullptr) {
        scene->AddRoot(transform);
    }
}

void UnlinkRoot(Transform& transform) {
    if (RuntimeScene* scene = transform.GetSceneInternal()) {
        scene->RemoveRootFromScene(transform);
    } else if (transform.IsInRootList()) {
        Transform::RootLink& link = transform.GetRootLinkInternal();
        *link.previousNext = link.next;
        if (link.next != nullptr) {
            link.next->GetRootLinkInternal().previousNext = link.previousNext;
        }
        link = {};
    }
}

RuntimeScene* CurrentSceneHook() {
    return GetRuntimeSceneManager().GetActiveScene();
}

// Roots of a scene being integrated join it; anything else joins the active scene.
RuntimeScene* LoadingSceneHook() {
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    if (RuntimeScene* scene = manager.GetIntegratingScene()) {
        return scene;
    }
    return manager.GetActiveScene();
}

void MarkSceneManagers(GenericSlowGarbageCollector& collector) {
    RuntimeSceneManager& manager = GetRuntimeSceneManager();
    for (size_t i = 0; i < manager.GetSceneCount(); ++i) {
        const RuntimeScene& scene = *manager.GetSceneAt(i);
        for (int32_t id : scene.managers) {
            if (id != 0) {
                collector.MarkByInstanceID(id);
            }
        }
    }
}

RuntimeSceneManager* gSceneManager = nullptr;

} // namespace

bool HasKeepMark(const Object& object) {
    return (object.GetHideFlags() & kKeepAcrossLoadsHideFlag) != 0;
}

// ---- RuntimeScene

void RuntimeScene::AddRoot(Transform& transform) {
    if (transform.IsInRootList()) {
        return;
    }
    Transform::RootLink& link = transform.GetRootLinkInternal();
    link.next = rootsHead;
    link.previousNext = &rootsHead;
    if (rootsHead != nullptr) {
        rootsHead->GetRootLinkInternal().previousNext = &link.next;
    }
    rootsHead = &transform;
    transform.SetSceneInternal(this);
}

void RuntimeScene::RemoveRootFromScene(Transform& transform) {
    if (transform.IsInRootList()) {
        Transform::RootLink& link = transform.GetRootLinkInternal();
        *link.previousNext = link.next;
        if (link.next != nullptr) {
            link.next->GetRootLinkInternal().previousNext = link.previousNext;
        }
        link = {};
    }
    transform.SetSceneInternal(nullptr);
}

size_t RuntimeScene::RootCount() const {
    size_t count = 0;
    for (Transform* root = rootsHead; root != nullptr; root = root->GetRootLinkInternal().next) {
        ++count;
    }
    return count;
}

Object* RuntimeScene::GetSceneManager(int32_t slot) const {
    if (slot < kFirstManagerSlot || slot >= kFirstManagerSlot + kManagerSlots) {
        return nullptr;
    }
    int32_t id = managers[slot - kFirstManagerSlot];
    return id != 0 ? FindObjectByInstanceID(id) : nullptr;
}

void RuntimeScene::AssignSceneManagers(AfterLoadQueue& awakeQueue) {
    const ManagerTable& table = GetManagerTable();
    for (const AfterLoadQueue::Entry& entry : awakeQueue.GetList(0)) {
        for (int32_t i = 0; i < kManagerSlots; ++i) {
            int32_t classID = table.classIDs[kFirstManagerSlot + i];
            if (classID == -1 || entry.classID != classID) {
                continue;
            }
            if (managers[i] != 0) {
                ReportLogMessageFormatted(kLogModeError, "Multiple managers are loaded of type: %s",
                                          ClassNameOf(classID));
            } else {
                bool level = entry.object != nullptr && entry.object->IsDerivedFromClassID(kLevelGameManagerClassID);
                managers[i] = level ? entry.instanceID : 0;
            }
        }
    }
    for (int32_t i = 0; i < kManagerSlots; ++i) {
        int32_t classID = table.classIDs[kFirstManagerSlot + i];
        if (classID == -1 || managers[i] != 0) {
            continue;
        }
        // Listed classes this engine does not build yield nothing; their slot stays empty.
        Object* manager = ProduceObject(classID, 0, kMemManager, kCreateObjectDefault);
        if (manager == nullptr) {
            continue;
        }
        manager->Reset();
        manager->AfterLoad(kDefaultAwakeFromLoad);
        manager->SetName(ClassNameOf(classID));
        managers[i] = manager->GetInstanceID();
    }
}

void RuntimeScene::InstallSceneManagers() {
    for (int32_t i = 0; i < kManagerSlots; ++i) {
        if (managers[i] != 0) {
            SetManagerInTable(kFirstManagerSlot + i, FindObjectByInstanceID(managers[i]));
        }
    }
}

void RuntimeScene::DestroySceneManagers() {
    for (int32_t& id : managers) {
        if (id != 0) {
            if (Object* manager = FindObjectByInstanceID(id)) {
                DestroySingleObject(manager);
            }
            id = 0;
        }
    }
}

void RuntimeScene::DestroyRoots() {
    while (rootsHead != nullptr) {
        Transform* root = rootsHead;
        GameObject* gameObject = root->GetGameObjectPtr();
        if (gameObject != nullptr) {
            DestroyObjectChecked(gameObject);
        }
        if (rootsHead == root) {
            RemoveRootFromScene(*root); // a root whose destruction did not unlink it
        }
    }
}

void RuntimeScene::DetachRoots() {
    while (rootsHead != nullptr) {
        RemoveRootFromScene(*rootsHead);
    }
}

// ---- RuntimeSceneManager

RuntimeSceneManager::RuntimeSceneManager() {
    CallbackArray_Register(GetGlobalCallbacks().unusedAssetScan, &MarkSceneManagers);
}

RuntimeSceneManager::~RuntimeSceneManager() {
    CallbackArray_Unregister(GetGlobalCallbacks().unusedAssetScan, &MarkSceneManagers);
    for (RuntimeScene* scene : m_Scenes) {
        scene->DetachRoots();
        delete scene;
    }
}

RuntimeScene* RuntimeSceneManager::NewScene() {
    auto* scene = new RuntimeScene();
    // Handles come from the run-time identifier counter: two below its previous value.
    scene->handle = NextRuntimeInstanceID();
    m_Scenes.push_back(scene);
    return scene;
}

bool RuntimeSceneManager::Contains(const RuntimeScene* scene) const {
    for (RuntimeScene* candidate : m_Scenes) {
        if (candidate == scene) {
            return true;
        }
    }
    return false;
}

RuntimeScene* RuntimeSceneManager::GetSceneByHandle(int32_t handle) {
    for (RuntimeScene* scene : m_Scenes) {
        if (scene->handle == handle) {
            return scene;
        }
    }
    return nullptr;
}

bool RuntimeSceneManager::ResolveSceneFiles(const char* name, int32_t buildIndex, EngineString& path,
                                            EngineString& levelFile, EngineString& sharedAssets,
                                            int32_t& buildIndexOut) {
    path.clear();
    levelFile.clear();
    sharedAssets.clear();
    buildIndexOut = -1;
    BuildSettings* settings = GetBuildSettings();
    auto sceneCount = static_cast<int32_t>(settings != nullptr ? settings->scenes.size() : 0);
    int32_t resolved = -1;
    if (buildIndex == -1) {
        // A streamed scene of a loaded bundle wins over a build scene of the same name.
        EngineString bundlePath;
        const LoadingHooks& hooks = GetLoadingHooks();
        if (name != nullptr && hooks.streamedScenePath != nullptr && hooks.streamedScenePath(name, bundlePath) &&
            GetPersistentManager() != nullptr && GetPersistentManager()->IsStreamOpenedAt(bundlePath.c_str())) {
            path = bundlePath;
            levelFile = bundlePath;
            sharedAssets = bundlePath;
            sharedAssets += ".sharedAssets";
            return true;
        }
        int32_t index = settings != nullptr ? settings->FindSceneIndex(name) : -1;
        if (index != -1) {
            resolved = index;
        }
    } else {
        if (buildIndex < 0 || buildIndex >= sceneCount) {
            return false;
        }
        resolved = buildIndex;
    }
    if (resolved != -1) {
        path = settings->scenes[static_cast<size_t>(resolved)];
        levelFile = settings->GetLevelFileName(resolved);
        buildIndexOut = resolved;
    }
    if (path.empty() && levelFile.empty()) {
        ReportLogMessageFormatted(kLogModeError,
                                  "Scene '%s' (%d) couldn't be loaded because it has not been added to the build "
                                  "settings or the AssetBundle has not been loaded.\nTo add a scene to the build "
                                  "settings use the menu File->Build Settings...",
                                  name != nullptr ? name : "", buildIndex);
        return false;
    }
    sharedAssets = FormatString("sharedassets%d.assets", buildIndexOut).c_str();
    return true;
}

LoadSceneOperation* RuntimeSceneManager::LoadSceneAsync(const char* path, const char* levelFile,
                                                        const char* sharedAssets, const uint8_t* guid,
                                                        int32_t buildIndex, int32_t mode, bool mustFinishNow,
                                                        RuntimeScene** sceneOut) {
    RuntimeScene* scene = NewScene();
    scene->path = path;
    scene->name = DeletePathNameExtension(GetLastPathNameComponent(path)).c_str();
    scene->sharedAssetsPath = sharedAssets;
    if (guid != nullptr) {
        std::memcpy(scene->guid, guid, sizeof(scene->guid));
    }
    scene->buildIndex = buildIndex;
    auto* operation = new LoadSceneOperation(scene, levelFile, mode, mustFinishNow);
    scene->loadState = RuntimeScene::kLoading;
    PreloadManager& preload = GetPreloadManager();
    preload.Enqueue(operation);
    if (mode == kSceneLoadSingle) {
        CreateUnloadUnusedAssetsOperation(1)->Release();
    }
    if (sceneOut != nullptr) {
        *sceneOut = scene;
    }
    return operation;
}

RuntimeScene* RuntimeSceneManager::LoadScene(const char* path, const char* levelFile, const char* sharedAssets,
                                             const uint8_t* guid, int32_t buildIndex, int32_t mode) {
    RuntimeScene* scene = nullptr;
    LoadSceneOperation* operation = LoadSceneAsync(path, levelFile, sharedAssets, guid, buildIndex, mode, true, &scene);
    GetPreloadManager().WaitForAll();
    operation->Release();
    return scene;
}

RuntimeScene* RuntimeSceneManager::CreateEmptyScene() {
    RuntimeScene* scene = NewScene();
    AfterLoadQueue empty(kMemTempAlloc);
    scene->AssignSceneManagers(empty);
    scene->loadState = RuntimeScene::kLoaded;
    return scene;
}

RuntimeScene* RuntimeSceneManager::CreateAndActivateEmptyScene() {
    RuntimeScene* scene = CreateEmptyScene();
    SetActiveScene(scene);
    return scene;
}

RuntimeScene* RuntimeSceneManager::GetActiveScene() {
    if (m_Active != nullptr) {
        return m_Active;
    }
    return GetIntegratingScene();
}

RuntimeScene* RuntimeSceneManager::GetIntegratingScene() const {
    return m_Integrating.empty() ? nullptr : m_Integrating.back();
}

bool RuntimeSceneManager::SetActiveScene(RuntimeScene* scene) {
    if (scene == nullptr || scene->loadState != RuntimeScene::kLoaded || scene == m_Active) {
        return false;
    }
    RuntimeScene* previous = m_Active;
    m_Active = scene;
    scene->InstallSceneManagers();
    GetGlobalCallbacks().activeSceneChanged.Invoke(previous, scene);
    return true;
}

bool RuntimeSceneManager::UnloadScene(RuntimeScene* scene) {
    if (!Contains(scene) || scene->loadState == RuntimeScene::kLoading) {
        return false;
    }
    if (scene->loadState != RuntimeScene::kLoaded) {
        return true;
    }
    RuntimeScene* otherLoaded = nullptr;
    for (RuntimeScene* candidate : m_Scenes) {
        if (candidate != scene && candidate->loadState == RuntimeScene::kLoaded) {
            otherLoaded = candidate;
            break;
        }
    }
    if (otherLoaded == nullptr) {
        ReportLogMessageFormatted(kLogModeScriptWarning,
                                  "Unloading the last scene %s(build index: %d), is not supported. Please use "
                                  "SceneManager.LoadScene() to switch to another scene.",
                                  scene->name.c_str(), scene->buildIndex);
        return false;
    }
    if (scene == m_Active) {
        m_Active = nullptr;
        SetActiveScene(otherLoaded);
    }
    scene->DestroyRoots();
    GetGlobalCallbacks().sceneUnloading.Invoke(scene);
    scene->DestroySceneManagers();
    scene->loadState = RuntimeScene::kNotLoaded;
    return true;
}

bool RuntimeSceneManager::RemoveScene(RuntimeScene* scene) {
    for (size_t i = 0; i < m_Scenes.size(); ++i) {
        if (m_Scenes[i] != scene) {
            continue;
        }
        for (size_t j = i + 1; j < m_Scenes.size(); ++j) {
            m_Scenes[j - 1] = m_Scenes[j];
        }
        m_Scenes.pop_back();
        if (m_Active == scene) {
            m_Active = nullptr;
        }
        scene->DetachRoots();
        delete scene;
        return true;
    }
    return false;
}

void RuntimeSceneManager::UnloadAndRemoveScene(RuntimeScene* scene) {
    if (UnloadScene(scene)) {
        RemoveScene(scene);
    }
}

void RuntimeSceneManager::UnloadAllScenes() {
    for (RuntimeScene* scene : m_Scenes) {
        if (scene->loadState == RuntimeScene::kLoaded) {
            GetGlobalCallbacks().sceneUnloading.Invoke(scene);
        }
    }
    dynamic_array<RuntimeScene*> kept;
    for (RuntimeScene* scene : m_Scenes) {
        if (scene->loadState == RuntimeScene::kLoading) {
            kept.push_back(scene);
            continue;
        }
        if (scene->loadState == RuntimeScene::kLoaded) {
            scene->DestroySceneManagers();
        }
        scene->DetachRoots();
        delete scene;
    }
    m_Scenes = std::move(kept);
    m_Active = nullptr;
}

void RuntimeSceneManager::MergeScenes(RuntimeScene* source, RuntimeScene* destination) {
    if (source == nullptr || destination == nullptr || source == destination) {
        return;
    }
    while (Transform* root = source->rootsHead) {
        source->RemoveRootFromScene(*root);
        destination->AddRoot(*root);
    }
    UnloadAndRemoveScene(source);
}

bool RuntimeSceneManager::DontDestroyOnLoad(Object* object) {
    GameObject* gameObject = nullptr;
    if (object != nullptr) {
        if (object->IsDerivedFromClassID(kGameObjectClassID)) {
            gameObject = static_cast<GameObject*>(object);
        } else if (object->IsDerivedFromClassID(kComponentClassID)) {
            gameObject = static_cast<Component*>(object)->GetGameObjectPtr();
        }
    }
    Transform* transform = gameObject != nullptr ? gameObject->GetTransformComponent() : nullptr;
    if (gameObject == nullptr || (transform != nullptr && transform->GetParent() != nullptr)) {
        ReportWarning("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    m_Kept.push_back(gameObject->GetInstanceID());
    if (transform != nullptr) {
        UnlinkRoot(*transform);
    }
    return true;
}

void RuntimeSceneManager::CollectDontDestroyOnLoadObjects(std::set<int32_t>& ids) {
    for (size_t i = 0; i < m_Kept.size();) {
        Object* object = FindObjectByInstanceID(m_Kept[i]);
        if (object == nullptr) {
            m_Kept[i] = m_Kept.back();
            m_Kept.pop_back();
            continue;
        }
        // Adds the object itself too; inserting it first would keep the walk from starting.
        CollectStronglyReferencedObjects(*object, ids);
        ++i;
    }
}

void RuntimeSceneManager::PushIntegratingScene(RuntimeScene* scene) {
    m_Integrating.push_back(scene);
}

void RuntimeSceneManager::FinishSceneIntegration() {
    if (m_Integrating.empty()) {
        return;
    }
    RuntimeScene* scene = m_Integrating.back();
    m_Integrating.pop_back();
    scene->loadState = RuntimeScene::kLoaded;
    if (m_Active == nullptr) {
        SetActiveScene(scene);
    }
}

RuntimeSceneManager& GetRuntimeSceneManager() {
    if (gSceneManager == nullptr) {
        gSceneManager = new RuntimeSceneManager();
        SetSceneRootHooks(SceneRootHooks{&CurrentSceneHook, &LoadingSceneHook, &LinkRoot, &UnlinkRoot});
    }
    return *gSceneManager;
}

void DestroyRuntimeSceneManager() {
    if (gSceneManager == nullptr) {
        return;
    }
    SetSceneRootHooks(SceneRootHooks{});
    delete gSceneManager;
    gSceneManager = nullptr;
}

// ---- World

void DestroyWorldObjects() {
    uint64_t start = GetTicks();
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindAllObjectsOfClass(kGameObjectClassID, objects, false);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    for (Object* object : objects) {
        if (!object->IsPersistent() && !HasKeepMark(*object)) {
            ids.push_back(object->GetInstanceID());
        }
    }
    for (int32_t id : ids) {
        Object* object = FindObjectByInstanceID(id);
        if (object == nullptr || !object->IsDerivedFromClassID(kGameObjectClassID)) {
            continue;
        }
        Transform* transform = static_cast<GameObject*>(object)->GetTransformComponent();
        if (transform == nullptr || transform->GetParent() == nullptr) {
            DestroyObjectChecked(object);
        }
    }
    for (int32_t id : ids) {
        if (Object* object = FindObjectByInstanceID(id)) {
            DestroyObjectChecked(object);
        }
    }
    GetRuntimeSceneManager().UnloadAllScenes();
    GetGlobalCallbacks().assetsUnloaded.Invoke();
    double milliseconds = static_cast<double>(MachTicksToNanoseconds(GetTicks() - start)) / 1e6;
    LogToConsoleF("UnloadTime: %f ms\n", milliseconds);
}

void ActivateScene(RuntimeScene& scene, AfterLoadQueue& awakeQueue, int32_t mode) {
    scene.AssignSceneManagers(awakeQueue);
    if (mode != kSceneLoadAdditive) {
        scene.InstallSceneManagers();
    }
    LoadedSceneData data{&awakeQueue};
    GetGlobalCallbacks().sceneLoaded.Invoke(&scene, &data, mode);
    awakeQueue.AfterLoadAllSorted();
    GetGlobalCallbacks().sceneLoadedLate.Invoke(&scene, &data, mode);
}

void RunScenePostLoadSteps(int32_t buildIndex, int32_t mode) {
    const LoadingHooks& hooks = GetLoadingHooks();
    GetGlobalCallbacks().sceneLoadFinished.Invoke();
    if (hooks.releaseUnusedTemporaryTextures != nullptr) {
        hooks.releaseUnusedTemporaryTextures(0);
    }
    if (GetGraphicsDeviceHooks().forgetCachedState != nullptr) {
        GetGraphicsDeviceHooks().forgetCachedState();
    }
    ClearReportedOnceMessages();
    if (hooks.garbageCollectScriptHeap != nullptr) {
        hooks.garbageCollectScriptHeap();
    }
    if (hooks.animationSceneLoaded != nullptr) {
        hooks.animationSceneLoaded();
    }
    if (hooks.registerPendingRenderers != nullptr) {
        hooks.registerPendingRenderers();
    }
    Object* physics = GetManagerFromTable(kPhysicsManager);
    if (physics != nullptr) {
        physics->AfterLoad(kDefaultAwakeFromLoad);
    }
    if (auto* delayed = static_cast<DelayedCallManager*>(GetManagerFromTable(kDelayedCallManager))) {
        delayed->Update(DelayedCallManager::kRunAfterSceneLoad);
    }
    if (hooks.applyCurrentQualityLevel != nullptr) {
        hooks.applyCurrentQualityLevel();
    }
    if (mode == kSceneLoadSingle) {
        MessageData argument = MessageData::FromInt(buildIndex);
        BroadcastMessageToActiveGameObjects(kOnLevelWasLoaded, argument);
    }
    GetGlobalCallbacks().sceneReplaced.Invoke();
    if (TimeManager* time = GetTimeManagerPtr()) {
        time->OnLevelLoaded();
    }
    if (mode == kSceneLoadFirst && physics != nullptr) {
        physics->AfterLoad(kDefaultAwakeFromLoad);
    }
}
