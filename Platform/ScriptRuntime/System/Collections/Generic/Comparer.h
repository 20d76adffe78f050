#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/IComparable.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <type_traits>

namespace System::Collections::Generic {

// The order of two values of T for sorting and sorted collections.
template <class T>
class IComparer {
    SCRIPT_GENERIC_INTERFACE(IComparer)

public:
    // Negative, zero or positive as `a` sorts before, with or after `b`.
    virtual int32_t Compare(T a, T b) = 0;
    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<IComparer, T>("System.Collections.Generic", "IComparer`1").Get();
    }
};

[[noreturn]] void RaiseNotComparable();

// The default order: numbers by value, strings by UTF-16 units (the invariant order of the script
// side's keys), IComparable<T> for classes and CompareTo or < for value types; null before everything.
template <class T>
int32_t DefaultCompare(const T& a, const T& b) {
    if constexpr (ScriptReference<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (a == b) {
            return 0;
        }
        if (a == nullptr) {
            return -1;
        }
        if (b == nullptr) {
            return 1;
        }
        if constexpr (std::is_same_v<Pointee, String>) {
            int result = a->View().compare(b->View());
            return result < 0 ? -1 : (result > 0 ? 1 : 0);
        } else if constexpr (std::is_base_of_v<IComparable<T>, Pointee>) {
            return a->CompareTo(b);
        } else {
            auto* comparable = dynamic_cast<IComparable<T>*>(a);
            if (comparable == nullptr) {
                RaiseNotComparable();
            }
            return comparable->CompareTo(b);
        }
    } else if constexpr (requires(T copy) { copy.CompareTo(b); }) {
        T copy = a;
        return copy.CompareTo(b);
    } else {
        return a < b ? -1 : (b < a ? 1 : 0);
    }
}

// The default comparer of T as an object, for code that takes an IComparer.
template <class T>
class Comparer : public Object, public IComparer<T> {
    SCRIPT_GENERIC_OBJECT(Comparer, Object)

public:
    Comparer() = default;
    static Comparer* get_Default() {
        static Comparer* const instance = new Comparer();
        return instance;
    }
    int32_t Compare(T a, T b) override { return DefaultCompare<T>(a, b); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<Comparer, T>("System.Collections.Generic", "Comparer`1")
            .Implements(IComparer<T>::StaticClass())
            .Get();
    }
};

} // namespace System::Collections::Generic
