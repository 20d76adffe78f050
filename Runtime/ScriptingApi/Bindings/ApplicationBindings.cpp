#include "Runtime/ScriptingApi/Bindings/ApplicationBindings.h"

#include "Platform/Shell/SystemVersion.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Platform/DeviceQueries.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"
#include "Runtime/Utilities/ApplicationFolders.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <string>

namespace ApplicationBindings {

namespace {

System::String* Text(const std::string& utf8) {
    return ScriptingStringNew(utf8.c_str());
}

} // namespace

ScriptBool get_isPlaying() {
    return ToScriptBool(IsPlayModeActive());
}

ScriptBool get_isEditor() {
    return kScriptFalse;
}

int32_t get_platform() {
    return 8;
}

System::String* get_dataPath() {
    return Text(GetDataPath());
}

System::String* get_streamingAssetsPath() {
    return Text(GetStreamingAssetsPath());
}

System::String* get_persistentDataPath() {
    return Text(GetPersistentDataPath());
}

System::String* get_temporaryCachePath() {
    return Text(GetTemporaryCachePath());
}

System::String* get_direvVersion() {
    return ScriptingStringNew(kEngineVersion);
}

void OpenURL(System::String* url) {
    PlatformServiceBindings::OpenURLInPlatform(ScriptingStringToCpp(url).c_str());
}

int32_t get_targetFrameRate() {
    return GetTargetFrameRate();
}

void set_targetFrameRate(int32_t rate) {
    SetTargetFrameRate(rate);
}

int32_t get_systemLanguage() {
    return GetSystemLanguage();
}

RododOzavud::ThreadPriority get_backgroundLoadingPriority() {
    return static_cast<RododOzavud::ThreadPriority>(GetPreloadManager().GetLoadingPriority());
}

void set_backgroundLoadingPriority(RododOzavud::ThreadPriority priority) {
    GetPreloadManager().SetLoadingPriority(static_cast<int32_t>(priority));
}

int32_t get_internetReachability() {
    return GetInternetReachability();
}

void Quit() {
    GetInputManager().RequestQuit();
}

void Internal_ExternalCall(System::String* call) {
    // The script's text is data, never a format.
    EngineString text("External Call: ");
    text += ScriptingStringToCpp(call).c_str();
    ReportInfo(text.c_str());
}

System::String* get_operatingSystem() {
    EngineString text = GetSystemName();
    text += ' ';
    text += GetSystemVersion();
    return ScriptingStringNew(text.c_str());
}

System::String* get_graphicsDeviceName() {
    return ScriptingStringNew(GetGraphicsCaps().rendererName.c_str());
}

int32_t get_graphicsDeviceID() {
    return static_cast<int32_t>(GetGraphicsCaps().deviceId);
}

System::String* get_deviceName() {
    return ScriptingStringNew(GetDeviceName().c_str());
}

System::String* get_deviceModel() {
    return ScriptingStringNew(GetDeviceModel().c_str());
}

int32_t get_deviceType() {
    return 1;
}

int32_t GetQualityLevel() {
    const ::QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrentIndex() : 0;
}

void SetQualityLevel(int32_t index, ScriptBool applyExpensiveChanges) {
    if (::QualitySettings* settings = GetQualitySettings()) {
        settings->SetCurrentIndex(index, applyExpensiveChanges != kScriptFalse);
    }
}

int32_t get_vSyncCount() {
    return GetCurrentQualitySetting().vSyncCount;
}

void set_vSyncCount(int32_t count) {
    if (::QualitySettings* settings = GetQualitySettings()) {
        settings->SetVSyncCount(count);
    }
}

int32_t get_activeColorSpace() {
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr ? settings->GetDesiredColorSpace() : 0;
}

} // namespace ApplicationBindings
