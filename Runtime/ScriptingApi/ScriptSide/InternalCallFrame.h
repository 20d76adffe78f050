#pragma once

// The frame of the internal calls between the script side and the engine's native bindings.
//
// Every internal call is one row of InternalCallTable.h: (identifier, owner class, method, kind, binding,
// C++ signature). From the row the script side takes its call slot, with the lookup name
// ("RododOzavud.GameObject::SetActive(System.Boolean)"), and the bindings take their registration name
// ("RododOzavud.GameObject::SetActive") and the binding's exact function type. Both names are built at
// compile time from the signature's C++ types through ScriptTypeName, so the two sides cannot disagree.
//
// Conventions of the signatures: Booleans cross as 32-bit values (ScriptBool); value types by
// reference; native addresses as void* (System.IntPtr); the receiver of an instance call is its first
// parameter and is left out of the lookup name.

#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Platform/ScriptRuntime/System/Array.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct Vector3f;
struct Quaternionf;
namespace System {
class Object;
class String;
class Type;
class Exception;
} // namespace System

// A Boolean as it crosses the boundary: any non-zero value is true; results are 0 or 1.
enum ScriptBool : int32_t { kScriptFalse = 0, kScriptTrue = 1 };
inline ScriptBool ToScriptBool(bool value) {
    return value ? kScriptTrue : kScriptFalse;
}

// The script type name of a C++ parameter type: `value` is a std::string_view with static storage.
template <class T>
struct ScriptTypeName;

#define SCRIPT_CALL_TYPE_NAME(Type, Name)                                                                              \
    template <>                                                                                                        \
    struct ScriptTypeName<Type> {                                                                                      \
        static constexpr std::string_view value = Name;                                                                \
    }
// A script class passes as a reference to it.
#define SCRIPT_CALL_CLASS_NAME(Class, Name) SCRIPT_CALL_TYPE_NAME(Class*, Name)
// A nested class is written "Outer/Inner" (the runtime's own full names use "+").
#define SCRIPT_CALL_NESTED_CLASS_NAME(Class, Outer, Inner)                                                             \
    template <>                                                                                                        \
    struct ScriptTypeName<Class*> {                                                                                    \
        static constexpr std::string_view kInner = Inner;                                                              \
        static constexpr std::string_view value =                                                                      \
            InternalCallNames::Join<ScriptTypeName<Outer*>::value, InternalCallNames::kNested, kInner>::value;         \
    }

namespace InternalCallNames {

// The parts joined, in static storage.
template <const std::string_view&... Parts>
struct Join {
    static constexpr size_t kLength = (Parts.size() + ... + 0);
    static constexpr std::array<char, kLength + 1> kText = [] {
        std::array<char, kLength + 1> text{};
        size_t at = 0;
        ((Parts.copy(text.data() + at, Parts.size()), at += Parts.size()), ...);
        return text;
    }();
    static constexpr std::string_view value{kText.data(), kLength};
};

inline constexpr std::string_view kComma = ",";
inline constexpr std::string_view kByRef = "&";
inline constexpr std::string_view kArray = "[]";
inline constexpr std::string_view kScope = "::";
inline constexpr std::string_view kOpen = "(";
inline constexpr std::string_view kClose = ")";
inline constexpr std::string_view kNothing = "";
inline constexpr std::string_view kNested = "/";

template <class... P>
struct ParameterList {
    static constexpr std::string_view value = kNothing;
};
template <class P>
struct ParameterList<P> {
    static constexpr std::string_view value = ScriptTypeName<P>::value;
};
template <class P, class Q, class... R>
struct ParameterList<P, Q, R...> {
    static constexpr std::string_view value =
        Join<ScriptTypeName<P>::value, kComma, ParameterList<Q, R...>::value>::value;
};

} // namespace InternalCallNames

template <class T>
struct ScriptTypeName<T&> {
    static constexpr std::string_view value =
        InternalCallNames::Join<ScriptTypeName<T>::value, InternalCallNames::kByRef>::value;
};
template <class T>
struct ScriptTypeName<System::ArrayOf<T>*> {
    static constexpr std::string_view value =
        InternalCallNames::Join<ScriptTypeName<T>::value, InternalCallNames::kArray>::value;
};

SCRIPT_CALL_TYPE_NAME(int32_t, "System.Int32");
SCRIPT_CALL_TYPE_NAME(uint32_t, "System.UInt32");
SCRIPT_CALL_TYPE_NAME(int64_t, "System.Int64");
SCRIPT_CALL_TYPE_NAME(uint64_t, "System.UInt64");
SCRIPT_CALL_TYPE_NAME(int16_t, "System.Int16");
SCRIPT_CALL_TYPE_NAME(char16_t, "System.Char");
// Only as array elements: single Booleans cross as ScriptBool.
SCRIPT_CALL_TYPE_NAME(bool, "System.Boolean");
SCRIPT_CALL_TYPE_NAME(float, "System.Single");
SCRIPT_CALL_TYPE_NAME(double, "System.Double");
SCRIPT_CALL_TYPE_NAME(uint8_t, "System.Byte");
SCRIPT_CALL_TYPE_NAME(ScriptBool, "System.Boolean");
SCRIPT_CALL_TYPE_NAME(void*, "System.IntPtr");
SCRIPT_CALL_CLASS_NAME(System::Object, "System.Object");
SCRIPT_CALL_CLASS_NAME(System::String, "System.String");
SCRIPT_CALL_CLASS_NAME(System::Type, "System.Type");
SCRIPT_CALL_CLASS_NAME(System::Exception, "System.Exception");
// The engine's vectors have the script value types' layout and cross as them.
SCRIPT_CALL_TYPE_NAME(Vector3f, "RododOzavud.Vector3");
SCRIPT_CALL_TYPE_NAME(Quaternionf, "RododOzavud.Quaternion");

enum InternalCallKind { kInstanceCall, kStaticCall };

namespace InternalCallNames {

template <InternalCallKind Kind, class Signature>
struct Lookup;
template <class R, class Receiver, class... P>
struct Lookup<kInstanceCall, R(Receiver, P...)> {
    static constexpr std::string_view value = ParameterList<P...>::value;
};
template <class R, class... P>
struct Lookup<kStaticCall, R(P...)> {
    static constexpr std::string_view value = ParameterList<P...>::value;
};

} // namespace InternalCallNames

// The two names of a row and its function type.
template <class Row>
struct InternalCallOf {
    using Function = typename Row::Signature*;
    static constexpr std::string_view kRegistrationName =
        InternalCallNames::Join<ScriptTypeName<typename Row::Owner*>::value, InternalCallNames::kScope,
                                Row::kMethod>::value;
    static constexpr std::string_view kLookupName =
        InternalCallNames::Join<kRegistrationName, InternalCallNames::kOpen,
                                InternalCallNames::Lookup<Row::kKind, typename Row::Signature>::value,
                                InternalCallNames::kClose>::value;
    // The wrapper's cache slot: constant-initialised, filled on first use.
    static inline ScriptInternalCall slot{kLookupName.data()};

    static Function Get() { return slot.template Get<Function>(); }
};

// The function of the row `Owner_Method` of InternalCallTable.h, resolved on first use.
#define SCRIPT_INTERNAL_CALL(Id, Method) (InternalCallOf<InternalCallRows::Id##_##Method>::Get())
