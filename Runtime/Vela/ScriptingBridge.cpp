#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptObjectServices.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Threading/Thread.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/InternalCalls.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/Utilities/UnicodeConversion.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Runtime/Vela/ScriptingManager.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

std::atomic<ScriptClass*> gEngineObjectClass{nullptr};
std::atomic<ScriptLogWriter> gLogWriter{nullptr};
// The project folder is handed to the script side once per process; a second hand-over is harmless.
std::atomic<bool> gProjectFolderSet{false};

int32_t& InstanceIDField(System::Object* object) {
    return *reinterpret_cast<int32_t*>(reinterpret_cast<char*>(object) + kScriptingObjectInstanceIDOffset);
}

[[noreturn]] void RaiseWithMessage(ScriptImage* image, const char* nameSpace, const char* name, const char* message) {
    ScriptRaise(ScriptExceptionFromName(image, nameSpace, name, message));
}

ScriptImage* CoreLibrary() {
    return ScriptImage::GetCorlib();
}

} // namespace

ScriptClass* GetEngineObjectScriptClass() {
    ScriptClass* klass = gEngineObjectClass.load(std::memory_order_acquire);
    if (klass == nullptr) {
        if (ScriptImage* image = ScriptImage::Find("RododOzavud")) {
            klass = image->FindClass("RododOzavud", "Object");
            gEngineObjectClass.store(klass, std::memory_order_release);
        }
    }
    return klass;
}

bool IsEngineObjectWrapper(const System::Object* object) {
    ScriptClass* engineObject = GetEngineObjectScriptClass();
    return object != nullptr && engineObject != nullptr && object->GetClass()->HasParent(engineObject);
}

Object* ScriptingObjectGetCachedPtr(ScriptingObjectPtr object) {
    auto* script = static_cast<System::Object*>(object);
    return IsEngineObjectWrapper(script) ? ScriptingWrapperCachedPtr(script) : nullptr;
}

// The object model's bridge forms of the two fields (installed by the layer's registration).
int32_t VelaObjectGetInstanceID(ScriptingObjectPtr object) {
    auto* script = static_cast<System::Object*>(object);
    return IsEngineObjectWrapper(script) ? InstanceIDField(script) : 0;
}
void VelaObjectSetInstanceID(ScriptingObjectPtr object, int32_t instanceID) {
    auto* script = static_cast<System::Object*>(object);
    if (IsEngineObjectWrapper(script)) {
        InstanceIDField(script) = instanceID;
    }
}
void VelaObjectSetCachedPtr(ScriptingObjectPtr object, Object* pointer) {
    auto* script = static_cast<System::Object*>(object);
    if (IsEngineObjectWrapper(script)) {
        ScriptingWrapperCachedPtr(script) = pointer;
    }
}

System::Object* CreateScriptingObjectForClassID(int32_t classID) {
    VelaManager* manager = GetVelaManagerPtr();
    if (manager == nullptr) {
        return nullptr;
    }
    while (classID != 0) {
        if (ScriptClass* klass = manager->GetScriptClassForClassID(classID)) {
            return CreateScriptingObjectOfClass(klass);
        }
        classID = BaseClassID(classID);
    }
    return nullptr;
}

bool IsGenericListClass(const ScriptClass* klass) {
    return klass != nullptr && klass->GetName() == "List`1" && klass->GetImage() == CoreLibrary();
}

ScriptField* GetGenericListItemsField(const ScriptClass* klass) {
    if (!IsGenericListClass(klass)) {
        return nullptr;
    }
    // The item array is the list's one array field; where the runtime declares it does not matter.
    for (ScriptField* field : klass->GetFields()) {
        if (!field->IsStatic() && field->GetType() != nullptr &&
            field->GetType()->GetCode() == ScriptTypeCode::SZArray) {
            return field;
        }
    }
    return nullptr;
}

