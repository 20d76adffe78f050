#include "Platform/ScriptRuntime/ScriptClass.h"

#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Type.h"

#include <algorithm>
#include <new>
#include <vector>

std::string ScriptClass::GetFullName() const {
    if (m_ElementClass != nullptr) {
        std::string name = m_ElementClass->GetFullName() + "[";
        name.append(static_cast<size_t>(GetRank() - 1), ',');
        return name + "]";
    }
    std::string name;
    if (m_DeclaringClass != nullptr) {
        name = m_DeclaringClass->GetFullName() + "+" + m_Name;
    } else {
        name = m_Namespace.empty() ? m_Name : m_Namespace + "." + m_Name;
    }
    if (m_Generic == ScriptGenericKind::Constructed) {
        name += "<";
        for (size_t i = 0; i < m_GenericArguments.size(); ++i) {
            // An argument type without metadata (an unregistered C++ struct) still names its instance.
            name += (i ? "," : "") + (m_GenericArguments[i] ? m_GenericArguments[i]->GetFullName() : std::string("?"));
        }
        name += ">";
    }
    return name;
}

const std::string& ScriptClass::GetAssemblyName() const {
    return m_Image->GetName();
}

bool ScriptClass::IsSubclassOf(const ScriptClass* other) const {
    if (other == nullptr) {
        return false;
    }
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->m_Parent) {
        if (klass == other) {
            return true;
        }
        if (other->IsInterface()) {
            for (ScriptClass* implemented : klass->m_Interfaces) {
                if (implemented->IsSubclassOf(other)) {
                    return true;
                }
            }
        }
    }
    return false;
}

bool ScriptClass::HasParent(const ScriptClass* other) const {
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->m_Parent) {
        if (klass == other) {
            return true;
        }
    }
    return false;
}

uint32_t ScriptClass::GetValueSize() const {
    return m_IsValueType ? m_InstanceSize : static_cast<uint32_t>(sizeof(void*));
}

void ScriptClass::InitTypes(ScriptTypeCode code) {
    m_ByvalType.m_Code = code;
    m_ByvalType.m_Class = this;
    m_ByvalType.m_ByRef = false;
    m_ByRefType = m_ByvalType;
    m_ByRefType.m_ByRef = true;
}

ScriptClass* ScriptClass::GetArrayClass(int32_t rank) {
    if (rank < 1) {
        return nullptr;
    }
    std::lock_guard lock(ScriptMetadataMutex());
    if (m_ArrayClasses.size() < static_cast<size_t>(rank)) {
        m_ArrayClasses.resize(static_cast<size_t>(rank), nullptr);
    }
    ScriptClass*& made = m_ArrayClasses[static_cast<size_t>(rank - 1)];
    if (made == nullptr) {
        auto* array = new ScriptClass();
        array->m_Name = m_Name + "[" + std::string(static_cast<size_t>(rank - 1), ',') + "]";
        array->m_Namespace = m_Namespace;
        array->m_Image = m_Image;
        array->m_Parent = System::Array::StaticClass();
        array->m_Flags = ScriptClassFlags::kPublic | ScriptClassFlags::kSealed | ScriptClassFlags::kSerializable;
        array->m_ElementClass = this;
        array->m_InstanceSize = static_cast<uint32_t>(System::Array::kElementsOffset);
        array->m_Shape.reset(new ScriptArrayShape{array, rank, GetValueSize()});
        array->InitTypes(rank == 1 ? ScriptTypeCode::SZArray : ScriptTypeCode::Array);
        m_Image->AddClass(array, std::string());
        made = array;
    }
    return made;
}

