#pragma once

#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Jobs/LightweightSemaphore.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>

// A pool of worker threads running short jobs. Scheduling, completion and waiting are lock-free;
// workers sleep only when fewer jobs are pending than workers are looking for work. A thread that
// waits on a fence runs ready jobs itself until the fence is done, so a pool with no workers still
// completes everything.
class JobQueue {
public:
    // affinity < 0: any processor; otherwise worker i asks for processor (affinity + i). The flags are
    // kept for the caller and not used by the pool. Both names must outlive the queue.
    JobQueue(uint32_t workerCount, int32_t affinity, uint32_t flags, const char* poolName, const char* threadName);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    // Joins the workers, runs what is still scheduled and frees the pooled nodes. Idempotent.
    void Shutdown();

    void SetThreadPriority(int32_t priority);
    uint32_t GetWorkerCount() const { return m_WorkerCount; }
    const char* GetPoolName() const { return m_PoolName; }
    const char* GetThreadName() const { return m_ThreadName; }
    // index < GetWorkerCount().
    const Thread& GetWorker(uint32_t index) const {
        VESPRIN_ASSERT(index < m_WorkerCount, "worker index %u out of range (%u workers)", index, m_WorkerCount);
        return m_Workers[index];
    }

    // Scheduling into this queue; see the free functions below.
    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency, int32_t flags);
    void ScheduleJobList(JobFence& fence, const std::pair<JobFunc, void*>* jobs, uint32_t count,
                         const JobFence& dependency, int32_t flags);
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                            const JobFence& dependency, JobFunc combine, int32_t flags);

    // Runs one ready job or else starts one deferred group; true when it did something.
    bool HelpRunOneJob();
    // Runs the job of at most one main-thread group; true when it ran one. Main thread only.
    bool RunMainThreadJobGroup();

    // Jobs scheduled and not yet run (may dip below 0 while a batch is being handed over).
    int32_t GetPendingJobCount() const { return m_PendingJobs.load(); }

private:
    friend class JobBatchCollector;
    friend struct JobSystemInternal;

    static void* WorkerLoop(void* self);

    JobGroup* AllocateGroup(uint32_t jobCount, const JobFence& dependency, int32_t flags);
    void ScheduleGroup(JobFence& fence, JobGroup* group, int32_t type);
    void WakeWorkers(uint32_t jobs);

    AtomicStack* m_Ready = nullptr;
    AtomicQueue* m_Deferred = nullptr;
    AtomicQueue* m_MainThread = nullptr;
    JobGroup* m_NoDependency = nullptr;
    uint32_t m_NoDependencyVersion = 0;
    uint32_t m_WorkerCount = 0;
    uint32_t m_Flags = 0;
    Thread* m_Workers = nullptr;
    LightweightSemaphore m_WakeUp;
    alignas(64) std::atomic<int32_t> m_PendingJobs{0};
    alignas(64) std::atomic<int32_t> m_WorkersInLoop{0};
    std::atomic<int32_t> m_Quit{0};
    const char* m_PoolName;
    const char* m_ThreadName;
};

// The main pool: processor count - 1 workers (at most 128) named "Worker Thread". processorCount 0
// asks the device; tests pass 1 for a pool without workers.
void StartJobSystem(uint32_t processorCount = 0);
void StopJobSystem();
JobQueue* GetJobQueue();
uint32_t GetWorkerThreadCount();

// The asset-bundle code's second pool: one worker per processor, "BackgroundWorker", lowest priority.
// The caller owns it (delete to shut it down).
JobQueue* CreateBackgroundJobQueue(uint32_t processorCount = 0);

// Scheduling into the main pool. Each first waits for `fence` if it still names a group, then makes it
// refer to the new group; scheduling nothing leaves it empty. An empty dependency means none.
void ScheduleJobAlone(JobFence& fence, JobFunc function, void* userData, int32_t flags = kJobStartAtOnce);
void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependency,
                 int32_t flags = kJobStartAtOnce);
void ScheduleJobList(JobFence& fence, const std::pair<JobFunc, void*>* jobs, uint32_t count, const JobFence& dependency,
                     int32_t flags = kJobStartAtOnce);
// function(userData, i) for i in [0, count), then combine(userData) once after all of them (may be null).
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc combine,
                        int32_t flags = kJobStartAtOnce);
void ScheduleJobForEachAfter(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                             const JobFence& dependency, JobFunc combine, int32_t flags = kJobStartAtOnce);

// Waits until the fence is done, running ready jobs meanwhile, and empties it.
void SyncFence(JobFence& fence);
bool FenceIsDone(const JobFence& fence);

// Once per frame from the player loop.
bool RunMainThreadJobGroup();
// For foreign task dispatchers: one job of the main pool, if any.
bool HelpRunOneJob();
