#pragma once

// The process-wide service through which procedural materials are linked and generated. The main
// thread queues requests (each with a snapshot of the material's state), hands the queue to the worker
// thread, executes what the worker posts back and uploads finished outputs, at most 40 materials per
// update. Nothing in the player creates it: without one, GetSubstanceSystem answers null and every
// caller skips its procedural work.

#include "Runtime/Graphics/Procedural/ProceduralMaterialState.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

class ImageBuffer;
class ProceduralMaterial;

enum SubstanceCommandKind : uint32_t {
    kSubstanceRegisterMaterial = 0, // handle, material ID
    kSubstanceIdleBudget = 1,       // snapshot
    kSubstanceError = 2,            // material ID, code, message
    kSubstanceLink = 3,
    kSubstanceNothing = 4,
    kSubstanceEnable = 5,
    kSubstanceGenerate = 6,        // snapshot
    kSubstanceRelinkAll = 7,       // material ID
    kSubstanceWaitForLink = 8,     // snapshot
    kSubstanceApplyAndQueue = 9,   // snapshot
    kSubstanceReleaseHandle = 10,  // handle
    kSubstanceApply = 11,          // snapshot
    kSubstanceOutput = 12,         // material ID, texture ID, output
    kSubstanceFence = 13,          // fence
    kSubstanceGenerationDone = 14, // material ID
};

// One command; its payload depends on the kind. Owned payloads (snapshot, message, output pixels) go
// with the command and are freed by whoever executes or drops it.
struct SubstanceCommand {
    uint32_t kind;
    int32_t materialID;
    union {
        ProceduralMaterialState* snapshot;
        SubstanceHandle* handle;
        uint32_t fence;
        struct {
            uint32_t code;
            char* message; // substance label
        } error;
        struct {
            int32_t textureID;
            SubstanceGeneratedOutput output;
        } result;
    };

    SubstanceCommand() : kind(kSubstanceNothing), materialID(0), snapshot(nullptr) {}
    explicit SubstanceCommand(uint32_t commandKind, int32_t id = 0)
        : kind(commandKind), materialID(id), snapshot(nullptr) {}
};
static_assert(sizeof(SubstanceCommand) == 32);

using SubstanceCommandList = dynamic_array<SubstanceCommand>;

class SubstanceSystem {
public:
    // A progress record for WaitForAll; value may be null.
    struct Progress {
        int32_t done = 0;
        int32_t total = 0;
        float weight = 1.0f;
        float* value = nullptr;
    };

    SubstanceSystem();
    ~SubstanceSystem();
    SubstanceSystem(const SubstanceSystem&) = delete;
    SubstanceSystem& operator=(const SubstanceSystem&) = delete;

    // Creates the engine context (OnMalloc as its allocator) and starts the worker; with enable, queues
    // the command that enables generation. False when the engine context cannot be made.
    bool Start(bool enable);

    // --- Main thread.
    void Update(bool skipAnimation);
    bool IsBusy() const;
    void WaitForAll(Progress* progress = nullptr);
    void ServiceImageRequest();
    // Appends to the queue (commands in flight + 1).
    void Queue(const SubstanceCommand& command);
    bool QueueLink(ProceduralMaterial& material);
    const SubstanceCommandList& GetQueue() const { return m_Queue; }
    void AddAnimated(ProceduralMaterial& material);
    void RemoveAnimated(int32_t materialID);
    bool IsAnimated(int32_t materialID) const;
    void UnregisterMaterial(SubstanceHandle* handle, int32_t materialID);
    void ReleaseImageInputs(SubstanceHandle* handle);
    // The material IDs registered with a handle.
    std::set<int32_t> GetRegisteredMaterials(SubstanceHandle* handle);
    // Outputs waiting for upload by material ID (main thread).
    const std::map<int32_t, std::vector<std::pair<int32_t, SubstanceGeneratedOutput>>>& GetFinished() const {
        return m_Finished;
    }
    // 1 one core, 2 half the cores, other values all cores.
    void SetProcessorUsage(int32_t usage) { m_ProcessorUsage = usage; }
    // Test support: the processor count the budget sees (0: the platform's).
    void SetProcessorCountForTests(int32_t count) { m_ProcessorCountOverride = count; }

    // --- Both threads.
    void PostMessage(const SubstanceCommand& command, bool lock);
    void ReportError(const char* message, int32_t materialID, uint32_t code);
    void Lock();
    void Unlock();
    bool TryLock();
    void ExecuteCommands(SubstanceCommandList& list);
    void SetMemoryBudget(SubstanceLinkedData* linkedData, bool active, bool raiseTier);
    void ActivateBudget(SubstanceLinkedData* linkedData);
    void ReleaseHandle(SubstanceHandle* handle);
    void ForgetLinkedData(SubstanceLinkedData* linkedData);
    int32_t GetCommandsInFlight() const { return m_CommandsInFlight.load(); }
    int32_t GetOutputsPending() const { return m_OutputsPending.load(); }
    bool IsEnabled() const { return m_Enabled.load() == 1; }
    SubstanceContext* GetEngineContext() const { return m_EngineContext; }

