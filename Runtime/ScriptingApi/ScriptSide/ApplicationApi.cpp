#include "Runtime/ScriptingApi/ScriptSide/ApplicationApi.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/System/Collections/IList.h"
#include "Platform/ScriptRuntime/System/Text/StringBuilder.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

#include <cstdio>

namespace RododOzavud {

namespace {

constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;

void AppendQuoted(System::Text::StringBuilder* out, std::u16string_view text) {
    out->Append(u'"');
    for (char16_t c : text) {
        switch (c) {
            case u'"':
                out->Append(System::String::NewUtf8("\\\""));
                break;
            case u'\\':
                out->Append(System::String::NewUtf8("\\\\"));
                break;
            case u'\n':
                out->Append(System::String::NewUtf8("\\n"));
                break;
            case u'\r':
                out->Append(System::String::NewUtf8("\\r"));
                break;
            case u'\t':
                out->Append(System::String::NewUtf8("\\t"));
                break;
            case u'\b':
                out->Append(System::String::NewUtf8("\\b"));
                break;
            case u'\f':
                out->Append(System::String::NewUtf8("\\f"));
                break;
            default:
                if (c < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                    out->Append(System::String::NewUtf8(escaped));
                } else {
                    out->Append(c);
                }
        }
    }
    out->Append(u'"');
}

template <class... T>
bool IsBoxOf(System::Object* value) {
    return ((dynamic_cast<System::Box<T>*>(value) != nullptr) || ...);
}

void AppendArgument(System::Text::StringBuilder* out, System::Object* argument);

template <class Count, class At>
void AppendList(System::Text::StringBuilder* out, Count count, At at) {
    out->Append(u'[');
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            out->Append(u',');
        }
        AppendArgument(out, at(i));
    }
    out->Append(u']');
}

void AppendArgument(System::Text::StringBuilder* out, System::Object* argument) {
    if (argument == nullptr) {
        out->Append(System::String::NewUtf8("null"));
    } else if (auto* text = dynamic_cast<System::String*>(argument)) {
        AppendQuoted(out, text->View());
    } else if (auto* character = dynamic_cast<System::Box<char16_t>*>(argument)) {
        AppendQuoted(out, std::u16string_view(&character->Value(), 1));
    } else if (IsBoxOf<int8_t, uint8_t, int16_t, uint16_t, int32_t, uint32_t, int64_t, uint64_t, float, double>(
                   argument)) {
        // Boxed numbers print in the invariant culture.
        out->Append(argument->ToString());
    } else if (auto* list = dynamic_cast<System::Collections::IList*>(argument)) {
        AppendList(out, list->get_Count(), [list](int32_t i) { return list->get_Item(i); });
    } else if (auto* array = dynamic_cast<System::ArrayOf<System::Object*>*>(argument)) {
        AppendList(out, static_cast<int32_t>(array->GetLength()), [array](int32_t i) { return (*array)[i]; });
    } else {
        System::String* own = argument->ToString();
        AppendQuoted(out, own != nullptr ? own->View() : std::u16string_view());
    }
}

} // namespace

System::String* ExternalCallArgumentText(System::Object* argument) {
    auto* out = new System::Text::StringBuilder();
    AppendArgument(out, argument);
    return out->ToString();
}

// ---- Application

bool Application::get_isPlaying() {
    return SCRIPT_INTERNAL_CALL(Application, get_isPlaying)() != kScriptFalse;
}
bool Application::get_isEditor() {
    return SCRIPT_INTERNAL_CALL(Application, get_isEditor)() != kScriptFalse;
}
int32_t Application::get_platform() {
    return SCRIPT_INTERNAL_CALL(Application, get_platform)();
}
System::String* Application::get_dataPath() {
    return SCRIPT_INTERNAL_CALL(Application, get_dataPath)();
}
System::String* Application::get_streamingAssetsPath() {
    return SCRIPT_INTERNAL_CALL(Application, get_streamingAssetsPath)();
}
System::String* Application::get_persistentDataPath() {
    return SCRIPT_INTERNAL_CALL(Application, get_persistentDataPath)();
}
System::String* Application::get_temporaryCachePath() {
    return SCRIPT_INTERNAL_CALL(Application, get_temporaryCachePath)();
}
System::String* Application::get_direvVersion() {
    return SCRIPT_INTERNAL_CALL(Application, get_direvVersion)();
}
void Application::OpenURL(System::String* url) {
    SCRIPT_INTERNAL_CALL(Application, OpenURL)(url);
}
int32_t Application::get_targetFrameRate() {
    return SCRIPT_INTERNAL_CALL(Application, get_targetFrameRate)();
}
void Application::set_targetFrameRate(int32_t rate) {
    SCRIPT_INTERNAL_CALL(Application, set_targetFrameRate)(rate);
}
int32_t Application::get_systemLanguage() {
    return SCRIPT_INTERNAL_CALL(Application, get_systemLanguage)();
}
ThreadPriority Application::get_backgroundLoadingPriority() {
    return SCRIPT_INTERNAL_CALL(Application, get_backgroundLoadingPriority)();
}
void Application::set_backgroundLoadingPriority(ThreadPriority priority) {
    SCRIPT_INTERNAL_CALL(Application, set_backgroundLoadingPriority)(priority);
}
int32_t Application::get_internetReachability() {
    return SCRIPT_INTERNAL_CALL(Application, get_internetReachability)();
}
void Application::Quit() {
    SCRIPT_INTERNAL_CALL(Application, Quit)();
}