EngineString FormatUnsupportedEnumTypeError(const ScriptField& field) {
    const ScriptType* type = field.GetType();
    const ScriptType* base = type != nullptr ? type->GetEnumBaseType() : nullptr;
    std::string baseName = base != nullptr ? base->GetFullName() : std::string();
    const char* declaring = field.GetDeclaringClass() != nullptr ? field.GetDeclaringClass()->GetName().c_str() : "";
    return EngineString(FormatString("Unsupported enum type '%s' used for field '%s' in class '%s'", baseName.c_str(),
                                     field.GetName().c_str(), declaring));
}

void RunScriptDefaultConstructorLogged(System::Object* object) {
    if (object == nullptr) {
        return;
    }
    System::Exception* exception = nullptr;
    object->GetClass()->RunDefaultConstructor(object, &exception);
    if (exception != nullptr) {
        LogScriptException(exception, 0);
    }
}

ScriptMethod* FindScriptingMethod(const ScriptClass* klass, const char* name, int32_t argumentCount, int32_t filter) {
    const bool kindTest = MethodSearchFilter::HasKindFilter(filter);
    const std::string_view wanted(name);
    for (const ScriptClass* current = klass; current != nullptr; current = current->GetParent()) {
        for (ScriptMethod* method : current->GetMethods()) {
            if (method->GetName() != wanted || method->IsGenericDefinition()) {
                continue;
            }
            if (argumentCount >= 0 && method->GetParameterCount() != argumentCount) {
                continue;
            }
            if (kindTest && !MethodSearchFilter::Accepts(filter, method->IsInstance(), method->GetParameterCount())) {
                continue;
            }
            return method;
        }
        if (filter & MethodSearchFilter::kNoBaseClassSearch) {
            break;
        }
    }
    return nullptr;
}

ScriptMethod* FindScriptingMethodSafe(const ScriptClass* klass, const char* name, int32_t filter) {
    return FindScriptingMethod(klass, name, -1, filter);
}

ScriptMethod* FindScriptingMethodBelow(const char* name, const ScriptClass* klass, const ScriptClass* stopClass) {
    for (const ScriptClass* current = klass; current != nullptr && current != stopClass;
         current = current->GetParent()) {
        if (ScriptMethod* method = current->FindMethod(name, -1, ScriptMethodFilter::kThisClassOnly)) {
            return method;
        }
    }
    return nullptr;
}

ScriptClass* FirstNonGenericClass(ScriptClass* klass, ScriptClass* stopClass) {
    while (klass != nullptr && klass != stopClass && (klass->IsGeneric() || klass->IsConstructedGeneric())) {
        klass = klass->GetParent();
    }
    return klass;
}

EngineString ScriptingStringToUtf8(const System::String* string) {
    if (string == nullptr || string->GetLength() == 0) {
        return EngineString();
    }
    size_t units = static_cast<size_t>(string->GetLength());
    TempString buffer;
    buffer.resize(units * 4);
    size_t written = 0;
    Utf16ToUtf8(reinterpret_cast<const uint16_t*>(string->GetChars()), units, buffer.data(), &written);
    return EngineString(buffer.data(), written);
}

System::String* ScriptingStringNew(const char* utf8) {
    return System::String::NewUtf8(utf8);
}

EngineString FormatScriptingExceptionMessage(const char* format, va_list arguments) {
    char buffer[kScriptExceptionMessageCapacity + 1];
    int length = std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    size_t size = length < 0 ? 0 : static_cast<size_t>(length);
    if (size > kScriptExceptionMessageCapacity) {
        size = kScriptExceptionMessageCapacity;
        // The cut must not leave the first bytes of a multi-byte sequence behind.
        size_t start = size;
        while (start > 0 && (static_cast<uint8_t>(buffer[start - 1]) & 0xC0) == 0x80) {
            --start;
        }
        if (start > 0) {
            uint8_t lead = static_cast<uint8_t>(buffer[start - 1]);
            size_t needed = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            if (size - (start - 1) < needed) {
                size = start - 1;
            }
        }
    }
    return EngineString(buffer, size);
}

