#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"

namespace System {

// Typed ordering of a class against its own kind; the default comparer uses it.
template <class T>
class IComparable {
    SCRIPT_GENERIC_INTERFACE(IComparable)

public:
    // Negative, zero or positive as this sorts before, with or after `other`.
    virtual int32_t CompareTo(T other) = 0;
    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<IComparable, T>("System", "IComparable`1").Get();
    }
};

// Typed equality of a class with its own kind; the default equality comparer uses it.
template <class T>
class IEquatable {
    SCRIPT_GENERIC_INTERFACE(IEquatable)

public:
    virtual bool Equals(T other) = 0;
    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<IEquatable, T>("System", "IEquatable`1").Get();
    }
};

} // namespace System
