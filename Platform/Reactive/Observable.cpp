#include "Platform/Reactive/ObservableCreation.h"

namespace Reactive {

namespace Internal {

namespace {

// One run of a timer: delivers the count and, for a periodic timer, queues the next run.
class TimerTick final : public System::Object {
    SCRIPT_OBJECT(TimerTick, System::Object)

public:
    TimerTick(PassObserver<int64_t>* observer, SerialDisposable* slot, System::TimeSpan period, bool periodic,
              IScheduler* scheduler)
        : m_Observer(observer), m_Slot(slot), m_Period(period), m_Periodic(periodic), m_Scheduler(scheduler) {}

    void Queue(System::TimeSpan dueTime) {
        m_Slot->set_Disposable(Scheduler::Schedule(m_Scheduler, dueTime, [this] { Run(); }));
    }

private:
    void Run() {
        m_Observer->OnNext(m_Count++);
        if (m_Periodic) {
            Queue(m_Period);
        } else {
            m_Observer->OnCompleted();
        }
    }

    PassObserver<int64_t>* m_Observer;
    SerialDisposable* m_Slot;
    System::TimeSpan m_Period;
    bool m_Periodic;
    IScheduler* m_Scheduler;
    int64_t m_Count = 0;
};

} // namespace

IDisposable* TimerObservable::SubscribeCore(IObserver<int64_t>* observer, IDisposable* cancel) {
    auto* safe = new PassObserver<int64_t>(observer, cancel);
    auto* slot = new SerialDisposable();
    (new TimerTick(safe, slot, m_Period, m_Periodic, m_Scheduler))->Queue(m_DueTime);
    return slot;
}

} // namespace Internal

IObservable<int64_t>* Observable::Timer(System::TimeSpan dueTime, IScheduler* scheduler) {
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::TimerObservable(dueTime, System::TimeSpan::Zero(), false, scheduler);
}

IObservable<int64_t>* Observable::Timer(System::TimeSpan dueTime, System::TimeSpan period, IScheduler* scheduler) {
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::TimerObservable(dueTime, period, true, scheduler);
}

IObservable<int64_t>* Observable::Interval(System::TimeSpan period, IScheduler* scheduler) {
    return Timer(period, period, scheduler);
}

} // namespace Reactive
