#pragma once

// Operators over one stream. A user function that raises (selector, predicate, handler, factory) fails the
// stream with its error; an error raised by a downstream observer goes back to whoever delivered the call.

#include "Platform/Reactive/ObservableCreation.h"

#include <type_traits>

namespace Reactive {

namespace Internal {

// The result type of calling F with A...
template <class F, class... A>
using ResultOf = std::remove_cvref_t<decltype(Call(std::declval<F&>(), std::declval<A>()...))>;

// The T of IObservable<T>* (or of a subject pointer).
template <class S>
struct StreamValue;
template <class S>
struct StreamValue<S*> {
    using Type = typename S::ValueType;
};

template <class T, class R, class F>
class SelectObservable final : public OperatorObservableBase<R> {
    SCRIPT_OBJECT(SelectObservable, OperatorObservableBase<R>)

public:
    SelectObservable(IObservable<T>* source, F selector)
        : OperatorObservableBase<R>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source),
          m_Selector(std::move(selector)) {}

protected:
    IDisposable* SubscribeCore(IObserver<R>* observer, IDisposable* cancel) override {
        return m_Source->Subscribe(new Sink(this, observer, cancel));
    }

private:
    class Sink final : public OperatorObserverBase<T, R> {
        using Base = OperatorObserverBase<T, R>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(SelectObservable* parent, IObserver<R>* observer, IDisposable* cancel)
            : Base(observer, cancel), m_Parent(parent) {}
        void OnNext(T value) override {
            R result{};
            try {
                result = Call(m_Parent->m_Selector, value);
            } catch (const ScriptException& error) {
                this->ForwardError(error.GetException());
                return;
            }
            this->observer.load()->OnNext(result);
        }
        void OnError(System::Exception* error) override { this->ForwardError(error); }
        void OnCompleted() override { this->ForwardCompleted(); }

    private:
        SelectObservable* m_Parent;
    };

    IObservable<T>* m_Source;
    F m_Selector;
};

// Where, First, Take and Skip: a per-subscription step decides, for each value, whether to pass it and
// whether the stream ends after it.
enum class Pass { Drop, Value, ValueThenComplete, Complete };

template <class T, class Step>
class FilterObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(FilterObservable, OperatorObservableBase<T>)

public:
    // `emptyError`: the error when the source completes before the step ends the stream; null completes.
    FilterObservable(IObservable<T>* source, Step step, const char* emptyError)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source),
          m_Step(std::move(step)), m_EmptyError(emptyError) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        auto* sink = new Sink(this, observer, cancel);
        if (m_Step.EndsAtOnce()) {
            sink->OnCompleted();
            return Disposable::Empty();
        }
        return m_Source->Subscribe(sink);
    }

private:
    class Sink final : public OperatorObserverBase<T, T> {
        using Base = OperatorObserverBase<T, T>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(FilterObservable* parent, IObserver<T>* observer, IDisposable* cancel)
            : Base(observer, cancel), m_Parent(parent), m_Step(parent->m_Step) {}
        void OnNext(T value) override {
            Pass pass = Pass::Drop;
            try {
                pass = m_Step(value);
            } catch (const ScriptException& error) {
                this->ForwardError(error.GetException());
                return;
            }
            if (pass == Pass::Value || pass == Pass::ValueThenComplete) {
                this->observer.load()->OnNext(value);
            }
            if (pass == Pass::ValueThenComplete || pass == Pass::Complete) {
                m_Ended = true;
                this->ForwardCompleted();
            }
        }
        void OnError(System::Exception* error) override { this->ForwardError(error); }
        void OnCompleted() override {
            if (m_Ended) {
                return;
            }
            if (m_Parent->m_EmptyError != nullptr && !m_Step.EndsAtOnce()) {
                this->ForwardError(NewInvalidOperation(m_Parent->m_EmptyError));
            } else {
                this->ForwardCompleted();
            }
        }

    private:
        FilterObservable* m_Parent;
        Step m_Step; // this subscription's own copy: counts start afresh
        bool m_Ended = false;
    };

    IObservable<T>* m_Source;
    Step m_Step;
    const char* m_EmptyError;
};