ScriptClass* ScriptClass::MakeGenericInstance(std::span<ScriptClass* const> arguments) {
    std::lock_guard lock(ScriptMetadataMutex());
    for (ScriptClass* instance : m_GenericInstances) {
        if (std::equal(instance->m_GenericArguments.begin(), instance->m_GenericArguments.end(), arguments.begin(),
                       arguments.end())) {
            return instance;
        }
    }
    auto* instance = new ScriptClass();
    instance->m_Name = m_Name;
    instance->m_Namespace = m_Namespace;
    instance->m_Image = m_Image;
    instance->m_Parent = m_Parent;
    instance->m_DeclaringClass = m_DeclaringClass;
    instance->m_Flags = m_Flags;
    instance->m_IsValueType = m_IsValueType;
    instance->m_Generic = ScriptGenericKind::Constructed;
    instance->m_GenericDefinition = this;
    instance->m_GenericArguments.assign(arguments.begin(), arguments.end());
    instance->InitTypes(m_IsValueType ? ScriptTypeCode::ValueType : ScriptTypeCode::GenericInstance);
    m_Image->AddClass(instance, std::string());
    m_GenericInstances.push_back(instance);
    return instance;
}

ScriptField* ScriptClass::GetFieldByName(std::string_view name) const {
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->m_Parent) {
        for (ScriptField* field : klass->m_FieldList) {
            if (field->GetName() == name) {
                return field;
            }
        }
    }
    return nullptr;
}

ScriptMethod* ScriptClass::FindMethod(std::string_view name, int32_t parameterCount, int32_t filter) const {
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->m_Parent) {
        for (ScriptMethod* method : klass->m_MethodList) {
            if (method->GetName() != name || method->IsGenericDefinition()) {
                continue;
            }
            if (parameterCount >= 0 && method->GetParameterCount() != parameterCount) {
                continue;
            }
            if ((filter & ScriptMethodFilter::kInstanceOnly) && !method->IsInstance()) {
                continue;
            }
            if ((filter & ScriptMethodFilter::kStaticOnly) && method->IsInstance()) {
                continue;
            }
            if ((filter & ScriptMethodFilter::kNoParameters) && method->GetParameterCount() != 0) {
                continue;
            }
            return method;
        }
        if (filter & ScriptMethodFilter::kThisClassOnly) {
            break;
        }
    }
    return nullptr;
}

ScriptMethod* ScriptClass::GetVirtualMethod(ScriptMethod* method) const {
    if (method == nullptr || !method->IsInstance()) {
        return method;
    }
    for (const ScriptClass* klass = this; klass != nullptr; klass = klass->m_Parent) {
        for (ScriptMethod* candidate : klass->m_MethodList) {
            if (candidate == method) {
                return method;
            }
            if (candidate->GetName() != method->GetName() || !candidate->IsInstance() ||
                candidate->GetParameterCount() != method->GetParameterCount()) {
                continue;
            }
            bool same = true;
            for (int32_t i = 0; i < method->GetParameterCount() && same; ++i) {
                same = candidate->GetParameterType(i) == method->GetParameterType(i);
            }
            if (same) {
                return candidate;
            }
        }
    }
    return method;
}

System::Type* ScriptClass::GetTypeObject() {
    std::lock_guard lock(ScriptMetadataMutex());
    if (m_TypeObjectHandle == 0) {
        System::Type* type = System::Type::ForClass(this);
        m_TypeObjectHandle = ScriptGCHandleNew(type);
    }
    return static_cast<System::Type*>(ScriptGCHandleGetTarget(m_TypeObjectHandle));
}

ScriptClass* ScriptClass::FromTypeObject(const System::Type* type) {
    return type ? type->GetScriptClass() : nullptr;
}

System::Object* ScriptClass::NewObject() const {
    try {
        if (m_IsValueType) {
            std::vector<char> zero(m_InstanceSize, 0);
            return Box(zero.data());
        }
        return m_Allocator ? m_Allocator() : nullptr;
    } catch (...) {
        return nullptr;
    }
}

void ScriptClass::RunDefaultConstructor(System::Object* object, System::Exception** exception) const {
    if (exception != nullptr) {
        *exception = nullptr;
    }
    for (ScriptMethod* method : m_MethodList) {
        if (method->GetName() == ".ctor" && method->IsInstance() && method->GetParameterCount() == 0) {
            method->Invoke(object, nullptr, exception);
            return;
        }
    }
}

System::Object* ScriptClass::Box(const void* value) const {
    if (m_Boxer == nullptr) {
        return nullptr;
    }
    try {
        return m_Boxer(value);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
