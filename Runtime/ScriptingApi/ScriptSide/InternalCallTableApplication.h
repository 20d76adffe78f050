#pragma once

// The rows of the application's state calls, SystemInfo and QualitySettings; the format is
// InternalCallTable.h's, which lists these classes and appends the Application rows to its own.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud {
class Application;
class SystemInfo;
class QualitySettings;
enum class ThreadPriority : int32_t;
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::SystemInfo, "RododOzavud.SystemInfo");
SCRIPT_CALL_CLASS_NAME(RododOzavud::QualitySettings, "RododOzavud.QualitySettings");
SCRIPT_CALL_TYPE_NAME(RododOzavud::ThreadPriority, "RododOzavud.ThreadPriority");

#define VESPRIN_APPLICATION_INTERNAL_CALL_CLASSES(C)                                                                   \
    C(QualitySettings, RododOzavud::QualitySettings) C(SystemInfo, RododOzavud::SystemInfo)

#define VESPRIN_APPLICATION_STATE_INTERNAL_CALLS(X)                                                                    \
    X(Application, RododOzavud::Application, get_isPlaying, kStaticCall, ApplicationBindings::get_isPlaying,           \
      ScriptBool())                                                                                                    \
    X(Application, RododOzavud::Application, get_isEditor, kStaticCall, ApplicationBindings::get_isEditor,             \
      ScriptBool())                                                                                                    \
    X(Application, RododOzavud::Application, get_platform, kStaticCall, ApplicationBindings::get_platform, int32_t())  \
    X(Application, RododOzavud::Application, get_dataPath, kStaticCall, ApplicationBindings::get_dataPath,             \
      System::String*())                                                                                               \
    X(Application, RododOzavud::Application, get_streamingAssetsPath, kStaticCall,                                     \
      ApplicationBindings::get_streamingAssetsPath, System::String*())                                                 \
    X(Application, RododOzavud::Application, get_persistentDataPath, kStaticCall,                                      \
      ApplicationBindings::get_persistentDataPath, System::String*())                                                  \
    X(Application, RododOzavud::Application, get_temporaryCachePath, kStaticCall,                                      \
      ApplicationBindings::get_temporaryCachePath, System::String*())                                                  \
    X(Application, RododOzavud::Application, get_direvVersion, kStaticCall, ApplicationBindings::get_direvVersion,     \
      System::String*())                                                                                               \
    X(Application, RododOzavud::Application, OpenURL, kStaticCall, ApplicationBindings::OpenURL,                       \
      void(System::String*))                                                                                           \
    X(Application, RododOzavud::Application, get_targetFrameRate, kStaticCall,                                         \
      ApplicationBindings::get_targetFrameRate, int32_t())                                                             \
    X(Application, RododOzavud::Application, set_targetFrameRate, kStaticCall,                                         \
      ApplicationBindings::set_targetFrameRate, void(int32_t))                                                         \
    X(Application, RododOzavud::Application, get_systemLanguage, kStaticCall, ApplicationBindings::get_systemLanguage, \
      int32_t())                                                                                                       \
    X(Application, RododOzavud::Application, get_backgroundLoadingPriority, kStaticCall,                               \
      ApplicationBindings::get_backgroundLoadingPriority, RododOzavud::ThreadPriority())                               \
    X(Application, RododOzavud::Application, set_backgroundLoadingPriority, kStaticCall,                               \
      ApplicationBindings::set_backgroundLoadingPriority, void(RododOzavud::ThreadPriority))                           \
    X(Application, RododOzavud::Application, get_internetReachability, kStaticCall,                                    \
      ApplicationBindings::get_internetReachability, int32_t())                                                        \
    X(Application, RododOzavud::Application, Quit, kStaticCall, ApplicationBindings::Quit, void())                     \
    X(Application, RododOzavud::Application, Internal_ExternalCall, kStaticCall,                                       \
      ApplicationBindings::Internal_ExternalCall, void(System::String*))

#define VESPRIN_INTERNAL_CALLS_SystemInfo(X)                                                                           \
    X(SystemInfo, RododOzavud::SystemInfo, get_operatingSystem, kStaticCall, ApplicationBindings::get_operatingSystem, \
      System::String*())                                                                                               \
    X(SystemInfo, RododOzavud::SystemInfo, get_graphicsDeviceName, kStaticCall,                                        \
      ApplicationBindings::get_graphicsDeviceName, System::String*())                                                  \
    X(SystemInfo, RododOzavud::SystemInfo, get_graphicsDeviceID, kStaticCall,                                          \
      ApplicationBindings::get_graphicsDeviceID, int32_t())                                                            \
    X(SystemInfo, RododOzavud::SystemInfo, get_deviceName, kStaticCall, ApplicationBindings::get_deviceName,           \
      System::String*())                                                                                               \
    X(SystemInfo, RododOzavud::SystemInfo, get_deviceModel, kStaticCall, ApplicationBindings::get_deviceModel,         \
      System::String*())                                                                                               \
    X(SystemInfo, RododOzavud::SystemInfo, get_deviceType, kStaticCall, ApplicationBindings::get_deviceType, int32_t())

#define VESPRIN_INTERNAL_CALLS_QualitySettings(X)                                                                      \
    X(QualitySettings, RododOzavud::QualitySettings, GetQualityLevel, kStaticCall,                                     \
      ApplicationBindings::GetQualityLevel, int32_t())                                                                 \
    X(QualitySettings, RododOzavud::QualitySettings, SetQualityLevel, kStaticCall,                                     \
      ApplicationBindings::SetQualityLevel, void(int32_t, ScriptBool))                                                 \
    X(QualitySettings, RododOzavud::QualitySettings, get_vSyncCount, kStaticCall, ApplicationBindings::get_vSyncCount, \
      int32_t())                                                                                                       \
    X(QualitySettings, RododOzavud::QualitySettings, set_vSyncCount, kStaticCall, ApplicationBindings::set_vSyncCount, \
      void(int32_t))                                                                                                   \
    X(QualitySettings, RododOzavud::QualitySettings, get_activeColorSpace, kStaticCall,                                \
      ApplicationBindings::get_activeColorSpace, int32_t())