template <class T, class F>
struct WhereStep {
    F predicate;
    bool EndsAtOnce() const { return false; }
    Pass operator()(T value) { return Call(predicate, value) ? Pass::Value : Pass::Drop; }
};

template <class T, class F>
struct FirstStep {
    F predicate;
    bool EndsAtOnce() const { return false; }
    Pass operator()(T value) {
        if constexpr (std::is_same_v<F, NoAction>) {
            return Pass::ValueThenComplete;
        } else {
            return Call(predicate, value) ? Pass::ValueThenComplete : Pass::Drop;
        }
    }
};

template <class T>
struct TakeStep {
    int32_t remaining;
    bool EndsAtOnce() const { return remaining == 0; }
    Pass operator()(T) { return --remaining == 0 ? Pass::ValueThenComplete : Pass::Value; }
};

template <class T>
struct SkipStep {
    int32_t remaining;
    bool EndsAtOnce() const { return false; }
    Pass operator()(T) {
        if (remaining > 0) {
            --remaining;
            return Pass::Drop;
        }
        return Pass::Value;
    }
};

template <class T, class OnNextF, class OnErrorF, class OnCompletedF>
class DoObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(DoObservable, OperatorObservableBase<T>)

public:
    DoObservable(IObservable<T>* source, OnNextF onNext, OnErrorF onError, OnCompletedF onCompleted)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source),
          m_OnNext(std::move(onNext)), m_OnError(std::move(onError)), m_OnCompleted(std::move(onCompleted)) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        return m_Source->Subscribe(new Sink(this, observer, cancel));
    }

private:
    class Sink final : public OperatorObserverBase<T, T> {
        using Base = OperatorObserverBase<T, T>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(DoObservable* parent, IObserver<T>* observer, IDisposable* cancel)
            : Base(observer, cancel), m_Parent(parent) {}
        void OnNext(T value) override {
            try {
                Call(m_Parent->m_OnNext, value);
            } catch (const ScriptException& error) {
                this->ForwardError(error.GetException());
                return;
            }
            this->observer.load()->OnNext(value);
        }
        void OnError(System::Exception* error) override {
            try {
                Call(m_Parent->m_OnError, error);
            } catch (const ScriptException& raised) {
                this->ForwardError(raised.GetException());
                return;
            }
            this->ForwardError(error);
        }
        void OnCompleted() override {
            try {
                Call(m_Parent->m_OnCompleted);
            } catch (const ScriptException& error) {
                this->ForwardError(error.GetException());
                return;
            }
            this->ForwardCompleted();
        }

    private:
        DoObservable* m_Parent;
    };

    IObservable<T>* m_Source;
    OnNextF m_OnNext;
    OnErrorF m_OnError;
    OnCompletedF m_OnCompleted;
};

template <class T, class F>
class FinallyObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(FinallyObservable, OperatorObservableBase<T>)

public:
    FinallyObservable(IObservable<T>* source, F action)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source),
          m_Action(std::move(action)) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        // The terminal call reaches the observer first; then the pass-through detaches, which disposes
        // `cancel` and with it this handle, which runs the action once.
        IDisposable* subscription = m_Source->Subscribe(new PassObserver<T>(observer, cancel));
        return Disposable::Create([this, subscription] {
            subscription->Dispose();
            Call(m_Action);
        });
    }

private:
    IObservable<T>* m_Source;
    F m_Action;
};

// An operator observer that may hand the rest of the stream to another one; `slot` holds the subscription
// of whichever stream runs.
template <class T, class R>
class SwitchingObserverBase : public OperatorObserverBase<T, R> {
    using Base = OperatorObserverBase<T, R>;
    SCRIPT_OBJECT(SwitchingObserverBase, Base)

public:
    // Subscribes `source` through the sink `make` builds for a fresh slot; answers the slot.
    template <class Make>
    static IDisposable* Start(IObservable<T>* source, Make make) {
        auto* slot = new SerialDisposable();
        SubscribeInto(slot, [&] { return source->Subscribe(make(slot)); });
        return slot;
    }

protected:
    SwitchingObserverBase(IObserver<R>* observer, IDisposable* cancel, SerialDisposable* slot)
        : Base(observer, cancel), m_Slot(slot) {}

