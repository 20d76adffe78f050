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
    ObjectArray* Stop(System::Exception* failure) {
        std::lock_guard lock(gate);
        if (stopped) {
            return nullptr;
        }
        stopped = true;
        error = failure;
        ObjectArray* snapshot = observers;
        observers = nullptr;
        return snapshot;
    }

    // Lets `record` keep the value under the lock, then passes it to the observers of that moment;
    // drops it after a terminal call.
    template <class Record>
    void Next(T value, Record&& record) {
        ObjectArray* snapshot = nullptr;
        {
            std::lock_guard lock(gate);
            if (stopped) {
                return;
            }
            record(value);
            snapshot = observers;
        }
        ForEach(snapshot, [&](IObserver<T>* observer) { observer->OnNext(value); });
    }
    void Fail(System::Exception* failure) {
        RequireArgument(failure, "error");
        ForEach(Stop(failure), [&](IObserver<T>* observer) { observer->OnError(failure); });
    }
    // `finish` tells one observer of the completion.
    template <class Finish>
    void Complete(Finish&& finish) {
        ForEach(Stop(nullptr), finish);
    }
    static void Completed(IObserver<T>* observer) { observer->OnCompleted(); }

    // Under the lock: subscribes `observer` to the subject `owner` whose core is `Member`, or answers null
    // once the subject stopped.
    template <auto Member, class Owner>
    Subscription* Join(Owner* owner, IObserver<T>* observer) {
        if (stopped) {
            return nullptr;
        }
        auto* subscription = new Subscription(owner, &RemoveFrom<Owner, Member>, observer);
        Add(subscription);
        return subscription;
    }
    // After the lock, for an observer that came after the terminal call: repeats that call, the
    // completion through `finish`.
    template <class Finish>
    IDisposable* Late(IObserver<T>* observer, Finish&& finish) {
        if (error != nullptr) {
            observer->OnError(error);
        } else {
            finish(observer);
        }
        return Disposable::Empty();
    }

    std::recursive_mutex gate;
    ObjectArray* observers = nullptr;
    bool stopped = false;
    System::Exception* error = nullptr; // the terminal error; null after completion

private:
    template <class Owner, auto Member>
    static void RemoveFrom(System::Object* owner, Subscription* subscription) {
        (static_cast<Owner*>(owner)->*Member).RemoveLocked(subscription);
    }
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
        m_Core.Next(value, [](T) {});
    }
    void OnError(System::Exception* error) override { m_Core.Fail(error); }
    void OnCompleted() override { m_Core.Complete(&Core::Completed); }
    IDisposable* Subscribe(IObserver<T>* observer) override {
        Internal::RequireArgument(observer, "observer");
        {
            std::lock_guard lock(m_Core.gate);
            if (auto* subscription = m_Core.template Join<&Subject::m_Core>(this, observer)) {
                return subscription;
            }
        }
        return m_Core.Late(observer, &Core::Completed);
    }
    bool get_HasObservers() { return m_Core.Snapshot() != nullptr; }

private:
    Core m_Core;
};

} // namespace Reactive
