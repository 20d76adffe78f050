#include "Runtime/Director/DirectorManager.h"

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Player/ModuleCallbacks.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <new>

namespace {

RegisteredStaticObject<DirectorManager> gDirector(kMemDirector, 16, "", nullptr, kCreateInInitPass);
PlayableScripting gScripting = {};
DirectorTimeSource gTime = {};
std::atomic<uint32_t> gPlayableIDs{0};

constexpr const char* kCallbackNames[4] = {"PrepareFrame", "ProcessFrame", "OnSetTime", "OnSetPlayState"};

float Read(float (*source)(), float fallback) {
    return source != nullptr ? source() : fallback;
}

// Runs one job per item on the job workers, or inline when the job system is not running.
template <typename T, typename F>
void ForEachAsJobs(dynamic_array<T>& items, F function) {
    if (items.empty()) {
        return;
    }
    if (GetJobQueue() == nullptr) {
        for (T& item : items) {
            function(item);
        }
        return;
    }
    struct Work {
        dynamic_array<T>* items;
        F* function;
    } work{&items, &function};
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* userData, uint32_t index) {
            auto* w = static_cast<Work*>(userData);
            (*w->function)((*w->items)[index]);
        },
        &work, static_cast<uint32_t>(items.size()), nullptr);
    SyncFence(fence);
}

// Removes every entry of the graph, swapping with the last (order is not kept).
void RemoveEntriesOf(DirectorStageEntries& entries, const PlayableGraph* graph) {
    for (size_t i = 0; i < entries.size();) {
        if (entries[i].graph == graph) {
            entries[i] = entries.back();
            entries.pop_back();
        } else {
            ++i;
        }
    }
}

void RemoveGraph(dynamic_array<PlayableGraph*>& list, const PlayableGraph* graph) {
    for (size_t i = 0; i < list.size();) {
        if (list[i] == graph) {
            list[i] = list.back();
            list.pop_back();
        } else {
            ++i;
        }
    }
}

void PrepareFrameCall(Playable& playable, const FrameData& frame, void*) {
    playable.PrepareFrame(frame);
}

void ProcessFrameCall(Playable& playable, const FrameData& frame, void*) {
    playable.ProcessFrame(frame, nullptr);
}

void ResetDirector() {
    if (DirectorManager* director = GetDirectorManager()) {
        director->Reset();
    }
}

void ShutdownDirector() {
    if (DirectorManager* director = GetDirectorManager()) {
        director->Shutdown();
    }
}

template <int kStage>
void RunStageSlot() {
    if (DirectorManager* director = GetDirectorManager()) {
        director->RunStage(kStage);
    }
}

} // namespace

void SetPlayableScripting(const PlayableScripting& scripting) {
    gScripting = scripting;
}

const PlayableScripting& GetPlayableScripting() {
    return gScripting;
}

void SetDirectorTimeSource(const DirectorTimeSource& source) {
    gTime = source;
}

DirectorManager* GetDirectorManager() {
    return gDirector.Get();
}

uint32_t GeneratePlayableUniqueId() {
    return gPlayableIDs.fetch_add(1) + 1;
}

// ---- graphs

PlayableGraph* CreatePlayableGraph() {
    void* memory = EngineAllocate(sizeof(PlayableGraph), kMemDirector, 16, "", __LINE__);
    auto* graph = new (memory) PlayableGraph();
    graph->Init();
    return graph;
}

void DestroyPlayableGraph(PlayableGraph* graph) {
    graph->~PlayableGraph();
    EngineFree(graph, kMemDirector);
}

void PlayableGraph::Init() {
    m_Stage = 2;
    m_Registered = false;
    m_Destroyed = false;
    m_Started = false;
    m_FrameData = FrameData();
}