    // From here on `next` talks to the downstream observer directly, in place of the source.
    void SwitchTo(IObservable<R>* next) {
        IDisposable* cancel = this->cancel.load();
        auto* pass = new PassObserver<R>(this->observer.load(), cancel ? cancel : Disposable::Empty());
        SubscribeInto(m_Slot, [&] { return next->Subscribe(pass); });
    }

private:
    SerialDisposable* m_Slot;
};

// Typed catch: errors of class E (or derived) switch to the handler's stream; other errors pass on.
template <class T, class E, class F>
class CatchObservable final : public OperatorObservableBase<T> {
    SCRIPT_OBJECT(CatchObservable, OperatorObservableBase<T>)

public:
    CatchObservable(IObservable<T>* source, F handler)
        : OperatorObservableBase<T>(IsRequiredSubscribeOnCurrentThread(source)), m_Source(source),
          m_Handler(std::move(handler)) {}

protected:
    IDisposable* SubscribeCore(IObserver<T>* observer, IDisposable* cancel) override {
        return Sink::Start(m_Source, [&](SerialDisposable* slot) { return new Sink(this, observer, cancel, slot); });
    }

private:
    class Sink final : public SwitchingObserverBase<T, T> {
        using Base = SwitchingObserverBase<T, T>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(CatchObservable* parent, IObserver<T>* observer, IDisposable* cancel, SerialDisposable* slot)
            : Base(observer, cancel, slot), m_Parent(parent) {}
        void OnNext(T value) override { this->observer.load()->OnNext(value); }
        void OnError(System::Exception* error) override {
            E* caught = nullptr;
            if constexpr (std::is_same_v<E, System::Exception>) {
                caught = error;
            } else {
                caught = dynamic_cast<E*>(error);
            }
            if (caught == nullptr) {
                this->ForwardError(error);
                return;
            }
            IObservable<T>* next = nullptr;
            try {
                next = ScriptNullCheck(Call(m_Parent->m_Handler, caught));
            } catch (const ScriptException& raised) {
                this->ForwardError(raised.GetException());
                return;
            }
            this->SwitchTo(next);
        }
        void OnCompleted() override { this->ForwardCompleted(); }

    private:
        CatchObservable* m_Parent;
    };

    IObservable<T>* m_Source;
    F m_Handler;
};

// After the source completes, subscribes the selector's stream for the source's last value; a source
// without values just completes.
template <class T, class R, class F>
class ContinueWithObservable final : public OperatorObservableBase<R> {
    SCRIPT_OBJECT(ContinueWithObservable, OperatorObservableBase<R>)

public:
    ContinueWithObservable(IObservable<T>* source, F selector)
        : OperatorObservableBase<R>(false), m_Source(source), m_Selector(std::move(selector)) {}

protected:
    IDisposable* SubscribeCore(IObserver<R>* observer, IDisposable* cancel) override {
        return Sink::Start(m_Source, [&](SerialDisposable* slot) { return new Sink(this, observer, cancel, slot); });
    }

private:
    class Sink final : public SwitchingObserverBase<T, R> {
        using Base = SwitchingObserverBase<T, R>;
        SCRIPT_OBJECT(Sink, Base)

    public:
        Sink(ContinueWithObservable* parent, IObserver<R>* observer, IDisposable* cancel, SerialDisposable* slot)
            : Base(observer, cancel, slot), m_Parent(parent) {}
        void OnNext(T value) override {
            m_HasValue = true;
            m_Last = value;
        }
        void OnError(System::Exception* error) override { this->ForwardError(error); }
        void OnCompleted() override {
            if (!m_HasValue) {
                this->ForwardCompleted();
                return;
            }
            IObservable<R>* next = nullptr;
            try {
                next = ScriptNullCheck(Call(m_Parent->m_Selector, m_Last));
            } catch (const ScriptException& error) {
                this->ForwardError(error.GetException());
                return;
            }
            this->SwitchTo(next);
        }

    private:
        ContinueWithObservable* m_Parent;
        bool m_HasValue = false;
        T m_Last{};
    };

