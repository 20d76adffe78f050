#pragma once

#include "Platform/Reactive/Disposable.h"
#include "Platform/Reactive/IObservable.h"

#include <mutex>

namespace Reactive {

namespace Internal {

// One observer of a subject; disposing it unsubscribes. Subjects keep these in an immutable array, so
// that a notification walks the observers of its moment without holding the subject's lock.
template <class T>
class SubjectSubscription final : public System::Object, public IDisposable {
    SCRIPT_OBJECT(SubjectSubscription, System::Object)

public:
    using Remove = void (*)(System::Object* owner, SubjectSubscription* subscription);
    SubjectSubscription(System::Object* owner, Remove remove, IObserver<T>* observer)
        : m_Owner(owner), m_Remove(remove), m_Observer(observer) {}

    void Dispose() override {
        if (System::Object* owner = m_Owner.exchange(nullptr)) {
            m_Remove(owner, this);
        }
    }
    IObserver<T>* GetObserver() const { return m_Observer; }

private:
    std::atomic<System::Object*> m_Owner;
    Remove m_Remove;
    IObserver<T>* m_Observer;
};

// The observer list and terminal state every subject shares. The derived subject decides what a new
// observer receives first (under the lock) and what a terminal call delivers.
template <class T>
class SubjectCore {
public:
    using Subscription = SubjectSubscription<T>;

    // The observers of this moment, in subscription order.
    ObjectArray* Snapshot() {
        std::lock_guard lock(gate);
        return observers;
    }
    template <class F>
    static void ForEach(ObjectArray* snapshot, F&& action) {
        for (System::Object* entry : ArrayRange(snapshot)) {
            action(static_cast<Subscription*>(entry)->GetObserver());
        }
    }
    struct ArrayRange {
        explicit ArrayRange(ObjectArray* array) : array(array) {}
        System::Object** begin() const { return array ? array->begin() : nullptr; }
        System::Object** end() const { return array ? array->end() : nullptr; }
        ObjectArray* array;
    };

    void Add(Subscription* subscription) { observers = ArrayWith(observers, subscription); }
    void RemoveLocked(Subscription* subscription) {
        std::lock_guard lock(gate);
        observers = ArrayWithout(observers, subscription);
    }
    // Marks the subject stopped and answers the observers to tell, or null when it had stopped already.
    ObjectArray* Stop(System::Exception* failure, bool& wasRunning) {
        std::lock_guard lock(gate);
        wasRunning = !stopped;
        if (!wasRunning) {
            return nullptr;
        }
        stopped = true;
        error = failure;
        ObjectArray* snapshot = observers;
        observers = nullptr;
        return snapshot;
    }

    std::recursive_mutex gate;
    ObjectArray* observers = nullptr;
    bool stopped = false;
    System::Exception* error = nullptr; // the terminal error; null after completion
};

} // namespace Internal

// Passes every call to the observers subscribed at that moment. After a terminal call it delivers nothing
// more: later values are dropped and a late subscriber gets the terminal call at once.
template <class T>
class Subject final : public System::Object, public ISubject<T> {
    SCRIPT_OBJECT(Subject, System::Object)
    using Core = Internal::SubjectCore<T>;

public:
    void OnNext(T value) override {
        Core::ForEach(m_Core.Snapshot(), [&](IObserver<T>* observer) { observer->OnNext(value); });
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
            observer->OnCompleted();
        }
        return Disposable::Empty();
    }
    bool get_HasObservers() { return m_Core.Snapshot() != nullptr; }

private:
    static void Unsubscribe(System::Object* owner, typename Core::Subscription* subscription) {
        static_cast<Subject*>(owner)->m_Core.RemoveLocked(subscription);
    }

    Core m_Core;
};

} // namespace Reactive
