#pragma once

// Operators over time: Throttle, Delay and Timeout. Their timers run on the given scheduler; source calls
// and timer work may come on different threads, so each subscription keeps its state under one lock and
// calls downstream only under it.

#include "Platform/Reactive/ObservableCreation.h"

#include <mutex>

namespace Reactive {

namespace Internal {

// Passes a value on only when no newer one came within `dueTime`; completion first passes on the value
// still waiting, an error drops it.
template <class T>
class ThrottleObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(ThrottleObservable, OperatorObservableBase<T>)

public:
    ThrottleObservable(IObservable<T>* source, System::TimeSpan dueTime, IScheduler* scheduler)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(scheduler) ||
                                    IsRequiredSubscribeOnCurrentThread(source)),
          m_Source(source), m_DueTime(dueTime), m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* timer = new SerialDisposable();
        auto* sink = new Sink(this, observer, cancel, timer);
        return new CompositeDisposable(timer, m_Source->Subscribe(sink));
    }

private:
    class Sink final : public OperatorObserverBase<T, T> {
        using Base = OperatorObserverBase<T, T>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(ThrottleObservable* parent, IObserver<T>* observer, IDisposable* cancel, SerialDisposable* timer)
            : Base(observer, cancel), m_Parent(parent), m_Timer(timer) {}

        void OnNext(T value) override {
            uint64_t current = 0;
            {
                std::lock_guard lock(m_Gate);
                m_Latest = value;
                m_HasValue = true;
                current = ++m_Id;
            }
            SubscribeInto(m_Timer, [&] {
                return Scheduler::Schedule(m_Parent->m_Scheduler, m_Parent->m_DueTime,
                                           [this, current] { Tick(current); });
            });
        }
        void OnError(System::Exception* error) override {
            m_Timer->Dispose();
            std::lock_guard lock(m_Gate);
            m_HasValue = false;
            ++m_Id;
            this->ForwardError(error);
        }
        void OnCompleted() override {
            m_Timer->Dispose();
            std::lock_guard lock(m_Gate);
            if (m_HasValue) {
                this->observer.load()->OnNext(m_Latest);
            }
            m_HasValue = false;
            ++m_Id;
            this->ForwardCompleted();
        }

    private:
        void Tick(uint64_t id) {
            std::lock_guard lock(m_Gate);
            // A stale tick must not clear the newer value that its own tick will pass on.
            if (m_HasValue && m_Id == id) {
                m_HasValue = false;
                this->observer.load()->OnNext(m_Latest);
            }
        }

        std::mutex m_Gate;
        ThrottleObservable* m_Parent;
        SerialDisposable* m_Timer;
        T m_Latest{};
        bool m_HasValue = false;
        uint64_t m_Id = 0;
    };

    IObservable<T>* m_Source;
    System::TimeSpan m_DueTime;
    IScheduler* m_Scheduler;
};

// Each value and the completion arrive `dueTime` later than from the source; an error arrives at once and
// drops what is still waiting.
template <class T>
class DelayObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(DelayObservable, OperatorObservableBase<T>)

public:
    DelayObservable(IObservable<T>* source, System::TimeSpan dueTime, IScheduler* scheduler)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source), m_DueTime(dueTime),
          m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* stopped = new BooleanDisposable();
        auto* sink = new Sink(this, observer, cancel, stopped);
        return new CompositeDisposable(stopped, m_Source->Subscribe(sink));
    }

