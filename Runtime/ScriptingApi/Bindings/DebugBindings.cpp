#include "Runtime/ScriptingApi/Bindings/DebugBindings.h"

#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingInvocation.h"

namespace DebugBindings {

namespace {

constexpr const char* kBindingsFile = "Runtime/ScriptingApi/Bindings/DebugBindings.cpp";
constexpr int32_t kInternalLogLine = 37;

} // namespace

int32_t LogTypeToModeFlags(RododOzavud::LogType type) {
    static constexpr int32_t kFlags[] = {0x4100, 0x204000, 0x4200, 0x4400, 0x24000};
    const auto index = static_cast<uint32_t>(type);
    return index < 5 ? kFlags[index] : 0x204000;
}

void Internal_Log(RododOzavud::LogType type, System::String* message, RododOzavud::Object* context) {
    ReportLogMessage(ScriptingStringToCpp(message).c_str(), 0, kBindingsFile, kInternalLogLine,
                     LogTypeToModeFlags(type), ScriptingWrapperInstanceID(context), 0, 0);
}

void Internal_LogException(System::Exception* exception, RododOzavud::Object* context) {
    LogScriptException(exception, ScriptingWrapperInstanceID(context));
}

void Break() {}

ScriptBool get_isDebugBuild() {
    BuildSettings* settings = GetBuildSettings();
    return ToScriptBool(settings != nullptr && settings->isDebugBuild);
}

void SetLogCallbackDefined(ScriptBool defined) {
    auto& callbacks = GetGlobalCallbacks().logMessage;
    if (defined == kScriptFalse) {
        CallbackArray_Unregister(callbacks, &ForwardLogMessageToScripts);
    } else if (!CallbackArray_Contains(callbacks, &ForwardLogMessageToScripts)) {
        // The listener may run on other threads; the table it reads is made here, on the main thread.
        GetCommonScriptingClasses();
        CallbackArray_Register(callbacks, &ForwardLogMessageToScripts);
    }
}

ScriptBool Profiler_get_supported() {
    return kScriptTrue;
}

uint32_t Profiler_GetVelaHeapSize() {
    return 0;
}

uint32_t Profiler_GetVelaUsedSize() {
    return 0;
}

int64_t Profiler_GetTotalAllocatedMemory() {
    return static_cast<int64_t>(GetMemoryManager().GetTotalAllocatedMemory());
}

int64_t Profiler_GetTotalReservedMemory() {
    return static_cast<int64_t>(GetMemoryManager().GetTotalReservedMemory());
}

} // namespace DebugBindings

void ForwardLogMessageToScripts(const char* message, const char* stackTrace, LogType type, bool onMainThread) {
    if (GetManagerFromTable(kVelaManager) == nullptr || ScriptThreadCurrent() == nullptr) {
        return;
    }
    CommonScriptingClasses* classes = GetCommonScriptingClassesIfCreated();
    ScriptMethod* method = classes != nullptr ? classes->Method(kCommonApplication_CallLogCallback) : nullptr;
    if (method == nullptr) {
        return;
    }
    ScriptingInvocation invocation(method);
    ScriptingArguments& arguments = invocation.Arguments();
    arguments.AddString(message);
    arguments.AddString(stackTrace);
    arguments.AddEnum(static_cast<int32_t>(type));
    arguments.AddBool(onMainThread);
    invocation.Invoke();
}
