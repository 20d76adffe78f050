// The core library: the System classes every other class builds on. Registered on first use of any
// core class, parents before their subclasses.

#include "Platform/ScriptRuntime/RododOzavud/DirevException.h"
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntimeInternal.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Attribute.h"
#include "Platform/ScriptRuntime/System/Collections/Generic/KeyNotFoundException.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerable.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IDisposable.h"
#include "Platform/ScriptRuntime/System/Reflection/MethodInfo.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Platform/ScriptRuntime/System/Type.h"

namespace {

struct VoidTag {};
struct UIntPtrTag {
    uintptr_t value;
};

template <class T>
void Primitive(ScriptImage* corlib, const char* name, ScriptTypeCode code) {
    ScriptClassBuilder<T>(corlib, "System", name).TypeCode(code);
}

template <class T>
void ExceptionClass(ScriptImage* image, const char* nameSpace, const char* name) {
    ScriptClassBuilder<T>(image, nameSpace, name);
}

// Stand-ins for generic definitions: their instances are registered by the C++ templates.
class GenericClassDefinition : public System::Object {
    SCRIPT_OBJECT(GenericClassDefinition, System::Object)
};
class GenericInterfaceDefinition {
    SCRIPT_INTERFACE(GenericInterfaceDefinition)

public:
    virtual ~GenericInterfaceDefinition() = default;
};
struct GenericValueDefinition {};

void GenericDefinitions(ScriptImage* corlib) {
    using namespace System;
    for (const char* name :
         {"Action`1", "Action`2", "Action`3", "Action`4", "Func`1", "Func`2", "Func`3", "Func`4", "Func`5"}) {
        ScriptClassBuilder<GenericClassDefinition>(corlib, "System", name)
            .Parent(MulticastDelegate::StaticClass())
            .Flags(ScriptClassFlags::kSealed)
            .GenericDefinition();
    }
    const char* generic = "System.Collections.Generic";
    for (const char* name : {"List`1", "List`1+Enumerator", "Dictionary`2", "Dictionary`2+Enumerator", "HashSet`1",
                             "Queue`1", "Stack`1", "Comparer`1", "EqualityComparer`1"}) {
        ScriptClassBuilder<GenericClassDefinition>(corlib, generic, name).GenericDefinition();
    }
    for (const char* name : {"Dictionary`2+Entry", "KeyValuePair`2"}) {
        ScriptClassBuilder<GenericValueDefinition>(corlib, generic, name).GenericDefinition();
    }
    for (const char* name : {"IEnumerable`1", "IEnumerator`1", "IComparer`1", "IEqualityComparer`1"}) {
        ScriptClassBuilder<GenericInterfaceDefinition>(corlib, generic, name).GenericDefinition();
    }
    for (const char* name : {"IComparable`1", "IEquatable`1"}) {
        ScriptClassBuilder<GenericInterfaceDefinition>(corlib, "System", name).GenericDefinition();
    }
    for (const char* name : {"Enumerable+Sequence`1", "Enumerable+Iterator`1"}) {
        ScriptClassBuilder<GenericClassDefinition>(corlib, "System.Linq", name).GenericDefinition();
    }
}

} // namespace

