#pragma once

#include "Platform/Reactive/Disposable.h"
#include "Platform/Reactive/IObservable.h"
#include "Platform/Reactive/IScheduler.h"

#include <atomic>

namespace Reactive {

// Ignores everything; stands in for the downstream observer once an operator has stopped.
template <class T>
class EmptyObserver final : public System::Object, public IObserver<T> {
    SCRIPT_OBJECT(EmptyObserver, System::Object)

public:
    static EmptyObserver* Instance() {
        static EmptyObserver* const instance = new EmptyObserver();
        return instance;
    }
    void OnCompleted() override {}
    void OnError(System::Exception*) override {}
    void OnNext(T) override {}
};

namespace Internal {

struct NoAction {
    template <class... A>
    void operator()(A&&...) const {}
};

// The error handler of a Subscribe without one: the error is raised where it was delivered, never lost.
struct RaiseError {
    void operator()(System::Exception* error) const { ScriptRaise(error); }
};

} // namespace Internal

// An observer from three handlers (delegates or C++ callables). It keeps the contract for its handlers:
// nothing reaches them after the first terminal call.
template <class T, class OnNextF, class OnErrorF, class OnCompletedF>
class AnonymousObserver final : public System::Object, public IObserver<T> {
    SCRIPT_OBJECT(AnonymousObserver, System::Object)

public:
    AnonymousObserver(OnNextF onNext, OnErrorF onError, OnCompletedF onCompleted)
        : m_OnNext(std::move(onNext)), m_OnError(std::move(onError)), m_OnCompleted(std::move(onCompleted)) {}

    void OnNext(T value) override {
        if (!m_Stopped.load()) {
            Internal::Call(m_OnNext, value);
        }
    }
    void OnError(System::Exception* error) override {
        if (!m_Stopped.exchange(true)) {
            Internal::Call(m_OnError, error);
        }
    }
    void OnCompleted() override {
        if (!m_Stopped.exchange(true)) {
            Internal::Call(m_OnCompleted);
        }
    }

private:
    std::atomic<bool> m_Stopped{false};
    OnNextF m_OnNext;
    OnErrorF m_OnError;
    OnCompletedF m_OnCompleted;
};

namespace Observer {

template <class T, class OnNextF, class OnErrorF = Internal::RaiseError, class OnCompletedF = Internal::NoAction>
IObserver<T>* Create(OnNextF onNext, OnErrorF onError = {}, OnCompletedF onCompleted = {}) {
    Internal::RequireArgument(onNext, "onNext");
    Internal::RequireArgument(onError, "onError");
    Internal::RequireArgument(onCompleted, "onCompleted");
    return new AnonymousObserver<T, OnNextF, OnErrorF, OnCompletedF>(std::move(onNext), std::move(onError),
                                                                     std::move(onCompleted));
}

} // namespace Observer

// Subscribes handlers to `source`. Without an error handler an error is raised where it is delivered.
template <class T, class OnNextF, class OnErrorF = Internal::RaiseError, class OnCompletedF = Internal::NoAction>
IDisposable* Subscribe(IObservable<T>* source, OnNextF onNext, OnErrorF onError = {}, OnCompletedF onCompleted = {}) {
    Internal::RequireArgument(source, "source");
    return source->Subscribe(Observer::Create<T>(std::move(onNext), std::move(onError), std::move(onCompleted)));
}

// Base of the library's operator streams. Subscribe hands SubscribeCore the downstream observer and the
// handle it returns to the subscriber; a stream that must subscribe on the current-thread scheduler does so
// through the trampoline when none runs on this thread.
template <class T>
class OperatorObservableBase : public System::Object, public IObservable<T> {
    SCRIPT_OBJECT(OperatorObservableBase, System::Object)

public:
    explicit OperatorObservableBase(bool isRequiredSubscribeOnCurrentThread)
        : m_IsRequiredSubscribeOnCurrentThread(isRequiredSubscribeOnCurrentThread) {}

    bool IsRequiredSubscribeOnCurrentThread() const { return m_IsRequiredSubscribeOnCurrentThread; }

    IDisposable* Subscribe(IObserver<T>* observer) final {
        Internal::RequireArgument(observer, "observer");
        auto* subscription = new SingleAssignmentDisposable();
        if (m_IsRequiredSubscribeOnCurrentThread && Scheduler::IsCurrentThreadScheduleRequired()) {
            Scheduler::Schedule(Scheduler::CurrentThread(), [this, observer, subscription] {
                subscription->set_Disposable(SubscribeCore(observer, subscription));
            });
        } else {
            subscription->set_Disposable(SubscribeCore(observer, subscription));
        }
        return subscription;
    }

protected:
    virtual IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) = 0;

private:
    bool m_IsRequiredSubscribeOnCurrentThread;
};

// Whether a stream must be subscribed through the current-thread trampoline.
template <class T>
bool IsRequiredSubscribeOnCurrentThread(IObservable<T>* source) {
    auto* base = dynamic_cast<OperatorObservableBase<T>*>(source);
    return base != nullptr && base->IsRequiredSubscribeOnCurrentThread();
}
inline bool IsRequiredSubscribeOnCurrentThread(IScheduler* scheduler) {
    return scheduler == Scheduler::CurrentThread();
}

// Base of the library's operator observers: `observer` is the downstream observer and `cancel` the
// subscriber's handle. Dispose detaches the downstream observer (later calls go nowhere) and disposes
// `cancel`; operators call it right after passing on a terminal call, which keeps the contract downstream.
template <class TSource, class TResult>
class OperatorObserverBase : public System::Object, public IObserver<TSource>, public IDisposable {
    SCRIPT_OBJECT(OperatorObserverBase, System::Object)

public:
    OperatorObserverBase(IObserver<TResult>* observer, IDisposable* cancel) : observer(observer), cancel(cancel) {}

    void Dispose() override {
        observer.store(EmptyObserver<TResult>::Instance());
        if (IDisposable* target = cancel.exchange(nullptr)) {
            target->Dispose();
        }
    }

protected:
    // Passes a terminal call on, then detaches, also when the downstream observer raises.
    void ForwardError(System::Exception* error) {
        try {
            observer.load()->OnError(error);
        } catch (...) {
            Dispose();
            throw;
        }
        Dispose();
    }
    void ForwardCompleted() {
        try {
            observer.load()->OnCompleted();
        } catch (...) {
            Dispose();
            throw;
        }
        Dispose();
    }

    std::atomic<IObserver<TResult>*> observer;
    std::atomic<IDisposable*> cancel;
};

} // namespace Reactive
