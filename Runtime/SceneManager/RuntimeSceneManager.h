#pragma once

#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <set>

class AfterLoadQueue;
class Object;
class Transform;
class LoadSceneOperation;

// What scene-awake listeners (global callback lists 5 and 6) receive: the objects being awoken.
struct LoadedSceneData {
    AfterLoadQueue* awakeQueue;
};

enum SceneLoadMode : int32_t { kSceneLoadSingle = 0, kSceneLoadAdditive = 1, kSceneLoadFirst = 2 };

// One scene known to the scene manager: its files, load state, per-scene managers and root transforms.
class RuntimeScene {
public:
    enum LoadState : int32_t { kNotLoaded = 0, kLoading = 1, kLoaded = 2 };
    static constexpr int32_t kFirstManagerSlot = 23;
    static constexpr int32_t kManagerSlots = 4;

    int32_t GetHandle() const { return handle; }
    int32_t GetLoadState() const { return loadState; }
    const EngineString& GetName() const { return name; }
    const EngineString& GetPath() const { return path; }
    int32_t GetBuildIndex() const { return buildIndex; }

    // Records the per-scene managers of the awake queue's first list; creates the missing ones.
    void AssignSceneManagers(AfterLoadQueue& awakeQueue);
    void InstallSceneManagers();
    void DestroySceneManagers();
    // Destroys each root's game object until no root is left.
    void DestroyRoots();
    // Forgets every root without destroying it.
    void DetachRoots();
    void AddRoot(Transform& transform);
    void RemoveRootFromScene(Transform& transform);
    // Slot 23-26; null when the scene holds none for it.
    Object* GetSceneManager(int32_t slot) const;
    int32_t GetSceneManagerID(int32_t slot) const { return managers[slot - kFirstManagerSlot]; }
    Transform* FirstRoot() const { return rootsHead; }
    size_t RootCount() const;

    int32_t handle = 0;
    EngineString path;
    EngineString name;
    EngineString sharedAssetsPath;
    uint8_t guid[16] = {};
    int32_t buildIndex = -1;
    int32_t loadState = kNotLoaded;
    int32_t managers[kManagerSlots] = {};
    Transform* rootsHead = nullptr;
};

// The scenes, the active scene, the scenes being integrated and the objects kept across single loads.
class RuntimeSceneManager {
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    virtual RuntimeScene* GetSceneByHandle(int32_t handle);
    virtual void MergeScenes(RuntimeScene* source, RuntimeScene* destination);

    // buildIndex -1 resolves by name. Reports its own failures.
    bool ResolveSceneFiles(const char* name, int32_t buildIndex, EngineString& path, EngineString& levelFile,
                           EngineString& sharedAssets, int32_t& buildIndexOut);
    // The caller holds one reference to the result.
    LoadSceneOperation* LoadSceneAsync(const char* path, const char* levelFile, const char* sharedAssets,
                                       const uint8_t* guid, int32_t buildIndex, int32_t mode, bool mustFinishNow,
                                       RuntimeScene** sceneOut);
    RuntimeScene* LoadScene(const char* path, const char* levelFile, const char* sharedAssets, const uint8_t* guid,
                            int32_t buildIndex, int32_t mode);
    RuntimeScene* CreateEmptyScene();
    RuntimeScene* CreateAndActivateEmptyScene();

    // The active scene, else the scene being integrated, else null.
    RuntimeScene* GetActiveScene();
    bool SetActiveScene(RuntimeScene* scene);
    bool UnloadScene(RuntimeScene* scene);
    bool RemoveScene(RuntimeScene* scene);
    void UnloadAndRemoveScene(RuntimeScene* scene);
    void UnloadAllScenes();

    bool DontDestroyOnLoad(Object* object);
    void CollectDontDestroyOnLoadObjects(std::set<int32_t>& ids);
    void ClearDontDestroyOnLoad() { m_Kept.clear(); }
    const dynamic_array<int32_t>& GetKeptObjects() const { return m_Kept; }

    void PushIntegratingScene(RuntimeScene* scene);
    void FinishSceneIntegration();
    RuntimeScene* GetIntegratingScene() const;

    size_t GetSceneCount() const { return m_Scenes.size(); }
    RuntimeScene* GetSceneAt(size_t index) const { return m_Scenes[index]; }
    bool Contains(const RuntimeScene* scene) const;

private:
    RuntimeScene* NewScene();
    dynamic_array<RuntimeScene*> m_Scenes;
    RuntimeScene* m_Active = nullptr;
    dynamic_array<RuntimeScene*> m_Integrating;
    dynamic_array<int32_t> m_Kept;
};

// Made by the static initialisation pass (or on first use); also installs the scene root hooks.
RuntimeSceneManager& GetRuntimeSceneManager();
// Static clean-up: deletes the manager and its scenes and removes the hooks.
void DestroyRuntimeSceneManager();

// Destroys every game object of the world that is neither stored in a file nor kept, then the scenes.
void DestroyWorldObjects();
// The activation shared by every load mode: managers, installation, awake calls.
void ActivateScene(RuntimeScene& scene, AfterLoadQueue& awakeQueue, int32_t mode);

// The post-load steps of a single load (modes 0 and 2).
void RunScenePostLoadSteps(int32_t buildIndex, int32_t mode);

// The keep mark of the flag word (hide-flag bit 2): objects that survive a single scene load.
constexpr uint32_t kKeepAcrossLoadsHideFlag = 4;
bool HasKeepMark(const Object& object);
