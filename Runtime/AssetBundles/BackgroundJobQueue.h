#pragma once

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>

// Workers for bundle work that must run neither on the main thread nor on the loading thread, and a
// list of completions that the main thread runs once per frame. States: running, then stopped for good.
class BackgroundJobQueue {
public:
    using Completion = void (*)(void* userData);

    BackgroundJobQueue();
    // Stops the pool when it still runs; completions never run are dropped.
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // One lowest-priority "BackgroundWorker" per processor in the pool "Background Workers". False when
    // already running.
    bool Start();
    // Waits for the workers to finish what is scheduled, then ends them. Nothing when not running.
    void Stop();
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }

    // Any thread: runs function(userData) once on a worker. False when not running: the job never runs
    // and the caller must fail whatever waited for it. `fence`, when given, receives the job's fence.
    bool ScheduleJob(JobFunc function, void* userData, JobFence* fence = nullptr);

    // Any thread, jobs included: queues a completion for the next RunMainThreadCompletions.
    void AddMainThreadCompletion(Completion completion, void* userData);
    // Main thread, once per frame: runs the completions queued so far, in order, without the lock held;
    // those they queue wait for the next call. Nothing when not running.
    void RunMainThreadCompletions();

    // The worker pool; null while not running. For inspection.
    const JobQueue* GetPool() const { return m_Pool; }

private:
    struct PendingCompletion {
        Completion completion;
        void* userData;
    };

    JobQueue* m_Pool = nullptr;
    dynamic_array<PendingCompletion> m_Completions;
    Mutex m_Lock;     // guards the completions
    Mutex m_PoolLock; // guards the pool pointer against a Stop on another thread
    std::atomic<bool> m_Running{false};
};

// The process's queue, created and started by the first call (main thread); destroyed by the static
// clean-up pass. Once stopped it stays stopped.
BackgroundJobQueue& GetBackgroundJobQueue();
