#include "Runtime/SceneManager/LoadOperation.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Threads/Clock.h"

#include <algorithm>
#include <set>

namespace {

int64_t ElapsedMilliseconds(uint64_t start) {
    return static_cast<int64_t>(MachTicksToNanoseconds(GetTicks() - start) / 1000000);
}

bool IsIntegratedAsset(int32_t classID) {
    return IsDerivedFrom(classID, kAnimationClipClassID) || IsDerivedFrom(classID, kTextureClassID) ||
           IsDerivedFrom(classID, kMeshClassID);
}

struct ProgressContext {
    IntegrationQueue* queue;
    float* loadingProgress;
    PreloadManagerOperation* operation;
    dynamic_array<int32_t>* uploadIDs; // the objects queued to wait for their uploads
};

void OnObjectRead(Object* object, void* userData) {
    auto& context = *static_cast<ProgressContext*>(userData);
    context.operation->SetProgress(*context.loadingProgress);
    if (object == nullptr) {
        return;
    }
    const LoadingHooks& hooks = GetLoadingHooks();
    void* fence = nullptr;
    int64_t fenceValue = 0;
    if (hooks.pendingUpload != nullptr && hooks.pendingUpload(*object, &fence, &fenceValue)) {
        context.queue->uploads.Push(UploadRecord{fence, fenceValue, object->GetInstanceID()});
        context.uploadIDs->push_back(object->GetInstanceID());
    } else if (IsIntegratedAsset(object->GetClassID())) {
        context.queue->ids.Push(object->GetInstanceID());
    }
}

// The context lives as long as the operation's Perform.
thread_local ProgressContext tProgressContext;

} // namespace

LoadOperation::~LoadOperation() = default;

void LoadOperation::CountProceduralLoad() {
    if (GetLoadingHooks().countProceduralLoad != nullptr) {
        GetLoadingHooks().countProceduralLoad();
    }
}

void LoadOperation::SetUpProgress(LoadProgress& progress, float total) {
    m_UploadIDs.clear();
    tProgressContext = ProgressContext{&m_Queue, &m_LoadingProgress, this, &m_UploadIDs};
    progress.progressOut = &m_LoadingProgress;
    progress.weight = 0.9f;
    progress.total = total;
    progress.done = 0.0f;
    progress.callbacks.emplace_back(&OnObjectRead, &tProgressContext);
}

void LoadOperation::CopyQueuedIDs() {
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetPersistentManager()->CopyQueuedIDs(ids);
    for (int32_t id : ids) {
        // An object waiting for its upload is integrated from the upload queue once the upload is done;
        // integrating it here would block on the upload.
        if (std::find(m_UploadIDs.begin(), m_UploadIDs.end(), id) == m_UploadIDs.end()) {
            m_Queue.ids.Push(id);
        }
    }
}

void LoadOperation::Perform() {
    CountProceduralLoad();
    LoadProgress progress;
    SetUpProgress(progress, static_cast<float>(m_InstanceIDs.size()));
    PersistentManager& manager = *GetPersistentManager();
    manager.ReadObjectsBatch(m_InstanceIDs.data(), m_InstanceIDs.size(), progress);
    CopyQueuedIDs();
    m_InstanceIDs = dynamic_array<int32_t>(kMemSerialization);
    SetProgress(1.0f);
}

bool LoadOperation::IntegrateWithinBudget(int32_t budgetMs) {
    if (m_Queue.Empty()) {
        return true;
    }
    PersistentManager& manager = *GetPersistentManager();
    const LoadingHooks& hooks = GetLoadingHooks();
    uint64_t start = GetTicks();
    int32_t id = 0;
    while (ElapsedMilliseconds(start) < budgetMs && m_Queue.ids.Peek(id)) {
        if (!manager.GetQueueLock().TryLock()) {
            return false;
        }
        manager.IntegrateQueuedObject(id);
        m_Queue.ids.Consume();
    }
    UploadRecord upload{};
    while (ElapsedMilliseconds(start) < budgetMs && m_Queue.uploads.Peek(upload)) {
        if (hooks.isUploadFenceDone != nullptr && !hooks.isUploadFenceDone(upload.fence, upload.fenceValue)) {
            return false;
        }
        if (!manager.GetQueueLock().TryLock()) {
            return false;
        }
        manager.IntegrateQueuedObject(upload.instanceID);
        m_Queue.uploads.Consume();
    }
    if (!m_Queue.Empty()) {
        return false;
    }
    return hooks.proceduralHasPendingWork == nullptr || !hooks.proceduralHasPendingWork();
}

void LoadOperation::FinishOnMainThread() {
    m_Queue.Clear();
}

// ---- Scenes

LoadSceneOperation::LoadSceneOperation(RuntimeScene* scene, const char* levelFile, int32_t mode, bool mustFinishNow)
    : m_Scene(scene), m_LevelFile(levelFile), m_SharedAssets(scene->sharedAssetsPath), m_Mode(mode),
      m_MustFinishNow(mustFinishNow) {}

LoadSceneOperation::~LoadSceneOperation() {
    if (m_Scene != nullptr && m_Scene->loadState == RuntimeScene::kLoading) {
        GetRuntimeSceneManager().RemoveScene(m_Scene);
    }
}

