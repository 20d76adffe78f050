#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceStats.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/StreamRing.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

class CommandReader;
class ThreadedDisplayList;

// Owns the real device of a threaded pair and executes the client's command stream on its thread
// "DirevGfxDeviceWorker" (or, without a thread of its own, replays display lists on the caller's).
// Synchronous commands answer through the reply semaphore; presentation and CPU fences report through
// two more. An id that is not a command in range stops it: it marks itself broken, wakes every waiter
// and from then on only gives back what the client publishes.
class GfxDeviceWorker {
public:
    // listRingCount read-only views for nested display lists; mainRing null without a thread.
    GfxDeviceWorker(int32_t listRingCount, StreamRing* mainRing);
    virtual ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    virtual void ReportUnhandledCommand(int32_t id, int32_t lastId, StreamRing& ring);
    virtual int32_t ThreadProcessorHint() const { return -1; }
    virtual int32_t ThreadPriority() const { return kNormalPriority; }
    virtual void RunUntilQuit();

    // Creates the real device on the calling thread and, with ownThread, starts the worker's thread with
    // the device's ownership. Null when no device could be made.
    GfxDevice* StartThread(int32_t renderer, bool ownThread, bool passThrough);
    // Reads and executes one command of the ring.
    void RunCommand(StreamRing& ring);
    // Replays a list at once on the calling thread (the client is not serializing).
    void PlayDisplayListNow(ThreadedDisplayList* list);
    const void* ReadDataBlock(StreamRing& ring, size_t size, bool byReference);

    // The client's waits.
    void WaitForReply() { m_ReplySemaphore.WaitForSignal(); }
    void WaitForPresent() { m_PresentSemaphore.WaitForSignal(); }
    void WaitForCpuFence(uint32_t fence);
    // The client hands the device back after taking it (the worker waits for this).
    void ReturnOwnership() { m_OwnershipSemaphore.Signal(); }
    void CopyStatsSnapshot(GfxDeviceStats& destination);

    bool IsBroken() const { return m_Broken.load(std::memory_order_acquire); }
    // Ends the thread of a broken worker (the stream can no longer carry the stop command).
    void StopBrokenWorker();
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    uint32_t GetCompletedFences() const { return m_CompletedFences.load(std::memory_order_acquire); }
    int32_t GetReplayDepth() const { return m_Depth; }
    // The id of the last command executed, process-wide.
    static int32_t GetLastCommand();

private:
    static void* ThreadMain(void* self);
    void Execute(int32_t id, CommandReader& reader);
    void ExecuteResources(int32_t id, CommandReader& reader);
    void ExecuteCompute(int32_t id, CommandReader& reader);
    void ExecuteDisplayList(CommandReader& reader);
    void EndDisplayList();
    void MarkBroken();
    void DrainBroken();

    dynamic_array<uint8_t> m_Scratch{kMemGfxThread};
    PlatformSemaphore m_PresentSemaphore;
    PlatformSemaphore m_FenceSemaphore;
    PlatformSemaphore m_ReplySemaphore;
    PlatformSemaphore m_OwnershipSemaphore;
    Mutex m_StatsLock;
    GfxDeviceStats m_StatsSnapshot;
    GfxDevice* m_RealDevice = nullptr;
    GfxThreadableDevice* m_Threadable = nullptr;
    Thread* m_Thread = nullptr;
    StreamRing* m_CurrentRing = nullptr;
    StreamRing* m_MainRing = nullptr;
    int32_t m_ListRingCount = 0;
    StreamRing* m_ListRings = nullptr;
    ThreadedDisplayList** m_ListStack = nullptr;
    int32_t m_Depth = 0;
    std::atomic<uint32_t> m_CompletedFences{0};
    std::atomic<bool> m_Quit{false};
    std::atomic<bool> m_Broken{false};

    // Geometry jobs: their records must outlive the ring bytes they came in, and their fences are the
    // real device's; both live until the next EndGeometryJobs.
    dynamic_array<uint8_t*> m_JobRecordBlocks{kMemGfxThread};
    struct FenceLink {
        uint32_t clientIndex;
        uint32_t realFence;
    };
    dynamic_array<FenceLink> m_JobFences{kMemGfxThread};
    // The real chunk behind each client chunk handle of the current dynamic-buffer frame.
    struct ChunkLink {
        int32_t clientId, clientFrame;
        DynamicVBOChunk real;
    };
    dynamic_array<ChunkLink> m_Chunks{kMemGfxThread};
    dynamic_array<DrawBuffersRange> m_DrawRanges{kMemGfxThread};
};
