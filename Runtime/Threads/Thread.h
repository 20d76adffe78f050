#pragma once

#include <atomic>
#include <cstdint>
#include <pthread.h>

using ThreadID = pthread_t;

// Identifier of the calling thread.
ThreadID GetCurrentThreadID();

// The main thread: recorded by a static constructor and again by engine start-up.
ThreadID GetMainThreadID();
void SetMainThreadID(ThreadID id);
bool CurrentThreadIsMainThread();

// Called on every engine thread, right after its memory set-up and right before its memory clean-up.
// The script runtime attaches threads to its collector here. Either may be null.
using ThreadLifetimeHook = void (*)();
void SetThreadLifetimeHooks(ThreadLifetimeHook onThreadStart, ThreadLifetimeHook onThreadEnd);

enum ThreadPriority : int32_t {
    kLowPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kHighPriority = 4,
};

// One engine thread. The owner joins it (WaitForExit) before destroying the object; it may be run
// again after a join.
class Thread {
public:
    using EntryRoutine = void* (*)(void* userData);

    Thread() = default;
    ~Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread. stackSize in bytes, 0 = the platform default. affinity is kept, not applied.
    void Run(EntryRoutine entry, void* userData, uint32_t stackSize = 0, int32_t affinity = -1);
    // Joins the thread, first asking it to quit when signalQuit is set. Reports a failed or self join.
    void WaitForExit(bool signalQuit = true);
    void RequestQuit();

    // Entry routines poll this to end their loops.
    bool IsQuitSignaled() const { return m_QuitSignaled.load(); }
    bool IsRunning() const { return m_Running.load(); }
    bool IsCurrentThread() const;

    // One of ThreadPriority; applied at once when running.
    void SetPriority(int32_t priority);
    int32_t GetPriority() const { return m_Priority; }

    // The text stays owned by the caller and must outlive the thread. The platform shows at most 15 bytes.
    void SetName(const char* name) { m_Name = name; }
    const char* GetName() const { return m_Name; }

    // Suspends the calling thread; 0 is a zero-length sleep.
    static void Sleep(double seconds);

private:
    static void* ThreadEntry(void* self);
    void ApplyPriority();

    pthread_t m_Handle{};
    std::atomic<pthread_t> m_OwnID{}; // written by the thread itself, so it can tell itself apart
    bool m_HasHandle = false;
    int32_t m_CreationPriority = 0; // what the platform gave the thread; "normal"
    int32_t m_Affinity = -1;
    void* m_UserData = nullptr;
    EntryRoutine m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_Published{false}; // the creator has stored the handle; the entry waits for it
    std::atomic<bool> m_QuitSignaled{false};
    int32_t m_Priority = kNormalPriority;
    const char* m_Name = nullptr; // may be null
};
