#pragma once

// Streams made from functions, values and time.

#include "Platform/Reactive/Observer.h"

namespace Reactive {

namespace Internal {

// Passes everything on and detaches after the first terminal call.
template <class T>
class PassObserver final : public OperatorObserverBase<T, T> {
    using Base = OperatorObserverBase<T, T>;
    SCRIPT_OBJECT(PassObserver, Base)

public:
    using OperatorObserverBase<T, T>::OperatorObserverBase;
    void OnNext(T value) override { this->observer.load()->OnNext(value); }
    void OnError(System::Exception* error) override { this->ForwardError(error); }
    void OnCompleted() override { this->ForwardCompleted(); }
};

template <class T, class F>
class CreateObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(CreateObservable, OperatorObservableBase<T>)

public:
    explicit CreateObservable(F subscribe) : OperatorObservableBase<T>(true), m_Subscribe(std::move(subscribe)) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* safe = new PassObserver<T>(observer, cancel);
        try {
            IDisposable* resource = Internal::Call(m_Subscribe, static_cast<IObserver<T>*>(safe));
            return resource ? resource : Disposable::Empty();
        } catch (const ScriptException& error) {
            safe->OnError(error.GetException());
            return Disposable::Empty();
        }
    }

private:
    F m_Subscribe;
};

template <class T>
class ReturnObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(ReturnObservable, OperatorObservableBase<T>)

public:
    ReturnObservable(T value, IScheduler* scheduler)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(scheduler)), m_Value(value),
          m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* safe = new PassObserver<T>(observer, cancel);
        if (m_Scheduler == Scheduler::Immediate()) {
            safe->OnNext(m_Value);
            safe->OnCompleted();
            return Disposable::Empty();
        }
        return Scheduler::Schedule(m_Scheduler, [safe, value = m_Value] {
            safe->OnNext(value);
            safe->OnCompleted();
        });
    }

private:
    T m_Value;
    IScheduler* m_Scheduler;
};

// Empty (no error) and Throw (an error): one terminal call on each subscription.
template <class T>
class TerminalObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(TerminalObservable, OperatorObservableBase<T>)

public:
    TerminalObservable(System::Exception* error, IScheduler* scheduler)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(scheduler)), m_Error(error),
          m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* safe = new PassObserver<T>(observer, cancel);
        auto signal = [safe, error = m_Error] {
            if (error != nullptr) {
                safe->OnError(error);
            } else {
                safe->OnCompleted();
            }
        };
        if (m_Scheduler == Scheduler::Immediate()) {
            signal();
            return Disposable::Empty();
        }
        return Scheduler::Schedule(m_Scheduler, signal);
    }

private:
    System::Exception* m_Error; // null for Empty
    IScheduler* m_Scheduler;
};

template <class T>
class NeverObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(NeverObservable, OperatorObservableBase<T>)

public:
    NeverObservable() : OperatorObservableBase<T>(false) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>*, IDisposable*) override { return Disposable::Empty(); }
};

template <class T, class F>
class DeferObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(DeferObservable, OperatorObservableBase<T>)

public:
    explicit DeferObservable(F factory) : OperatorObservableBase<T>(false), m_Factory(std::move(factory)) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* safe = new PassObserver<T>(observer, cancel);
        IObservable<T>* source = nullptr;
        try {
            source = ScriptNullCheck(Internal::Call(m_Factory));
        } catch (const ScriptException& error) {
            safe->OnError(error.GetException());
            return Disposable::Empty();
        }
        return source->Subscribe(safe);
    }

private:
    F m_Factory;
};

template <class T, class F>
class StartObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(StartObservable, OperatorObservableBase<T>)

public:
    StartObservable(F function, IScheduler* scheduler)
        : OperatorObservableBase<T>(false), m_Function(std::move(function)), m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* safe = new PassObserver<T>(observer, cancel);
        return Scheduler::Schedule(m_Scheduler, [this, safe] {
            T result{};
            try {
                if constexpr (std::is_same_v<T, Unit>) {
                    Internal::Call(m_Function);
                } else {
                    result = Internal::Call(m_Function);
                }
            } catch (const ScriptException& error) {
                safe->OnError(error.GetException());
                return;
            }
            safe->OnNext(result);
            safe->OnCompleted();
        });
    }

private:
    F m_Function;
    IScheduler* m_Scheduler;
};

// Timer: 0 after `dueTime`, then, with a period, 1, 2, ... every `period`.
class TimerObservable final : public OperatorObservableBase<int64_t> {
    SCRIPT_OBJECT(TimerObservable, OperatorObservableBase<int64_t>)

public:
    TimerObservable(Ticks dueTime, Ticks period, bool periodic, IScheduler* scheduler)
        : OperatorObservableBase<int64_t>(false), m_DueTime(dueTime), m_Period(period), m_Periodic(periodic),
          m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<int64_t>* observer, IDisposable* cancel) override;

private:
    Ticks m_DueTime;
    Ticks m_Period;
    bool m_Periodic;
    IScheduler* m_Scheduler;
};

} // namespace Internal

namespace Observable {

// A stream whose subscription runs `subscribe` (observer -> disposable, or null) with an observer that keeps
// the contract. An error raised by `subscribe` goes to the observer.
template <class T, class F>
IObservable<T>* Create(F subscribe) {
    Internal::RequireArgument(subscribe, "subscribe");
    return new Internal::CreateObservable<T, F>(std::move(subscribe));
}

// One value, then completion; at once on subscription unless a scheduler is given.
template <class T>
IObservable<T>* Return(T value, IScheduler* scheduler = Scheduler::Immediate()) {
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::ReturnObservable<T>(value, scheduler);
}

inline IObservable<Unit>* ReturnUnit() {
    return Return(Unit{});
}

template <class T>
IObservable<T>* Empty(IScheduler* scheduler = Scheduler::Immediate()) {
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::TerminalObservable<T>(nullptr, scheduler);
}

// Fails every subscription with the same `error`.
template <class T>
IObservable<T>* Throw(System::Exception* error, IScheduler* scheduler = Scheduler::Immediate()) {
    Internal::RequireArgument(error, "error");
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::TerminalObservable<T>(error, scheduler);
}

template <class T>
IObservable<T>* Never() {
    return new Internal::NeverObservable<T>();
}

// Calls `factory` (-> stream) on each subscription and subscribes to its stream; an error raised by the
// factory, or a null stream, fails the subscription.
template <class T, class F>
IObservable<T>* Defer(F factory) {
    Internal::RequireArgument(factory, "observableFactory");
    return new Internal::DeferObservable<T, F>(std::move(factory));
}

// Runs `function` (-> T; for Unit, without result) on `scheduler` for each subscription, then delivers its
// result and completes, or fails with its error. Nothing runs before subscription.
template <class T, class F>
IObservable<T>* Start(F function, IScheduler* scheduler = DefaultSchedulers::AsyncConversions()) {
    Internal::RequireArgument(function, "function");
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::StartObservable<T, F>(std::move(function), scheduler);
}

// 0 once, `dueTime` after subscription.
IObservable<int64_t>* Timer(Ticks dueTime, IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations());
// 0 after `dueTime`, then 1, 2, ... each `period` later.
IObservable<int64_t>* Timer(Ticks dueTime, Ticks period,
                            IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations());
// 0, 1, 2, ... each `period` after the previous one.
IObservable<int64_t>* Interval(Ticks period, IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations());

} // namespace Observable

} // namespace Reactive
