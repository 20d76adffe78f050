#pragma once

#include "Platform/Reactive/Subject.h"

namespace Reactive {

// Keeps only the last value and delivers it, then the completion, when the subject completes; an observer
// that comes after the completion gets the same value and completion at once. An error drops the value.
template <class T>
class AsyncSubject final : public System::Object, public ISubject<T> {
    SCRIPT_OBJECT(AsyncSubject, System::Object)
    using Core = Internal::SubjectCore<T>;

public:
    void OnNext(T value) override {
        std::lock_guard lock(m_Core.gate);
        if (!m_Core.stopped) {
            m_HasValue = true;
            m_Value = value;
        }
    }
    void OnError(System::Exception* error) override {
        Internal::RequireArgument(error, "error");
        bool running = false;
        Core::ForEach(m_Core.Stop(error, running), [&](IObserver<T>* observer) { observer->OnError(error); });
    }
    void OnCompleted() override {
        bool running = false;
        Internal::ObjectArray* snapshot = m_Core.Stop(nullptr, running);
        Core::ForEach(snapshot, [this](IObserver<T>* observer) { Finish(observer); });
    }
    IDisposable* Subscribe(IObserver<T>* observer) override {
        Internal::RequireArgument(observer, "observer");
        {
            std::lock_guard lock(m_Core.gate);
            if (!m_Core.stopped) {
                auto* subscription = new typename Core::Subscription(this, &Unsubscribe, observer);
                m_Core.Add(subscription);
                return subscription;
            }
        }
        if (m_Core.error != nullptr) {
            observer->OnError(m_Core.error);
        } else {
            Finish(observer);
        }
        return Disposable::Empty();
    }

    bool get_IsCompleted() {
        std::lock_guard lock(m_Core.gate);
        return m_Core.stopped;
    }
    // The last value; raises the error after a failure and InvalidOperationException before completion
    // or when the subject completed without a value.
    T get_Value() {
        std::lock_guard lock(m_Core.gate);
        if (m_Core.error != nullptr) {
            ScriptRaise(m_Core.error);
        }
        if (!m_Core.stopped) {
            Internal::RaiseInvalidOperation("AsyncSubject is not completed yet");
        }
        if (!m_HasValue) {
            Internal::RaiseInvalidOperation("Sequence contains no elements.");
        }
        return m_Value;
    }

private:
    void Finish(IObserver<T>* observer) {
        if (m_HasValue) {
            observer->OnNext(m_Value);
        }
        observer->OnCompleted();
    }
    static void Unsubscribe(System::Object* owner, typename Core::Subscription* subscription) {
        static_cast<AsyncSubject*>(owner)->m_Core.RemoveLocked(subscription);
    }

    Core m_Core;
    bool m_HasValue = false;
    T m_Value{};
};

} // namespace Reactive