void PlayableGraph::Bind(Playable* root, DirectorPlayer* player, int32_t outputPort, ScriptingObjectPtr userObject) {
    if (root == nullptr) {
        ReportLogMessage("The playable you are trying to bind is null.", 0, "", 68, kLogModeError, 0, 0, 0);
        return;
    }
    if (player == nullptr) {
        ReportLogMessage("The player you are trying to bind is null.", 0, "", 74, kLogModeError, 0, 0, 0);
        return;
    }
    Playable::Connect(root, PlayableMarker(), -1, -1);
    m_Players.push_back(player);
    m_OutputPorts.push_back(outputPort == -1 ? root->GetOutputCount() - 1 : outputPort);
    m_Roots.push_back(root);
    m_FrameData.frameId = 0;
    if (userObject != nullptr) {
        m_UserHandle = ScriptingGCHandleNew(userObject);
        m_PendingUserObject = userObject;
    }
    PlayableTraverseContext context;
    context.call = &PrepareFrameCall;
    context.visitPlayingInputs = true;
    PlayableTraverse(context, m_FrameData, root);
    m_FrameData.native = context.native;
    m_TopologyHashes.push_back(context.hash);
}

void PlayableGraph::Start() {
    if (m_Started) {
        return;
    }
    m_Started = true;
    m_UserObject = m_PendingUserObject;
    if (m_TimeUpdateMode != kManual) {
        if (DirectorManager* director = GetDirectorManager()) {
            director->AddGraph(this);
        }
    }
    m_Registered = true;
}

void PlayableGraph::Release() {
    m_Destroyed = true;
    if (m_UserHandle != 0) {
        ScriptingGCHandleFree(m_UserHandle);
        m_UserHandle = 0;
    }
    m_UserObject = nullptr;
    m_PendingUserObject = nullptr;
    DirectorManager* director = GetDirectorManager();
    if (m_Registered && director != nullptr) {
        director->QueueGraphRemoval(this);
    } else {
        // Never handed to the director: nobody else will free it.
        DestroyPlayableGraph(this);
    }
}

void PlayableGraph::SetTimeUpdateMode(int32_t mode) {
    if (mode == kManual) {
        if (DirectorManager* director = GetDirectorManager()) {
            director->UnregisterGraph(this);
        }
    }
    m_TimeUpdateMode = mode;
}

void PlayableGraph::AdvanceTime(double deltaTime) {
    m_FrameData.topologyChanged = 0;
    m_FrameData.timeScale = Read(gTime.timeScale, 1.0f);
    ++m_FrameData.frameId;
    m_FrameData.previousTime = m_FrameData.time;
    m_FrameData.previousFrameCount = m_FrameData.frameCount;
    m_FrameData.previousFrameRate = m_FrameData.frameRate;
    m_FrameData.time += deltaTime;
}

void PlayableGraph::SetTime(double seconds) {
    m_FrameData.time = seconds;
    m_FrameData.frameCount = static_cast<int64_t>(m_FrameData.frameRate * seconds);
}

// ---- the player

template <class TransferFunction>
void DirectorPlayer::Transfer(TransferFunction& transfer) {
    Behaviour::Transfer(transfer);
    transfer.Align();
}
IMPLEMENT_OBJECT_TRANSFER(DirectorPlayer)

void DirectorPlayer::Play(Playable* root, ScriptingObjectPtr userObject) {
    Stop();
    PlayableGraph* graph = CreatePlayableGraph();
    graph->SetTimeUpdateMode(GetTimeUpdateMode());
    ApplyStage(*graph);
    graph->Bind(root, this, -1, userObject);
    if (graph->m_Roots.empty()) {
        DestroyPlayableGraph(graph); // refused: the player does not play
        return;
    }
    m_Graph = graph;
    graph->Start();
}

void DirectorPlayer::Stop() {
    ReleaseGraph();
}

void DirectorPlayer::CleanupBeforeDestroy() {
    if (DirectorManager* director = GetDirectorManager()) {
        director->RemovePlayer(this);
    }
    ReleaseGraph();
    Behaviour::CleanupBeforeDestroy();
}

void DirectorPlayer::ReleaseGraph() {
    if (m_Graph != nullptr) {
        m_Graph->Release();
        m_Graph = nullptr;
    }
}

void DirectorPlayer::ApplyStage(PlayableGraph& graph) {
    if (!graph.m_Registered) {
        graph.m_Stage = 2;
    }
}

