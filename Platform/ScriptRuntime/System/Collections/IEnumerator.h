#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

#include <coroutine>
#include <cstddef>

namespace System::Collections {

// Steps through a sequence: MoveNext advances and tells whether there is a current element.
class IEnumerator {
    SCRIPT_INTERFACE(IEnumerator)

public:
    virtual bool MoveNext() = 0;
    virtual Object* get_Current() = 0;
    virtual void Reset() = 0;
};

class Iterator;

// Ends an unfinished coroutine body at once and clears the element it yielded last.
template <class Promise, class V>
void EndCoroutine(std::coroutine_handle<Promise>& body, V& current) {
    if (!body) {
        return;
    }
    std::coroutine_handle<Promise> ended = body;
    body = nullptr;
    current = V{};
    ended.destroy();
}

// One MoveNext of a coroutine enumerator: runs `body` to its next `co_yield` and takes the yielded element
// into `current`. A body that finishes or raises is ended; an exception passes on.
template <class Promise, class V>
bool StepCoroutine(std::coroutine_handle<Promise>& body, V& current) {
    if (!body) {
        return false;
    }
    try {
        body.resume();
    } catch (...) {
        // The body is at its final suspension now; drop it before passing the exception on.
        EndCoroutine(body, current);
        throw;
    }
    if (body.done()) {
        EndCoroutine(body, current);
        return false;
    }
    current = body.promise().current;
    return true;
}

// The enumerator of a C++ coroutine that returns Iterator: each MoveNext runs the body to its next
// `co_yield` (any script object, null included) and Current is the yielded object. The coroutine frame
// lives in scanned memory on the collector's heap; it is freed when the body ends or raises, or when the
// enumerator is finalised unfinished. A script exception raised by the body leaves MoveNext.
class YieldEnumerator final : public Object, public IEnumerator {
    SCRIPT_OBJECT(YieldEnumerator, Object)
    SCRIPT_FINALIZABLE

public:
    struct promise_type {
        Object* current = nullptr;

        static void* operator new(std::size_t size);
        static void operator delete(void* frame);

        Iterator get_return_object();
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        std::suspend_always yield_value(Object* value) noexcept {
            current = value;
            return {};
        }
        void return_void() noexcept {}
        void unhandled_exception() { throw; }
    };

    bool MoveNext() override { return StepCoroutine(m_Body, m_Current); }
    Object* get_Current() override { return m_Current; }
    // Compiler-made enumerators cannot restart: raises NotSupportedException.
    void Reset() override;
    void Finalize() override;

private:
    YieldEnumerator() = default;
    explicit YieldEnumerator(std::coroutine_handle<promise_type> body) : m_Body(body) {}

    std::coroutine_handle<promise_type> m_Body; // null once finished
    Object* m_Current = nullptr;
};

// Return type of a coroutine that yields script objects; converts to its enumerator.
class Iterator {
public:
    using promise_type = YieldEnumerator::promise_type;
    explicit Iterator(YieldEnumerator* enumerator) : m_Enumerator(enumerator) {}
    operator IEnumerator*() const { return m_Enumerator; }
    operator YieldEnumerator*() const { return m_Enumerator; }
    YieldEnumerator* Get() const { return m_Enumerator; }

private:
    YieldEnumerator* m_Enumerator;
};

} // namespace System::Collections
