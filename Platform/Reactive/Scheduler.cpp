// The library's schedulers. Queues of waiting work are intrusive lists of the items themselves, held by
// script objects reached from globals (or, for the current-thread trampoline, by a frame on the attached
// stack), so the collector sees every waiting item.

#include "Platform/Reactive/IScheduler.h"

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Platform/ScriptRuntime/System/Threading/ThreadPool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace Reactive {

void ScheduledQueue::Push(ScheduledItem* item, Ticks dueTime) {
    item->m_DueTime = dueTime;
    item->m_Sequence = nextSequence++;
    item->m_Next = nullptr;
    if (head == nullptr) {
        head = tail = item;
        return;
    }
    // Most work is due no earlier than the last item: append without walking.
    if (tail->m_DueTime <= dueTime) {
        tail->m_Next = item;
        tail = item;
        return;
    }
    if (dueTime < head->m_DueTime) {
        item->m_Next = head;
        head = item;
        return;
    }
    ScheduledItem* before = head;
    while (before->m_Next != nullptr && before->m_Next->m_DueTime <= dueTime) {
        before = before->m_Next;
    }
    item->m_Next = before->m_Next;
    before->m_Next = item;
}

ScheduledItem* ScheduledQueue::Pop() {
    ScheduledItem* item = head;
    if (item != nullptr) {
        head = item->m_Next;
        if (head == nullptr) {
            tail = nullptr;
        }
        item->m_Next = nullptr;
    }
    return item;
}

namespace {

Ticks SteadyNow() {
    using namespace std::chrono;
    return duration_cast<duration<Ticks, std::ratio<1, System::TimeSpan::TicksPerSecond>>>(
               steady_clock::now().time_since_epoch())
        .count();
}

void SleepTicks(Ticks ticks) {
    if (ticks > 0) {
        std::this_thread::sleep_for(
            std::chrono::duration<Ticks, std::ratio<1, System::TimeSpan::TicksPerSecond>>(ticks));
    }
}

void WriteUnhandledError(System::Exception* error) {
    ScriptRuntime::Report("Unhandled exception in scheduled work: %s",
                          System::String::ToUtf8(error ? error->ToString() : nullptr).c_str());
}

std::atomic<UnhandledErrorHandler> s_UnhandledErrorHandler{&WriteUnhandledError};

// Runs an item where no caller can take its error.
void RunReporting(ScheduledItem* item) {
    try {
        item->Run();
    } catch (const ScriptException& error) {
        Scheduler::ReportUnhandledError(error.GetException());
    }
}

class ImmediateScheduler final : public System::Object, public IScheduler {
    SCRIPT_OBJECT(ImmediateScheduler, System::Object)

public:
    Ticks get_Now() override { return SteadyNow(); }
    void Schedule(ScheduledItem* item, System::TimeSpan dueTime) override {
        SleepTicks(Internal::DueTicks(dueTime));
        item->Run();
    }
};

// The queue of the current-thread scheduler while its outermost Schedule runs; lives in that frame.
struct Trampoline {
    ScheduledQueue queue;
};
thread_local Trampoline* t_Trampoline = nullptr;

class CurrentThreadScheduler final : public System::Object, public IScheduler {
    SCRIPT_OBJECT(CurrentThreadScheduler, System::Object)

public:
    Ticks get_Now() override { return SteadyNow(); }
    void Schedule(ScheduledItem* item, System::TimeSpan dueTime) override {
        const Ticks due = SteadyNow() + Internal::DueTicks(dueTime);
        if (t_Trampoline != nullptr) {
            t_Trampoline->queue.Push(item, due);
            return;
        }
        Trampoline trampoline;
        trampoline.queue.Push(item, due);
        t_Trampoline = &trampoline;
        struct Reset {
            ~Reset() { t_Trampoline = nullptr; }
        } reset;
        // An error ends the trampoline: the work still queued on this thread is dropped with it.
        while (ScheduledItem* next = trampoline.queue.Pop()) {
            SleepTicks(next->GetDueTime() - SteadyNow());
            next->Run();
        }
    }
};

// Work posted from any thread; the engine's main thread drains it once per frame.
class MainThreadScheduler final : public System::Object, public IScheduler {
    SCRIPT_OBJECT(MainThreadScheduler, System::Object)

public:
    Ticks get_Now() override { return SteadyNow(); }
    void Schedule(ScheduledItem* item, System::TimeSpan dueTime) override {
        const Ticks delay = Internal::DueTicks(dueTime);
        std::lock_guard lock(m_Gate);
        if (delay > 0) {
            m_Timed.Push(item, SteadyNow() + delay);
        } else {
            m_Ready.Push(item, 0);
        }
    }
    int32_t Drain() {
        ScheduledQueue batch;
        {
            std::lock_guard lock(m_Gate);
            batch = m_Ready;
            m_Ready.Clear();
            const Ticks now = SteadyNow();
            while (!m_Timed.IsEmpty() && m_Timed.NextDueTime() <= now) {
                batch.Push(m_Timed.Pop(), 0);
            }
        }
        int32_t ran = 0;
        while (ScheduledItem* item = batch.Pop()) {
            if (!item->IsCancelled()) {
                ++ran;
                RunReporting(item);
            }
        }
        return ran;
    }

private:
    std::mutex m_Gate;
    ScheduledQueue m_Ready; // due now, in posting order
    ScheduledQueue m_Timed; // waiting for their due time
};

// One background thread, attached to the runtime, running work in due-time order.
class TimerScheduler final : public System::Object, public IScheduler {
    SCRIPT_OBJECT(TimerScheduler, System::Object)

public:
    Ticks get_Now() override { return SteadyNow(); }
    void Schedule(ScheduledItem* item, System::TimeSpan dueTime) override {
        {
            std::lock_guard lock(m_Gate);
            m_Queue.Push(item, SteadyNow() + Internal::DueTicks(dueTime));
            if (!m_Started) {
                m_Started = true;
                // The thread lives as long as the process; it only ever waits for work.
                std::thread([this] { Loop(); }).detach();
            }
        }
        m_Wake.notify_one();
    }

private:
    void Loop() {
        ScriptThreadAttach(ScriptRuntime::GetRootDomain());
        std::unique_lock lock(m_Gate);
        for (;;) {
            if (m_Queue.IsEmpty()) {
                m_Wake.wait(lock);
                continue;
            }
            const Ticks wait = m_Queue.NextDueTime() - SteadyNow();
            if (wait > 0) {
                m_Wake.wait_for(lock,
                                std::chrono::duration<Ticks, std::ratio<1, System::TimeSpan::TicksPerSecond>>(wait));
                continue;
            }
            ScheduledItem* item = m_Queue.Pop();
            lock.unlock();
            RunReporting(item);
            item = nullptr;
            lock.lock();
        }
    }

    std::mutex m_Gate;
    std::condition_variable m_Wake;
    ScheduledQueue m_Queue;
    bool m_Started = false;
};

// Work handed to the runtime's pool: the item travels as the work item's state, so the pool's queue keeps
// it reachable until a pool thread runs it.
class ThreadPoolScheduler final : public System::Object, public IScheduler {
    SCRIPT_OBJECT(ThreadPoolScheduler, System::Object)

public:
    ThreadPoolScheduler() : m_Run(System::Threading::WaitCallback::Bind<&RunPoolItem>()) {}

    Ticks get_Now() override { return SteadyNow(); }
    void Schedule(ScheduledItem* item, System::TimeSpan dueTime) override {
        if (Internal::DueTicks(dueTime) == 0) {
            System::Threading::ThreadPool::QueueUserWorkItem(m_Run, item);
            return;
        }
        // A pool thread is not held up by waiting: the timer thread keeps the item until it is due.
        Scheduler::Schedule(Scheduler::Timer(), dueTime, [this, item] {
            if (!item->IsCancelled()) {
                System::Threading::ThreadPool::QueueUserWorkItem(m_Run, item);
            }
        });
    }

private:
    static void RunPoolItem(System::Object* state) { RunReporting(static_cast<ScheduledItem*>(state)); }

    System::Threading::WaitCallback* m_Run; // one delegate for every item
};

// Globals, so that the collector sees the schedulers and everything queued on them.
ImmediateScheduler* s_Immediate = nullptr;
CurrentThreadScheduler* s_CurrentThread = nullptr;
MainThreadScheduler* s_MainThread = nullptr;
TimerScheduler* s_Timer = nullptr;
ThreadPoolScheduler* s_ThreadPool = nullptr;
std::atomic<IScheduler*> s_TimeBased{nullptr};
std::atomic<IScheduler*> s_AsyncConversions{nullptr};

template <class S>
S* Instance(S*& slot) {
    static std::once_flag once;
    std::call_once(once, [&slot] { slot = new S(); });
    return slot;
}

} // namespace

IScheduler* Scheduler::Immediate() {
    return Instance(s_Immediate);
}

IScheduler* Scheduler::CurrentThread() {
    return Instance(s_CurrentThread);
}

bool Scheduler::IsCurrentThreadScheduleRequired() {
    return t_Trampoline == nullptr;
}

IScheduler* Scheduler::MainThread() {
    return Instance(s_MainThread);
}

int32_t Scheduler::DrainMainThread() {
    return Instance(s_MainThread)->Drain();
}

IScheduler* Scheduler::Timer() {
    return Instance(s_Timer);
}

IScheduler* Scheduler::ThreadPool() {
    return Instance(s_ThreadPool);
}

void Scheduler::SetUnhandledErrorHandler(UnhandledErrorHandler handler) {
    s_UnhandledErrorHandler.store(handler ? handler : &WriteUnhandledError);
}

void Scheduler::ReportUnhandledError(System::Exception* error) {
    s_UnhandledErrorHandler.load()(error);
}

IScheduler* DefaultSchedulers::TimeBasedOperations() {
    IScheduler* scheduler = s_TimeBased.load();
    return scheduler ? scheduler : Scheduler::MainThread();
}

void DefaultSchedulers::SetTimeBasedOperations(IScheduler* scheduler) {
    s_TimeBased.store(scheduler);
}

IScheduler* DefaultSchedulers::AsyncConversions() {
    IScheduler* scheduler = s_AsyncConversions.load();
    return scheduler ? scheduler : Scheduler::ThreadPool();
}

void DefaultSchedulers::SetAsyncConversions(IScheduler* scheduler) {
    s_AsyncConversions.store(scheduler);
}

} // namespace Reactive
