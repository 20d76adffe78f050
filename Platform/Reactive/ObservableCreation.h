#pragma once

// Streams made from functions, values and time.

#include "Platform/Reactive/Observer.h"

#include "Platform/ScriptRuntime/System/Action.h"

#include <type_traits>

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
    TimerObservable(System::TimeSpan dueTime, System::TimeSpan period, bool periodic, IScheduler* scheduler)
        : OperatorObservableBase<int64_t>(false), m_DueTime(dueTime), m_Period(period), m_Periodic(periodic),
          m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<int64_t>* observer, IDisposable* cancel) override;

private:
    System::TimeSpan m_DueTime;
    System::TimeSpan m_Period;
    bool m_Periodic;
    IScheduler* m_Scheduler;
};

// The delegate through which an event adapter passes the event's value on: Action<T>, or Action for a
// Unit stream.
template <class T>
using EventPasser = std::conditional_t<std::is_same_v<T, Unit>, System::Action<>, System::Action<T>>;

// Each subscription makes its own handler (`conversion` from the passer delegate to the event's handler
// type), adds it, and removes that same handler when disposed. The event has no end of its own.
template <class T, class H, class Conversion, class Add, class Remove>
class FromEventObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(FromEventObservable, OperatorObservableBase<T>)

public:
    FromEventObservable(Conversion conversion, Add addHandler, Remove removeHandler)
        : OperatorObservableBase<T>(false), m_Conversion(std::move(conversion)), m_AddHandler(std::move(addHandler)),
          m_RemoveHandler(std::move(removeHandler)) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* safe = new PassObserver<T>(observer, cancel);
        EventPasser<T>* passer = nullptr;
        if constexpr (std::is_same_v<T, Unit>) {
            passer = System::Action<>::New([safe] { safe->OnNext(Unit{}); });
        } else {
            passer = System::Action<T>::New([safe](T value) { safe->OnNext(value); });
        }
        H* handler = nullptr;
        try {
            handler = ScriptNullCheck(Internal::Call(m_Conversion, passer));
            Internal::Call(m_AddHandler, handler);
        } catch (const ScriptException& error) {
            safe->OnError(error.GetException());
            return Disposable::Empty();
        }
        return Disposable::Create([this, handler] { Internal::Call(m_RemoveHandler, handler); });
    }

private:
    Conversion m_Conversion;
    Add m_AddHandler;
    Remove m_RemoveHandler;
};

// The conversion of the adapters whose handler is the passer delegate itself.
template <class T>
struct SamePasser {
    EventPasser<T>* operator()(EventPasser<T>* passer) const { return passer; }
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

// A stream of an event that takes handlers of delegate type `H`: `conversion` (Action<T> -> H) makes each
// subscription's handler from the delegate that passes a value on, `addHandler` (H -> nothing) adds it to
// the event and `removeHandler` (H -> nothing) takes it off again when the subscription is disposed. Each
// may be a delegate or a C++ callable. An error raised by `conversion` or `addHandler` fails the
// subscription; a null handler is a NullReferenceException.
template <class H, class T, class Conversion, class Add, class Remove>
IObservable<T>* FromEvent(Conversion conversion, Add addHandler, Remove removeHandler) {
    Internal::RequireArgument(conversion, "conversion");
    Internal::RequireArgument(addHandler, "addHandler");
    Internal::RequireArgument(removeHandler, "removeHandler");
    return new Internal::FromEventObservable<T, H, Conversion, Add, Remove>(
        std::move(conversion), std::move(addHandler), std::move(removeHandler));
}

// A Unit value for each raise of an event of handler type `H`; `conversion` takes an Action.
template <class H, class Conversion, class Add, class Remove>
IObservable<Unit>* FromEvent(Conversion conversion, Add addHandler, Remove removeHandler) {
    return FromEvent<H, Unit>(std::move(conversion), std::move(addHandler), std::move(removeHandler));
}

// The value of each raise of an event whose handlers are Action<T>.
template <class T, class Add, class Remove>
IObservable<T>* FromEvent(Add addHandler, Remove removeHandler) {
    return FromEvent<System::Action<T>, T>(Internal::SamePasser<T>(), std::move(addHandler), std::move(removeHandler));
}

// A Unit value for each raise of an event whose handlers are Action.
template <class Add, class Remove>
IObservable<Unit>* FromEvent(Add addHandler, Remove removeHandler) {
    return FromEvent<System::Action<>, Unit>(Internal::SamePasser<Unit>(), std::move(addHandler),
                                             std::move(removeHandler));
}

// 0 once, `dueTime` after subscription.
IObservable<int64_t>* Timer(System::TimeSpan dueTime, IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations());
// 0 after `dueTime`, then 1, 2, ... each `period` later.
IObservable<int64_t>* Timer(System::TimeSpan dueTime, System::TimeSpan period,
                            IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations());
// 0, 1, 2, ... each `period` after the previous one.
IObservable<int64_t>* Interval(System::TimeSpan period,
                               IScheduler* scheduler = DefaultSchedulers::TimeBasedOperations());

} // namespace Observable

} // namespace Reactive
