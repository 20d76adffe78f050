#include "Platform/ScriptRuntime/ScriptClassBuilder.h"

#include "Platform/ScriptRuntime/ScriptImage.h"

ScriptClassBuilderBase::ScriptClassBuilderBase(ScriptImage* image, std::string_view nameSpace, std::string_view name)
    : m_Class(new ScriptClass()) {
    m_Class->m_Name = name;
    m_Class->m_Namespace = nameSpace;
    m_Class->m_Image = image;
    m_Class->InitTypes(ScriptTypeCode::Class);
    image->AddClass(m_Class, m_Class->m_Name);
}

void ScriptClassBuilderBase::SetKind(bool valueType, bool interfaceClass, bool finalizable, uint32_t instanceSize,
                                     ScriptClass::Allocator allocator, ScriptClass::Boxer boxer) {
    m_Class->m_IsValueType = valueType;
    m_Class->m_HasFinalizer = finalizable;
    m_Class->m_InstanceSize = instanceSize;
    m_Class->m_Allocator = allocator;
    m_Class->m_Boxer = boxer;
    if (interfaceClass) {
        m_Class->m_Flags |= ScriptClassFlags::kInterface | ScriptClassFlags::kAbstract;
    }
    if (valueType) {
        m_Class->m_Flags |= ScriptClassFlags::kSealed;
        m_Class->InitTypes(ScriptTypeCode::ValueType);
        m_Class->m_Parent = System::ValueType::StaticClass();
    }
}

void ScriptClassBuilderBase::SetEnumBase(ScriptClass* base) {
    m_Class->m_EnumBase = base;
    m_Class->m_Parent = System::Enum::StaticClass();
}

ScriptClassBuilderBase& ScriptClassBuilderBase::Parent(ScriptClass* parent) {
    m_Class->m_Parent = parent;
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::DeclaredIn(ScriptClass* outer) {
    std::lock_guard lock(ScriptMetadataMutex());
    ScriptImage* image = m_Class->m_Image;
    auto key = image->m_ByName.find({m_Class->m_Namespace, m_Class->m_Name});
    if (key != image->m_ByName.end() && key->second == m_Class) {
        image->m_ByName.erase(key);
    }
    // Nested classes are found as "Outer/Inner" in the namespace of the outermost class.
    std::string path = m_Class->m_Name;
    const ScriptClass* outermost = outer;
    for (const ScriptClass* klass = outer; klass != nullptr; klass = klass->m_DeclaringClass) {
        path = klass->m_Name + "/" + path;
        outermost = klass;
    }
    m_Class->m_DeclaringClass = outer;
    m_Class->m_Namespace = outermost->m_Namespace;
    image->m_ByName[{m_Class->m_Namespace, path}] = m_Class;
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::Flags(uint32_t classFlags) {
    m_Class->m_Flags |= classFlags;
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::Implements(ScriptClass* interfaceClass) {
    m_Class->m_Interfaces.push_back(interfaceClass);
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::Attribute(ScriptClass* attribute) {
    m_Class->m_Attributes.Add(attribute);
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::AttributeInstance(System::Object* attribute) {
    m_Class->m_Attributes.AddInstance(attribute);
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::MemberAttribute(ScriptClass* attribute) {
    if (m_LastMethod != nullptr) {
        m_LastMethod->m_Attributes.Add(attribute);
    } else if (m_LastField != nullptr) {
        m_LastField->m_Attributes.Add(attribute);
    }
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::GenericDefinition() {
    m_Class->m_Generic = ScriptGenericKind::Definition;
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::GenericInstanceOf(ScriptClass* definition,
                                                                  std::initializer_list<ScriptClass*> arguments) {
    std::lock_guard lock(ScriptMetadataMutex());
    ScriptImage* image = m_Class->m_Image;
    auto key = image->m_ByName.find({m_Class->m_Namespace, m_Class->m_Name});
    if (key != image->m_ByName.end() && key->second == m_Class) {
        image->m_ByName.erase(key); // the name finds the definition, not its instances
    }
    if (definition->m_Image == image && definition->m_DeclaringClass == nullptr) {
        image->m_ByName[{definition->m_Namespace, definition->m_Name}] = definition;
    }
    m_Class->m_Generic = ScriptGenericKind::Constructed;
    m_Class->m_GenericDefinition = definition;
    m_Class->m_GenericArguments.assign(arguments.begin(), arguments.end());
    m_Class->m_Name = definition->m_Name;
    m_Class->m_Namespace = definition->m_Namespace;
    if (!m_Class->m_IsValueType) {
        m_Class->InitTypes(ScriptTypeCode::GenericInstance);
    }
    definition->m_GenericInstances.push_back(m_Class);
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::TypeCode(ScriptTypeCode code) {
    m_Class->InitTypes(code);
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::Field(std::string_view name, ScriptFieldSpec layout, uint16_t flags) {
    auto field = std::make_unique<ScriptField>();
    field->m_Name = name;
    field->m_Flags = flags;
    field->m_DeclaringClass = m_Class;
    field->m_Offset = layout.offset;
    field->m_Type = ScriptLazyType(layout.type);
    m_LastField = field.get();
    m_LastMethod = nullptr;
    m_Class->m_FieldList.push_back(field.get());
    m_Class->m_Fields.push_back(std::move(field));
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::Literal(std::string_view name, int64_t value, ScriptTypeResolver type) {
    Field(name, ScriptFieldSpec{0, type},
          ScriptFieldFlags::kPublic | ScriptFieldFlags::kStatic | ScriptFieldFlags::kLiteral);
    m_LastField->m_LiteralValue = value;
    return *this;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::StaticField(std::string_view name, void* address,
                                                            ScriptTypeResolver type, uint16_t flags) {
    Field(name, ScriptFieldSpec{0, type}, static_cast<uint16_t>(flags | ScriptFieldFlags::kStatic));
    m_LastField->m_StaticAddress = address;
    return *this;
}

void ScriptClassBuilderBase::SetDelegateBinder(ScriptClass::DelegateBinder binder) {
    m_Class->m_DelegateBinder = binder;
}

void ScriptClassBuilderBase::SetBoxedEntry(ScriptInvoker invoker) {
    m_LastMethod->m_BoxedInvoker = invoker;
}

ScriptClassBuilderBase& ScriptClassBuilderBase::RawMethod(std::string_view name, ScriptInvoker invoker,
                                                          std::vector<ScriptTypeResolver> parameters,
                                                          ScriptTypeResolver result, uint16_t flags,
                                                          ScriptGenericKind generic) {
    auto method = std::make_unique<ScriptMethod>();
    method->m_Name = name;
    method->m_DeclaringClass = m_Class;
    method->m_Flags = flags;
    method->m_Generic = generic;
    for (ScriptTypeResolver parameter : parameters) {
        method->m_Parameters.emplace_back(parameter);
    }
    method->m_ReturnType = ScriptLazyType(result);
    method->m_Invoker = invoker;
    m_LastMethod = method.get();
    m_LastField = nullptr;
    m_Class->m_MethodList.push_back(method.get());
    m_Class->m_Methods.push_back(std::move(method));
    return *this;
}
