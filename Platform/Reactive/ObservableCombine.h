#pragma once

// Streams of streams flattened: Merge, Concat and SelectMany.

#include "Platform/Reactive/ObservableOperators.h"

#include "Platform/ScriptRuntime/ScriptImage.h"

#include <limits>
#include <mutex>

namespace Reactive {

namespace Internal {

// Subscribes the inner streams as they arrive, at most `maxConcurrent` at once (the rest wait in arrival
// order), and passes their values on one at a time. Completes when the outer stream and every inner one
// have completed; the first error of any of them fails the whole.
template <class T>
class MergeObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(MergeObservable, OperatorObservableBase<T>)

public:
    MergeObservable(IObservable<IObservable<T>*>* sources, int32_t maxConcurrent)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(sources)), m_Sources(sources),
          m_MaxConcurrent(maxConcurrent) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* group = new CompositeDisposable();
        auto* outer = new Outer(this, observer, cancel, group);
        auto* outerHandle = new SingleAssignmentDisposable();
        group->Add(outerHandle);
        outerHandle->set_Disposable(m_Sources->Subscribe(outer));
        return group;
    }

private:
    class Outer final : public OperatorObserverBase<IObservable<T>*, T> {
        using Base = OperatorObserverBase<IObservable<T>*, T>;
        SCRIPT_OBJECT(Outer, Base)

    public:
        Outer(MergeObservable* parent, IObserver<T>* observer, IDisposable* cancel, CompositeDisposable* group)
            : Base(observer, cancel), m_Parent(parent), m_Group(group) {}

        void OnNext(IObservable<T>* inner) override {
            {
                std::lock_guard lock(m_Gate);
                if (m_Active >= m_Parent->m_MaxConcurrent) {
                    m_Waiting.Push(inner);
                    return;
                }
                ++m_Active;
            }
            SubscribeInner(inner);
        }
        void OnError(System::Exception* error) override {
            std::lock_guard lock(m_Gate);
            this->ForwardError(error);
        }
        void OnCompleted() override {
            std::lock_guard lock(m_Gate);
            m_OuterDone = true;
            if (m_Active == 0) {
                this->ForwardCompleted();
            }
        }

        void InnerNext(T value) {
            std::lock_guard lock(m_Gate);
            this->observer.load()->OnNext(value);
        }
        void InnerError(System::Exception* error) {
            std::lock_guard lock(m_Gate);
            this->ForwardError(error);
        }
        void InnerCompleted(IDisposable* handle) {
            m_Group->Remove(handle);
            IObservable<T>* next = nullptr;
            {
                std::lock_guard lock(m_Gate);
                if (!m_Waiting.IsEmpty()) {
                    next = m_Waiting.Pop();
                } else {
                    --m_Active;
                    if (m_Active == 0 && m_OuterDone) {
                        this->ForwardCompleted();
                    }
                }
            }
            if (next != nullptr) {
                SubscribeInner(next);
            }
        }

    private:
        void SubscribeInner(IObservable<T>* inner) {
            if (inner == nullptr) {
                InnerError(ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "NullReferenceException",
                                                   "A merged stream is null."));
                return;
            }
            auto* handle = new SingleAssignmentDisposable();
            m_Group->Add(handle);
            handle->set_Disposable(inner->Subscribe(new Inner(this, handle)));
        }

        std::recursive_mutex m_Gate; // serialises the calls downstream
        MergeObservable* m_Parent;
        CompositeDisposable* m_Group;
        ValueQueue<IObservable<T>*> m_Waiting;
        int32_t m_Active = 0;
        bool m_OuterDone = false;
    };

    class Inner final : public System::Object, public IObserver<T> {
        SCRIPT_OBJECT(Inner, System::Object)

    public:
        Inner(Outer* outer, IDisposable* handle) : m_Outer(outer), m_Handle(handle) {}
        void OnNext(T value) override { m_Outer->InnerNext(value); }
        void OnError(System::Exception* error) override { m_Outer->InnerError(error); }
        void OnCompleted() override { m_Outer->InnerCompleted(m_Handle); }

    private:
        Outer* m_Outer;
        IDisposable* m_Handle;
    };

    IObservable<IObservable<T>*>* m_Sources;
    int32_t m_MaxConcurrent;
};

// The given streams, one after another, then completion.
template <class T>
class StreamListObservable final : public OperatorObservableBase<IObservable<T>*> {
    SCRIPT_OBJECT(StreamListObservable, OperatorObservableBase<IObservable<T>*>)

public:
    explicit StreamListObservable(ObjectArray* streams)
        : OperatorObservableBase<IObservable<T>*>(false), m_Streams(streams) {}

protected:
    IDisposable* SubscribeCore(IObserver<IObservable<T>*>* observer, IDisposable* cancel) override {
        auto* pass = new PassObserver<IObservable<T>*>(observer, cancel);
        for (System::Object* stream : *m_Streams) {
            pass->OnNext(dynamic_cast<IObservable<T>*>(stream));
        }
        pass->OnCompleted();
        return Disposable::Empty();
    }

private:
    ObjectArray* m_Streams;
};

template <class T, class... S>
IObservable<IObservable<T>*>* StreamList(IObservable<T>* first, S*... rest) {
    ObjectArray* streams = ObjectArray::New(1 + sizeof...(rest));
    int64_t index = 0;
    (*streams)[index++] = AsObject(ScriptNullCheck(first));
    (((*streams)[index++] = AsObject(static_cast<IObservable<T>*>(ScriptNullCheck(rest)))), ...);
    return new StreamListObservable<T>(streams);
}

} // namespace Internal

namespace Observable {

// The values of every inner stream as they come, with at most `maxConcurrent` inner streams subscribed at
// once; a positive limit is required.
template <class T>
IObservable<T>* Merge(IObservable<IObservable<T>*>* sources,
                      int32_t maxConcurrent = std::numeric_limits<int32_t>::max()) {
    Internal::RequireArgument(sources, "sources");
    if (maxConcurrent <= 0) {
        ScriptThrow<System::ArgumentOutOfRangeException>("The limit must be positive.", "maxConcurrent");
    }
    return new Internal::MergeObservable<T>(sources, maxConcurrent);
}
template <class T, class... S>
IObservable<T>* Merge(IObservable<T>* first, IObservable<T>* second, S*... rest) {
    return Merge(Internal::StreamList(first, second, rest...));
}

// The inner streams one after another: each is subscribed when the previous one has completed.
template <class T>
IObservable<T>* Concat(IObservable<IObservable<T>*>* sources) {
    return Merge(sources, 1);
}
template <class T, class... S>
IObservable<T>* Concat(IObservable<T>* first, IObservable<T>* second, S*... rest) {
    return Merge(Internal::StreamList(first, second, rest...), 1);
}

// The values of the streams `selector` (T -> stream of R) makes of each value, merged.
template <class T, class F>
auto SelectMany(IObservable<T>* source, F selector)
    -> IObservable<typename Internal::StreamValue<Internal::ResultOf<F, T>>::Type>* {
    using R = typename Internal::StreamValue<Internal::ResultOf<F, T>>::Type;
    Internal::RequireArgument(selector, "selector");
    return Merge(
        Select(source, [selector](T value) mutable -> IObservable<R>* { return Internal::Call(selector, value); }));
}

} // namespace Observable

} // namespace Reactive
