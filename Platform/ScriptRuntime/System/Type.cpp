#include "Platform/ScriptRuntime/System/Type.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Reflection/MethodInfo.h"
#include "Platform/ScriptRuntime/System/String.h"

namespace System {

Type* Type::ForClass(ScriptClass* klass) {
    Type* type = new Type();
    type->m_Class = klass;
    return type;
}

String* Type::get_Name() {
    return String::NewUtf8(m_Class->GetName());
}

String* Type::get_FullName() {
    return String::NewUtf8(m_Class->GetFullName());
}

Reflection::MethodInfo* Type::GetMethod(String* name) {
    if (name == nullptr) {
        ScriptRaise(ScriptArgumentNullException("name"));
    }
    return Reflection::MethodInfo::For(m_Class->FindMethod(name->ToUtf8(), -1));
}

} // namespace System
