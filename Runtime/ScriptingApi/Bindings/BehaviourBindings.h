#pragma once

// The native bindings of Behaviour, VelaBehaviour, Coroutine, ScriptableObject and the unhandled-error
// handler: checks of the script's arguments, then the glue's coroutine, invoke and creation services.

#include "Runtime/ScriptingApi/ScriptSide/CoroutineClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <string>

namespace BehaviourBindings {

ScriptBool get_enabled(RododOzavud::Behaviour* self);
void set_enabled(RododOzavud::Behaviour* self, ScriptBool value);
ScriptBool get_isActiveAndEnabled(RododOzavud::Behaviour* self);

void Invoke(RododOzavud::VelaBehaviour* self, System::String* methodName, float time);
void InvokeRepeating(RododOzavud::VelaBehaviour* self, System::String* methodName, float time, float repeatRate);
void CancelInvoke(RododOzavud::VelaBehaviour* self, System::String* methodName);
void Internal_CancelInvokeAll(RododOzavud::VelaBehaviour* self);
ScriptBool IsInvoking(RododOzavud::VelaBehaviour* self, System::String* methodName);
ScriptBool Internal_IsInvokingAll(RododOzavud::VelaBehaviour* self);
RododOzavud::Coroutine* StartCoroutine_Auto(RododOzavud::VelaBehaviour* self,
                                            System::Collections::IEnumerator* routine);
RododOzavud::Coroutine* StartCoroutine(RododOzavud::VelaBehaviour* self, System::String* methodName,
                                       System::Object* value);
void StopCoroutine(RododOzavud::VelaBehaviour* self, System::String* methodName);
void StopCoroutineViaEnumerator_Auto(RododOzavud::VelaBehaviour* self, System::Collections::IEnumerator* routine);
void StopCoroutine_Auto(RododOzavud::VelaBehaviour* self, RododOzavud::Coroutine* routine);
void StopAllCoroutines(RododOzavud::VelaBehaviour* self);
ScriptBool get_useGUILayout(RododOzavud::VelaBehaviour* self);
void set_useGUILayout(RododOzavud::VelaBehaviour* self, ScriptBool value);

// From the finaliser thread the release waits in the main thread's queue; null releases nothing.
void ReleaseCoroutine(RododOzavud::Coroutine* self);

void Internal_CreateScriptableObject(RododOzavud::ScriptableObject* self);
RododOzavud::ScriptableObject* CreateInstance(System::String* className);
RododOzavud::ScriptableObject* CreateInstanceFromType(System::Type* type);

// On the main thread: keeps the three texts for the crash report and ends the process through the
// platform shell's stop; on any other thread it does nothing.
void NativeUnhandledExceptionHandler(System::String* type, System::String* message, System::String* stackTrace);

} // namespace BehaviourBindings

// The texts of the last unhandled script error, kept for the crash report (UTF-8; empty before one).
struct UnhandledScriptErrorReport {
    bool raised = false;
    std::string type;
    std::string message;
    std::string stackTrace;
};
UnhandledScriptErrorReport GetUnhandledScriptErrorReport();
// Empties the report, for a runtime started again in the same process (and for tests).
void ResetUnhandledScriptErrorReport();
