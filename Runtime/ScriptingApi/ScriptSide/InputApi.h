#pragma once

// The script-facing clocks, input, screen and on-screen keyboard: Time, Input with Touch and Gyroscope,
// Screen and TouchScreenKeyboard. Every member is its internal call's wrapper or built on one; none keeps
// engine state of its own.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

// Key codes 1-569; mouse button b is 323 + b.
enum class KeyCode : int32_t {
    None = 0,
    Mouse0 = 323,
    Mouse1 = 324,
    Mouse2 = 325,
    Mouse3 = 326,
    Mouse4 = 327,
    Mouse5 = 328,
    Mouse6 = 329,
};

enum class IMECompositionMode : int32_t { Auto = 0, On = 1, Off = 2 };
enum class TouchPhase : int32_t { Began = 0, Moved = 1, Stationary = 2, Ended = 3, Canceled = 4 };
enum class TouchType : int32_t { Direct = 0, Indirect = 1, Stylus = 2 };
// Unknown only before the platform reports one; AutoRotation is a request, never a report.
enum class ScreenOrientation : int32_t {
    Unknown = 0,
    Portrait = 1,
    PortraitUpsideDown = 2,
    LandscapeLeft = 3,
    LandscapeRight = 4,
    AutoRotation = 5,
};
enum class TouchScreenKeyboardType : int32_t {
    Default = 0,
    ASCIICapable = 1,
    NumbersAndPunctuation = 2,
    URL = 3,
    NumberPad = 4,
    PhonePad = 5,
    NamePhonePad = 6,
    EmailAddress = 7,
};

class Time final : public System::Object {
    SCRIPT_OBJECT(Time, System::Object)

public:
    static float get_time();
    static float get_timeSinceLevelLoad();
    // Inline, as the key tests: scripts read it every frame.
    static float get_deltaTime() { return SCRIPT_INTERNAL_CALL(Time, get_deltaTime)(); }
    static float get_unscaledTime();
    static float get_unscaledDeltaTime();
    static float get_fixedDeltaTime();
    // Clamped to 0.0001-10 s; a value that is not a number keeps the step.
    static void set_fixedDeltaTime(float value);
    static float get_timeScale();
    // 0-100; anything else is reported and changes nothing.
    static void set_timeScale(float value);
    static int32_t get_frameCount();
    static float get_realtimeSinceStartup();
};

// One touch of the frame, copied as a block: 68 bytes in this field order.
struct Touch {
    int32_t m_FingerId = 0;
    Vector2 m_Position;
    Vector2 m_RawPosition;
    Vector2 m_PositionDelta;
    float m_TimeDelta = 0.0f;
    int32_t m_TapCount = 0;
    TouchPhase m_Phase = TouchPhase::Began;
    TouchType m_Type = TouchType::Direct;
    float m_Pressure = 0.0f;
    float m_maximumPossiblePressure = 0.0f;
    float m_Radius = 0.0f;
    float m_RadiusVariance = 0.0f;
    float m_AltitudeAngle = 0.0f;
    float m_AzimuthAngle = 0.0f;

    int32_t get_fingerId() const { return m_FingerId; }
    Vector2 get_position() const { return m_Position; }
    Vector2 get_rawPosition() const { return m_RawPosition; }
    Vector2 get_deltaPosition() const { return m_PositionDelta; }
    float get_deltaTime() const { return m_TimeDelta; }
    int32_t get_tapCount() const { return m_TapCount; }
    TouchPhase get_phase() const { return m_Phase; }
    TouchType get_type() const { return m_Type; }
    float get_pressure() const { return m_Pressure; }
    float get_maximumPossiblePressure() const { return m_maximumPossiblePressure; }
    float get_radius() const { return m_Radius; }
    float get_radiusVariance() const { return m_RadiusVariance; }
    float get_altitudeAngle() const { return m_AltitudeAngle; }
    float get_azimuthAngle() const { return m_AzimuthAngle; }
};
static_assert(sizeof(Touch) == 68, "the touch crosses as a 68-byte block");

class Gyroscope final : public System::Object {
    SCRIPT_OBJECT(Gyroscope, System::Object)

public:
    explicit Gyroscope(int32_t index = 0) : m_GyroIndex(index) {}

    // In units of g.
    Vector3 get_gravity();
    void set_enabled(bool value);