void Application::ExternalCall(System::String* functionName, System::ArrayOf<System::Object*>* args) {
    auto* call = new System::Text::StringBuilder(functionName);
    call->Append(u'(');
    const int32_t count = static_cast<int32_t>(System::Array::GetLength(args));
    for (int32_t i = 0; i < count; ++i) {
        if (i > 0) {
            call->Append(u',');
        }
        AppendArgument(call, (*args)[i]);
    }
    call->Append(System::String::NewUtf8(");"));
    SCRIPT_INTERNAL_CALL(Application, Internal_ExternalCall)(call->ToString());
}

void Application::ExternalEval(System::String* script) {
    if (script != nullptr && script->GetLength() > 0 && script->View().back() != u';') {
        auto* text = new System::Text::StringBuilder(script);
        text->Append(u';');
        script = text->ToString();
    }
    SCRIPT_INTERNAL_CALL(Application, Internal_ExternalCall)(script);
}

// ---- SystemInfo

System::String* SystemInfo::get_operatingSystem() {
    return SCRIPT_INTERNAL_CALL(SystemInfo, get_operatingSystem)();
}
System::String* SystemInfo::get_graphicsDeviceName() {
    return SCRIPT_INTERNAL_CALL(SystemInfo, get_graphicsDeviceName)();
}
int32_t SystemInfo::get_graphicsDeviceID() {
    return SCRIPT_INTERNAL_CALL(SystemInfo, get_graphicsDeviceID)();
}
System::String* SystemInfo::get_deviceName() {
    return SCRIPT_INTERNAL_CALL(SystemInfo, get_deviceName)();
}
System::String* SystemInfo::get_deviceModel() {
    return SCRIPT_INTERNAL_CALL(SystemInfo, get_deviceModel)();
}
int32_t SystemInfo::get_deviceType() {
    return SCRIPT_INTERNAL_CALL(SystemInfo, get_deviceType)();
}

// ---- QualitySettings

int32_t QualitySettings::GetQualityLevel() {
    return SCRIPT_INTERNAL_CALL(QualitySettings, GetQualityLevel)();
}
void QualitySettings::SetQualityLevel(int32_t index, bool applyExpensiveChanges) {
    SCRIPT_INTERNAL_CALL(QualitySettings, SetQualityLevel)(index, ToScriptBool(applyExpensiveChanges));
}
int32_t QualitySettings::get_vSyncCount() {
    return SCRIPT_INTERNAL_CALL(QualitySettings, get_vSyncCount)();
}
void QualitySettings::set_vSyncCount(int32_t count) {
    SCRIPT_INTERNAL_CALL(QualitySettings, set_vSyncCount)(count);
}
int32_t QualitySettings::get_activeColorSpace() {
    return SCRIPT_INTERNAL_CALL(QualitySettings, get_activeColorSpace)();
}

void RegisterApplicationClasses(ScriptImage* engine) {
    ScriptClassBuilder<ThreadPriority>(engine, "RododOzavud", "ThreadPriority");
    ScriptClassBuilder<SystemInfo>(engine, "RododOzavud", "SystemInfo")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&SystemInfo::get_operatingSystem>("get_operatingSystem", kStatic)
        .Method<&SystemInfo::get_graphicsDeviceName>("get_graphicsDeviceName", kStatic)
        .Method<&SystemInfo::get_graphicsDeviceID>("get_graphicsDeviceID", kStatic)
        .Method<&SystemInfo::get_deviceName>("get_deviceName", kStatic)
        .Method<&SystemInfo::get_deviceModel>("get_deviceModel", kStatic)
        .Method<&SystemInfo::get_deviceType>("get_deviceType", kStatic);
    ScriptClassBuilder<QualitySettings>(engine, "RododOzavud", "QualitySettings")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&QualitySettings::GetQualityLevel>("GetQualityLevel", kStatic)
        .Method<&QualitySettings::SetQualityLevel>("SetQualityLevel", kStatic)
        .Method<&QualitySettings::get_vSyncCount>("get_vSyncCount", kStatic)
        .Method<&QualitySettings::set_vSyncCount>("set_vSyncCount", kStatic)
        .Method<&QualitySettings::get_activeColorSpace>("get_activeColorSpace", kStatic);
}

} // namespace RododOzavud
