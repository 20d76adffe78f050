#pragma once

#include "Platform/ScriptRuntime/ScriptMember.h"
#include "Platform/ScriptRuntime/ScriptType.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ScriptImage;
namespace System {
class Array;
class Object;
class Type;
class Exception;
class Delegate;
} // namespace System

// Class attribute bits as the metadata declares them.
namespace ScriptClassFlags {
constexpr uint32_t kPublic = 0x1;
constexpr uint32_t kNestedPublic = 0x2;
constexpr uint32_t kInterface = 0x20;
constexpr uint32_t kAbstract = 0x80;
constexpr uint32_t kSealed = 0x100;
constexpr uint32_t kSerializable = 0x2000;
} // namespace ScriptClassFlags

// Bits of the method search: instance methods only, static methods only, methods without parameters
// only, this class only (no search in the base classes).
namespace ScriptMethodFilter {
constexpr int32_t kInstanceOnly = 1;
constexpr int32_t kStaticOnly = 2;
constexpr int32_t kNoParameters = 4;
constexpr int32_t kThisClassOnly = 8;
} // namespace ScriptMethodFilter

// Shape record of an array class; every array points at the one of its class.
struct ScriptArrayShape {
    // Makes an array of the class in zero-filled memory as the engine's typed view of it, so that the
    // object is of the type the engine uses it as. Set by the first typed view asked for; until then
    // arrays are made as plain arrays.
    using Constructor = System::Array* (*)(void* memory, const ScriptArrayShape* shape, size_t length);

    ScriptClass* arrayClass = nullptr;
    int32_t rank = 1;
    uint32_t elementSize = 0;
    mutable std::atomic<Constructor> constructor{nullptr};
};

// Metadata of one script class, value type, enum, interface or array class. Classes are made by
// `ScriptClassBuilder` (or by the runtime for arrays and generic instances) and never go away.
class ScriptClass {
public:
    using Allocator = System::Object* (*)();
    using Boxer = System::Object* (*)(const void* value);
    // Makes a delegate of this delegate class that calls `method` on `target`; null when the method's
    // signature does not fit the delegate's.
    using DelegateBinder = System::Delegate* (*)(const ScriptMethod* method, System::Object* target);

    const std::string& GetName() const { return m_Name; }
    const std::string& GetNamespace() const { return m_Namespace; }
    // "Namespace.Name", nested classes as "Namespace.Outer+Inner".
    std::string GetFullName() const;
    ScriptClass* GetParent() const { return m_Parent; }
    ScriptImage* GetImage() const { return m_Image; }
    const std::string& GetAssemblyName() const;
    ScriptClass* GetDeclaringClass() const { return m_DeclaringClass; }
    uint32_t GetFlags() const { return m_Flags; }

    // This class equals `other`, derives from it or implements it.
    bool IsSubclassOf(const ScriptClass* other) const;
    // This class equals `other` or `other` is one of its base classes.
    bool HasParent(const ScriptClass* other) const;
    bool IsGeneric() const { return m_Generic == ScriptGenericKind::Definition; }
    bool IsConstructedGeneric() const { return m_Generic == ScriptGenericKind::Constructed; }
    ScriptClass* GetGenericDefinition() const { return m_GenericDefinition; }
    std::span<ScriptClass* const> GetGenericArguments() const { return m_GenericArguments; }
    bool IsAbstract() const { return (m_Flags & ScriptClassFlags::kAbstract) != 0; }
    bool IsInterface() const { return (m_Flags & ScriptClassFlags::kInterface) != 0; }
    bool IsInterfaceOrGenericParameter() const { return IsInterface() || m_IsGenericParameter; }
    bool IsValueType() const { return m_IsValueType; }
    bool IsEnum() const { return m_EnumBase != nullptr; }
    bool IsArray() const { return m_ElementClass != nullptr; }
    bool HasFinalizer() const { return m_HasFinalizer; }
    bool HasAttribute(const ScriptClass* attribute) const { return m_Attributes.Has(attribute); }
    // The attribute objects of that class (or a derived one) declared on this class itself.
    std::vector<System::Object*> GetAttributeInstances(const ScriptClass* attribute) const {
        return m_Attributes.GetInstances(attribute);
    }
    std::span<ScriptClass* const> GetInterfaces() const { return m_Interfaces; }

    const ScriptType* GetType() const { return &m_ByvalType; }
    const ScriptType* GetByRefType() const { return &m_ByRefType; }
    // The underlying type of an enum, null otherwise.
    const ScriptType* GetEnumBaseType() const { return m_EnumBase ? m_EnumBase->GetType() : nullptr; }

