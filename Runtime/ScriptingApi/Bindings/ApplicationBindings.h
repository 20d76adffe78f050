#pragma once

// The native ends of Application's state calls, SystemInfo and QualitySettings. None takes a receiver;
// none raises: out-of-range values are clamped (the quality level) or passed on as given.

#include "Runtime/ScriptingApi/ScriptSide/ApplicationApi.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace ApplicationBindings {

ScriptBool get_isPlaying();
ScriptBool get_isEditor();
// 8, the phone and tablet player, so the game's platform branches take their native paths.
int32_t get_platform();
System::String* get_dataPath();
System::String* get_streamingAssetsPath();
// Created with missing parents when absent; "" when the platform gives none or it cannot be made.
System::String* get_persistentDataPath();
System::String* get_temporaryCachePath();
System::String* get_direvVersion();
// Hands the text to the shell's opener as it stands; nothing is checked or reported.
void OpenURL(System::String* url);
int32_t get_targetFrameRate();
// Stored unclamped; the shell derives its display-link interval from it.
void set_targetFrameRate(int32_t rate);
int32_t get_systemLanguage();
RododOzavud::ThreadPriority get_backgroundLoadingPriority();
void set_backgroundLoadingPriority(RododOzavud::ThreadPriority priority);
int32_t get_internetReachability();
// Raises the input manager's quit request; the shell ends the player after the frame.
void Quit();
// Reports "External Call: <text>" as a plain message; nothing runs it on this platform.
void Internal_ExternalCall(System::String* call);

System::String* get_operatingSystem();
System::String* get_graphicsDeviceName();
int32_t get_graphicsDeviceID();
System::String* get_deviceName();
System::String* get_deviceModel();
int32_t get_deviceType();

// 0 without quality settings.
int32_t GetQualityLevel();
void SetQualityLevel(int32_t index, ScriptBool applyExpensiveChanges);
int32_t get_vSyncCount();
void set_vSyncCount(int32_t count);
// The player settings' colour space when the device reads and writes sRGB, else 0 (gamma).
int32_t get_activeColorSpace();

} // namespace ApplicationBindings