void DirectorPlayer::SetTime(double seconds) {
    if (m_Graph != nullptr) {
        m_Graph->SetTime(seconds);
    }
}

double DirectorPlayer::GetTime() const {
    return m_Graph != nullptr ? m_Graph->m_FrameData.time : 0.0;
}

void DirectorPlayer::CollectStageCallbacks(DirectorStageCallbackList& list) {
    list.emplace_back(&DirectorPlayer::RunProcessFrameStage, 2);
}

void DirectorPlayer::RunProcessFrameStage(DirectorStageEntries& entries) {
    for (DirectorStageEntry& entry : entries) {
        PlayableTraverseContext context;
        context.call = &ProcessFrameCall;
        context.visitPlayingInputs = false;
        PlayableTraverse(context, entry.graph->m_FrameData, entry.root);
    }
}

// ---- the manager

DirectorManager::DirectorManager() {
    GetPlayableConnectionPool().Initialize(1.0f);
    m_PendingRemovals = AtomicStack::Create();
    m_PendingAdditions = AtomicStack::Create();
    m_PendingRegistrations = AtomicStack::Create();
    m_PendingDestructions = AtomicStack::Create();
    gPlayableIDs.store(0);
}

DirectorManager::~DirectorManager() {
    ProcessPendingRemovals();
    Reset();
    GetPlayableConnectionPool().Cleanup();
    for (AtomicStack* stack : {m_PendingRemovals, m_PendingAdditions, m_PendingRegistrations, m_PendingDestructions}) {
        while (AtomicNode* node = stack->Pop()) {
            EngineFree(node, kMemDirector);
        }
        AtomicStack::Destroy(stack);
    }
}

void DirectorManager::InstallHooks() {
    ModuleCallbacks& slots = GetModuleCallbacks();
    slots.At<23>() = &RunStageSlot<2>;
    slots.At<24>() = &RunStageSlot<5>;
    slots.At<25>() = &RunStageSlot<0>;
    slots.At<26>() = &RunStageSlot<3>;
    slots.At<27>() = &RunStageSlot<4>;
    slots.At<28>() = &RunStageSlot<1>;
    slots.At<29>() = &RunStageSlot<6>;
    slots.At<30>() = [] {
        if (DirectorManager* director = GetDirectorManager()) {
            director->AdvanceFrameGraphs();
        }
    };
    slots.At<31>() = [] {
        if (DirectorManager* director = GetDirectorManager()) {
            director->AdvanceFixedGraphs();
        }
    };
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    CallbackArray_Register(callbacks.assetsUnloaded, &ResetDirector);
    CallbackArray_Register(callbacks.graphicsFrame, &ResetDirector);
    CallbackArray_Register(callbacks.beforeObjectCleanup, &ShutdownDirector);
    GetPlayableConnectionPool().Initialize(1.0f);
}

void DirectorManager::Push(AtomicStack* stack, void* item) {
    void* memory = EngineAllocate(sizeof(AtomicNode), kMemDirector, 16, "", __LINE__);
    auto* node = new (memory) AtomicNode();
    node->SetData(0, item);
    stack->Push(node);
}

void DirectorManager::QueuePlayableRegistration(Playable* playable) {
    Push(m_PendingRegistrations, playable);
}

void DirectorManager::QueuePlayableDestruction(Playable* playable) {
    if (playable->GetScriptObject() != nullptr && gScripting.clearNativeLink != nullptr) {
        gScripting.clearNativeLink(playable->GetScriptObject());
    }
    Push(m_PendingDestructions, playable);
}

void DirectorManager::AddGraph(PlayableGraph* graph) {
    if (m_StageRunning.load()) {
        Push(m_PendingAdditions, graph);
    } else {
        RegisterGraph(graph);
    }
}

void DirectorManager::QueueGraphRemoval(PlayableGraph* graph) {
    Push(m_PendingRemovals, graph);
}

