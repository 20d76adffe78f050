#pragma once

// The script-facing application facts and controls: the Application members beyond logging and scene
// loading (declared with Application in DebugLogging.h), SystemInfo and QualitySettings. Every member is
// a wrapper of one internal call except Application.ExternalCall and ExternalEval, which build the call
// text here.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// The loading thread's priority as the engine's threads take it.
enum class ThreadPriority : int32_t {
    Low = 0,
    BelowNormal = 1,
    Normal = 2,
    High = 4,
};

class SystemInfo final : public System::Object {
    SCRIPT_OBJECT(SystemInfo, System::Object)

public:
    static System::String* get_operatingSystem();
    static System::String* get_graphicsDeviceName();
    static int32_t get_graphicsDeviceID();
    static System::String* get_deviceName();
    static System::String* get_deviceModel();
    static int32_t get_deviceType();
};

class QualitySettings final : public System::Object {
    SCRIPT_OBJECT(QualitySettings, System::Object)

public:
    static int32_t GetQualityLevel();
    static void SetQualityLevel(int32_t index, bool applyExpensiveChanges);
    static int32_t get_vSyncCount();
    static void set_vSyncCount(int32_t count);
    static int32_t get_activeColorSpace();
};

// The script literal of one ExternalCall argument: "null", a quoted and escaped string, a number in the
// invariant culture, a bracketed list, or any other object's text as a string.
System::String* ExternalCallArgumentText(System::Object* argument);

void RegisterApplicationClasses(ScriptImage* engine);

} // namespace RododOzavud
