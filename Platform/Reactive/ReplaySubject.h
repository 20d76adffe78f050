#pragma once

#include "Platform/Reactive/Subject.h"

#include <limits>

namespace Reactive {

// Records the values it receives (the last `bufferSize` of them) and replays them to each new observer
// before passing on live ones; after a terminal call a late observer gets the replay, then that call.
template <class T>
class ReplaySubject final : public System::Object, public ISubject<T> {
    SCRIPT_OBJECT(ReplaySubject, System::Object)
    using Core = Internal::SubjectCore<T>;

public:
    explicit ReplaySubject(int32_t bufferSize = std::numeric_limits<int32_t>::max()) : m_BufferSize(bufferSize) {
        if (bufferSize < 0) {
            ScriptThrow<System::ArgumentOutOfRangeException>("The buffer size must not be negative.", "bufferSize");
        }
    }

    void OnNext(T value) override {
        m_Core.Next(value, [this](T kept) { Append(kept); });
    }
    void OnError(System::Exception* error) override { m_Core.Fail(error); }
    void OnCompleted() override { m_Core.Complete(&Core::Completed); }
    IDisposable* Subscribe(IObserver<T>* observer) override {
        Internal::RequireArgument(observer, "observer");
        {
            // The replay goes out under the lock, so that no live value overtakes it.
            std::lock_guard lock(m_Core.gate);
            for (auto* node = m_Buffer.head; node != nullptr; node = node->next) {
                observer->OnNext(node->value);
            }
            if (auto* subscription = m_Core.template Join<&ReplaySubject::m_Core>(this, observer)) {
                return subscription;
            }
        }
        // Stopped for good: the buffer no longer changes, so the terminal call needs no lock.
        return m_Core.Late(observer, &Core::Completed);
    }

private:
    void Append(T value) {
        if (m_BufferSize == 0) {
            return;
        }
        m_Buffer.Push(value);
        if (m_Buffer.count > m_BufferSize) {
            m_Buffer.Pop();
        }
    }

    Core m_Core;
    int32_t m_BufferSize;
    Internal::ValueQueue<T> m_Buffer; // oldest first
};

} // namespace Reactive