    int32_t m_GyroIndex;
};

class Input final : public System::Object {
    SCRIPT_OBJECT(Input, System::Object)

public:
    // Key 0 is false; any other code outside 1-569 raises System.ArgumentException. Inline: scripts poll
    // them every frame.
    static bool GetKey(KeyCode key) {
        return SCRIPT_INTERNAL_CALL(Input, GetKeyInt)(static_cast<int32_t>(key)) != kScriptFalse;
    }
    static bool GetKeyDown(KeyCode key) {
        return SCRIPT_INTERNAL_CALL(Input, GetKeyDownInt)(static_cast<int32_t>(key)) != kScriptFalse;
    }
    static bool GetKeyUp(KeyCode key) {
        return SCRIPT_INTERNAL_CALL(Input, GetKeyUpInt)(static_cast<int32_t>(key)) != kScriptFalse;
    }
    // Buttons 0-6; anything else raises System.ArgumentException.
    static bool GetMouseButton(int32_t button);
    static bool GetMouseButtonDown(int32_t button);
    static bool GetMouseButtonUp(int32_t button);
    static bool get_anyKey();
    static bool get_anyKeyDown();
    // An unknown name gives 0 (false), silently.
    static float GetAxis(System::String* axisName);
    static float GetAxisRaw(System::String* axisName);
    static bool GetButtonDown(System::String* buttonName);
    // Screen pixels from the bottom left, z 0.
    static Vector3 get_mousePosition();
    static Vector2 get_mouseScrollDelta();
    static bool get_mousePresent();
    static int32_t get_touchCount();
    // An index outside the frame's touches raises System.ArgumentException.
    static Touch GetTouch(int32_t index);
    // Every touch of the frame, in index order; an empty array without touches.
    static System::ArrayOf<Touch>* get_touches();
    // The one gyroscope object, made on first use.
    static Gyroscope* get_gyro();
    static void set_imeCompositionMode(IMECompositionMode mode);
    static System::String* get_compositionString();
    static void set_compositionCursorPos(Vector2 value);

    static Gyroscope* m_MainGyro; // null until get_gyro
};

class Screen final : public System::Object {
    SCRIPT_OBJECT(Screen, System::Object)

public:
    static void SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate);
    // Refresh rate 0.
    static void SetResolution(int32_t width, int32_t height, bool fullscreen);
    static int32_t get_width();
    static int32_t get_height();
    static float get_dpi();
    static bool get_fullScreen();
    // Records a request only when the value differs from the current (or pending) state.
    static void set_fullScreen(bool value);
    static ScreenOrientation get_orientation();
    // -1 keeps the device awake; anything else lets it dim again.
    static void set_sleepTimeout(int32_t value);
};

// The constructor's options as they cross: five unsigned 32-bit values, the flags 0 or 1.
struct TouchScreenKeyboard_InternalConstructorHelperArguments {
    uint32_t keyboardType = 0;
    uint32_t autocorrection = 0;
    uint32_t multiline = 0;
    uint32_t secure = 0;
    uint32_t alert = 0;
};

class TouchScreenKeyboard final : public System::Object {
    SCRIPT_OBJECT(TouchScreenKeyboard, System::Object)
    SCRIPT_FINALIZABLE

public:
    void Construct(System::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection, bool multiline,
                   bool secure, bool alert, System::String* textPlaceholder);
    // Destroy, then the base finaliser even when Destroy raised.
    void Finalize() override;

    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                     bool multiline, bool secure, bool alert, System::String* textPlaceholder);
    // Not secure, no alert, no placeholder.
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                     bool multiline);
    // No alert, no placeholder.
    static TouchScreenKeyboard* Open(System::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                     bool multiline, bool secure);
    static bool get_isSupported();
    // The platforms with an on-screen keyboard, by the application's platform identifier.
    static bool IsSupportedOn(int32_t platform);

    // Every instance member answers "" or false, or does nothing, once the record is gone.
    void Destroy();
    System::String* get_text();
    void set_text(System::String* value);
    static void set_hideInput(bool value);
    bool get_active();
    void set_active(bool value);
    bool get_done();
    bool get_wasCanceled();

    void* m_Ptr = nullptr; // the native keyboard record; null without one
};

void RegisterInputClasses(ScriptImage* engine);

} // namespace RododOzavud
