#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/IComparable.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <bit>
#include <cstring>
#include <type_traits>

namespace System::Collections::Generic {

// Equality and hash of two values of T for hashed collections.
template <class T>
class IEqualityComparer {
    SCRIPT_GENERIC_INTERFACE(IEqualityComparer)

public:
    virtual bool Equals(T a, T b) = 0;
    virtual int32_t GetHashCode(T value) = 0;
    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<IEqualityComparer, T>("System.Collections.Generic", "IEqualityComparer`1")
            .Get();
    }
};

// The default equality: IEquatable<T>, then Object.Equals for references (null equals only null);
// == for numbers, enums and value types that define it, the bytes otherwise.
template <class T>
bool DefaultEquals(const T& a, const T& b) {
    if constexpr (ScriptReference<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (a == b) {
            return true;
        }
        if (a == nullptr || b == nullptr) {
            return false;
        }
        if constexpr (std::is_base_of_v<IEquatable<T>, Pointee>) {
            return a->Equals(b);
        } else if constexpr (std::is_base_of_v<Object, Pointee>) {
            return const_cast<Pointee*>(a)->Equals(static_cast<Object*>(const_cast<Pointee*>(b)));
        } else {
            Object* left = dynamic_cast<Object*>(a);
            return left != nullptr && left->Equals(dynamic_cast<Object*>(b));
        }
    } else if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_pointer_v<T>) {
        return a == b;
    } else if constexpr (requires { a == b; }) {
        return a == b;
    } else {
        return std::memcmp(&a, &b, sizeof(T)) == 0;
    }
}

// The default hash, consistent with DefaultEquals.
template <class T>
int32_t DefaultHash(const T& value) {
    if constexpr (ScriptReference<T>) {
        using Pointee = std::remove_cv_t<std::remove_pointer_t<T>>;
        if (value == nullptr) {
            return 0;
        }
        if constexpr (std::is_base_of_v<Object, Pointee>) {
            return const_cast<Pointee*>(value)->GetHashCode();
        } else {
            Object* object = dynamic_cast<Object*>(value);
            return object ? object->GetHashCode() : 0;
        }
    } else if constexpr (std::is_integral_v<T> || std::is_enum_v<T>) {
        auto bits = static_cast<uint64_t>(value);
        return static_cast<int32_t>(static_cast<uint32_t>(bits) ^ static_cast<uint32_t>(bits >> 32));
    } else if constexpr (requires(T copy) { copy.GetHashCode(); }) {
        T copy = value;
        return static_cast<int32_t>(copy.GetHashCode());
    } else {
        // Floats hash by their bits (0.0 and -0.0 differ, as their bytes do).
        return ScriptHashBytes(&value, sizeof(T));
    }
}

// The default equality comparer of T as an object, for code that takes an IEqualityComparer.
template <class T>
class EqualityComparer : public Object, public IEqualityComparer<T> {
    SCRIPT_GENERIC_OBJECT(EqualityComparer, Object)

public:
    using Object::Equals;
    using Object::GetHashCode;
    EqualityComparer() = default;

    // One shared instance per T.
    static EqualityComparer* get_Default() {
        static EqualityComparer* const instance = new EqualityComparer();
        return instance;
    }
    bool Equals(T a, T b) override { return DefaultEquals<T>(a, b); }
    int32_t GetHashCode(T value) override { return DefaultHash<T>(value); }

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<EqualityComparer, T>("System.Collections.Generic", "EqualityComparer`1")
            .Implements(IEqualityComparer<T>::StaticClass())
            .Get();
    }
};

} // namespace System::Collections::Generic
