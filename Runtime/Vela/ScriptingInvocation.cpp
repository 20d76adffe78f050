#include "Runtime/Vela/ScriptingInvocation.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"

#include <cstring>

ScriptingArguments::ScriptingArguments() : m_Values{}, m_Arguments{}, m_Kinds{}, m_Count(0) {}

void* ScriptingArguments::NextValueSlot(int32_t kind) {
    VESPRIN_ASSERT(m_Count < kMaxArguments, "more than %d script arguments", kMaxArguments);
    m_Kinds[m_Count] = kind;
    void* slot = m_Values[m_Count];
    m_Arguments[m_Count] = slot;
    ++m_Count;
    return slot;
}

void ScriptingArguments::AddReference(int32_t kind, void* reference) {
    VESPRIN_ASSERT(m_Count < kMaxArguments, "more than %d script arguments", kMaxArguments);
    m_Kinds[m_Count] = kind;
    m_Arguments[m_Count] = reference;
    ++m_Count;
}

void ScriptingArguments::AddBool(bool value) {
    *static_cast<uint8_t*>(NextValueSlot(kBool)) = value ? 1 : 0;
}
void ScriptingArguments::AddInt(int32_t value) {
    std::memcpy(NextValueSlot(kInt), &value, sizeof(value));
}
void ScriptingArguments::AddFloat(float value) {
    std::memcpy(NextValueSlot(kFloat), &value, sizeof(value));
}
void ScriptingArguments::AddString(const char* utf8) {
    AddReference(kString, System::String::NewUtf8(utf8));
}
void ScriptingArguments::AddObject(System::Object* object) {
    AddReference(kObject, object);
}
void ScriptingArguments::AddStruct(void* value) {
    AddReference(kStruct, value);
}
void ScriptingArguments::AddArray(System::Array* array) {
    AddReference(kArray, array);
}
void ScriptingArguments::AddEnum(int32_t value) {
    std::memcpy(NextValueSlot(kEnum), &value, sizeof(value));
}
void ScriptingArguments::AddInt64(int64_t value) {
    std::memcpy(NextValueSlot(kInt64), &value, sizeof(value));
}
void ScriptingArguments::AddIntPtr(void* pointer) {
    std::memcpy(NextValueSlot(kIntPtr), &pointer, sizeof(pointer));
}

System::Object* ScriptingInvocationNoArgs::Raised(System::Exception* raised) {
    exception = raised;
    if (logException) {
        LogScriptException(raised, objectInstanceIDContextForException);
    }
    return nullptr;
}

ScriptingInvocation::ScriptingInvocation(const ScriptClass* klass, const char* methodName)
    : ScriptingInvocationNoArgs(FindScriptingMethod(klass, methodName, -1, 0)) {}

ScriptingInvocation::ScriptingInvocation(const char* assemblyName, const char* nameSpace, const char* className,
                                         const char* methodName)
    : ScriptingInvocationNoArgs(FindScriptingMethodByNames(assemblyName, nameSpace, className, methodName)) {}

bool ScriptingInvocation::ArgumentsMatchParameterCount(const ScriptMethod* target) const {
    return target != nullptr && m_Arguments.Count() == target->GetParameterCount();
}

void ScriptingInvocation::ClampArgumentsToParameterCount() {
    if (method != nullptr) {
        m_Arguments.ClampCount(method->GetParameterCount());
    }
}

bool ScriptingInvocation::InvokeBool() {
    System::Exception* raised = nullptr;
    System::Object* result = Invoke(&raised);
    return raised == nullptr && result != nullptr && *static_cast<bool*>(System::Unbox(result));
}

int32_t ScriptingInvocation::InvokeInt() {
    System::Exception* raised = nullptr;
    System::Object* result = Invoke(&raised);
    return raised == nullptr && result != nullptr ? *static_cast<int32_t*>(System::Unbox(result)) : 0;
}

System::Object* InvokeChecked(ScriptingInvocationNoArgs& invocation) {
    if (invocation.method == nullptr || !invocation.CheckArguments(invocation.method)) {
        return nullptr;
    }
    return invocation.Invoke();
}

System::Object* InvokeWithEngineObject(ScriptMethod* method, Object* engineObject) {
    if (method == nullptr) {
        return nullptr;
    }
    ScriptingInvocation invocation(method);
    auto wrap = GetScriptComponentHooks().getOrCreateWrapper;
    System::Object* wrapper =
        engineObject != nullptr && wrap != nullptr ? static_cast<System::Object*>(wrap(*engineObject)) : nullptr;
    invocation.Arguments().AddObject(wrapper);
    return invocation.Invoke();
}

void LogScriptException(System::Exception* exception, int32_t instanceID, const char* prefix) {
    ScriptExceptionInfo info;
    ExtractScriptExceptionInfo(exception, info);
    if (prefix != nullptr && *prefix != '\0') {
        EngineString message(prefix);
        message += info.message.view();
        info.message = message;
    }
    WriteScriptLogEntry({info.message.c_str(), info.stackTrace.c_str(), info.rawStackTrace.c_str(), 0,
                         kScriptExceptionFileText, -1, kLogModeScriptException | kLogModeScriptError | kLogModeLog,
                         instanceID, 0, true});
}
