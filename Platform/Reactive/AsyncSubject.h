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
    void OnError(System::Exception* error) override { m_Core.Fail(error); }
    void OnCompleted() override {
        m_Core.Complete([this](IObserver<T>* observer) { Finish(observer); });
    }
    IDisposable* Subscribe(IObserver<T>* observer) override {
        Internal::RequireArgument(observer, "observer");
        {
            std::lock_guard lock(m_Core.gate);
            if (auto* subscription = m_Core.template Join<&AsyncSubject::m_Core>(this, observer)) {
                return subscription;
            }
        }
        return m_Core.Late(observer, [this](IObserver<T>* late) { Finish(late); });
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

    Core m_Core;
    bool m_HasValue = false;
    T m_Value{};
};

} // namespace Reactive
