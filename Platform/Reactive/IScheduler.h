#pragma once

#include "Platform/Reactive/IObservable.h"
#include "Platform/Reactive/ReactiveInternal.h"

#include "Platform/ScriptRuntime/System/TimeSpan.h"

#include <atomic>
#include <cstdint>

namespace Reactive {

// A scheduler's clock reading, in ticks of 100 nanoseconds (the unit of System::TimeSpan).
using Ticks = int64_t;

namespace Internal {

// The one place where a due time becomes clock ticks: a span of zero or less is due now.
inline Ticks DueTicks(System::TimeSpan dueTime) {
    return dueTime.get_Ticks() > 0 ? dueTime.get_Ticks() : 0;
}

} // namespace Internal

// One piece of scheduled work. Disposing it before it runs cancels it; an item is scheduled once.
class ScheduledItem : public System::Object, public IDisposable {
    SCRIPT_OBJECT(ScheduledItem, System::Object)

public:
    void Dispose() override { m_Cancelled.store(true); }
    bool IsCancelled() const { return m_Cancelled.load(); }
    // When it is due, on the clock of the scheduler that queued it.
    Ticks GetDueTime() const { return m_DueTime; }
    // The work, unless cancelled; a script exception of the work leaves Run.
    void Run() {
        if (!IsCancelled()) {
            Invoke();
        }
    }

protected:
    virtual void Invoke() = 0;

private:
    friend struct ScheduledQueue;
    std::atomic<bool> m_Cancelled{false};
    Ticks m_DueTime = 0;             // absolute, on the owning scheduler's clock
    uint64_t m_Sequence = 0;         // keeps items of one due time in scheduling order
    ScheduledItem* m_Next = nullptr; // link of the queue holding the item
};

// Work of a delegate or C++ callable without arguments.
template <class F>
class ScheduledAction final : public ScheduledItem {
    SCRIPT_OBJECT(ScheduledAction, ScheduledItem)

public:
    explicit ScheduledAction(F action) : m_Action(std::move(action)) {}

protected:
    void Invoke() override { Internal::Call(m_Action); }

private:
    F m_Action;
};

// Decides where and when work runs.
class IScheduler {
    SCRIPT_INTERFACE(IScheduler)

public:
    virtual Ticks get_Now() = 0;
    // Runs `item` once, `dueTime` from now (zero or less: as soon as the scheduler can).
    virtual void Schedule(ScheduledItem* item, System::TimeSpan dueTime) = 0;
};

// Items in due-time order, items of one due time in the order queued. It holds script references, so it
// lives only inside script objects, globals or on attached stacks.
struct ScheduledQueue {
    ScheduledItem* head = nullptr;
    ScheduledItem* tail = nullptr;
    uint64_t nextSequence = 0;

    void Push(ScheduledItem* item, Ticks dueTime);
    ScheduledItem* Pop();
    bool IsEmpty() const { return head == nullptr; }
    Ticks NextDueTime() const { return head->m_DueTime; }
    void Clear() { head = tail = nullptr; }
};

// Called with the error of scheduled work that raised on a scheduler that has no caller to hand it to
// (the main-thread drain, the timer thread, the pool threads).
using UnhandledErrorHandler = void (*)(System::Exception* error);

namespace Scheduler {

// Runs work at once on the calling thread (waiting out a due time first).
IScheduler* Immediate();
// Runs work on the calling thread after the work already running there: the outermost Schedule call
// drains a queue of the thread, so recursive scheduling does not grow the stack.
IScheduler* CurrentThread();
// True when no work of the current-thread scheduler runs on the calling thread, so scheduling on it would
// run at once.
bool IsCurrentThreadScheduleRequired();
// Work posted from any thread runs on the thread that calls DrainMainThread, once its due time has come.
IScheduler* MainThread();
// Runs due work of the main-thread scheduler: the work that was queued when the drain began, in posting
// order. Work posted while draining waits for the next drain. The engine calls it once per frame.
// Answers the number of items run; errors of items go to the unhandled-error handler.
int32_t DrainMainThread();
// Runs work on one dedicated background thread, in due-time order.
IScheduler* Timer();
// Runs work on the runtime's pool threads (System.Threading.ThreadPool), concurrently and in no fixed
// order; work with a due time waits on the timer thread, which then hands it to the pool.
IScheduler* ThreadPool();

void SetUnhandledErrorHandler(UnhandledErrorHandler handler);
// Hands `error` to the handler; the default one writes it to the standard error stream.
void ReportUnhandledError(System::Exception* error);

// Schedules a delegate or C++ callable without arguments; the handle cancels it.
template <class F>
IDisposable* Schedule(IScheduler* scheduler, System::TimeSpan dueTime, F action) {
    Internal::RequireArgument(scheduler, "scheduler");
    Internal::RequireArgument(action, "action");
    auto* item = new ScheduledAction<F>(std::move(action));
    scheduler->Schedule(item, dueTime);
    return item;
}
template <class F>
IDisposable* Schedule(IScheduler* scheduler, F action) {
    return Schedule(scheduler, System::TimeSpan::Zero(), std::move(action));
}

} // namespace Scheduler

// The settable defaults of the operators that take no scheduler.
namespace DefaultSchedulers {

// Timers, intervals, throttles, delays and time-outs; the main-thread scheduler unless set.
IScheduler* TimeBasedOperations();
void SetTimeBasedOperations(IScheduler* scheduler);
// Work started off the caller (Observable::Start); the thread-pool scheduler unless set.
IScheduler* AsyncConversions();
void SetAsyncConversions(IScheduler* scheduler);

} // namespace DefaultSchedulers

} // namespace Reactive