#define VELA_RAISE_WITH(image, nameSpace, name)                                                                        \
    va_list arguments;                                                                                                 \
    va_start(arguments, format);                                                                                       \
    EngineString message = FormatScriptingExceptionMessage(format, arguments);                                         \
    va_end(arguments);                                                                                                 \
    RaiseWithMessage(image, nameSpace, name, message.c_str())

void RaiseScriptingException(const char* nameSpace, const char* name, const char* format, ...) {
    VELA_RAISE_WITH(CoreLibrary(), nameSpace, name);
}
void RaiseNullReferenceException(const char* format, ...) {
    VELA_RAISE_WITH(CoreLibrary(), "System", "NullReferenceException");
}
void RaiseArgumentException(const char* format, ...) {
    VELA_RAISE_WITH(CoreLibrary(), "System", "ArgumentException");
}
void RaiseInvalidOperationException(const char* format, ...) {
    VELA_RAISE_WITH(CoreLibrary(), "System", "InvalidOperationException");
}
void RaiseSecurityException(const char* format, ...) {
    VELA_RAISE_WITH(CoreLibrary(), "System.Security", "SecurityException");
}
void RaiseDirevException(const char* format, ...) {
    ScriptImage* image = nullptr;
    if (VelaManager* manager = GetVelaManagerPtr()) {
        for (ScriptImage* loaded : manager->GetAssemblyImages()) {
            if (loaded != nullptr) {
                image = loaded;
                break;
            }
        }
    }
    if (image == nullptr) {
        image = ScriptImage::Find("RododOzavud");
    }
    VELA_RAISE_WITH(image, "RododOzavud", "DirevException");
}
#undef VELA_RAISE_WITH

void RaiseNullExceptionObject(System::Object*) {
    ScriptRaise(ScriptExceptionFromName(CoreLibrary(), "System", "NullReferenceException", ""));
}

void RaiseArgumentNullException(const char* parameterName) {
    ScriptRaise(ScriptArgumentNullException(parameterName));
}

