#pragma once

#include "Platform/Reactive/IObservable.h"
#include "Platform/Reactive/ReactiveInternal.h"

#include <atomic>
#include <cstdint>
#include <mutex>

namespace Reactive {

// Disposables are thread-safe: any of their operations may come from any attached thread, and each
// disposes what it holds outside its lock, so a Dispose that reenters the same disposable cannot deadlock.

// Runs its action on the first Dispose only.
template <class F>
class AnonymousDisposable final : public System::Object, public IDisposable {
    SCRIPT_OBJECT(AnonymousDisposable, System::Object)

public:
    explicit AnonymousDisposable(F action) : m_Action(std::move(action)) {}
    void Dispose() override {
        if (!m_Disposed.exchange(true)) {
            Internal::Call(m_Action);
        }
    }
    bool IsDisposed() const { return m_Disposed.load(); }

private:
    std::atomic<bool> m_Disposed{false};
    F m_Action;
};

namespace Disposable {

// The one disposable that does nothing.
IDisposable* Empty();

// A disposable that runs `action` (a delegate or C++ callable without arguments) once, on its first Dispose.
template <class F>
IDisposable* Create(F action) {
    Internal::RequireArgument(action, "dispose");
    return new AnonymousDisposable<F>(std::move(action));
}

} // namespace Disposable

// Only records that it was disposed.
class BooleanDisposable final : public System::Object, public IDisposable {
    SCRIPT_OBJECT(BooleanDisposable, System::Object)

public:
    void Dispose() override { m_Disposed.store(true); }
    bool get_IsDisposed() const { return m_Disposed.load(); }

private:
    std::atomic<bool> m_Disposed{false};
};

namespace Internal {

// The guarded slot of a disposable that holds one other: disposing empties it for good.
struct DisposableSlot {
    void Dispose();
    bool IsDisposed() const;
    IDisposable* Get() const;

    mutable std::mutex gate;
    IDisposable* current = nullptr;
    bool disposed = false;
};

} // namespace Internal

// Holds one disposable, assigned once. Assigning after Dispose disposes the new one at once; a second
// assignment raises InvalidOperationException.
class SingleAssignmentDisposable final : public System::Object, public IDisposable {
    SCRIPT_OBJECT(SingleAssignmentDisposable, System::Object)

public:
    void Dispose() override;
    bool get_IsDisposed() const;
    // May be null before assignment and after Dispose.
    IDisposable* get_Disposable() const;
    void set_Disposable(IDisposable* value);

private:
    Internal::DisposableSlot m_Slot;
    bool m_Assigned = false;
};

// Holds one replaceable disposable: a new one disposes the previous one; after Dispose every new one is
// disposed at once.
class SerialDisposable final : public System::Object, public IDisposable {
    SCRIPT_OBJECT(SerialDisposable, System::Object)

public:
    void Dispose() override;
    bool get_IsDisposed() const;
    IDisposable* get_Disposable() const;
    void set_Disposable(IDisposable* value);

private:
    Internal::DisposableSlot m_Slot;
};

namespace Internal {

// Puts a fresh holder into `slot` before `subscribe` runs, so that a replacement made while it runs still
// disposes the subscription it answers.
template <class F>
void SubscribeInto(SerialDisposable* slot, F subscribe) {
    auto* holder = new SingleAssignmentDisposable();
    slot->set_Disposable(holder);
    holder->set_Disposable(subscribe());
}

} // namespace Internal

// A group disposed together. Members added after the group was disposed are disposed at once.
class CompositeDisposable final : public System::Object, public IDisposable {
    SCRIPT_OBJECT(CompositeDisposable, System::Object)

public:
    CompositeDisposable() = default;
    // Members in order; null members are refused with ArgumentNullException.
    template <class... D>
    explicit CompositeDisposable(D*... members) {
        (Add(members), ...);
    }

    void Add(IDisposable* item);
    // Removes and disposes `item`; false when it is not a member.
    bool Remove(IDisposable* item);
    bool Contains(IDisposable* item) const;
    // Disposes and removes every member; the group stays usable.
    void Clear();
    void Dispose() override;
    int32_t get_Count() const;
    bool get_IsDisposed() const;

private:
    mutable std::mutex m_Gate;
    Internal::ObjectArray* m_Items = nullptr; // members in the order added; null when none
    bool m_Disposed = false;
};

} // namespace Reactive