    // --- Worker thread.
    void LinkPending();
    void Generate(ProceduralMaterialState* snapshot);
    // Asks the main thread for a texture's pixels (RGBA32, top row first) and waits until they are there.
    void RequestImage(int32_t materialID, int32_t textureID, ImageBuffer& image);
    std::map<uint32_t, ProceduralOutputDesc>& GetOutputsInComputation() { return m_OutputsInComputation; }
    std::map<int32_t, SubstanceGeneratedOutput>& GetResults() { return m_Results; }
    std::vector<ProceduralMaterialState*>& GetWaitingForLink() { return m_WaitingForLink; }

private:
    static void* WorkerMain(void* self);
    static void OnOutput(SubstanceHandle* handle, uint32_t outputUID, const SubstanceOutput& output, void* userData);
    void ExecuteCommand(SubstanceCommand& command);
    // Frees what a command owns without executing it.
    static void DropCommand(SubstanceCommand& command);
    void ApplySnapshot(ProceduralMaterialState* snapshot);
    void UploadFinishedEntry(int32_t materialID, std::vector<std::pair<int32_t, SubstanceGeneratedOutput>>& outputs);

    SubstanceContext* m_EngineContext = nullptr;
    std::map<uint32_t, ProceduralOutputDesc> m_OutputsInComputation;
    PlatformSemaphore m_WorkerSemaphore;
    PlatformSemaphore m_WaiterSemaphore; // threads waiting for the lock
    PlatformSemaphore m_ImageSemaphore;  // the worker waiting for its image
    std::atomic<int32_t> m_CommandsInFlight{0};
    std::atomic<int32_t> m_WorkerBusy{0};
    SubstanceCommandList m_Queue{kMemSubstance};
    SubstanceCommandList m_WorkerList{kMemSubstance};
    SubstanceCommandList m_Messages{kMemSubstance};
    std::atomic<int32_t> m_Lock{0};
    std::atomic<int32_t> m_LockWaiters{0};
    std::atomic<int32_t> m_LinkRequests{0};
    std::vector<ProceduralMaterialState*> m_WaitingForLink; // worker only
    std::atomic<int32_t> m_WaitingForLinkCount{0};          // its size, for the main thread's progress
    ProceduralMaterialState* m_CurrentSnapshot = nullptr;
    std::map<int32_t, SubstanceGeneratedOutput> m_Results;
    std::map<int32_t, std::vector<std::pair<int32_t, SubstanceGeneratedOutput>>> m_Finished;
    std::atomic<int32_t> m_OutputsPending{0};
    std::atomic<int32_t> m_FencesPending{0};
    std::atomic<int32_t> m_Enabled{0};
    // The image request.
    int32_t m_ImageMaterialID = 0;
    int32_t m_ImageTextureID = 0;
    ImageBuffer* m_ImageBuffer = nullptr;
    std::atomic<int32_t> m_ImageRequested{0};
    std::atomic<int32_t> m_ImageServed{0};
    std::vector<int32_t> m_Animated;
    std::atomic<SubstanceLinkedData*> m_ActiveLink{nullptr};
    std::mutex m_ActiveLinkMutex;
    int32_t m_ProcessorUsage = 0;
    int32_t m_ProcessorCountOverride = 0;
    bool m_Waiting = false;
    std::mutex m_RegistryMutex; // the handle registry is changed from both threads
    std::map<SubstanceHandle*, std::set<int32_t>> m_HandleRegistry;
    Thread m_Worker;
    std::atomic<bool> m_Quit{false};
};

// Null until CreateSubstanceSystem.
SubstanceSystem* GetSubstanceSystem();
// Makes and starts the process-wide system (see SubstanceSystem::Start); null when it cannot start.
SubstanceSystem* CreateSubstanceSystem(bool enable = true);
// Waits for the worker, frees what is queued and forgets the system.
void DestroySubstanceSystem();

// The engine's allocator: substance label; null (reported) when the block cannot be had.
void* OnMalloc(size_t size, size_t alignment);

// Main thread: a generation request for a linked material, a link request for an unlinked one.
void QueueSubstance(ProceduralMaterial& material, bool relinkAll);

// Worker thread: the linking of the waiting states into one engine handle.
void PackSubstances(std::vector<ProceduralMaterialState*>& states);
uint32_t ShuffleOutputs(SubstanceLinkerHandle* linker, std::vector<ProceduralOutputDesc>& outputs,
                        std::vector<SubstanceInput>& inputs);
void OnUIDCollision(uint32_t kind, uint32_t oldUID, uint32_t newUID);

// Worker thread, one generation.
bool StartComputation(ProceduralMaterialState& state, std::map<int32_t, SubstanceGeneratedOutput>& results);
void ApplyInputs(ProceduralMaterialState& state, bool& changed, int32_t pass, std::set<uint32_t>& renderSet);
void ApplyOutputs(ProceduralMaterialState& state, bool& changed, int32_t pass, std::set<uint32_t>& renderSet,
                  const std::set<uint32_t>& cachedSet);
