#pragma once

#include "Runtime/Objects/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <atomic>
#include <cstdint>

// One piece of work for the loading thread: performed there, then integrated and finished on the main
// thread. The state is the hand-over between the two threads.
class PreloadManagerOperation : public AsyncOperation {
public:
    enum State : int32_t { kWaiting = 0, kPerformed = 1, kFinished = 2 };

    PreloadManagerOperation() = default;
    ~PreloadManagerOperation() override = default;

    bool IsDone() override { return GetState() == kFinished; }
    float GetProgress() override { return m_Progress.load(std::memory_order_acquire); }
    int32_t GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int32_t priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Loading thread.
    virtual void Perform() = 0;
    // Main thread, each step until it answers true; may run while the loading thread still performs.
    virtual bool IntegrateWithinBudget(int32_t) { return true; }
    // Main thread, once, after the operation was performed.
    virtual void FinishOnMainThread() {}
    // True makes the next per-frame integration wait for all work.
    virtual bool MustFinishNow() { return false; }
    // False keeps the loading thread waiting until the main thread has finished this operation.
    virtual bool AllowsLoadingToContinue() { return true; }

    int32_t GetState() const { return m_State.load(std::memory_order_acquire); }
    void SetState(int32_t state) { m_State.store(state, std::memory_order_release); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_release); }

private:
    std::atomic<int32_t> m_State{kWaiting};
    std::atomic<int32_t> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};

// Runs the asynchronous load work on the "DirevPreload" thread, one operation at a time, highest
// priority first; the main thread finishes performed operations within the loading priority's budget.
class PreloadManager {
public:
    enum StepFlags : uint32_t { kStepStopping = 1, kStepForced = 2 };
    static constexpr int32_t kUnlimitedBudget = 2147483647;
    static constexpr uint32_t kStackSize = 128 * 1024;
    static constexpr size_t kTempAllocatorSize = 256 * 1024;

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread. The manager holds its own reference until the operation is finished or dropped.
    void Enqueue(PreloadManagerOperation* operation);
    // Once per frame.
    void IntegrateOnMainThread();
    void WaitForAll();
    // Ends the thread; operations that never ran are released without resuming their waiters.
    void Stop();

    bool IsBusy();
    PreloadManagerOperation* CurrentOperation();
    // The waiting operations in enqueue order, then those in work.
    dynamic_array<PreloadManagerOperation*> GetQueuedOperations();
    // The loading thread's priority (0 lowest .. 4 highest).
    void SetLoadingPriority(int32_t priority) { m_Thread.SetPriority(priority); }
    int32_t GetLoadingPriority() const { return m_Thread.GetPriority(); }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    // Milliseconds per frame of a loading priority.
    static int32_t BudgetForPriority(int32_t priority);
    // One main-thread step; true when an operation was finished.
    bool Step(uint32_t flags, int32_t budgetMs);
    void StartThreadIfNeeded(bool noStart);

private:
    static void* ThreadMain(void* self);
    void ThreadLoop();
    PreloadManagerOperation* TakeNextOperation();
    void RunNextOperation();
    bool AnyMustFinishNow();

    Thread m_Thread;
    PlatformSemaphore m_WorkSemaphore;
    PlatformSemaphore m_FinishedSemaphore;
    Mutex m_ListMutex;
    dynamic_array<PreloadManagerOperation*> m_Waiting{kMemDynamicArray};
    dynamic_array<PreloadManagerOperation*> m_InWork{kMemDynamicArray};
    void* m_ScriptingDomain = nullptr;
};

// Created on first use.
PreloadManager& GetPreloadManager();
// Null when none was created.
PreloadManager* GetPreloadManagerIfExists();
void DestroyPreloadManager();
void StopPreloadManager();