    IObservable<T>* m_Source;
    F m_Selector;
};

} // namespace Internal

namespace Observable {

// Each value mapped by `selector` (T -> R).
template <class T, class F>
auto Select(IObservable<T>* source, F selector) -> IObservable<Internal::ResultOf<F, T>>* {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(selector, "selector");
    return new Internal::SelectObservable<T, Internal::ResultOf<F, T>, F>(source, std::move(selector));
}

// The values for which `predicate` (T -> bool) holds.
template <class T, class F>
IObservable<T>* Where(IObservable<T>* source, F predicate) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(predicate, "predicate");
    using Step = Internal::WhereStep<T, F>;
    return new Internal::FilterObservable<T, Step>(source, Step{std::move(predicate)}, nullptr);
}

// The first value (for which `predicate` holds), then completion; a source that completes before it fails
// with InvalidOperationException.
template <class T>
IObservable<T>* First(IObservable<T>* source) {
    Internal::RequireArgument(source, "source");
    using Step = Internal::FirstStep<T, Internal::NoAction>;
    return new Internal::FilterObservable<T, Step>(source, Step{}, "Sequence contains no elements.");
}
template <class T, class F>
IObservable<T>* First(IObservable<T>* source, F predicate) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(predicate, "predicate");
    using Step = Internal::FirstStep<T, F>;
    return new Internal::FilterObservable<T, Step>(source, Step{std::move(predicate)},
                                                   "Sequence contains no matching element.");
}

// The first `count` values, then completion (at once for 0).
template <class T>
IObservable<T>* Take(IObservable<T>* source, int32_t count) {
    Internal::RequireArgument(source, "source");
    if (count < 0) {
        ScriptThrow<System::ArgumentOutOfRangeException>("The count must not be negative.", "count");
    }
    using Step = Internal::TakeStep<T>;
    return new Internal::FilterObservable<T, Step>(source, Step{count}, nullptr);
}

// Every value after the first `count`.
template <class T>
IObservable<T>* Skip(IObservable<T>* source, int32_t count) {
    Internal::RequireArgument(source, "source");
    if (count < 0) {
        ScriptThrow<System::ArgumentOutOfRangeException>("The count must not be negative.", "count");
    }
    using Step = Internal::SkipStep<T>;
    return new Internal::FilterObservable<T, Step>(source, Step{count}, nullptr);
}

// Runs side effects before passing each call on.
template <class T, class OnNextF, class OnErrorF = Internal::NoAction, class OnCompletedF = Internal::NoAction>
IObservable<T>* Do(IObservable<T>* source, OnNextF onNext, OnErrorF onError = {}, OnCompletedF onCompleted = {}) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(onNext, "onNext");
    Internal::RequireArgument(onError, "onError");
    Internal::RequireArgument(onCompleted, "onCompleted");
    return new Internal::DoObservable<T, OnNextF, OnErrorF, OnCompletedF>(source, std::move(onNext), std::move(onError),
                                                                          std::move(onCompleted));
}

// Runs `action` once when the subscription ends: after the terminal call, or when it is disposed.
template <class T, class F>
IObservable<T>* Finally(IObservable<T>* source, F action) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(action, "finallyAction");
    return new Internal::FinallyObservable<T, F>(source, std::move(action));
}

// On an error of class E, continues with `handler`(error) (E* -> stream of T); other errors pass on.
template <class E, class T, class F>
IObservable<T>* Catch(IObservable<T>* source, F handler) {
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(handler, "errorHandler");
    return new Internal::CatchObservable<T, E, F>(source, std::move(handler));
}

// After completion, the stream `selector`(last value) (T -> stream of R).
template <class T, class F>
auto ContinueWith(IObservable<T>* source, F selector)
    -> IObservable<typename Internal::StreamValue<Internal::ResultOf<F, T>>::Type>* {
    using R = typename Internal::StreamValue<Internal::ResultOf<F, T>>::Type;
    Internal::RequireArgument(source, "source");
    Internal::RequireArgument(selector, "selector");
    return new Internal::ContinueWithObservable<T, R, F>(source, std::move(selector));
}

} // namespace Observable

} // namespace Reactive
