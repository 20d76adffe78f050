#pragma once

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IDisposable.h"
#include "Platform/ScriptRuntime/System/Object.h"

namespace Reactive {

// Subscriptions, scheduled items and resources end through the runtime's disposable interface; a second
// Dispose does nothing.
using System::IDisposable;

// Receives a stream: any number of OnNext, then at most one of OnError or OnCompleted, and nothing after
// that terminal call. The calls of one stream never overlap.
template <class T>
class IObserver {
    SCRIPT_INTERFACE(IObserver)

public:
    virtual void OnCompleted() = 0;
    // `error` is never null.
    virtual void OnError(System::Exception* error) = 0;
    virtual void OnNext(T value) = 0;
};

// A stream of T; each Subscribe starts delivery to that observer until the returned handle is disposed.
template <class T>
class IObservable {
    SCRIPT_INTERFACE(IObservable)

public:
    using ValueType = T;
    virtual IDisposable* Subscribe(IObserver<T>* observer) = 0;
};

// Both ends of a stream.
template <class T>
class ISubject : public IObserver<T>, public IObservable<T> {
    SCRIPT_INTERFACE(ISubject)
};

// The value of a stream that only signals: every Unit equals every other.
struct Unit {
    bool operator==(const Unit&) const { return true; }
};

} // namespace Reactive
