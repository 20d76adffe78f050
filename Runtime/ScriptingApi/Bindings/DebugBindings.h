#pragma once

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"

namespace DebugBindings {

// The reporter's mode flags of a script log type; any value outside 0-4 is an assertion.
int32_t LogTypeToModeFlags(RododOzavud::LogType type);

// The script's text goes to the reporter as data, never as a format.
void Internal_Log(RododOzavud::LogType type, System::String* message, RododOzavud::Object* context);
void Internal_LogException(System::Exception* exception, RododOzavud::Object* context);
void Break();
ScriptBool get_isDebugBuild();
// true registers ForwardLogMessageToScripts once however often it is asked; false removes it.
void SetLogCallbackDefined(ScriptBool defined);
ScriptBool Profiler_get_supported();
uint32_t Profiler_GetVelaHeapSize();
uint32_t Profiler_GetVelaUsedSize();
int64_t Profiler_GetTotalAllocatedMemory();
int64_t Profiler_GetTotalReservedMemory();

} // namespace DebugBindings

// The log listener that hands every message to Application.CallLogCallback, when the scripting manager
// exists and the reporting thread is attached to the script runtime.
void ForwardLogMessageToScripts(const char* message, const char* stackTrace, LogType type, bool onMainThread);
