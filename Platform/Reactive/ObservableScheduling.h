#pragma once

// Moving a stream's calls or its subscription onto a scheduler, and sharing one subscription.

#include "Platform/Reactive/ObservableCreation.h"
#include "Platform/Reactive/Subject.h"

#include <mutex>

namespace Reactive {

namespace Internal {

// One call of a stream, kept for later delivery.
template <class T>
struct Notification {
    enum class Kind : int32_t { Next, Error, Completed } kind = Kind::Next;
    T value{};
    System::Exception* error = nullptr;
};

// Delivers the source's calls on the scheduler in their order; at most one drain is scheduled at a time,
// so calls never overlap even on a scheduler with many threads.
template <class T>
class ObserveOnObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(ObserveOnObservable, OperatorObservableBase<T>)

public:
    ObserveOnObservable(IObservable<T>* source, IScheduler* scheduler)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source),
          m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* drain = new SerialDisposable();
        auto* source = new SingleAssignmentDisposable();
        auto* group = new CompositeDisposable(source, drain);
        auto* sink = new Sink(m_Scheduler, observer, cancel, drain);
        source->set_Disposable(m_Source->Subscribe(sink));
        return group;
    }

private:
    class Sink final : public OperatorObserverBase<T, T> {
        using Base = OperatorObserverBase<T, T>;
        using Entry = Notification<T>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(IScheduler* scheduler, IObserver<T>* observer, IDisposable* cancel, SerialDisposable* drain)
            : Base(observer, cancel), m_Scheduler(scheduler), m_Drain(drain) {}
        void OnNext(T value) override { Enqueue(Entry{Entry::Kind::Next, value, nullptr}); }
        void OnError(System::Exception* error) override { Enqueue(Entry{Entry::Kind::Error, T{}, error}); }
        void OnCompleted() override { Enqueue(Entry{Entry::Kind::Completed, T{}, nullptr}); }

    private:
        void Enqueue(const Entry& entry) {
            {
                std::lock_guard lock(m_Gate);
                m_Queue.Push(entry);
                if (m_Draining) {
                    return;
                }
                m_Draining = true;
            }
            m_Drain->set_Disposable(Scheduler::Schedule(m_Scheduler, [this] { Drain(); }));
        }
        void Drain() {
            for (;;) {
                Entry entry;
                {
                    std::lock_guard lock(m_Gate);
                    if (m_Queue.IsEmpty()) {
                        m_Draining = false;
                        return;
                    }
                    entry = m_Queue.Pop();
                }
                switch (entry.kind) {
                    case Entry::Kind::Next:
                        this->observer.load()->OnNext(entry.value);
                        break;
                    case Entry::Kind::Error:
                        this->ForwardError(entry.error);
                        return;
                    case Entry::Kind::Completed:
                        this->ForwardCompleted();
                        return;
                }
            }
        }

        std::mutex m_Gate;
        IScheduler* m_Scheduler;
        SerialDisposable* m_Drain; // the scheduled drain; disposing the subscription cancels it
        ValueQueue<Entry> m_Queue;
        bool m_Draining = false;
    };

    IObservable<T>* m_Source;
    IScheduler* m_Scheduler;
};

template <class T>
class SubscribeOnObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(SubscribeOnObservable, OperatorObservableBase<T>)

public:
    SubscribeOnObservable(IObservable<T>* source, IScheduler* scheduler)
        : OperatorObservableBase<T>(false), m_Source(source), m_Scheduler(scheduler) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        // Until the scheduled subscription has run, disposing cancels it; afterwards it ends the source's.
        auto* slot = new SerialDisposable();
        SubscribeInto(slot, [&] {
            return Scheduler::Schedule(m_Scheduler, [this, observer, cancel, slot] {
                slot->set_Disposable(m_Source->Subscribe(new PassObserver<T>(observer, cancel)));
            });
        });
        return slot;
    }

private:
    IObservable<T>* m_Source;
    IScheduler* m_Scheduler;
};

} // namespace Internal

// A stream whose one subscription to its source is made by Connect and shared by its observers.
template <class T>
class IConnectableObservable : public IObservable<T> {
    SCRIPT_INTERFACE(IConnectableObservable)

public:
    // Subscribes to the source unless connected already; disposing the handle ends that connection.
    virtual IDisposable* Connect() = 0;
};

// Observers subscribe to a subject; Connect subscribes the subject to the source.
template <class T>
class ConnectableObservable final : public System::Object, public IConnectableObservable<T> {
    SCRIPT_OBJECT(ConnectableObservable, System::Object)

public:
    ConnectableObservable(IObservable<T>* source, ISubject<T>* subject) : m_Source(source), m_Subject(subject) {}

    IDisposable* Subscribe(IObserver<T>* observer) override { return m_Subject->Subscribe(observer); }
    IDisposable* Connect() override {
        std::lock_guard lock(m_Gate);
        if (m_Connection == nullptr) {
            IDisposable* subscription = m_Source->Subscribe(m_Subject);
            m_Connection = Disposable::Create([this, subscription] {
                subscription->Dispose();
                std::lock_guard inner(m_Gate);
                m_Connection = nullptr;
            });
        }
        return m_Connection;
    }

private:
    std::recursive_mutex m_Gate;
    IObservable<T>* m_Source;
    ISubject<T>* m_Subject;
    IDisposable* m_Connection = nullptr; // null while not connected
};

namespace Observable {

// The source's calls delivered on `scheduler`, in order.
template <class T>
IObservable<T>* ObserveOn(IObservable<T>* source, IScheduler* scheduler) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::ObserveOnObservable<T>(source, scheduler);
}

// Subscribes to the source from work on `scheduler`; disposing before that work ran cancels it.
template <class T>
IObservable<T>* SubscribeOn(IObservable<T>* source, IScheduler* scheduler) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(scheduler, "scheduler");
    return new Internal::SubscribeOnObservable<T>(source, scheduler);
}

// One shared subscription to the source, made by Connect, through a plain subject.
template <class T>
IConnectableObservable<T>* Publish(IObservable<T>* source) {
    Internal::RequireArgument(source, "source");
    return new ConnectableObservable<T>(source, new Subject<T>());
}

} // namespace Observable

} // namespace Reactive
