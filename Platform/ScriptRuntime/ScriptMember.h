#pragma once

#include "Platform/ScriptRuntime/ScriptType.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class ScriptClass;
namespace System {
class Object;
class Exception;
} // namespace System

// Field attribute bits as the metadata declares them.
namespace ScriptFieldFlags {
constexpr uint16_t kAccessMask = 0x7;
constexpr uint16_t kPrivate = 0x1;
constexpr uint16_t kFamily = 0x4;
constexpr uint16_t kPublic = 0x6;
constexpr uint16_t kStatic = 0x10;
constexpr uint16_t kInitOnly = 0x20;
constexpr uint16_t kLiteral = 0x40;
constexpr uint16_t kNotSerialized = 0x80;
} // namespace ScriptFieldFlags

// Method attribute bits as the metadata declares them.
namespace ScriptMethodFlags {
constexpr uint16_t kPrivate = 0x1;
constexpr uint16_t kPublic = 0x6;
constexpr uint16_t kStatic = 0x10;
constexpr uint16_t kVirtual = 0x40;
constexpr uint16_t kAbstract = 0x400;
constexpr uint16_t kSpecialName = 0x800;
} // namespace ScriptMethodFlags

enum class ScriptGenericKind : uint8_t { None, Definition, Constructed };

// A type resolved on first use, so that members may name classes registered after theirs.
class ScriptLazyType {
public:
    ScriptLazyType() = default;
    explicit ScriptLazyType(ScriptTypeResolver resolver) : m_Resolver(resolver) {}
    ScriptLazyType(const ScriptLazyType& other) : m_Resolver(other.m_Resolver), m_Type(other.m_Type.load()) {}
    ScriptLazyType& operator=(const ScriptLazyType& other) {
        m_Resolver = other.m_Resolver;
        m_Type.store(other.m_Type.load());
        return *this;
    }
    const ScriptType* Get() const;

private:
    ScriptTypeResolver m_Resolver = nullptr;
    mutable std::atomic<const ScriptType*> m_Type{nullptr};
};

// Attributes on a class or member: the attribute classes it is marked with, and the attribute objects
// that carry data (kept alive by strong handles for as long as the metadata lives).
class ScriptAttributeList {
public:
    void Add(ScriptClass* attribute) { m_Classes.push_back(attribute); }
    void AddInstance(System::Object* instance);
    // True when one of the attributes is `attribute` or derives from it.
    bool Has(const ScriptClass* attribute) const;
    // The attribute objects of class `attribute` or a class derived from it, in the order added.
    std::vector<System::Object*> GetInstances(const ScriptClass* attribute) const;

private:
    std::vector<ScriptClass*> m_Classes;
    std::vector<uint32_t> m_Instances; // strong handles
};

// A field in declaration order. Instance offsets count from the object start (from the value start for
// fields of value types); a static field is reached through its address.
class ScriptField {
public:
    const std::string& GetName() const { return m_Name; }
    uint16_t GetFlags() const { return m_Flags; }
    ScriptClass* GetDeclaringClass() const { return m_DeclaringClass; }
    int32_t GetOffset() const { return m_Offset; }
    const ScriptType* GetType() const { return m_Type.Get(); }
    bool IsStatic() const { return (m_Flags & ScriptFieldFlags::kStatic) != 0; }
    void* GetStaticAddress() const { return m_StaticAddress; }
    // A constant (kLiteral) field's value, such as an enumeration value's.
    bool IsLiteral() const { return (m_Flags & ScriptFieldFlags::kLiteral) != 0; }
    int64_t GetLiteralValue() const { return m_LiteralValue; }
    bool HasAttribute(const ScriptClass* attribute) const { return m_Attributes.Has(attribute); }

private:
    friend class ScriptClassBuilderBase;
    std::string m_Name;
    uint16_t m_Flags = 0;
    ScriptClass* m_DeclaringClass = nullptr;
    int32_t m_Offset = 0;
    void* m_StaticAddress = nullptr;
    int64_t m_LiteralValue = 0;
    ScriptLazyType m_Type;
    ScriptAttributeList m_Attributes;
};

// Calls the native body: `target` is the object (null for static methods, the value's address for
// methods of value types), each argument a pointer to its value or, for references, the reference.
// Script exceptions leave it as C++ exceptions.
using ScriptInvoker = System::Object* (*)(void* target, void** arguments);

// A method in declaration order, with its invoker.
class ScriptMethod {
public:
    const std::string& GetName() const { return m_Name; }
    ScriptClass* GetDeclaringClass() const { return m_DeclaringClass; }
    uint16_t GetFlags() const { return m_Flags; }
    int32_t GetParameterCount() const { return static_cast<int32_t>(m_Parameters.size()); }
    const ScriptType* GetParameterType(int32_t index) const;
    // System.Void's type for methods that return nothing.
    const ScriptType* GetReturnType() const { return m_ReturnType.Get(); }
    bool IsInstance() const { return (m_Flags & ScriptMethodFlags::kStatic) == 0; }
    bool IsVirtual() const { return (m_Flags & ScriptMethodFlags::kVirtual) != 0; }
    bool IsGenericDefinition() const { return m_Generic == ScriptGenericKind::Definition; }
    bool IsConstructedGeneric() const { return m_Generic == ScriptGenericKind::Constructed; }
    bool HasAttribute(const ScriptClass* attribute) const { return m_Attributes.Has(attribute); }

    // Calls the method. A script exception is caught and handed back through `exception` with a null
    // result; when `exception` is null it propagates to the caller instead. Returns the result boxed for
    // value types, null for methods returning nothing.
    System::Object* Invoke(void* target, void** arguments, System::Exception** exception) const;
    // The entry on a value held in a box: a value type's instance method runs on the value stored in
    // `boxed` (changes stay in the box); a null box raises NullReferenceException, a box of another class
    // InvalidCastException. Any other method is called with `boxed` as its target. Exceptions as Invoke.
    System::Object* InvokeOnBoxed(System::Object* boxed, void** arguments, System::Exception** exception) const;
    bool HasBoxedEntry() const { return m_BoxedInvoker != nullptr; }

private:
    friend class ScriptClassBuilderBase;
    std::string m_Name;
    ScriptClass* m_DeclaringClass = nullptr;
    uint16_t m_Flags = 0;
    ScriptGenericKind m_Generic = ScriptGenericKind::None;
    std::vector<ScriptLazyType> m_Parameters;
    ScriptLazyType m_ReturnType;
    ScriptInvoker m_Invoker = nullptr;
    // Set for the instance methods of value types: takes the box as its target.
    ScriptInvoker m_BoxedInvoker = nullptr;
    ScriptAttributeList m_Attributes;
};