void LoadSceneOperation::Perform() {
    CountProceduralLoad();
    PersistentManager& manager = *GetPersistentManager();

    dynamic_array<int32_t> preload(kMemTempAlloc);
    if (!m_SharedAssets.empty()) {
        int32_t id = manager.InstanceIDForLocalID(m_SharedAssets.c_str(), 1);
        Object* object;
        {
            Mutex::AutoLock lock(GetObjectRegistryLock());
            object = FindObjectByInstanceID(id);
        }
        if (object == nullptr) {
            object = manager.ReadIntoQueue(id);
        }
        if (object != nullptr && object->GetClassID() == kPreloadDataClassID) {
            auto& preloadData = *static_cast<PreloadData*>(object);
            preloadData.GetAssetInstanceIDs(preload);
            if (GetLoadingHooks().collectBundlePreloadObjects != nullptr) {
                GetLoadingHooks().collectBundlePreloadObjects(preloadData, preload);
            }
        }
    }

    EngineString error = manager.StreamErrorText(m_LevelFile.c_str());
    if (!error.empty()) {
        ReportError(error.c_str());
    }

    manager.LockStreams();
    dynamic_array<int64_t> localIDs(kMemTempAlloc);
    dynamic_array<int32_t> classIDs(kMemTempAlloc);
    manager.ListLoadableObjects(m_LevelFile.c_str(), localIDs, classIDs);
    dynamic_array<int64_t> loadList(kMemTempAlloc);
    dynamic_array<size_t> awakePositions(kMemTempAlloc);
    for (size_t i = 0; i < localIDs.size(); ++i) {
        int32_t classID = classIDs[i];
        if (IsDerivedFrom(classID, kGlobalGameManagerClassID)) {
            continue;
        }
        if (!IsDerivedFrom(classID, kMaterialClassID) && !IsDerivedFrom(classID, kSpriteClassID) &&
            !IsIntegratedAsset(classID)) {
            awakePositions.push_back(loadList.size());
        }
        loadList.push_back(localIDs[i]);
    }

    LoadProgress progress;
    SetUpProgress(progress, static_cast<float>(loadList.size() + preload.size()));
    manager.ReadObjectsBatch(preload.data(), preload.size(), progress);
    if (!m_SharedAssets.empty()) {
        manager.ReadStreamObjects(m_SharedAssets.c_str(), nullptr, nullptr, -1, false, progress);
    }
    CopyQueuedIDs();

    dynamic_array<int32_t> instanceIDs(kMemTempAlloc);
    instanceIDs.resize_initialized(loadList.size(), 0);
    manager.ReadStreamObjects(m_LevelFile.c_str(), &loadList, &instanceIDs, static_cast<int32_t>(loadList.size()), true,
                              progress);

    dynamic_array<int32_t> awakeIDs(kMemTempAlloc);
    for (size_t position : awakePositions) {
        awakeIDs.push_back(instanceIDs[position]);
    }
    manager.IntegrateQueued(awakeIDs.data(), awakeIDs.size(), m_AwakeQueue);
    CopyQueuedIDs();

    if (!manager.IsStreamOpenedAt(m_LevelFile.c_str())) {
        manager.CloseStream(m_LevelFile.c_str(), true);
    }
    if (!m_SharedAssets.empty() && !manager.IsStreamOpenedAt(m_SharedAssets.c_str())) {
        manager.CloseStream(m_SharedAssets.c_str(), true);
    }
    manager.UnlockStreams();
    SetProgress(0.9f);
}

bool LoadSceneOperation::IntegrateWithinBudget(int32_t budgetMs) {
    if (!LoadOperation::IntegrateWithinBudget(budgetMs)) {
        return false;
    }
    if (GetState() == kPerformed && !m_CompletionDeferred) {
        m_CompletionDeferred = true;
        return false;
    }
    return true;
}

void LoadSceneOperation::FinishOnMainThread() {
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.PushIntegratingScene(m_Scene);
    LoadOperation::FinishOnMainThread();
    if (m_Mode == kSceneLoadAdditive) {
        m_AwakeQueue.RegisterAll();
        ActivateScene(*m_Scene, m_AwakeQueue, m_Mode);
    } else {
        CompleteSingle();
    }
    scenes.FinishSceneIntegration();
    m_Scene = nullptr;
    m_AwakeQueue.Clear();
    m_Queue.Clear();
    SetProgress(1.0f);
}

void LoadSceneOperation::CompleteSingle() {
    const LoadingHooks& hooks = GetLoadingHooks();
    if (hooks.hideKeyboard != nullptr) {
        hooks.hideKeyboard();
    }
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    std::set<int32_t> kept;
    scenes.CollectDontDestroyOnLoadObjects(kept);
    dynamic_array<int32_t> marked(kMemTempAlloc);
    for (int32_t id : kept) {
        Object* object = FindObjectByInstanceID(id);
        if (object != nullptr && !HasKeepMark(*object)) {
            object->SetHideFlags(object->GetHideFlags() | kKeepAcrossLoadsHideFlag);
            marked.push_back(id);
        }
    }
    DestroyWorldObjects();
    for (int32_t id : marked) {
        if (Object* object = FindObjectByInstanceID(id)) {
            object->SetHideFlags(object->GetHideFlags() & ~kKeepAcrossLoadsHideFlag);
        }
    }

    m_AwakeQueue.RegisterAll();
    ActivateScene(*m_Scene, m_AwakeQueue, m_Mode);
    RunScenePostLoadSteps(m_Scene->buildIndex, m_Mode);
}

// ---- Unused assets

void UnloadUnusedAssetsOperation::Perform() {
    GetPersistentManager()->CloseUnusedStreams();
}

void UnloadUnusedAssetsOperation::FinishOnMainThread() {
    CollectUnusedAssets(m_Flag != 0);
    SetProgress(1.0f);
}

UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(int32_t flag) {
    auto* operation = new UnloadUnusedAssetsOperation(flag);
    GetPreloadManager().Enqueue(operation);
    return operation;
}