void ScriptRegisterCorlibClasses(ScriptImage* corlib) {
    using namespace System;
    ScriptClassBuilder<Object>(corlib, "System", "Object")
        .TypeCode(ScriptTypeCode::Object)
        .Method<&Object::ToString>("ToString", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<static_cast<bool (Object::*)(Object*)>(&Object::Equals)>("Equals", ScriptMethodFlags::kPublic |
                                                                                       ScriptMethodFlags::kVirtual)
        .Method<&Object::GetHashCode>("GetHashCode", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<ValueType>(corlib, "System", "ValueType").Flags(ScriptClassFlags::kAbstract);
    ScriptClassBuilder<Enum>(corlib, "System", "Enum").Flags(ScriptClassFlags::kAbstract);

    ScriptClassSlot<void>::klass =
        ScriptClassBuilder<VoidTag>(corlib, "System", "Void").TypeCode(ScriptTypeCode::Void).Get();
    Primitive<bool>(corlib, "Boolean", ScriptTypeCode::Boolean);
    Primitive<char16_t>(corlib, "Char", ScriptTypeCode::Char);
    Primitive<int8_t>(corlib, "SByte", ScriptTypeCode::I1);
    Primitive<uint8_t>(corlib, "Byte", ScriptTypeCode::U1);
    Primitive<int16_t>(corlib, "Int16", ScriptTypeCode::I2);
    Primitive<uint16_t>(corlib, "UInt16", ScriptTypeCode::U2);
    Primitive<int32_t>(corlib, "Int32", ScriptTypeCode::I4);
    Primitive<uint32_t>(corlib, "UInt32", ScriptTypeCode::U4);
    Primitive<int64_t>(corlib, "Int64", ScriptTypeCode::I8);
    Primitive<uint64_t>(corlib, "UInt64", ScriptTypeCode::U8);
    Primitive<float>(corlib, "Single", ScriptTypeCode::R4);
    Primitive<double>(corlib, "Double", ScriptTypeCode::R8);
    Primitive<void*>(corlib, "IntPtr", ScriptTypeCode::IntPtr);
    Primitive<UIntPtrTag>(corlib, "UIntPtr", ScriptTypeCode::UIntPtr);

    ScriptClassBuilder<String>(corlib, "System", "String")
        .TypeCode(ScriptTypeCode::String)
        .Flags(ScriptClassFlags::kSealed)
        .Method<&String::GetLength>("get_Length");
    ScriptClassBuilder<Array>(corlib, "System", "Array").Flags(ScriptClassFlags::kAbstract);
    ScriptClassBuilder<Type>(corlib, "System", "Type")
        .Method<&Type::get_Name>("get_Name")
        .Method<&Type::get_FullName>("get_FullName")
        .Method<&Type::GetMethod>("GetMethod");
    ScriptClassBuilder<Reflection::MethodInfo>(corlib, "System.Reflection", "MethodInfo")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Reflection::MethodInfo::get_Name>("get_Name")
        .Method<&Reflection::MethodInfo::get_DeclaringType>("get_DeclaringType")
        .Method<&Reflection::MethodInfo::get_IsStatic>("get_IsStatic");
    ScriptClassBuilder<Attribute>(corlib, "System", "Attribute").Flags(ScriptClassFlags::kAbstract);

    ScriptClassBuilder<Exception>(corlib, "System", "Exception")
        .Field("_message", SCRIPT_FIELD(Exception, m_Message), ScriptFieldFlags::kPrivate)
        .Field("_innerException", SCRIPT_FIELD(Exception, m_InnerException), ScriptFieldFlags::kPrivate)
        .Field("_HResult", SCRIPT_FIELD(Exception, m_HResult), ScriptFieldFlags::kPrivate)
        .Method<&Exception::get_Message>("get_Message", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&Exception::get_InnerException>("get_InnerException")
        .Method<&Exception::get_HResult>("get_HResult");
    ExceptionClass<SystemException>(corlib, "System", "SystemException");
    ExceptionClass<NullReferenceException>(corlib, "System", "NullReferenceException");
    ExceptionClass<MemberAccessException>(corlib, "System", "MemberAccessException");
    ExceptionClass<MissingMemberException>(corlib, "System", "MissingMemberException");
    ExceptionClass<MissingMethodException>(corlib, "System", "MissingMethodException");
    ScriptClassBuilder<ArgumentException>(corlib, "System", "ArgumentException")
        .Field("_paramName", SCRIPT_FIELD(ArgumentException, m_ParamName), ScriptFieldFlags::kPrivate)
        .Method<&ArgumentException::get_ParamName>("get_ParamName");
    ExceptionClass<ArgumentNullException>(corlib, "System", "ArgumentNullException");
    ExceptionClass<InvalidOperationException>(corlib, "System", "InvalidOperationException");
    ExceptionClass<InvalidCastException>(corlib, "System", "InvalidCastException");
    ExceptionClass<IndexOutOfRangeException>(corlib, "System", "IndexOutOfRangeException");
    ExceptionClass<NotSupportedException>(corlib, "System", "NotSupportedException");
    ExceptionClass<OverflowException>(corlib, "System", "OverflowException");
    ExceptionClass<FormatException>(corlib, "System", "FormatException");
    ExceptionClass<ObjectDisposedException>(corlib, "System", "ObjectDisposedException");
    ExceptionClass<TimeoutException>(corlib, "System", "TimeoutException");
    ExceptionClass<ArgumentOutOfRangeException>(corlib, "System", "ArgumentOutOfRangeException");
    ExceptionClass<Collections::Generic::KeyNotFoundException>(corlib, "System.Collections.Generic",
                                                               "KeyNotFoundException");
    ExceptionClass<Security::SecurityException>(corlib, "System.Security", "SecurityException");

    ScriptClassBuilder<Collections::IEnumerator>(corlib, "System.Collections", "IEnumerator")
        .Method<&Collections::IEnumerator::MoveNext>(
            "MoveNext", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract)
        .Method<&Collections::IEnumerator::get_Current>(
            "get_Current", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract)
        .Method<&Collections::IEnumerator::Reset>("Reset", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual |
                                                               ScriptMethodFlags::kAbstract);
    ScriptClassBuilder<Collections::IEnumerable>(corlib, "System.Collections", "IEnumerable")
        .Method<&Collections::IEnumerable::GetEnumerator>(
            "GetEnumerator", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract);
    ScriptClassBuilder<IDisposable>(corlib, "System", "IDisposable")
        .Method<&IDisposable::Dispose>("Dispose", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual |
                                                      ScriptMethodFlags::kAbstract);
    ScriptClassBuilder<Collections::YieldEnumerator>(corlib, "System.Collections", "YieldEnumerator")
        .Flags(ScriptClassFlags::kSealed)
        .Implements(Collections::IEnumerator::StaticClass());

    ScriptClassBuilder<Delegate>(corlib, "System", "Delegate")
        .Method<&Delegate::get_Target>("get_Target")
        .Method<&Delegate::GetInvocationList>("GetInvocationList")
        .Method<&Delegate::Combine>("Combine")
        .Method<&Delegate::Remove>("Remove")
        .Method<&Delegate::CreateDelegate>("CreateDelegate")
        .Method<&Delegate::get_Method>("get_Method");
    ScriptClassBuilder<MulticastDelegate>(corlib, "System", "MulticastDelegate");
    GenericDefinitions(corlib);
    ScriptRegisterCorlibCollections(corlib);

    ScriptClassBuilder<Threading::Thread>(corlib, "System.Threading", "Thread")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Threading::Thread::get_ManagedThreadId>("get_ManagedThreadId")
        .Method<&Threading::Thread::get_CurrentThread>("get_CurrentThread");

    ScriptRegisterCorlibServices(corlib);

    // The engine's own error lives in the engine's script library.
    ScriptClassBuilder<RododOzavud::DirevException>(ScriptImage::Load("RododOzavud"), "RododOzavud", "DirevException")
        .Method<&RododOzavud::DirevException::Construct>(".ctor")
        .Method<&RododOzavud::DirevException::ConstructWithMessage>(".ctor")
        .Method<&RododOzavud::DirevException::ConstructWithInner>(".ctor");
}
