#include "Runtime/ScriptingApi/Bindings/BehaviourBindings.h"

#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptingObjectQueries.h"
#include "Runtime/Vela/VelaBehaviour.h"

#include <cstdlib>

namespace {

::VelaBehaviour& Script(RododOzavud::VelaBehaviour* self) {
    return *ScriptingObjectToNative<::VelaBehaviour>(self);
}

// The checks every start and stop of a coroutine by its routine makes, in order: the routine, the
// receiver, then that the receiver is a live script component.
::VelaBehaviour& CheckCoroutineCall(RododOzavud::VelaBehaviour* self, const void* routine, bool start) {
    if (routine == nullptr) {
        RaiseNullReferenceException("(null)");
    }
    ::Object* native = ScriptingObjectToNative<::Object>(self);
    auto* behaviour = dynamic_cast<::VelaBehaviour*>(native);
    if (self->m_InstanceID == 0 || behaviour == nullptr) {
        RaiseArgumentException(start ? "Coroutines can only be started from a VelaBehaviour"
                                     : "Coroutines can only be stopped on a VelaBehaviour");
    }
    return *behaviour;
}

System::Object* EnumeratorObject(System::Collections::IEnumerator* routine) {
    return dynamic_cast<System::Object*>(routine);
}

struct ReportSlots {
    Mutex mutex;
    UnhandledScriptErrorReport report;
};
ReportSlots& Slots() {
    static ReportSlots* slots = new ReportSlots(); // read by the crash report until the process ends
    return *slots;
}

} // namespace