    // Size of an instance in bytes (of the value itself for value types).
    uint32_t GetInstanceSize() const { return m_InstanceSize; }
    // Bytes a value of this class takes in a field or array element: the value's size for value types,
    // a pointer for everything else.
    uint32_t GetValueSize() const;

    // Array classes: the element class, rank, size of one element and shape record.
    ScriptClass* GetElementClass() const { return m_ElementClass; }
    int32_t GetRank() const { return m_Shape ? m_Shape->rank : 0; }
    uint32_t GetElementSize() const { return m_Shape ? m_Shape->elementSize : 0; }
    const ScriptArrayShape* GetShape() const { return m_Shape.get(); }
    // The array class of this element class and rank (made on first request).
    ScriptClass* GetArrayClass(int32_t rank = 1);
    // The generic instance of this definition with these arguments (made on first request).
    ScriptClass* MakeGenericInstance(std::span<ScriptClass* const> arguments);

    // Declared members, in declaration order.
    std::span<ScriptMethod* const> GetMethods() const { return m_MethodList; }
    std::span<ScriptField* const> GetFields() const { return m_FieldList; }
    // A field declared by this class or a base class, nearest first.
    ScriptField* GetFieldByName(std::string_view name) const;
    // The first method named `name` exactly with `parameterCount` parameters (any for -1) that is not an
    // unconstructed generic method and passes `filter` (ScriptMethodFilter bits), nearest class first.
    ScriptMethod* FindMethod(std::string_view name, int32_t parameterCount, int32_t filter = 0) const;
    // The method this class uses for a base or interface method: its nearest declaration with the same
    // name and parameter types; the method itself when the class does not override it.
    ScriptMethod* GetVirtualMethod(ScriptMethod* method) const;

    // The System.Type object of this class (one per class); and back (null for null).
    System::Type* GetTypeObject();
    static ScriptClass* FromTypeObject(const System::Type* type);

    // A new object without running the script constructor (see RunDefaultConstructor); value types give
    // a zero box. Null for abstract classes, interfaces, arrays, or when the allocation fails.
    System::Object* NewObject() const;
    // Runs the parameterless constructor the class declares as ".ctor", if any; its exception goes to
    // `exception` (or propagates when that is null).
    void RunDefaultConstructor(System::Object* object, System::Exception** exception) const;
    // A boxed copy of a value of this value type; null for other classes.
    System::Object* Box(const void* value) const;
    // Set for delegate classes with a typed signature; null otherwise.
    DelegateBinder GetDelegateBinder() const { return m_DelegateBinder; }

private:
    friend class ScriptClassBuilderBase;
    friend class ScriptImage;
    ScriptClass() = default;
    void InitTypes(ScriptTypeCode code);

    std::string m_Name;
    std::string m_Namespace;
    ScriptImage* m_Image = nullptr;
    ScriptClass* m_Parent = nullptr;
    ScriptClass* m_DeclaringClass = nullptr;
    uint32_t m_Flags = ScriptClassFlags::kPublic;
    ScriptGenericKind m_Generic = ScriptGenericKind::None;
    bool m_IsGenericParameter = false;
    bool m_IsValueType = false;
    bool m_HasFinalizer = false;
    ScriptClass* m_EnumBase = nullptr;
    ScriptClass* m_GenericDefinition = nullptr;
    std::vector<ScriptClass*> m_GenericArguments;
    std::vector<ScriptClass*> m_Interfaces;
    ScriptAttributeList m_Attributes;
    ScriptType m_ByvalType;
    ScriptType m_ByRefType;
    uint32_t m_InstanceSize = 0;
    Allocator m_Allocator = nullptr;
    Boxer m_Boxer = nullptr;
    DelegateBinder m_DelegateBinder = nullptr;

    ScriptClass* m_ElementClass = nullptr;
    std::unique_ptr<ScriptArrayShape> m_Shape;
    std::vector<ScriptClass*> m_ArrayClasses; // by rank - 1, made on request
    std::vector<ScriptClass*> m_GenericInstances;

    std::vector<std::unique_ptr<ScriptField>> m_Fields;
    std::vector<std::unique_ptr<ScriptMethod>> m_Methods;
    std::vector<ScriptField*> m_FieldList;
    std::vector<ScriptMethod*> m_MethodList;
    uint32_t m_TypeObjectHandle = 0;
};