void DirectorManager::RegisterGraph(PlayableGraph* graph) {
    (graph->m_Stage == 0 ? m_FixedGraphs : m_FrameGraphs).push_back(graph);
    const int32_t stage = std::clamp(graph->m_Stage, 0, kStageCount - 1);
    for (size_t i = 0; i < graph->m_Roots.size(); ++i) {
        DirectorStageEntry entry{graph, graph->m_Players[i], graph->m_OutputPorts[i], graph->m_Roots[i],
                                 graph->m_TopologyHashes[i]};
        (graph->m_FrameData.native ? m_JobEntries : m_MainThreadEntries)[stage].push_back(entry);
        DirectorStageCallbackList callbacks;
        graph->m_Players[i]->CollectStageCallbacks(callbacks);
        for (const auto& [callback, callbackStage] : callbacks) {
            if (callbackStage < 0 || callbackStage >= kStageCount) {
                continue;
            }
            Array<StageCallbackRecord>& records = m_StageCallbacks[callbackStage];
            auto it = std::find_if(records.begin(), records.end(),
                                   [&wanted = callback](const StageCallbackRecord& r) { return r.callback == wanted; });
            if (it == records.end()) {
                records.push_back({callback, DirectorStageEntries(kMemDirector)});
                it = records.end() - 1;
            }
            it->entries.push_back(entry);
        }
    }
}

void DirectorManager::UnregisterGraph(PlayableGraph* graph) {
    RemoveGraph(m_FixedGraphs, graph);
    RemoveGraph(m_FrameGraphs, graph);
    for (int s = 0; s < kStageCount; ++s) {
        RemoveEntriesOf(m_JobEntries[s], graph);
        RemoveEntriesOf(m_MainThreadEntries[s], graph);
        for (StageCallbackRecord& record : m_StageCallbacks[s]) {
            RemoveEntriesOf(record.entries, graph);
        }
    }
}

void DirectorManager::RemovePlayer(DirectorPlayer* player) {
    dynamic_array<PlayableGraph*> owned(kMemTempAlloc);
    for (PlayableGraph* graph : m_FrameGraphs) {
        if (graph->m_Players.size() == 1 && graph->m_Players[0] == player) {
            owned.push_back(graph);
        }
    }
    for (PlayableGraph* graph : owned) {
        UnregisterGraph(graph);
    }
}

bool DirectorManager::IsInTimeLists(const PlayableGraph* graph) const {
    return std::find(m_FixedGraphs.begin(), m_FixedGraphs.end(), graph) != m_FixedGraphs.end() ||
           std::find(m_FrameGraphs.begin(), m_FrameGraphs.end(), graph) != m_FrameGraphs.end();
}

void DirectorManager::ProcessPendingRemovals() {
    AtomicNode* node = m_PendingRemovals->PopAll();
    while (node != nullptr) {
        AtomicNode* next = node->Next();
        auto* graph = static_cast<PlayableGraph*>(node->Data(0));
        UnregisterGraph(graph);
        if (graph->m_Destroyed) {
            DestroyPlayableGraph(graph);
        }
        EngineFree(node, kMemDirector);
        node = next;
    }
}

void DirectorManager::ProcessPendingGraphs() {
    AtomicNode* node = m_PendingAdditions->PopAll();
    while (node != nullptr) {
        AtomicNode* next = node->Next();
        RegisterGraph(static_cast<PlayableGraph*>(node->Data(0)));
        EngineFree(node, kMemDirector);
        node = next;
    }
    ProcessPendingRemovals();
}

void DirectorManager::DestroyPlayable(Playable* playable) {
    auto it = std::find(m_Playables.begin(), m_Playables.end(), playable);
    if (it != m_Playables.end()) {
        *it = m_Playables.back();
        m_Playables.pop_back();
    }
    playable->ReleaseScriptingObject();
    delete playable;
}

void DirectorManager::ProcessPendingPlayables() {
    AtomicNode* node = m_PendingRegistrations->PopAll();
    while (node != nullptr) {
        AtomicNode* next = node->Next();
        m_Playables.push_back(static_cast<Playable*>(node->Data(0)));
        EngineFree(node, kMemDirector);
        node = next;
    }
    // A playable released by its script and again by a reset is queued twice but destroyed once.
    dynamic_array<Playable*> doomed(kMemTempAlloc);
    node = m_PendingDestructions->PopAll();
    while (node != nullptr) {
        AtomicNode* next = node->Next();
        auto* playable = static_cast<Playable*>(node->Data(0));
        if (std::find(doomed.begin(), doomed.end(), playable) == doomed.end()) {
            doomed.push_back(playable);
        }
        EngineFree(node, kMemDirector);
        node = next;
    }
    for (Playable* playable : doomed) {
        DestroyPlayable(playable);
    }
}