namespace BehaviourBindings {

ScriptBool get_enabled(RododOzavud::Behaviour* self) {
    return ToScriptBool(ScriptingObjectToNative<::Behaviour>(self)->GetEnabled());
}

void set_enabled(RododOzavud::Behaviour* self, ScriptBool value) {
    ScriptingObjectToNative<::Behaviour>(self)->SetEnabled(value != 0);
}

ScriptBool get_isActiveAndEnabled(RododOzavud::Behaviour* self) {
    return ToScriptBool(ScriptingObjectToNative<::Behaviour>(self)->IsAddedToManager());
}

void Invoke(RododOzavud::VelaBehaviour* self, System::String* methodName, float time) {
    InvokeRepeating(self, methodName, time, 0.0f);
}

void InvokeRepeating(RododOzavud::VelaBehaviour* self, System::String* methodName, float time, float repeatRate) {
    ::VelaBehaviour& behaviour = Script(self);
    InvokeDelayed(behaviour, ScriptingStringToCpp(methodName).c_str(), time, repeatRate);
}

void CancelInvoke(RododOzavud::VelaBehaviour* self, System::String* methodName) {
    ::VelaBehaviour& behaviour = Script(self);
    CancelInvokeByName(behaviour, ScriptingStringToCpp(methodName).c_str());
}

void Internal_CancelInvokeAll(RododOzavud::VelaBehaviour* self) {
    CancelAllInvokes(Script(self));
}

ScriptBool IsInvoking(RododOzavud::VelaBehaviour* self, System::String* methodName) {
    ::VelaBehaviour& behaviour = Script(self);
    return ToScriptBool(IsInvokingByName(behaviour, ScriptingStringToCpp(methodName).c_str()));
}

ScriptBool Internal_IsInvokingAll(RododOzavud::VelaBehaviour* self) {
    return ToScriptBool(IsInvokingAny(Script(self)));
}

RododOzavud::Coroutine* StartCoroutine_Auto(RododOzavud::VelaBehaviour* self,
                                            System::Collections::IEnumerator* routine) {
    ::VelaBehaviour& behaviour = CheckCoroutineCall(self, routine, true);
    return static_cast<RododOzavud::Coroutine*>(StartCoroutineManaged(behaviour, EnumeratorObject(routine)));
}

RododOzavud::Coroutine* StartCoroutine(RododOzavud::VelaBehaviour* self, System::String* methodName,
                                       System::Object* value) {
    ::VelaBehaviour& behaviour = CheckCoroutineCall(self, methodName, true);
    return static_cast<RododOzavud::Coroutine*>(
        StartCoroutineByName(behaviour, ScriptingStringToCpp(methodName).c_str(), value));
}

void StopCoroutine(RododOzavud::VelaBehaviour* self, System::String* methodName) {
    ::VelaBehaviour& behaviour = Script(self);
    StopCoroutineByName(behaviour, ScriptingStringToCpp(methodName).c_str());
}

void StopCoroutineViaEnumerator_Auto(RododOzavud::VelaBehaviour* self, System::Collections::IEnumerator* routine) {
    ::VelaBehaviour& behaviour = CheckCoroutineCall(self, routine, false);
    StopCoroutineByEnumerator(behaviour, EnumeratorObject(routine));
}

void StopCoroutine_Auto(RododOzavud::VelaBehaviour* self, RododOzavud::Coroutine* routine) {
    ::VelaBehaviour& behaviour =
        CheckCoroutineCall(self, routine != nullptr ? routine->m_NativeHandle : nullptr, false);
    StopCoroutineByHandle(behaviour, static_cast<::Coroutine*>(routine->m_NativeHandle));
}

void StopAllCoroutines(RododOzavud::VelaBehaviour* self) {
    ::StopAllCoroutines(Script(self));
}

ScriptBool get_useGUILayout(RododOzavud::VelaBehaviour* self) {
    return ToScriptBool(Script(self).GetUseGUILayout());
}

void set_useGUILayout(RododOzavud::VelaBehaviour* self, ScriptBool value) {
    Script(self).SetUseGUILayout(value != 0);
}

void ReleaseCoroutine(RododOzavud::Coroutine* self) {
    if (self == nullptr || self->m_NativeHandle == nullptr) {
        return;
    }
    auto* record = static_cast<::Coroutine*>(self->m_NativeHandle);
    self->m_NativeHandle = nullptr;
    if (CurrentThreadIsMainThread()) {
        ReleaseCoroutineFromScript(record);
    } else {
        QueueCoroutineReleaseFromScript(record);
    }
}

void Internal_CreateScriptableObject(RododOzavud::ScriptableObject* self) {
    OnScriptableObjectConstructed(self);
}

RododOzavud::ScriptableObject* CreateInstance(System::String* className) {
    return static_cast<RododOzavud::ScriptableObject*>(
        CreateScriptableObjectByName(ScriptingStringToCpp(className).c_str()));
}

RododOzavud::ScriptableObject* CreateInstanceFromType(System::Type* type) {
    return static_cast<RododOzavud::ScriptableObject*>(CreateScriptableObjectFromType(type, true));
}

void NativeUnhandledExceptionHandler(System::String* type, System::String* message, System::String* stackTrace) {
    if (!CurrentThreadIsMainThread()) {
        return;
    }
    {
        ReportSlots& slots = Slots();
        Mutex::AutoLock lock(slots.mutex);
        slots.report.raised = true;
        slots.report.type = ScriptingStringToCpp(type).c_str();
        slots.report.message = ScriptingStringToCpp(message).c_str();
        slots.report.stackTrace = ScriptingStringToCpp(stackTrace).c_str();
    }
    if (void (*stop)() = GetPlatformShellHooks().stopProcess) {
        stop();
    }
    std::abort();
}

} // namespace BehaviourBindings

UnhandledScriptErrorReport GetUnhandledScriptErrorReport() {
    ReportSlots& slots = Slots();
    Mutex::AutoLock lock(slots.mutex);
    return slots.report;
}

void ResetUnhandledScriptErrorReport() {
    ReportSlots& slots = Slots();
    Mutex::AutoLock lock(slots.mutex);
    slots.report = UnhandledScriptErrorReport();
}
