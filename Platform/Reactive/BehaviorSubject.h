#pragma once

#include "Platform/Reactive/Subject.h"

namespace Reactive {

// A subject with a current value: each new observer gets the current value first. After completion a late
// observer gets only the completion; after an error, only the error.
template <class T>
class BehaviorSubject final : public System::Object, public ISubject<T> {
    SCRIPT_OBJECT(BehaviorSubject, System::Object)
    using Core = Internal::SubjectCore<T>;

public:
    explicit BehaviorSubject(T initial) : m_Value(initial) {}

    // The current value; raises the subject's error after it failed.
    T get_Value() {
        std::lock_guard lock(m_Core.gate);
        if (m_Core.error != nullptr) {
            ScriptRaise(m_Core.error);
        }
        return m_Value;
    }

    void OnNext(T value) override {
        Internal::ObjectArray* snapshot = nullptr;
        {
            std::lock_guard lock(m_Core.gate);
            if (m_Core.stopped) {
                return;
            }
            m_Value = value;
            snapshot = m_Core.observers;
        }
        Core::ForEach(snapshot, [&](IObserver<T>* observer) { observer->OnNext(value); });
    }
    void OnError(System::Exception* error) override {
        Internal::RequireArgument(error, "error");
        bool running = false;
        Core::ForEach(m_Core.Stop(error, running), [&](IObserver<T>* observer) { observer->OnError(error); });
    }
    void OnCompleted() override {
        bool running = false;
        Core::ForEach(m_Core.Stop(nullptr, running), [](IObserver<T>* observer) { observer->OnCompleted(); });
    }
    IDisposable* Subscribe(IObserver<T>* observer) override {
        Internal::RequireArgument(observer, "observer");
        {
            // The current value goes out under the lock, so that no newer value overtakes it.
            std::lock_guard lock(m_Core.gate);
            if (!m_Core.stopped) {
                auto* subscription = new typename Core::Subscription(this, &Unsubscribe, observer);
                m_Core.Add(subscription);
                observer->OnNext(m_Value);
                return subscription;
            }
        }
        if (m_Core.error != nullptr) {
            observer->OnError(m_Core.error);
        } else {
            observer->OnCompleted();
        }
        return Disposable::Empty();
    }
    bool get_HasObservers() { return m_Core.Snapshot() != nullptr; }

private:
    static void Unsubscribe(System::Object* owner, typename Core::Subscription* subscription) {
        static_cast<BehaviorSubject*>(owner)->m_Core.RemoveLocked(subscription);
    }

    Core m_Core;
    T m_Value;
};

} // namespace Reactive
