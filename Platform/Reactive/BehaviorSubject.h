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
        m_Core.Next(value, [this](T kept) { m_Value = kept; });
    }
    void OnError(System::Exception* error) override { m_Core.Fail(error); }
    void OnCompleted() override { m_Core.Complete(&Core::Completed); }
    IDisposable* Subscribe(IObserver<T>* observer) override {
        Internal::RequireArgument(observer, "observer");
        {
            // The current value goes out under the lock, so that no newer value overtakes it.
            std::lock_guard lock(m_Core.gate);
            if (auto* subscription = m_Core.template Join<&BehaviorSubject::m_Core>(this, observer)) {
                observer->OnNext(m_Value);
                return subscription;
            }
        }
        return m_Core.Late(observer, &Core::Completed);
    }
    bool get_HasObservers() { return m_Core.Snapshot() != nullptr; }

private:
    Core m_Core;
    T m_Value;
};

} // namespace Reactive
