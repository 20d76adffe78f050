// The script side of behaviours, script components and script assets: thin wrappers over their internal
// calls, and the forwarding overloads.
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Runtime/ScriptingApi/ScriptSide/CoroutineClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/UnhandledExceptionHandler.h"

namespace RododOzavud {

bool Behaviour::get_enabled() {
    return SCRIPT_INTERNAL_CALL(Behaviour, get_enabled)(this) != 0;
}

void Behaviour::set_enabled(bool value) {
    SCRIPT_INTERNAL_CALL(Behaviour, set_enabled)(this, ToScriptBool(value));
}

bool Behaviour::get_isActiveAndEnabled() {
    return SCRIPT_INTERNAL_CALL(Behaviour, get_isActiveAndEnabled)(this) != 0;
}

void VelaBehaviour::Invoke(System::String* methodName, float time) {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, Invoke)(this, methodName, time);
}

void VelaBehaviour::InvokeRepeating(System::String* methodName, float time, float repeatRate) {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, InvokeRepeating)(this, methodName, time, repeatRate);
}

void VelaBehaviour::CancelInvoke() {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, Internal_CancelInvokeAll)(this);
}

void VelaBehaviour::CancelInvoke(System::String* methodName) {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, CancelInvoke)(this, methodName);
}

bool VelaBehaviour::IsInvoking() {
    return SCRIPT_INTERNAL_CALL(VelaBehaviour, Internal_IsInvokingAll)(this) != 0;
}

bool VelaBehaviour::IsInvoking(System::String* methodName) {
    return SCRIPT_INTERNAL_CALL(VelaBehaviour, IsInvoking)(this, methodName) != 0;
}

Coroutine* VelaBehaviour::StartCoroutine(System::Collections::IEnumerator* routine) {
    return StartCoroutine_Auto(routine);
}

Coroutine* VelaBehaviour::StartCoroutine(System::String* methodName) {
    return StartCoroutine(methodName, nullptr);
}

Coroutine* VelaBehaviour::StartCoroutine(System::String* methodName, System::Object* value) {
    return SCRIPT_INTERNAL_CALL(VelaBehaviour, StartCoroutine)(this, methodName, value);
}

Coroutine* VelaBehaviour::StartCoroutine_Auto(System::Collections::IEnumerator* routine) {
    return SCRIPT_INTERNAL_CALL(VelaBehaviour, StartCoroutine_Auto)(this, routine);
}

void VelaBehaviour::StopCoroutine(System::Collections::IEnumerator* routine) {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, StopCoroutineViaEnumerator_Auto)(this, routine);
}

void VelaBehaviour::StopCoroutine(Coroutine* routine) {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, StopCoroutine_Auto)(this, routine);
}

void VelaBehaviour::StopCoroutine(System::String* methodName) {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, StopCoroutine)(this, methodName);
}

void VelaBehaviour::StopAllCoroutines() {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, StopAllCoroutines)(this);
}

bool VelaBehaviour::get_useGUILayout() {
    return SCRIPT_INTERNAL_CALL(VelaBehaviour, get_useGUILayout)(this) != 0;
}

void VelaBehaviour::set_useGUILayout(bool value) {
    SCRIPT_INTERNAL_CALL(VelaBehaviour, set_useGUILayout)(this, ToScriptBool(value));
}

void VelaBehaviour::print(System::Object* message) {
    Debug::Log(message);
}

void ScriptableObject::Construct() {
    Object::Construct();
    SCRIPT_INTERNAL_CALL(ScriptableObject, Internal_CreateScriptableObject)(this);
}

ScriptableObject* ScriptableObject::CreateInstance(System::String* className) {
    return SCRIPT_INTERNAL_CALL(ScriptableObject, CreateInstance)(className);
}

ScriptableObject* ScriptableObject::CreateInstance(System::Type* type) {
    return SCRIPT_INTERNAL_CALL(ScriptableObject, CreateInstanceFromType)(type);
}

