#include "Runtime/ScriptingApi/ScriptSide/ListenerEvents.h"

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptMember.h"
#include "Runtime/ScriptingApi/ScriptSide/TypeLookup.h"

#include <memory>
#include <string>

namespace RododOzavud::Events {

namespace {

constexpr uint16_t kPublicStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
constexpr uint16_t kPublicVirtual = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;

std::string ClassName(ScriptClass* klass) {
    return klass != nullptr ? klass->GetFullName() : std::string("null");
}

// An engine object that is not null and not destroyed.
bool IsAlive(RododOzavud::Object* object) {
    return RododOzavud::Object::op_Implicit(object);
}

bool IsPrimitive(const ScriptClass* klass) {
    switch (klass->GetType()->GetCode()) {
        case ScriptTypeCode::Boolean:
        case ScriptTypeCode::Char:
        case ScriptTypeCode::I1:
        case ScriptTypeCode::U1:
        case ScriptTypeCode::I2:
        case ScriptTypeCode::U2:
        case ScriptTypeCode::I4:
        case ScriptTypeCode::U4:
        case ScriptTypeCode::I8:
        case ScriptTypeCode::U8:
        case ScriptTypeCode::R4:
        case ScriptTypeCode::R8:
        case ScriptTypeCode::IntPtr:
        case ScriptTypeCode::UIntPtr:
            return true;
        default:
            return false;
    }
}

bool IsPrivate(const ScriptMethod* method) {
    return (method->GetFlags() & ScriptFieldFlags::kAccessMask) == ScriptMethodFlags::kPrivate;
}

// An instance method of this name taking exactly these classes, none of them by reference.
bool TakesExactly(const ScriptMethod* method, std::string_view name, ScriptClass* const* types, size_t count) {
    if (!method->IsInstance() || method->IsGenericDefinition() || method->GetName() != name ||
        method->GetParameterCount() != static_cast<int32_t>(count)) {
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const ScriptType* parameter = method->GetParameterType(static_cast<int32_t>(i));
        if (parameter == nullptr || parameter->IsByRef() || parameter->GetClass() != types[i]) {
            return false;
        }
    }
    return true;
}

// The lookup on one class: its own methods of any access, else the non-private ones it inherits.
const ScriptMethod* LookUpOn(const ScriptClass* klass, std::string_view name, ScriptClass* const* types, size_t count) {
    for (const ScriptClass* current = klass; current != nullptr; current = current->GetParent()) {
        for (const ScriptMethod* method : current->GetMethods()) {
            if ((current == klass || !IsPrivate(method)) && TakesExactly(method, name, types, count)) {
                return method;
            }
        }
    }
    return nullptr;
}

// The class named by a stored object type name: first as a class of the engine assembly when the name
// has no assembly part, then as it is; the engine Object class when neither finds one.
ScriptClass* ResolveStoredType(System::String* typeName) {
    ScriptClass* found = FindScriptClassByTypeName(System::String::ToUtf8(typeName), "RododOzavud");
    return found != nullptr ? found : RododOzavud::Object::StaticClass();
}

ScriptClass* DefinitionClass(const char* name) {
    return ScriptImage::Load("RododOzavud")->FindClass(kEventsNamespace, name);
}

} // namespace

// ---- calls

void RaiseWrongArgumentType(System::Object* value, ScriptClass* expected) {
    ScriptThrow<System::ArgumentException>(("Passed argument 'value' is of the wrong type. Type:" +
                                            ClassName(value->GetClass()) + " Expected:" + ClassName(expected))
                                               .c_str());
}

void RaiseWrongArgumentCount(size_t expected) {
    ScriptThrow<System::ArgumentException>(
        ("Passed argument 'args' is invalid size. Expected size is " + std::to_string(expected)).c_str());
}

bool ListenerCallBase::CanInvokeTarget(System::Delegate* callback) {
    System::Object* target = ScriptNullCheck(callback)->get_Target();
    if (target == nullptr) {
        return true;
    }
    auto* engineObject = dynamic_cast<RododOzavud::Object*>(target);
    return engineObject == nullptr || IsAlive(engineObject);
}

void ListenerCallBase::CheckTargetAndMethod(System::Object* target, System::Reflection::MethodInfo* method) {
    if (target == nullptr) {
        ScriptRaise(ScriptArgumentNullException("target"));
    }
    if (method == nullptr) {
        ScriptRaise(ScriptArgumentNullException("method"));
    }
}

bool ListenerCallBase::SameCallback(System::Delegate* callback, System::Object* target,
                                    System::Reflection::MethodInfo* method) {
    if (ScriptNullCheck(callback)->get_Target() != target) {
        return false;
    }
    System::Reflection::MethodInfo* own = callback->get_Method();
    if (own == nullptr || method == nullptr) {
        return own == method;
    }
    return own->GetScriptMethod() == method->GetScriptMethod();
}

CachedListenerObjectCall* CachedListenerObjectCall::New(RododOzavud::Object* target,
                                                        System::Reflection::MethodInfo* method, ScriptClass* valueClass,
                                                        RododOzavud::Object* value) {
    CheckTargetAndMethod(target, method);
    if (valueClass == nullptr || valueClass->IsValueType()) {
        return nullptr;
    }
    const ScriptMethod* metadata = method->GetScriptMethod();
    const ScriptType* parameter = metadata->GetParameterCount() == 1 ? metadata->GetParameterType(0) : nullptr;
    if (parameter == nullptr || parameter->IsByRef() || parameter->GetClass() == nullptr ||
        !valueClass->IsSubclassOf(parameter->GetClass()) ||
        metadata->GetReturnType()->GetCode() != ScriptTypeCode::Void) {
        ScriptThrow<System::ArgumentException>("method arguments are incompatible");
    }
    if (value != nullptr && !value->GetClass()->IsSubclassOf(valueClass)) {
        value = nullptr;
    }
    auto* call = new CachedListenerObjectCall();
    call->callback = Action::BindMethodUnchecked(metadata, target);
    call->m_Arg1 = System::ArrayOf<System::Object*>::New(1);
    (*call->m_Arg1)[0] = value;
    call->m_ValueClass = valueClass;
    ScriptClass* arguments[] = {valueClass};
    call->m_InstanceClass = DefinitionClass("CachedListenerCall`1")->MakeGenericInstance(arguments);
    return call;
}

void CachedListenerObjectCall::Invoke(System::ArrayOf<System::Object*>*) {
    System::Object* value = (*m_Arg1)[0];
    CheckArgumentClass(value, m_ValueClass);
    if (CanInvoke(callback)) {
        callback->Invoke(static_cast<RododOzavud::Object*>(value));
    }
}

// ---- the call list

ListenerCallList::ListenerCallList()
    : persistentCalls(new CallList()), runtimeCalls(new CallList()), activeCalls(new CallList()) {}

void ListenerCallList::AddPersistentCall(ListenerCallBase* call) {
    persistentCalls->Add(call);
    activeStale = true;
}

void ListenerCallList::AddRuntimeCall(ListenerCallBase* call) {
    runtimeCalls->Add(call);
    activeStale = true;
}

void ListenerCallList::ClearPersistentCalls() {
    persistentCalls->Clear();
    activeStale = true;
}

void ListenerCallList::ClearRuntimeCalls() {
    runtimeCalls->Clear();
    activeStale = true;
}

void ListenerCallList::RemoveRuntimeCalls(System::Object* target, System::Reflection::MethodInfo* method,
                                          System::Delegate* callback) {
    auto* matched = new CallList();
    for (int32_t i = 0; i < runtimeCalls->get_Count(); ++i) {
        ListenerCallBase* call = (*runtimeCalls)[i];
        bool matches = false;
        if (method == nullptr && callback != nullptr) {
            matches = ScriptNullCheck(call->GetCallback())->Equals(callback);
        } else {
            matches = call->Matches(target, method);
        }
        if (matches) {
            matched->Add(call);
        }
    }
    for (int32_t i = 0; i < matched->get_Count(); ++i) {
        runtimeCalls->Remove((*matched)[i]);
    }
    activeStale = true;
}

void ListenerCallList::InvokeCalls(System::ArrayOf<System::Object*>* arguments) {
    if (activeStale) {
        activeCalls->Clear();
        for (int32_t i = 0; i < persistentCalls->get_Count(); ++i) {
            activeCalls->Add((*persistentCalls)[i]);
        }
        for (int32_t i = 0; i < runtimeCalls->get_Count(); ++i) {
            activeCalls->Add((*runtimeCalls)[i]);
        }
        activeStale = false;
    }
    // The length is read again before every call: a listener may invoke the event again, which may
    // rebuild the list in place.
    for (int32_t i = 0; i < activeCalls->m_Size; ++i) {
        activeCalls->m_Items->Data()[i]->Invoke(arguments);
    }
}

// ---- persistent listeners

void ListenerArguments::TrimTypeName() {
    if (objectTypeName == nullptr || objectTypeName->GetLength() == 0) {
        return;
    }
    const std::string name = objectTypeName->ToUtf8();
    const std::string trimmed = TrimAssemblyVersionParts(name);
    if (trimmed.size() != name.size()) {
        objectTypeName = System::String::NewUtf8(trimmed.c_str());
    }
}

PersistentListener::PersistentListener() : arguments(new ListenerArguments()) {}

bool PersistentListener::IsValid() {
    return IsAlive(target) && methodName != nullptr && methodName->GetLength() != 0;
}

ListenerCallBase* PersistentListener::CreateRuntimeCall(ListenerEventBase* event) {
    if (event == nullptr || state == ListenerCallState::Disabled) {
        return nullptr;
    }
    System::Reflection::MethodInfo* method = event->FindMethod(this);
    if (method == nullptr) {
        return nullptr;
    }
    ListenerArguments* values = ScriptNullCheck(arguments);
    switch (mode) {
        case ListenerMode::EventArguments:
            return event->MakeCall(target, method);
        case ListenerMode::NoArgument:
            return ListenerCall<>::New(target, method);
        case ListenerMode::ObjectArgument:
            return CreateObjectCall(target, method, values);
        case ListenerMode::IntArgument:
            return CachedListenerCall<int32_t>::New(target, method, values->intValue);
        case ListenerMode::FloatArgument:
            return CachedListenerCall<float>::New(target, method, values->floatValue);
        case ListenerMode::StringArgument:
            return CachedListenerCall<System::String*>::New(target, method, values->stringValue);
        case ListenerMode::BoolArgument:
            return CachedListenerCall<bool>::New(target, method, values->boolValue);
    }
    return nullptr;
}

ListenerCallBase* PersistentListener::CreateObjectCall(RododOzavud::Object* target,
                                                       System::Reflection::MethodInfo* method,
                                                       ListenerArguments* arguments) {
    ScriptNullCheck(arguments);
    ScriptClass* valueClass = arguments->objectTypeName == nullptr || arguments->objectTypeName->GetLength() == 0
                                  ? RododOzavud::Object::StaticClass()
                                  : ResolveStoredType(arguments->objectTypeName);
    RododOzavud::Object* value = arguments->objectValue;
    // A live object of another class arrives as null; a null or destroyed one as it is.
    if (IsAlive(value) && !value->GetClass()->IsSubclassOf(valueClass)) {
        value = nullptr;
    }
    if (valueClass == System::String::StaticClass()) {
        return CachedListenerCall<System::String*>::New(target, method, nullptr);
    }
    return CachedListenerObjectCall::New(target, method, valueClass, value);
}

PersistentListenerGroup::PersistentListenerGroup()
    : listeners(new System::Collections::Generic::List<PersistentListener*>()) {}

void PersistentListenerGroup::BuildCalls(ListenerCallList* calls, ListenerEventBase* event) {
    for (int32_t i = 0; i < listeners->get_Count(); ++i) {
        PersistentListener* listener = (*listeners)[i];
        if (listener == nullptr || !listener->IsValid()) {
            continue;
        }
        if (ListenerCallBase* call = listener->CreateRuntimeCall(event)) {
            calls->AddPersistentCall(call);
        }
    }
}

// ---- the event base

ListenerEventBase::ListenerEventBase()
    : callList(new ListenerCallList()), persistentGroup(new PersistentListenerGroup()) {}

void ListenerEventBase::Construct() {
    persistentDirty = true;
    eventTypeName = System::String::NewUtf8(ScriptAssemblyQualifiedName(GetClass()).c_str());
}

void ListenerEventBase::OnAfterDeserialize() {
    MarkPersistentCallsDirty();
    eventTypeName = System::String::NewUtf8(ScriptAssemblyQualifiedName(GetClass()).c_str());
}

System::String* ListenerEventBase::ToString() {
    return System::String::NewUtf8(
        (System::String::ToUtf8(System::Object::ToString()) + " " + GetClass()->GetFullName()).c_str());
}

System::Reflection::MethodInfo* ListenerEventBase::FindMethod(PersistentListener* listener) {
    ScriptNullCheck(listener);
    ListenerArguments* arguments = listener->arguments;
    System::String* typeName = arguments != nullptr ? arguments->objectTypeName : nullptr;
    ScriptClass* argumentClass = typeName == nullptr || typeName->GetLength() == 0 ? RododOzavud::Object::StaticClass()
                                                                                   : ResolveStoredType(typeName);
    return FindMethod(listener->methodName, listener->target, listener->mode, argumentClass->GetTypeObject());
}

System::Reflection::MethodInfo* ListenerEventBase::FindMethod(System::String* name, System::Object* target,
                                                              ListenerMode mode, System::Type* argumentType) {
    ScriptClass* one = nullptr;
    switch (mode) {
        case ListenerMode::EventArguments:
            return FindEventMethod(name, target);
        case ListenerMode::NoArgument:
            return FindValidMethod(target, name, nullptr, 0);
        case ListenerMode::ObjectArgument:
            one = argumentType != nullptr ? ScriptClass::FromTypeObject(argumentType)
                                          : RododOzavud::Object::StaticClass();
            break;
        case ListenerMode::IntArgument:
            one = ScriptClassOf<int32_t>();
            break;
        case ListenerMode::FloatArgument:
            one = ScriptClassOf<float>();
            break;
        case ListenerMode::StringArgument:
            one = System::String::StaticClass();
            break;
        case ListenerMode::BoolArgument:
            one = ScriptClassOf<bool>();
            break;
        default:
            return nullptr;
    }
    return FindValidMethod(target, name, &one, 1);
}

ListenerCallBase* ListenerEventBase::MakeCall(ListenerAction<>* action) {
    return ListenerCall<>::New(action);
}

System::Reflection::MethodInfo* ListenerEventBase::FindValidMethod(System::Object* target, System::String* name,
                                                                   System::ArrayOf<System::Type*>* types) {
    const size_t count = types != nullptr ? types->GetLength() : 0;
    std::unique_ptr<ScriptClass*[]> classes(new ScriptClass*[count + 1]);
    for (size_t i = 0; i < count; ++i) {
        classes[i] = ScriptClass::FromTypeObject(types->Data()[i]);
        if (classes[i] == nullptr) {
            ScriptRaise(ScriptArgumentNullException("types"));
        }
    }
    return FindValidMethod(target, name, classes.get(), count);
}

System::Reflection::MethodInfo* ListenerEventBase::FindValidMethod(System::Object* target, System::String* name,
                                                                   ScriptClass* const* types, size_t count) {
    ScriptNullCheck(target);
    if (name == nullptr) {
        ScriptRaise(ScriptArgumentNullException("name"));
    }
    const std::string wanted = name->ToUtf8();
    ScriptClass* root = System::Object::StaticClass();
    for (ScriptClass* klass = target->GetClass(); klass != nullptr && klass != root; klass = klass->GetParent()) {
        const ScriptMethod* method = LookUpOn(klass, wanted, types, count);
        if (method == nullptr) {
            continue;
        }
        bool agree = true;
        for (size_t i = 0; i < count && agree; ++i) {
            agree = IsPrimitive(method->GetParameterType(static_cast<int32_t>(i))->GetClass()) == IsPrimitive(types[i]);
        }
        if (agree) {
            return System::Reflection::MethodInfo::For(method);
        }
    }
    return nullptr;
}

void ListenerEventBase::RebuildPersistentCalls() {
    if (persistentDirty) {
        persistentGroup->BuildCalls(callList, this);
        persistentDirty = false;
    }
}

void ListenerEventBase::MarkPersistentCallsDirty() {
    callList->ClearPersistentCalls();
    persistentDirty = true;
}

void ListenerEventBase::RemoveListener(System::Delegate* callback) {
    ScriptNullCheck(callback);
    System::Reflection::MethodInfo* method = callback->get_Method();
    callList->RemoveRuntimeCalls(callback->get_Target(), method, method == nullptr ? callback : nullptr);
}

// ---- registration

namespace {

// Stand-in of the generic definitions: their instances are registered by the C++ templates.
class GenericEventsDefinition : public System::Object {
    SCRIPT_OBJECT(GenericEventsDefinition, System::Object)
};

void Definitions(ScriptImage* engine, std::initializer_list<const char*> names, ScriptClass* parent, uint32_t flags) {
    for (const char* name : names) {
        ScriptClassBuilder<GenericEventsDefinition>(engine, kEventsNamespace, name)
            .Parent(parent)
            .Flags(flags)
            .GenericDefinition();
    }
}

} // namespace

void RegisterListenerEventClasses(ScriptImage* engine) {
    using System::Reflection::MethodInfo;
    const uint16_t kPrivate = ScriptFieldFlags::kPrivate;
    const uint16_t kHidden = ScriptFieldFlags::kPrivate | ScriptFieldFlags::kNotSerialized;
    ScriptClass* serializeField = RododOzavud::SerializeField::StaticClass();
    ScriptClass* receiver = RododOzavud::ISerializationCallbackReceiver::StaticClass();

    ScriptClassBuilder<ListenerMode>(engine, kEventsNamespace, "ListenerMode")
        .EnumValue("EventArguments", ListenerMode::EventArguments)
        .EnumValue("NoArgument", ListenerMode::NoArgument)
        .EnumValue("ObjectArgument", ListenerMode::ObjectArgument)
        .EnumValue("IntArgument", ListenerMode::IntArgument)
        .EnumValue("FloatArgument", ListenerMode::FloatArgument)
        .EnumValue("StringArgument", ListenerMode::StringArgument)
        .EnumValue("BoolArgument", ListenerMode::BoolArgument);
    ScriptClassBuilder<ListenerCallState>(engine, kEventsNamespace, "ListenerCallState")
        .EnumValue("Disabled", ListenerCallState::Disabled)
        .EnumValue("EditorAndPlayer", ListenerCallState::EditorAndPlayer)
        .EnumValue("PlayerOnly", ListenerCallState::PlayerOnly);

    ScriptClass* callBase =
        ScriptClassBuilder<ListenerCallBase>(engine, kEventsNamespace, "ListenerCallBase")
            .Method<&ListenerCallBase::Invoke>("Invoke", kPublicVirtual | ScriptMethodFlags::kAbstract)
            .Method<&ListenerCallBase::Matches>("Matches", kPublicVirtual | ScriptMethodFlags::kAbstract)
            .Method<&ListenerCallBase::CanInvoke>("CanInvoke", kPublicStatic)
            .Get();
    ScriptClass* eventBase =
        ScriptClassBuilder<ListenerEventBase>(engine, kEventsNamespace, "ListenerEventBase")
            .Flags(ScriptClassFlags::kSerializable)
            .Implements(receiver)
            .Field("callList", SCRIPT_FIELD(ListenerEventBase, callList), kHidden)
            .Field("persistentGroup", SCRIPT_FIELD(ListenerEventBase, persistentGroup), kPrivate)
            .MemberAttribute(serializeField)
            .Field("eventTypeName", SCRIPT_FIELD(ListenerEventBase, eventTypeName), kPrivate)
            .MemberAttribute(serializeField)
            .Field("persistentDirty", SCRIPT_FIELD(ListenerEventBase, persistentDirty), kHidden)
            .Method<&ListenerEventBase::OnBeforeSerialize>("OnBeforeSerialize", kPublicVirtual)
            .Method<&ListenerEventBase::OnAfterDeserialize>("OnAfterDeserialize", kPublicVirtual)
            .Method<&ListenerEventBase::ToString>("ToString", kPublicVirtual)
            .Method<static_cast<MethodInfo* (*)(System::Object*, System::String*, System::ArrayOf<System::Type*>*)>(
                &ListenerEventBase::FindValidMethod)>("FindValidMethod", kPublicStatic)
            .Method<&ListenerEventBase::RebuildPersistentCalls>("RebuildPersistentCalls", ScriptMethodFlags::kPrivate)
            .Method<&ListenerEventBase::MarkPersistentCallsDirty>("MarkPersistentCallsDirty",
                                                                  ScriptMethodFlags::kPrivate)
            .Get();

    Definitions(engine, {"ListenerAction`1", "ListenerAction`2", "ListenerAction`3", "ListenerAction`4"},
                System::MulticastDelegate::StaticClass(), ScriptClassFlags::kSealed);
    Definitions(engine, {"ListenerCall`1", "ListenerCall`2", "ListenerCall`3", "ListenerCall`4"}, callBase, 0);
    Definitions(engine, {"CachedListenerCall`1"}, callBase, ScriptClassFlags::kSealed);
    Definitions(engine, {"ListenerEvent`1", "ListenerEvent`2", "ListenerEvent`3", "ListenerEvent`4"}, eventBase,
                ScriptClassFlags::kAbstract | ScriptClassFlags::kSerializable);

    ScriptClassBuilder<ListenerCallList>(engine, kEventsNamespace, "ListenerCallList")
        .Field("persistentCalls", SCRIPT_FIELD(ListenerCallList, persistentCalls), kPrivate)
        .Field("runtimeCalls", SCRIPT_FIELD(ListenerCallList, runtimeCalls), kPrivate)
        .Field("activeCalls", SCRIPT_FIELD(ListenerCallList, activeCalls), kPrivate)
        .Field("activeStale", SCRIPT_FIELD(ListenerCallList, activeStale), kPrivate)
        .Method<&ListenerCallList::AddPersistentCall>("AddPersistentCall")
        .Method<&ListenerCallList::AddRuntimeCall>("AddRuntimeCall")
        .Method<&ListenerCallList::ClearPersistentCalls>("ClearPersistentCalls")
        .Method<&ListenerCallList::ClearRuntimeCalls>("ClearRuntimeCalls")
        .Method<&ListenerCallList::InvokeCalls>("InvokeCalls");
    ScriptClassBuilder<ListenerArguments>(engine, kEventsNamespace, "ListenerArguments")
        .Flags(ScriptClassFlags::kSerializable)
        .Implements(receiver)
        .Field("objectValue", SCRIPT_FIELD(ListenerArguments, objectValue), kPrivate)
        .MemberAttribute(serializeField)
        .Field("objectTypeName", SCRIPT_FIELD(ListenerArguments, objectTypeName), kPrivate)
        .MemberAttribute(serializeField)
        .Field("intValue", SCRIPT_FIELD(ListenerArguments, intValue), kPrivate)
        .MemberAttribute(serializeField)
        .Field("floatValue", SCRIPT_FIELD(ListenerArguments, floatValue), kPrivate)
        .MemberAttribute(serializeField)
        .Field("stringValue", SCRIPT_FIELD(ListenerArguments, stringValue), kPrivate)
        .MemberAttribute(serializeField)
        .Field("boolValue", SCRIPT_FIELD(ListenerArguments, boolValue), kPrivate)
        .MemberAttribute(serializeField)
        .Method<&ListenerArguments::get_objectValue>("get_objectValue")
        .Method<&ListenerArguments::get_objectTypeName>("get_objectTypeName")
        .Method<&ListenerArguments::get_intValue>("get_intValue")
        .Method<&ListenerArguments::get_floatValue>("get_floatValue")
        .Method<&ListenerArguments::get_stringValue>("get_stringValue")
        .Method<&ListenerArguments::get_boolValue>("get_boolValue")
        .Method<&ListenerArguments::OnBeforeSerialize>("OnBeforeSerialize", kPublicVirtual)
        .Method<&ListenerArguments::OnAfterDeserialize>("OnAfterDeserialize", kPublicVirtual);
    ScriptClassBuilder<PersistentListener>(engine, kEventsNamespace, "PersistentListener")
        .Flags(ScriptClassFlags::kSerializable)
        .Field("target", SCRIPT_FIELD(PersistentListener, target), kPrivate)
        .MemberAttribute(serializeField)
        .Field("methodName", SCRIPT_FIELD(PersistentListener, methodName), kPrivate)
        .MemberAttribute(serializeField)
        .Field("mode", SCRIPT_FIELD(PersistentListener, mode), kPrivate)
        .MemberAttribute(serializeField)
        .Field("arguments", SCRIPT_FIELD(PersistentListener, arguments), kPrivate)
        .MemberAttribute(serializeField)
        .Field("state", SCRIPT_FIELD(PersistentListener, state), kPrivate)
        .MemberAttribute(serializeField)
        .Method<&PersistentListener::get_target>("get_target")
        .Method<&PersistentListener::get_methodName>("get_methodName")
        .Method<&PersistentListener::get_mode>("get_mode")
        .Method<&PersistentListener::get_arguments>("get_arguments")
        .Method<&PersistentListener::IsValid>("IsValid")
        .Method<&PersistentListener::CreateRuntimeCall>("CreateRuntimeCall")
        .Method<&PersistentListener::CreateObjectCall>("CreateObjectCall", kPublicStatic);
    ScriptClassBuilder<PersistentListenerGroup>(engine, kEventsNamespace, "PersistentListenerGroup")
        .Flags(ScriptClassFlags::kSerializable)
        .Field("listeners", SCRIPT_FIELD(PersistentListenerGroup, listeners), kPrivate)
        .MemberAttribute(serializeField)
        .Method<&PersistentListenerGroup::BuildCalls>("BuildCalls");

    // The non-generic forms and the instances of the value arguments the persistent listeners use.
    ListenerAction<>::StaticClass();
    ListenerCall<>::StaticClass();
    ListenerEvent<>::StaticClass();
    CachedListenerCall<int32_t>::StaticClass();
    CachedListenerCall<float>::StaticClass();
    CachedListenerCall<System::String*>::StaticClass();
    CachedListenerCall<bool>::StaticClass();
}

} // namespace RododOzavud::Events
