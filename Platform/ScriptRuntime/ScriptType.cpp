#include "Platform/ScriptRuntime/ScriptType.h"

#include "Platform/ScriptRuntime/ScriptClass.h"

bool ScriptType::IsReference() const {
    if (m_ByRef) {
        return false;
    }
    switch (m_Code) {
        case ScriptTypeCode::String:
        case ScriptTypeCode::Class:
        case ScriptTypeCode::Object:
        case ScriptTypeCode::SZArray:
        case ScriptTypeCode::Array:
            return true;
        case ScriptTypeCode::GenericInstance:
            return m_Class == nullptr || !m_Class->IsValueType();
        default:
            return false;
    }
}

std::string ScriptType::GetFullName() const {
    std::string name = m_Class ? m_Class->GetFullName() : std::string();
    return m_ByRef ? name + "&" : name;
}

const ScriptType* ScriptType::GetEnumBaseType() const {
    return m_Class ? m_Class->GetEnumBaseType() : nullptr;
}
