#pragma once

// Helpers shared by the library's own classes; not for callers.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>
#include <type_traits>
#include <utility>

namespace Reactive::Internal {

// Calls a user function: a delegate (anything with Invoke, reached through a pointer) or a C++ callable.
// A null delegate raises NullReferenceException.
template <class F, class... A>
decltype(auto) Call(F& function, A&&... arguments) {
    if constexpr (std::is_pointer_v<F>) {
        return ScriptNullCheck(function)->Invoke(std::forward<A>(arguments)...);
    } else {
        return function(std::forward<A>(arguments)...);
    }
}

// Raises ArgumentNullException when a reference or delegate argument is null; C++ callables pass.
template <class F>
void RequireArgument(const F& argument, const char* name) {
    if constexpr (std::is_pointer_v<F>) {
        if (argument == nullptr) {
            ScriptRaise(ScriptArgumentNullException(name));
        }
    }
    (void)argument;
    (void)name;
}

// Raises System.InvalidOperationException with the message.
[[noreturn]] void RaiseInvalidOperation(const char* message);
// A new System.InvalidOperationException, to deliver as a stream's error.
System::Exception* NewInvalidOperation(const char* message);

// A first-in first-out queue of values in linked script nodes; lives inside script objects only.
template <class T>
class QueueNode final : public System::Object {
    SCRIPT_OBJECT(QueueNode, System::Object)

public:
    explicit QueueNode(T value) : value(value) {}
    T value;
    QueueNode* next = nullptr;
};

template <class T>
struct ValueQueue {
    QueueNode<T>* head = nullptr;
    QueueNode<T>* tail = nullptr;
    int32_t count = 0;

    void Push(T value) {
        auto* node = new QueueNode<T>(value);
        if (tail != nullptr) {
            tail->next = node;
        } else {
            head = node;
        }
        tail = node;
        ++count;
    }
    bool IsEmpty() const { return head == nullptr; }
    T Pop() {
        QueueNode<T>* node = head;
        head = node->next;
        if (head == nullptr) {
            tail = nullptr;
        }
        --count;
        return node->value;
    }
    void Clear() {
        head = tail = nullptr;
        count = 0;
    }
};

// The script exception a C++ exception carries; other C++ exceptions are not the stream's business.
inline System::Exception* ErrorOf(const ScriptException& error) {
    return error.GetException();
}

// Immutable object arrays: readers take the current array and iterate without a lock, writers replace it.
// Null stands for the empty array.
using ObjectArray = System::ArrayOf<System::Object*>;
ObjectArray* ArrayWith(ObjectArray* items, System::Object* item);
// Index of the first occurrence of `item`; -1 when absent.
int64_t IndexOf(ObjectArray* items, System::Object* item);
// `items` itself when `item` is not in it; the first occurrence is removed.
ObjectArray* ArrayWithout(ObjectArray* items, System::Object* item);

template <class T>
System::Object* AsObject(T* reference) {
    if constexpr (std::is_base_of_v<System::Object, T>) {
        return reference;
    } else {
        return dynamic_cast<System::Object*>(reference);
    }
}

} // namespace Reactive::Internal
