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
        Internal::ObjectArray* snapshot = nullptr;
        {
            std::lock_guard lock(m_Core.gate);
            if (m_Core.stopped) {
                return;
            }
            Append(value);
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
        // The replay goes out under the lock, so that no live value overtakes it.
        std::lock_guard lock(m_Core.gate);
        for (auto* node = m_Buffer.head; node != nullptr; node = node->next) {
            observer->OnNext(node->value);
        }
        if (!m_Core.stopped) {
            auto* subscription = new typename Core::Subscription(this, &Unsubscribe, observer);
            m_Core.Add(subscription);
            return subscription;
        }
        if (m_Core.error != nullptr) {
            observer->OnError(m_Core.error);
        } else {
            observer->OnCompleted();
        }
        return Disposable::Empty();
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
    static void Unsubscribe(System::Object* owner, typename Core::Subscription* subscription) {
        static_cast<ReplaySubject*>(owner)->m_Core.RemoveLocked(subscription);
    }

    Core m_Core;
    int32_t m_BufferSize;
    Internal::ValueQueue<T> m_Buffer; // oldest first
};

} // namespace Reactive
