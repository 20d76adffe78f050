#pragma once

#include "Runtime/Director/Playable.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Utilities/LabelAllocator.h"

#include <atomic>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

class DirectorPlayer;
class PlayableGraph;

// The script runtime's part of the director; installed by the scripting glue. Without it every
// playable is native.
struct PlayableScripting {
    // The class of a script object.
    ScriptingClassPtr (*classOf)(ScriptingObjectPtr object);
    // A new object of the class without running its constructor.
    ScriptingObjectPtr (*createObject)(ScriptingClassPtr scriptClass);
    // The class as seen from the script playable base (the base-class walk); may answer the class itself.
    ScriptingClassPtr (*mapClass)(ScriptingClassPtr scriptClass);
    // A method of the class or its bases up to the script playable base; null when absent.
    void* (*findMethod)(ScriptingClassPtr scriptClass, const char* name, void** methodData);
    // Calls a callback on the receiver; exceptions are logged by the runtime. frame may be null.
    void (*invoke)(void* method, void* methodData, ScriptingObjectPtr receiver, const FrameData* frame,
                   ScriptingObjectPtr argument, float time, int32_t state);
    // Clears the script object's link to its native playable.
    void (*clearNativeLink)(ScriptingObjectPtr object);
};
void SetPlayableScripting(const PlayableScripting& scripting);
const PlayableScripting& GetPlayableScripting();

// The time manager's values the director advances graphs by. Installed by the time manager's owner;
// without it graphs advance by nothing at time scale 1.
struct DirectorTimeSource {
    float (*deltaTime)();
    float (*unscaledDeltaTime)();
    float (*fixedDeltaTime)();
    float (*timeScale)();
};
void SetDirectorTimeSource(const DirectorTimeSource& source);

// One bound root of a graph as a stage evaluates it.
struct DirectorStageEntry {
    PlayableGraph* graph;
    DirectorPlayer* player;
    int32_t port;
    Playable* root;
    uint64_t hash; // topology hash of the last evaluation
};
using DirectorStageEntries = dynamic_array<DirectorStageEntry>;
using DirectorStageCallback = void (*)(DirectorStageEntries& entries);
// (callback, stage) pairs a player contributes.
using DirectorStageCallbackList = std::vector<std::pair<DirectorStageCallback, int32_t>>;

// A tree of playables bound to players, advanced and evaluated by the director.
class PlayableGraph {
public:
    enum TimeUpdateMode : int32_t { kGameTime = 0, kGameTimeToo = 1, kUnscaledGameTime = 2, kManual = 3 };

    // Stage 2, not registered.
    void Init();
    // Binds root's output 0 to the player and records the root's port and topology.
    void Bind(Playable* root, DirectorPlayer* player, int32_t outputPort, ScriptingObjectPtr userObject);
    // Once only; registers with the director unless the mode is manual.
    void Start();
    // Destroyed; the director frees the graph once it has removed it.
    void Release();
    // Manual mode takes the graph out of the director at once.
    void SetTimeUpdateMode(int32_t mode);
    void AdvanceTime(double deltaTime);
    void SetTime(double seconds);

    int32_t m_TimeUpdateMode = kGameTimeToo;
    dynamic_array<DirectorPlayer*> m_Players{kMemDynamicArray};
    dynamic_array<Playable*> m_Roots{kMemDynamicArray};
    dynamic_array<uint64_t> m_TopologyHashes{kMemDynamicArray};
    dynamic_array<int32_t> m_OutputPorts{kMemDynamicArray};
    FrameData m_FrameData;
    ScriptingObjectPtr m_UserObject = nullptr;
    int32_t m_Stage = 2; // 0..6
    bool m_Registered = false;
    bool m_Destroyed = false;
    bool m_Started = false;
    ScriptingGCHandle m_UserHandle = 0;

private:
    ScriptingObjectPtr m_PendingUserObject = nullptr; // kept alive by m_UserHandle
};
PlayableGraph* CreatePlayableGraph();
void DestroyPlayableGraph(PlayableGraph* graph);

// Plays one playable tree through a graph. A behaviour that never takes part in an update manager: the
// director's stages drive it. Abstract: the animator derives from it.
class DirectorPlayer : public Behaviour {
public:
    static constexpr int32_t kClassID = kDirectorPlayerClassID;
    static constexpr const char* kClassName = "DirectorPlayer";