void DirectorManager::AdvanceFrameGraphs() {
    GetPlayableConnectionPool().Trim();
    const float delta = Read(gTime.deltaTime, 0.0f);
    const float unscaled = Read(gTime.unscaledDeltaTime, 0.0f);
    ForEachAsJobs(m_FrameGraphs, [delta, unscaled](PlayableGraph* graph) {
        switch (graph->m_TimeUpdateMode) {
            case PlayableGraph::kManual:
                graph->AdvanceTime(0.0);
                break;
            case PlayableGraph::kUnscaledGameTime:
                graph->AdvanceTime(unscaled);
                break;
            default:
                graph->AdvanceTime(delta);
                break;
        }
    });
}

void DirectorManager::AdvanceFixedGraphs() {
    const float fixed = Read(gTime.fixedDeltaTime, 0.0f);
    ForEachAsJobs(m_FixedGraphs, [fixed](PlayableGraph* graph) { graph->AdvanceTime(fixed); });
}

void DirectorManager::RunStageEntry(DirectorStageEntry& entry) {
    PlayableTraverseContext context;
    context.call = &PrepareFrameCall;
    context.visitPlayingInputs = true;
    FrameData& frame = entry.graph->m_FrameData;
    PlayableTraverse(context, frame, entry.root);
    if (context.hash != entry.hash) {
        frame.topologyChanged |= 1u;
        entry.player->OnGraphTopologyChange(frame, entry.root, entry.port);
        entry.hash = context.hash;
    }
}

void DirectorManager::RunStage(int32_t stage) {
    ProcessPendingGraphs();
    ProcessPendingPlayables();
    m_StageRunning.store(true);
    ForEachAsJobs(m_JobEntries[stage], [](DirectorStageEntry& entry) { RunStageEntry(entry); });
    for (DirectorStageEntry& entry : m_MainThreadEntries[stage]) {
        RunStageEntry(entry);
    }
    for (StageCallbackRecord& record : m_StageCallbacks[stage]) {
        record.callback(record.entries);
    }
    m_StageRunning.store(false);
}

int16_t DirectorManager::GetCallbackIndex(ScriptingClassPtr scriptClass) {
    if (auto it = m_CallbackMap.find(scriptClass); it != m_CallbackMap.end()) {
        return it->second;
    }
    ScriptingClassPtr mapped = gScripting.mapClass != nullptr ? gScripting.mapClass(scriptClass) : scriptClass;
    if (auto it = m_CallbackMap.find(mapped); it != m_CallbackMap.end()) {
        m_CallbackMap.emplace(scriptClass, it->second);
        return it->second;
    }
    CallbackEntry entry = {};
    bool any = false;
    for (int i = 0; i < 4; ++i) {
        if (gScripting.findMethod != nullptr && mapped != nullptr) {
            entry.methods[i] = gScripting.findMethod(mapped, kCallbackNames[i], &entry.methodData[i]);
        }
        any = any || entry.methods[i] != nullptr;
    }
    int16_t index = -1;
    if (any && m_CallbackTable.size() < 0x7FFF) {
        m_CallbackTable.push_back(entry);
        index = static_cast<int16_t>(m_CallbackTable.size());
    }
    m_CallbackMap.emplace(mapped, index);
    m_CallbackMap.emplace(scriptClass, index);
    return index;
}

void DirectorManager::Reset() {
    m_CallbackMap.clear();
    m_CallbackTable.clear();
    for (Playable* playable : m_Playables) {
        QueuePlayableDestruction(playable);
    }
    ProcessPendingPlayables();
}

void DirectorManager::Shutdown() {
    ProcessPendingRemovals();
    m_FixedGraphs.clear();
    m_FrameGraphs.clear();
    Reset();
}