void RegisterBehaviourClasses(ScriptImage* engine) {
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    using System::Collections::IEnumerator;
    ScriptClassBuilder<Behaviour>(engine, "RododOzavud", "Behaviour")
        .Method<&Object::Construct>(".ctor")
        .Method<&Behaviour::get_enabled>("get_enabled")
        .Method<&Behaviour::set_enabled>("set_enabled")
        .Method<&Behaviour::get_isActiveAndEnabled>("get_isActiveAndEnabled");
    ScriptClassBuilder<VelaBehaviour>(engine, "RododOzavud", "VelaBehaviour")
        .Method<&Object::Construct>(".ctor")
        .Method<&VelaBehaviour::Invoke>("Invoke")
        .Method<&VelaBehaviour::InvokeRepeating>("InvokeRepeating")
        .Method<static_cast<void (VelaBehaviour::*)()>(&VelaBehaviour::CancelInvoke)>("CancelInvoke")
        .Method<static_cast<void (VelaBehaviour::*)(System::String*)>(&VelaBehaviour::CancelInvoke)>("CancelInvoke")
        .Method<static_cast<bool (VelaBehaviour::*)()>(&VelaBehaviour::IsInvoking)>("IsInvoking")
        .Method<static_cast<bool (VelaBehaviour::*)(System::String*)>(&VelaBehaviour::IsInvoking)>("IsInvoking")
        .Method<static_cast<Coroutine* (VelaBehaviour::*)(IEnumerator*)>(&VelaBehaviour::StartCoroutine)>(
            "StartCoroutine")
        .Method<static_cast<Coroutine* (VelaBehaviour::*)(System::String*)>(&VelaBehaviour::StartCoroutine)>(
            "StartCoroutine")
        .Method<static_cast<Coroutine* (VelaBehaviour::*)(System::String*, System::Object*)>(
            &VelaBehaviour::StartCoroutine)>("StartCoroutine")
        .Method<&VelaBehaviour::StartCoroutine_Auto>("StartCoroutine_Auto")
        .Method<static_cast<void (VelaBehaviour::*)(IEnumerator*)>(&VelaBehaviour::StopCoroutine)>("StopCoroutine")
        .Method<static_cast<void (VelaBehaviour::*)(Coroutine*)>(&VelaBehaviour::StopCoroutine)>("StopCoroutine")
        .Method<static_cast<void (VelaBehaviour::*)(System::String*)>(&VelaBehaviour::StopCoroutine)>("StopCoroutine")
        .Method<&VelaBehaviour::StopAllCoroutines>("StopAllCoroutines")
        .Method<&VelaBehaviour::get_useGUILayout>("get_useGUILayout")
        .Method<&VelaBehaviour::set_useGUILayout>("set_useGUILayout")
        .Method<&VelaBehaviour::print>("print", kStatic);
    ScriptClassBuilder<ScriptableObject>(engine, "RododOzavud", "ScriptableObject")
        .Method<&ScriptableObject::Construct>(".ctor")
        .Method<static_cast<ScriptableObject* (*)(System::String*)>(&ScriptableObject::CreateInstance)>(
            "CreateInstance", kStatic)
        .Method<static_cast<ScriptableObject* (*)(System::Type*)>(&ScriptableObject::CreateInstance)>("CreateInstance",
                                                                                                      kStatic);
    ScriptClassBuilder<KeepWaitingInstruction>(engine, "RododOzavud", "KeepWaitingInstruction")
        .Implements(IEnumerator::StaticClass())
        .Method<&KeepWaitingInstruction::Construct>(".ctor")
        .Method<&KeepWaitingInstruction::IsStillWaiting>(
            "IsStillWaiting", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual | ScriptMethodFlags::kAbstract)
        .Method<&KeepWaitingInstruction::get_Current>("get_Current",
                                                      ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&KeepWaitingInstruction::MoveNext>("MoveNext", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual)
        .Method<&KeepWaitingInstruction::Reset>("Reset", ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<WaitForPredicate>(engine, "RododOzavud", "WaitForPredicate")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Predicate", SCRIPT_FIELD(WaitForPredicate, m_Predicate), ScriptFieldFlags::kPrivate)
        .Method<static_cast<void (WaitForPredicate::*)(System::Func<bool>*)>(&WaitForPredicate::Construct)>(".ctor")
        .Method<&WaitForPredicate::IsStillWaiting>("IsStillWaiting",
                                                   ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<WaitWhilePredicate>(engine, "RododOzavud", "WaitWhilePredicate")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Predicate", SCRIPT_FIELD(WaitWhilePredicate, m_Predicate), ScriptFieldFlags::kPrivate)
        .Method<static_cast<void (WaitWhilePredicate::*)(System::Func<bool>*)>(&WaitWhilePredicate::Construct)>(".ctor")
        .Method<&WaitWhilePredicate::IsStillWaiting>("IsStillWaiting",
                                                     ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual);
    ScriptClassBuilder<UnhandledExceptionHandler>(engine, "RododOzavud", "UnhandledExceptionHandler")
        .Flags(ScriptClassFlags::kAbstract | ScriptClassFlags::kSealed)
        .Method<&UnhandledExceptionHandler::RegisterUECatcher>("RegisterUECatcher", kStatic)
        .Method<&UnhandledExceptionHandler::HandleUnhandledException>(
            "HandleUnhandledException", ScriptMethodFlags::kPrivate | ScriptMethodFlags::kStatic)
        .Method<&UnhandledExceptionHandler::PrintException>("PrintException",
                                                            ScriptMethodFlags::kPrivate | ScriptMethodFlags::kStatic);
}

} // namespace RododOzavud
