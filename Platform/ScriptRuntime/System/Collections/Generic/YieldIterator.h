#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/IEnumerable.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"

#include <coroutine>
#include <cstddef>

namespace System::Collections::Generic {

template <class T>
class Yield;

// The typed enumerator of a C++ coroutine that returns Yield<T>: each MoveNext runs the body to its next
// `co_yield`. Frames live in the collector's scanned memory, as those of the untyped Iterator; a body
// keeps only script references and plain values across its suspensions (an unfinished frame is
// reclaimed without running destructors). A script exception of the body leaves MoveNext.
template <class T>
class YieldIterator final : public EnumeratorBase<T> {
    SCRIPT_GENERIC_OBJECT(YieldIterator, Object)

public:
    struct promise_type {
        T current{};

        static void* operator new(std::size_t size) { return YieldEnumerator::promise_type::operator new(size); }
        static void operator delete(void* frame) { YieldEnumerator::promise_type::operator delete(frame); }

        Yield<T> get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(T value) noexcept {
            current = value;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() { throw; }
    };

    explicit YieldIterator(std::coroutine_handle<promise_type> body) : m_Body(body) {}

    bool MoveNext() override { return StepCoroutine(m_Body, m_Current); }
    T Current() override { return m_Current; }
    // Ends an unfinished body at once.
    void Dispose() override { EndCoroutine(m_Body, m_Current); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<YieldIterator, T>("System.Linq", "Enumerable+Iterator`1")
            .Implements(IEnumerator<T>::StaticClass())
            .Field("current", SCRIPT_FIELD(YieldIterator, m_Current), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    std::coroutine_handle<promise_type> m_Body; // null once finished
    T m_Current{};
};

// Return type of a coroutine that yields values of T; converts to its enumerator.
template <class T>
class Yield {
public:
    using promise_type = typename YieldIterator<T>::promise_type;
    explicit Yield(YieldIterator<T>* enumerator) : m_Enumerator(enumerator) {}
    operator IEnumerator<T>*() const { return m_Enumerator; }
    YieldIterator<T>* Get() const { return m_Enumerator; }

private:
    YieldIterator<T>* m_Enumerator;
};

template <class T>
Yield<T> YieldIterator<T>::promise_type::get_return_object() {
    return Yield<T>(new YieldIterator<T>(std::coroutine_handle<promise_type>::from_promise(*this)));
}

// A sequence whose every enumeration runs `factory()` afresh, a coroutine returning Yield<T>. The
// factory is kept inside the object and is never destroyed: it captures only script references and
// plain values.
template <class T, class Factory>
class LazySequence final : public Object, public IEnumerable<T> {
    SCRIPT_GENERIC_OBJECT(LazySequence, Object)
    static_assert(std::is_trivially_destructible_v<Factory>, "captures must be script references or plain values");

public:
    explicit LazySequence(Factory factory) : m_Factory(factory) {}
    IEnumerator<T>* GetEnumerator() override { return m_Factory(); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<LazySequence, T>("System.Linq", "Enumerable+Sequence`1")
            .Implements(IEnumerable<T>::StaticClass())
            .Get();
    }

private:
    Factory m_Factory;
};

template <class T, class Factory>
IEnumerable<T>* MakeLazySequence(Factory factory) {
    return new LazySequence<T, Factory>(factory);
}

} // namespace System::Collections::Generic