private:
    class Sink final : public OperatorObserverBase<T, T> {
        using Base = OperatorObserverBase<T, T>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(DelayObservable* parent, IObserver<T>* observer, IDisposable* cancel, BooleanDisposable* stopped)
            : Base(observer, cancel), m_Parent(parent), m_Stopped(stopped) {}

        // Work for later values is due no earlier than that for earlier ones, and schedulers keep the order
        // of work due at one time, so delivery keeps the source's order.
        void OnNext(T value) override {
            Scheduler::Schedule(m_Parent->m_Scheduler, m_Parent->m_DueTime, [this, value] {
                std::lock_guard lock(m_Gate);
                if (!m_Stopped->get_IsDisposed()) {
                    this->observer.load()->OnNext(value);
                }
            });
        }
        void OnError(System::Exception* error) override {
            std::lock_guard lock(m_Gate);
            m_Stopped->Dispose();
            this->ForwardError(error);
        }
        void OnCompleted() override {
            Scheduler::Schedule(m_Parent->m_Scheduler, m_Parent->m_DueTime, [this] {
                std::lock_guard lock(m_Gate);
                if (!m_Stopped->get_IsDisposed()) {
                    this->ForwardCompleted();
                }
            });
        }

    private:
        std::recursive_mutex m_Gate;
        DelayObservable* m_Parent;
        BooleanDisposable* m_Stopped; // set by an error or by disposal: waiting work delivers nothing
    };

    IObservable<T>* m_Source;
    System::TimeSpan m_DueTime;
    IScheduler* m_Scheduler;
};

// Fails with System.TimeoutException when no call comes within `dueTime` of the subscription or of the
// previous value.
template <class T>
class TimeoutObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(TimeoutObservable, OperatorObservableBase<T>)

public:
    TimeoutObservable(IObservable<T>* source, System::TimeSpan dueTime, IScheduler* scheduler)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source), m_DueTime(dueTime),
          m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* timer = new SerialDisposable();
        auto* source = new SingleAssignmentDisposable();
        auto* sink = new Sink(this, observer, cancel, timer);
        sink->StartTimer(0);
        source->set_Disposable(m_Source->Subscribe(sink));
        return new CompositeDisposable(timer, source);
    }

private:
    class Sink final : public OperatorObserverBase<T, T> {
        using Base = OperatorObserverBase<T, T>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(TimeoutObservable* parent, IObserver<T>* observer, IDisposable* cancel, SerialDisposable* timer)
            : Base(observer, cancel), m_Parent(parent), m_Timer(timer) {}

        void StartTimer(uint64_t id) {
            m_Timer->set_Disposable(Scheduler::Schedule(m_Parent->m_Scheduler, m_Parent->m_DueTime, [this, id] {
                std::lock_guard lock(m_Gate);
                if (!m_Finished && m_Id == id) {
                    m_Finished = true;
                    auto* error = new System::TimeoutException();
                    error->SetMessage(System::String::NewUtf8("The operation has timed out."));
                    this->ForwardError(error);
                }
            }));
        }
        void OnNext(T value) override {
            uint64_t id = 0;
            {
                std::lock_guard lock(m_Gate);
                if (m_Finished) {
                    return;
                }
                id = ++m_Id;
                this->observer.load()->OnNext(value);
            }
            StartTimer(id);
        }
        void OnError(System::Exception* error) override {
            std::lock_guard lock(m_Gate);
            if (!m_Finished) {
                m_Finished = true;
                m_Timer->Dispose();
                this->ForwardError(error);
            }
        }
        void OnCompleted() override {
            std::lock_guard lock(m_Gate);
            if (!m_Finished) {
                m_Finished = true;
                m_Timer->Dispose();
                this->ForwardCompleted();
            }
        }

    private:
        std::recursive_mutex m_Gate;
        TimeoutObservable* m_Parent;
        SerialDisposable* m_Timer;
        uint64_t m_Id = 0;
        bool m_Finished = false;
    };

    IObservable<T>* m_Source;
    System::TimeSpan m_DueTime;
    IScheduler* m_Scheduler;
};

} // namespace Internal

namespace Observable {

template <class T>
IObservable<T>* Throttle(IObservable<T>* source, System::TimeSpan dueTime,
                         IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations()) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::ThrottleObservable<T>(source, dueTime, scheduler);
}

template <class T>
IObservable<T>* Delay(IObservable<T>* source, System::TimeSpan dueTime,
                      IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations()) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::DelayObservable<T>(source, dueTime, scheduler);
}

template <class T>
IObservable<T>* Timeout(IObservable<T>* source, System::TimeSpan dueTime,
                        IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations()) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::TimeoutObservable<T>(source, dueTime, scheduler);
}

} // namespace Observable

} // namespace Reactive
