#pragma once

#include "Runtime/Objects/AfterLoadQueue.h"
#include "Runtime/SceneManager/IntegrationQueue.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Object;
class RuntimeScene;
struct LoadProgress;

// Loads a list of objects on the loading thread and integrates them on the main thread within budget.
class LoadOperation : public PreloadManagerOperation {
public:
    LoadOperation() = default;
    ~LoadOperation() override;

    void Perform() override;
    bool IntegrateWithinBudget(int32_t budgetMs) override;
    void FinishOnMainThread() override;

    dynamic_array<int32_t>& GetInstanceIDs() { return m_InstanceIDs; }
    IntegrationQueue& GetIntegrationQueue() { return m_Queue; }

protected:
    // The per-object step of every load: objects that wait for an upload, and assets the main thread
    // must integrate, go to the integration queue.
    void SetUpProgress(LoadProgress& progress, float total);
    void CopyQueuedIDs();
    static void CountProceduralLoad();

    dynamic_array<int32_t> m_InstanceIDs{kMemSerialization};
    IntegrationQueue m_Queue;
    float m_LoadingProgress = 0.0f;                        // loading thread only; published through SetProgress
    dynamic_array<int32_t> m_UploadIDs{kMemSerialization}; // loading thread only
};

class LoadSceneOperation : public LoadOperation {
public:
    LoadSceneOperation(RuntimeScene* scene, const char* levelFile, int32_t mode, bool mustFinishNow);
    ~LoadSceneOperation() override;

    bool GetAllowSceneActivation() override { return m_AllowActivation.load(); }
    void SetAllowSceneActivation(bool allow) override { m_AllowActivation.store(allow); }
    void Perform() override;
    bool IntegrateWithinBudget(int32_t budgetMs) override;
    void FinishOnMainThread() override;
    bool MustFinishNow() override { return m_MustFinishNow; }

    RuntimeScene* GetScene() const { return m_Scene; }
    AfterLoadQueue& GetAwakeQueue() { return m_AwakeQueue; }

private:
    void CompleteSingle();

    RuntimeScene* m_Scene;
    EngineString m_LevelFile;
    EngineString m_SharedAssets;
    int32_t m_Mode;
    std::atomic<bool> m_AllowActivation{true};
    bool m_CompletionDeferred = false;
    bool m_MustFinishNow;
    AfterLoadQueue m_AwakeQueue{kMemSerialization};
};

// Resources by path; the IDs come from the resource manager.
class LoadResourceOperation : public LoadOperation {
public:
    LoadResourceOperation() = default;
    ~LoadResourceOperation() override = default;
};

// Closes unused serialized files, then (main thread) unloads every asset no root reaches. Later work
// waits until it is finished.
class UnloadUnusedAssetsOperation : public PreloadManagerOperation {
public:
    explicit UnloadUnusedAssetsOperation(int32_t flag) : m_Flag(flag) {}
    void Perform() override;
    void FinishOnMainThread() override;
    bool AllowsLoadingToContinue() override { return false; }

private:
    int32_t m_Flag;
};

// The caller holds one reference. An empty match is done at once and not queued.
LoadResourceOperation* CreateLoadResourceOperation(const char* path);
// Queued; the caller holds one reference.
UnloadUnusedAssetsOperation* CreateUnloadUnusedAssetsOperation(int32_t flag);