    DirectorPlayer(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

    void AddToManager() override {}
    void RemoveFromManager() override {}
    void CleanupBeforeDestroy() override;
    int32_t GetClassID() const override { return kClassID; }
    // The base's fields, then an alignment.
    DECLARE_OBJECT_TRANSFER()

    // Adds (RunProcessFrameStage, stage 2).
    virtual void CollectStageCallbacks(DirectorStageCallbackList& list);
    // A stage found a new topology under a root of this player.
    virtual void OnGraphTopologyChange(const FrameData&, Playable* /*root*/, int32_t /*port*/) {}
    virtual int32_t GetTimeUpdateMode() const { return PlayableGraph::kGameTimeToo; }
    virtual void SetTime(double seconds);
    virtual double GetTime() const;
    virtual void Play(Playable* root, ScriptingObjectPtr userObject);
    virtual void Stop();
    // Stage 2 while the graph is not registered.
    virtual void ApplyStage(PlayableGraph& graph);

    // ProcessFrame over every entry, without visiting zero-weight playing inputs.
    static void RunProcessFrameStage(DirectorStageEntries& entries);

    // Null when not playing.
    PlayableGraph* GetGraph() const { return m_Graph; }

private:
    void ReleaseGraph();

    PlayableGraph* m_Graph = nullptr;
};

// Owns the registered graphs: advances their time and evaluates them at seven fixed points of the
// frame. Changes that arrive while a stage runs are deferred through lock-free stacks.
class DirectorManager {
public:
    static constexpr int kStageCount = 7;

    struct CallbackEntry {
        void* methods[4]; // "PrepareFrame", "ProcessFrame", "OnSetTime", "OnSetPlayState"; null when absent
        void* methodData[4];
    };
    enum Callback : int { kPrepareFrame = 0, kProcessFrame = 1, kOnSetTime = 2, kOnSetPlayState = 3 };

    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // Fills frame slots 23 to 31 and the reset and shutdown callbacks.
    static void InstallHooks();
    void Reset();
    void Shutdown();

    // 16-bit 1-based index of the class's callback entry, or -1 for a class without any callback.
    int16_t GetCallbackIndex(ScriptingClassPtr scriptClass);
    const CallbackEntry& GetCallbackEntry(int16_t index) const {
        return m_CallbackTable[static_cast<size_t>(index - 1)];
    }

    void QueuePlayableRegistration(Playable* playable);
    // Clears the script object's link at once; the playable goes at the next stage start.
    void QueuePlayableDestruction(Playable* playable);
    // Registers at once, or at the next stage when one is running.
    void AddGraph(PlayableGraph* graph);
    void QueueGraphRemoval(PlayableGraph* graph);
    void RegisterGraph(PlayableGraph* graph);
    void UnregisterGraph(PlayableGraph* graph);
    // Unregisters every per-frame graph whose only player is this one.
    void RemovePlayer(DirectorPlayer* player);

    // Frame slot 30: trims the connection pool and advances the per-frame graphs.
    void AdvanceFrameGraphs();
    // Frame slot 31: advances the stage-0 graphs by the fixed step.
    void AdvanceFixedGraphs();
    void RunStage(int32_t stage);
    static void RunStageEntry(DirectorStageEntry& entry);

    bool IsStageRunning() const { return m_StageRunning.load(); }
    size_t GetLivePlayableCount() const { return m_Playables.size(); }
    const DirectorStageEntries& GetJobEntries(int32_t stage) const { return m_JobEntries[stage]; }
    const DirectorStageEntries& GetMainThreadEntries(int32_t stage) const { return m_MainThreadEntries[stage]; }
    bool IsInTimeLists(const PlayableGraph* graph) const;

private:
    struct StageCallbackRecord {
        DirectorStageCallback callback;
        DirectorStageEntries entries;
    };
    template <typename T>
    using Array = std::vector<T, LabelAllocator<T, kMemDirector>>;

    void ProcessPendingGraphs();
    void ProcessPendingPlayables();
    void ProcessPendingRemovals();
    void Push(AtomicStack* stack, void* item);
    void DestroyPlayable(Playable* playable);

    DirectorStageEntries m_JobEntries[kStageCount];
    DirectorStageEntries m_MainThreadEntries[kStageCount];
    dynamic_array<PlayableGraph*> m_FixedGraphs{kMemDirector}; // stage 0
    dynamic_array<PlayableGraph*> m_FrameGraphs{kMemDirector};
    std::unordered_map<ScriptingClassPtr, int16_t, std::hash<ScriptingClassPtr>, std::equal_to<>,
                       LabelAllocator<std::pair<ScriptingClassPtr const, int16_t>, kMemDirector>>
        m_CallbackMap;
    Array<CallbackEntry> m_CallbackTable;
    dynamic_array<Playable*> m_Playables{kMemDirector};
    Array<StageCallbackRecord> m_StageCallbacks[kStageCount];
    std::atomic<bool> m_StageRunning{false};
    AtomicStack* m_PendingRemovals;
    AtomicStack* m_PendingAdditions;
    AtomicStack* m_PendingRegistrations;
    AtomicStack* m_PendingDestructions;
};

// Made by the static initialisation pass.
DirectorManager* GetDirectorManager();
// 1, 2, ...: identifiers of script-side playables.
uint32_t GeneratePlayableUniqueId();
