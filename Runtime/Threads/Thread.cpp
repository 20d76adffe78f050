#include "Runtime/Threads/Thread.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/ThreadInternal.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>

namespace {

std::atomic<ThreadID> gMainThreadID{pthread_self()};
std::atomic<ThreadLifetimeHook> gOnThreadStart{nullptr};
std::atomic<ThreadLifetimeHook> gOnThreadEnd{nullptr};
std::atomic<ThreadPriorityRangeFunction> gPriorityRange{nullptr};

using SetNameFunction = int (*)(pthread_t, const char*);

// Looked up by name: the naming call is optional on some platforms.
SetNameFunction LookUpSetName() {
    static SetNameFunction function = reinterpret_cast<SetNameFunction>(dlsym(RTLD_DEFAULT, "pthread_setname_np"));
    return function;
}

} // namespace

ThreadID GetCurrentThreadID() {
    return pthread_self();
}

ThreadID GetMainThreadID() {
    return gMainThreadID.load();
}

void SetMainThreadID(ThreadID id) {
    gMainThreadID.store(id);
}

bool CurrentThreadIsMainThread() {
    return pthread_equal(pthread_self(), gMainThreadID.load()) != 0;
}

void SetThreadLifetimeHooks(ThreadLifetimeHook onThreadStart, ThreadLifetimeHook onThreadEnd) {
    gOnThreadStart.store(onThreadStart);
    gOnThreadEnd.store(onThreadEnd);
}

void SetThreadPriorityRangeFunction(ThreadPriorityRangeFunction function) {
    gPriorityRange.store(function);
}

ThreadPriorityRange GetThreadPriorityRange(int policy) {
    if (ThreadPriorityRangeFunction function = gPriorityRange.load()) {
        return function(policy);
    }
    return {sched_get_priority_min(policy), sched_get_priority_max(policy)};
}

int ComputePlatformPriority(int32_t priority, int creationPriority, ThreadPriorityRange range) {
    switch (priority) {
        case kHighPriority:
            return range.max;
        case kNormalPriority:
            return creationPriority;
        case kBelowNormalPriority:
            return range.min + (creationPriority - range.min) / 2;
        default:
            return range.min;
    }
}

timespec SplitSleepDuration(double seconds) {
    double lowered = seconds < 0.0 ? seconds - 0.99999994 : seconds;
    auto whole = static_cast<long>(static_cast<float>(lowered));
    auto micros = static_cast<long>((seconds - static_cast<double>(whole)) * 1000000.0);
    timespec duration{};
    duration.tv_sec = whole;
    duration.tv_nsec = micros * 1000;
    return duration;
}

void CutThreadName(const char* name, char (&out)[16]) {
    std::strncpy(out, name, sizeof(out) - 1);
    out[sizeof(out) - 1] = '\0';
}

void* Thread::ThreadEntry(void* self) {
    auto* thread = static_cast<Thread*>(self);
    thread->m_OwnID.store(pthread_self());
    MemoryManagerInitializeThread(0);
    if (ThreadLifetimeHook hook = gOnThreadStart.load()) {
        hook();
    }
    if (thread->m_Name != nullptr) {
        if (SetNameFunction setName = LookUpSetName()) {
            char cut[16];
            CutThreadName(thread->m_Name, cut);
            setName(pthread_self(), cut);
        }
    }
    // The creator stores the handle after pthread_create returns; code that joins or re-prioritises this
    // thread from inside it must see that handle.
    thread->m_Published.wait(false);
    void* result = thread->m_Entry(thread->m_UserData);
    thread->m_Running.store(false);
    if (ThreadLifetimeHook hook = gOnThreadEnd.load()) {
        hook();
    }
    MemoryManagerCleanupThread();
    return result;
}

void Thread::Run(EntryRoutine entry, void* userData, uint32_t stackSize, int32_t affinity) {
    m_QuitSignaled.store(false);
    m_Entry = entry;
    m_UserData = userData;
    m_Affinity = affinity;
    m_Running.store(true);
    m_Published.store(false);

    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    if (stackSize != 0) {
        // Below the platform minimum the attribute would be refused and the default used silently.
        size_t size = stackSize < PTHREAD_STACK_MIN ? PTHREAD_STACK_MIN : stackSize;
        pthread_attr_setstacksize(&attributes, size);
    }
    int created = pthread_create(&m_Handle, &attributes, &Thread::ThreadEntry, this);
    pthread_attr_destroy(&attributes);
    if (created != 0) {
        // Nothing will run; leave no handle behind that a later join would trip over.
        m_HasHandle = false;
        m_Running.store(false);
        return;
    }
    m_HasHandle = true;

    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Handle, &policy, &parameters) == 0) {
        m_CreationPriority = parameters.sched_priority;
    }
    if (m_Priority != kNormalPriority) {
        ApplyPriority();
    }
    m_Published.store(true);
    m_Published.notify_all();
}

bool Thread::IsCurrentThread() const {
    return m_Running.load() && pthread_equal(m_OwnID.load(), pthread_self()) != 0;
}

void Thread::WaitForExit(bool signalQuit) {
    if (m_Running.load() && signalQuit) {
        m_QuitSignaled.store(true);
    }
    if (IsCurrentThread()) {
        char message[256];
        std::snprintf(message, sizeof(message), "***Thread '%s' tried to join itself!***",
                      m_Name != nullptr ? m_Name : "");
        ReportLogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
    }
    if (m_HasHandle) {
        int joined = pthread_join(m_Handle, nullptr);
        if (joined != 0) {
            char message[64];
            std::snprintf(message, sizeof(message), "Error joining threads: %d", joined);
            ReportLogMessage(message, 0, "", 0, kLogModeError, 0, 0, 0);
            // The handle is forgotten below; detach so the thread's resources are not lost with it.
            pthread_detach(m_Handle);
        }
        m_HasHandle = false;
        m_Handle = {};
    }
    m_Running.store(false);
}

void Thread::RequestQuit() {
    m_QuitSignaled.store(true);
}

void Thread::SetPriority(int32_t priority) {
    m_Priority = priority;
    if (m_Running.load()) {
        ApplyPriority();
    }
}

void Thread::ApplyPriority() {
    if (!m_HasHandle) {
        return;
    }
    int policy = 0;
    sched_param parameters{};
    if (pthread_getschedparam(m_Handle, &policy, &parameters) != 0) {
        return;
    }
    int wanted = ComputePlatformPriority(m_Priority, m_CreationPriority, GetThreadPriorityRange(policy));
    if (wanted != parameters.sched_priority) {
        parameters.sched_priority = wanted;
        pthread_setschedparam(m_Handle, policy, &parameters);
    }
}

void Thread::Sleep(double seconds) {
    timespec remaining = SplitSleepDuration(seconds);
    // A signal cuts the sleep short; sleep what is left.
    while (nanosleep(&remaining, &remaining) == -1 && errno == EINTR) {
    }
}
