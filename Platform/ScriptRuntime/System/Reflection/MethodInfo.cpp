#include "Platform/ScriptRuntime/System/Reflection/MethodInfo.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptMember.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Type.h"

#include <bit>

namespace System::Reflection {

MethodInfo* MethodInfo::For(const ScriptMethod* method) {
    if (method == nullptr) {
        return nullptr;
    }
    auto* info = new MethodInfo();
    info->m_Method = method;
    return info;
}

String* MethodInfo::get_Name() {
    return String::NewUtf8(m_Method->GetName());
}

Type* MethodInfo::get_DeclaringType() {
    return m_Method->GetDeclaringClass()->GetTypeObject();
}

bool MethodInfo::get_IsStatic() {
    return !m_Method->IsInstance();
}

bool MethodInfo::Equals(Object* other) {
    auto* that = dynamic_cast<MethodInfo*>(other);
    return that != nullptr && that->m_Method == m_Method;
}

int32_t MethodInfo::GetHashCode() {
    const auto bits = std::bit_cast<uintptr_t>(m_Method);
    return static_cast<int32_t>(bits ^ (bits >> 32));
}

} // namespace System::Reflection