bool StartScriptingRuntime(const char* configurationFolder, const char* dataFolder, int argumentCount,
                           const char* const* arguments) {
    RegisterAllInternalCalls();
    ScriptRuntime::SetUnhandledExceptionPolicy(0);
    ScriptRuntime::SetArguments(argumentCount, arguments);
    ScriptRuntime::SetConfigurationFolder(configurationFolder != nullptr ? configurationFolder : "");
    ScriptRuntime::SetDataFolder(dataFolder != nullptr ? dataFolder : "");
    try {
        return ScriptRuntime::Initialize("QORVEX Root Domain") != nullptr;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void StopScriptingRuntime() {
    SetLogStackTraceHook(nullptr);
    ScriptRuntime::Shutdown();
}

void ExtractLogStackTrace(const TempString&, TempString& processedStackTrace, TempString& consoleStackTrace, int32_t,
                          TempString& file, int32_t* line, int32_t mode, int32_t) {
    if ((mode & kLogModeNoStackTrace) != 0 || ScriptThreadCurrent() == nullptr) {
        return;
    }
    ScriptClass* utility = FindClassInLoadedAssemblies("RododOzavud.dll", "RododOzavud", "StackTraceUtility");
    ScriptMethod* extract = FindScriptingMethod(utility, "ExtractStackTrace", 0, 0);
    if (extract == nullptr) {
        return;
    }
    System::Exception* exception = nullptr;
    System::Object* result = extract->Invoke(nullptr, nullptr, &exception);
    if (exception != nullptr) {
        LogToConsoleF("Failed to extract qorvex stacktrace from Log message\n");
        return;
    }
    EngineString raw = ScriptingStringToUtf8(static_cast<System::String*>(result));
    if (raw.empty()) {
        return;
    }
    if ((mode & kLogModeNoFileInStackTrace) == 0) {
        raw = FormatString("%s\n[%s line %d]", raw.c_str(), file.c_str(), line != nullptr ? *line : 0);
    }
    consoleStackTrace = raw.view();
    PostprocessScriptStackTrace(raw.c_str(), processedStackTrace);
}

void PostprocessScriptStackTrace(const char* rawTrace, TempString& output) {
    CommonScriptingClasses& common = GetCommonScriptingClasses();
    if (!gProjectFolderSet.exchange(true)) {
        if (ScriptMethod* setFolder = common.Method(kCommonStackTraceUtility_SetProjectFolder)) {
            ScriptingInvocation invocation(setFolder);
            invocation.logException = false;
            invocation.Arguments().AddString("QORVEXTOBEIMPLEMENTED");
            invocation.Invoke();
            if (invocation.exception != nullptr) {
                LogScriptException(invocation.exception, 0);
            }
        }
    }
    ScriptMethod* postprocess = common.Method(kCommonStackTraceUtility_PostprocessStacktrace);
    if (postprocess == nullptr) {
        return;
    }
    bool stripEngineFrames = true;
    void* arguments[2] = {System::String::NewUtf8(rawTrace), &stripEngineFrames};
    System::Exception* exception = nullptr;
    System::Object* result = postprocess->Invoke(nullptr, arguments, &exception);
    if (exception != nullptr) {
        LogToConsoleF("Failed to postprocess stacktrace\n");
        return;
    }
    output = ScriptingStringToUtf8(static_cast<System::String*>(result)).view();
}

void ExtractScriptExceptionInfo(System::Exception* exception, ScriptExceptionInfo& info) {
    ScriptMethod* extract =
        GetCommonScriptingClasses().Method(kCommonStackTraceUtility_ExtractStringFromExceptionInternal);
    if (extract != nullptr) {
        System::String* message = nullptr;
        System::String* trace = nullptr;
        void* arguments[3] = {exception, &message, &trace};
        System::Exception* raised = nullptr;
        extract->Invoke(nullptr, arguments, &raised);
        if (raised != nullptr) {
            EngineString text("Couldn't extract exception string from exception (another exception of class '");
            text += raised->GetClass()->GetName();
            text += "' was thrown while processing the stack trace)";
            WriteScriptLogEntry({text.c_str(), "", "", 0, "", 0, kLogModeError, 0, 0, false});
            return;
        }
        info.message = ScriptingStringToUtf8(message);
        info.rawStackTrace = ScriptingStringToUtf8(trace);
    } else if (exception != nullptr) {
        // Without the script side's utility the entry still names the exception.
        info.message = exception->GetClass()->GetFullName();
        if (System::String* text = exception->get_Message(); !System::String::IsNullOrEmpty(text)) {
            info.message += ": ";
            info.message += ScriptingStringToUtf8(text).view();
        }
    }
    TempString processed;
    PostprocessScriptStackTrace(info.rawStackTrace.c_str(), processed);
    info.stackTrace = processed.view();
    info.errorNumber = 0;
    info.file = kScriptExceptionFileText;
    info.line = -1;
}

void SetScriptLogWriter(ScriptLogWriter writer) {
    gLogWriter.store(writer);
}

void WriteScriptLogEntry(const ScriptLogEntry& entry) {
    if (ScriptLogWriter writer = gLogWriter.load()) {
        writer(entry);
    } else if (entry.hasStackTrace) {
        WriteLogEntry(entry.message, entry.stackTrace, entry.rawStackTrace, entry.errorNumber, entry.file, entry.line,
                      entry.mode, entry.instanceID, entry.identifier);
    } else {
        ReportLogMessage(entry.message, entry.errorNumber, entry.file, entry.line, entry.mode, entry.instanceID,
                         entry.identifier, 0);
    }
}
