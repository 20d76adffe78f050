#include "Runtime/ScriptingApi/ScriptSide/InputApi.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

namespace RododOzavud {

float Time::get_time() {
    return SCRIPT_INTERNAL_CALL(Time, get_time)();
}
float Time::get_timeSinceLevelLoad() {
    return SCRIPT_INTERNAL_CALL(Time, get_timeSinceLevelLoad)();
}
float Time::get_unscaledTime() {
    return SCRIPT_INTERNAL_CALL(Time, get_unscaledTime)();
}
float Time::get_unscaledDeltaTime() {
    return SCRIPT_INTERNAL_CALL(Time, get_unscaledDeltaTime)();
}
float Time::get_fixedDeltaTime() {
    return SCRIPT_INTERNAL_CALL(Time, get_fixedDeltaTime)();
}
void Time::set_fixedDeltaTime(float value) {
    SCRIPT_INTERNAL_CALL(Time, set_fixedDeltaTime)(value);
}
float Time::get_timeScale() {
    return SCRIPT_INTERNAL_CALL(Time, get_timeScale)();
}
void Time::set_timeScale(float value) {
    SCRIPT_INTERNAL_CALL(Time, set_timeScale)(value);
}
int32_t Time::get_frameCount() {
    return SCRIPT_INTERNAL_CALL(Time, get_frameCount)();
}
float Time::get_realtimeSinceStartup() {
    return SCRIPT_INTERNAL_CALL(Time, get_realtimeSinceStartup)();
}

Vector3 Gyroscope::get_gravity() {
    Vector3 gravity;
    SCRIPT_INTERNAL_CALL(Gyroscope, INTERNAL_CALL_gravity_Internal)(m_GyroIndex, gravity);
    return gravity;
}
void Gyroscope::set_enabled(bool value) {
    SCRIPT_INTERNAL_CALL(Gyroscope, setEnabled_Internal)(m_GyroIndex, ToScriptBool(value));
}

Gyroscope* Input::m_MainGyro = nullptr;

bool Input::GetMouseButton(int32_t button) {
    return SCRIPT_INTERNAL_CALL(Input, GetMouseButton)(button) != kScriptFalse;
}
bool Input::GetMouseButtonDown(int32_t button) {
    return SCRIPT_INTERNAL_CALL(Input, GetMouseButtonDown)(button) != kScriptFalse;
}
bool Input::GetMouseButtonUp(int32_t button) {
    return SCRIPT_INTERNAL_CALL(Input, GetMouseButtonUp)(button) != kScriptFalse;
}
bool Input::get_anyKey() {
    return SCRIPT_INTERNAL_CALL(Input, get_anyKey)() != kScriptFalse;
}
bool Input::get_anyKeyDown() {
    return SCRIPT_INTERNAL_CALL(Input, get_anyKeyDown)() != kScriptFalse;
}
float Input::GetAxis(System::String* axisName) {
    return SCRIPT_INTERNAL_CALL(Input, GetAxis)(axisName);
}
float Input::GetAxisRaw(System::String* axisName) {
    return SCRIPT_INTERNAL_CALL(Input, GetAxisRaw)(axisName);
}
bool Input::GetButtonDown(System::String* buttonName) {
    return SCRIPT_INTERNAL_CALL(Input, GetButtonDown)(buttonName) != kScriptFalse;
}
Vector3 Input::get_mousePosition() {
    Vector3 position;
    SCRIPT_INTERNAL_CALL(Input, INTERNAL_get_mousePosition)(position);
    return position;
}
Vector2 Input::get_mouseScrollDelta() {
    Vector2 delta;
    SCRIPT_INTERNAL_CALL(Input, INTERNAL_get_mouseScrollDelta)(delta);
    return delta;
}
bool Input::get_mousePresent() {
    return SCRIPT_INTERNAL_CALL(Input, get_mousePresent)() != kScriptFalse;
}
int32_t Input::get_touchCount() {
    return SCRIPT_INTERNAL_CALL(Input, get_touchCount)();
}
Touch Input::GetTouch(int32_t index) {
    Touch touch;
    SCRIPT_INTERNAL_CALL(Input, INTERNAL_CALL_GetTouch)(index, touch);
    return touch;
}
System::ArrayOf<Touch>* Input::get_touches() {
    const int32_t count = get_touchCount();
    auto* touches = System::ArrayOf<Touch>::New(count);
    for (int32_t i = 0; i < count; ++i) {
        (*touches)[i] = GetTouch(i);
    }
    return touches;
}
Gyroscope* Input::get_gyro() {
    if (m_MainGyro == nullptr) {
        m_MainGyro = new Gyroscope(SCRIPT_INTERNAL_CALL(Input, mainGyroIndex_Internal)());
    }
    return m_MainGyro;
}
void Input::set_imeCompositionMode(IMECompositionMode mode) {
    SCRIPT_INTERNAL_CALL(Input, set_imeCompositionMode)(mode);
}
System::String* Input::get_compositionString() {
    return SCRIPT_INTERNAL_CALL(Input, get_compositionString)();
}
void Input::set_compositionCursorPos(Vector2 value) {
    SCRIPT_INTERNAL_CALL(Input, INTERNAL_set_compositionCursorPos)(value);
}

void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen, int32_t preferredRefreshRate) {
    SCRIPT_INTERNAL_CALL(Screen, SetResolution)(width, height, ToScriptBool(fullscreen), preferredRefreshRate);
}
void Screen::SetResolution(int32_t width, int32_t height, bool fullscreen) {
    SetResolution(width, height, fullscreen, 0);
}
int32_t Screen::get_width() {
    return SCRIPT_INTERNAL_CALL(Screen, get_width)();
}
int32_t Screen::get_height() {
    return SCRIPT_INTERNAL_CALL(Screen, get_height)();
}
float Screen::get_dpi() {
    return SCRIPT_INTERNAL_CALL(Screen, get_dpi)();
}
bool Screen::get_fullScreen() {
    return SCRIPT_INTERNAL_CALL(Screen, get_fullScreen)() != kScriptFalse;
}
void Screen::set_fullScreen(bool value) {
    SCRIPT_INTERNAL_CALL(Screen, set_fullScreen)(ToScriptBool(value));
}
ScreenOrientation Screen::get_orientation() {
    return static_cast<ScreenOrientation>(SCRIPT_INTERNAL_CALL(Screen, get_orientation)());
}
void Screen::set_sleepTimeout(int32_t value) {
    SCRIPT_INTERNAL_CALL(Screen, set_sleepTimeout)(value);
}

void TouchScreenKeyboard::Construct(System::String* text, TouchScreenKeyboardType keyboardType, bool autocorrection,
                                    bool multiline, bool secure, bool alert, System::String* textPlaceholder) {
    TouchScreenKeyboard_InternalConstructorHelperArguments arguments;
    arguments.keyboardType = static_cast<uint32_t>(keyboardType);
    arguments.autocorrection = autocorrection ? 1u : 0u;
    arguments.multiline = multiline ? 1u : 0u;
    arguments.secure = secure ? 1u : 0u;
    arguments.alert = alert ? 1u : 0u;
    SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, TouchScreenKeyboard_InternalConstructorHelper)
    (this, arguments, text, textPlaceholder);
}

void TouchScreenKeyboard::Finalize() {
    FinalizeAfterRelease(this, [this] { Destroy(); });
}

TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure, bool alert,
                                               System::String* textPlaceholder) {
    auto* keyboard = new TouchScreenKeyboard();
    keyboard->Construct(text, keyboardType, autocorrection, multiline, secure, alert, textPlaceholder);
    return keyboard;
}
TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline) {
    return Open(text, keyboardType, autocorrection, multiline, false, false, System::String::Empty());
}
TouchScreenKeyboard* TouchScreenKeyboard::Open(System::String* text, TouchScreenKeyboardType keyboardType,
                                               bool autocorrection, bool multiline, bool secure) {
    return Open(text, keyboardType, autocorrection, multiline, secure, false, System::String::Empty());
}

bool TouchScreenKeyboard::IsSupportedOn(int32_t platform) {
    switch (platform) {
        case 8:
        case 11:
        case 21:
        case 22:
        case 23:
        case 26:
        case 30:
        case 31:
            return true;
        default:
            return false;
    }
}
bool TouchScreenKeyboard::get_isSupported() {
    return IsSupportedOn(Application::get_platform());
}

void TouchScreenKeyboard::Destroy() {
    SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, Destroy)(this);
}
System::String* TouchScreenKeyboard::get_text() {
    return SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, get_text)(this);
}
void TouchScreenKeyboard::set_text(System::String* value) {
    SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, set_text)(this, value);
}
void TouchScreenKeyboard::set_hideInput(bool value) {
    SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, set_hideInput)(ToScriptBool(value));
}
bool TouchScreenKeyboard::get_active() {
    return SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, get_active)(this) != kScriptFalse;
}
void TouchScreenKeyboard::set_active(bool value) {
    SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, set_active)(this, ToScriptBool(value));
}
bool TouchScreenKeyboard::get_done() {
    return SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, get_done)(this) != kScriptFalse;
}
bool TouchScreenKeyboard::get_wasCanceled() {
    return SCRIPT_INTERNAL_CALL(TouchScreenKeyboard, get_wasCanceled)(this) != kScriptFalse;
}

void RegisterInputClasses(ScriptImage* engine) {
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    ScriptClassBuilder<KeyCode>(engine, "RododOzavud", "KeyCode");
    ScriptClassBuilder<IMECompositionMode>(engine, "RododOzavud", "IMECompositionMode");
    ScriptClassBuilder<TouchPhase>(engine, "RododOzavud", "TouchPhase");
    ScriptClassBuilder<TouchType>(engine, "RododOzavud", "TouchType");
    ScriptClassBuilder<ScreenOrientation>(engine, "RododOzavud", "ScreenOrientation");
    ScriptClassBuilder<TouchScreenKeyboardType>(engine, "RododOzavud", "TouchScreenKeyboardType");
    ScriptClassBuilder<Time>(engine, "RododOzavud", "Time")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Time::get_time>("get_time", kStatic)
        .Method<&Time::get_timeSinceLevelLoad>("get_timeSinceLevelLoad", kStatic)
        .Method<&Time::get_deltaTime>("get_deltaTime", kStatic)
        .Method<&Time::get_unscaledTime>("get_unscaledTime", kStatic)
        .Method<&Time::get_unscaledDeltaTime>("get_unscaledDeltaTime", kStatic)
        .Method<&Time::get_fixedDeltaTime>("get_fixedDeltaTime", kStatic)
        .Method<&Time::set_fixedDeltaTime>("set_fixedDeltaTime", kStatic)
        .Method<&Time::get_timeScale>("get_timeScale", kStatic)
        .Method<&Time::set_timeScale>("set_timeScale", kStatic)
        .Method<&Time::get_frameCount>("get_frameCount", kStatic)
        .Method<&Time::get_realtimeSinceStartup>("get_realtimeSinceStartup", kStatic);
    ScriptClassBuilder<Touch>(engine, "RododOzavud", "Touch")
        .Field("m_FingerId", SCRIPT_FIELD(Touch, m_FingerId), ScriptFieldFlags::kPrivate)
        .Field("m_Position", SCRIPT_FIELD(Touch, m_Position), ScriptFieldFlags::kPrivate)
        .Field("m_RawPosition", SCRIPT_FIELD(Touch, m_RawPosition), ScriptFieldFlags::kPrivate)
        .Field("m_PositionDelta", SCRIPT_FIELD(Touch, m_PositionDelta), ScriptFieldFlags::kPrivate)
        .Field("m_TimeDelta", SCRIPT_FIELD(Touch, m_TimeDelta), ScriptFieldFlags::kPrivate)
        .Field("m_TapCount", SCRIPT_FIELD(Touch, m_TapCount), ScriptFieldFlags::kPrivate)
        .Field("m_Phase", SCRIPT_FIELD(Touch, m_Phase), ScriptFieldFlags::kPrivate)
        .Field("m_Type", SCRIPT_FIELD(Touch, m_Type), ScriptFieldFlags::kPrivate)
        .Field("m_Pressure", SCRIPT_FIELD(Touch, m_Pressure), ScriptFieldFlags::kPrivate)
        .Field("m_maximumPossiblePressure", SCRIPT_FIELD(Touch, m_maximumPossiblePressure), ScriptFieldFlags::kPrivate)
        .Field("m_Radius", SCRIPT_FIELD(Touch, m_Radius), ScriptFieldFlags::kPrivate)
        .Field("m_RadiusVariance", SCRIPT_FIELD(Touch, m_RadiusVariance), ScriptFieldFlags::kPrivate)
        .Field("m_AltitudeAngle", SCRIPT_FIELD(Touch, m_AltitudeAngle), ScriptFieldFlags::kPrivate)
        .Field("m_AzimuthAngle", SCRIPT_FIELD(Touch, m_AzimuthAngle), ScriptFieldFlags::kPrivate)
        .Method<&Touch::get_fingerId>("get_fingerId")
        .Method<&Touch::get_position>("get_position")
        .Method<&Touch::get_rawPosition>("get_rawPosition")
        .Method<&Touch::get_deltaPosition>("get_deltaPosition")
        .Method<&Touch::get_deltaTime>("get_deltaTime")
        .Method<&Touch::get_tapCount>("get_tapCount")
        .Method<&Touch::get_phase>("get_phase")
        .Method<&Touch::get_type>("get_type")
        .Method<&Touch::get_pressure>("get_pressure")
        .Method<&Touch::get_maximumPossiblePressure>("get_maximumPossiblePressure")
        .Method<&Touch::get_radius>("get_radius")
        .Method<&Touch::get_radiusVariance>("get_radiusVariance")
        .Method<&Touch::get_altitudeAngle>("get_altitudeAngle")
        .Method<&Touch::get_azimuthAngle>("get_azimuthAngle");
    ScriptClassBuilder<Gyroscope>(engine, "RododOzavud", "Gyroscope")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_GyroIndex", SCRIPT_FIELD(Gyroscope, m_GyroIndex), ScriptFieldFlags::kPrivate)
        .Method<&Gyroscope::get_gravity>("get_gravity")
        .Method<&Gyroscope::set_enabled>("set_enabled");
    ScriptClassBuilder<Input>(engine, "RododOzavud", "Input")
        .Flags(ScriptClassFlags::kSealed)
        .StaticField("m_MainGyro", &Input::m_MainGyro, ScriptFieldFlags::kPrivate)
        .Method<&Input::GetKey>("GetKey", kStatic)
        .Method<&Input::GetKeyDown>("GetKeyDown", kStatic)
        .Method<&Input::GetKeyUp>("GetKeyUp", kStatic)
        .Method<&Input::GetMouseButton>("GetMouseButton", kStatic)
        .Method<&Input::GetMouseButtonDown>("GetMouseButtonDown", kStatic)
        .Method<&Input::GetMouseButtonUp>("GetMouseButtonUp", kStatic)
        .Method<&Input::get_anyKey>("get_anyKey", kStatic)
        .Method<&Input::get_anyKeyDown>("get_anyKeyDown", kStatic)
        .Method<&Input::GetAxis>("GetAxis", kStatic)
        .Method<&Input::GetAxisRaw>("GetAxisRaw", kStatic)
        .Method<&Input::GetButtonDown>("GetButtonDown", kStatic)
        .Method<&Input::get_mousePosition>("get_mousePosition", kStatic)
        .Method<&Input::get_mouseScrollDelta>("get_mouseScrollDelta", kStatic)
        .Method<&Input::get_mousePresent>("get_mousePresent", kStatic)
        .Method<&Input::get_touchCount>("get_touchCount", kStatic)
        .Method<&Input::GetTouch>("GetTouch", kStatic)
        .Method<&Input::get_touches>("get_touches", kStatic)
        .Method<&Input::get_gyro>("get_gyro", kStatic)
        .Method<&Input::set_imeCompositionMode>("set_imeCompositionMode", kStatic)
        .Method<&Input::get_compositionString>("get_compositionString", kStatic)
        .Method<&Input::set_compositionCursorPos>("set_compositionCursorPos", kStatic);
    ScriptClassBuilder<Screen>(engine, "RododOzavud", "Screen")
        .Flags(ScriptClassFlags::kSealed)
        .Method<static_cast<void (*)(int32_t, int32_t, bool, int32_t)>(&Screen::SetResolution)>("SetResolution",
                                                                                                kStatic)
        .Method<static_cast<void (*)(int32_t, int32_t, bool)>(&Screen::SetResolution)>("SetResolution", kStatic)
        .Method<&Screen::get_width>("get_width", kStatic)
        .Method<&Screen::get_height>("get_height", kStatic)
        .Method<&Screen::get_dpi>("get_dpi", kStatic)
        .Method<&Screen::get_fullScreen>("get_fullScreen", kStatic)
        .Method<&Screen::set_fullScreen>("set_fullScreen", kStatic)
        .Method<&Screen::get_orientation>("get_orientation", kStatic)
        .Method<&Screen::set_sleepTimeout>("set_sleepTimeout", kStatic);
    using Arguments = TouchScreenKeyboard_InternalConstructorHelperArguments;
    ScriptClassBuilder<Arguments>(engine, "RododOzavud", "TouchScreenKeyboard_InternalConstructorHelperArguments")
        .Field("keyboardType", SCRIPT_FIELD(Arguments, keyboardType))
        .Field("autocorrection", SCRIPT_FIELD(Arguments, autocorrection))
        .Field("multiline", SCRIPT_FIELD(Arguments, multiline))
        .Field("secure", SCRIPT_FIELD(Arguments, secure))
        .Field("alert", SCRIPT_FIELD(Arguments, alert));
    using FullOpen =
        TouchScreenKeyboard* (*)(System::String*, TouchScreenKeyboardType, bool, bool, bool, bool, System::String*);
    using ShortOpen = TouchScreenKeyboard* (*)(System::String*, TouchScreenKeyboardType, bool, bool);
    using SecureOpen = TouchScreenKeyboard* (*)(System::String*, TouchScreenKeyboardType, bool, bool, bool);
    ScriptClassBuilder<TouchScreenKeyboard>(engine, "RododOzavud", "TouchScreenKeyboard")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(TouchScreenKeyboard, m_Ptr), ScriptFieldFlags::kPrivate)
        .Method<&TouchScreenKeyboard::Construct>(".ctor")
        .Method<static_cast<FullOpen>(&TouchScreenKeyboard::Open)>("Open", kStatic)
        .Method<static_cast<ShortOpen>(&TouchScreenKeyboard::Open)>("Open", kStatic)
        .Method<static_cast<SecureOpen>(&TouchScreenKeyboard::Open)>("Open", kStatic)
        .Method<&TouchScreenKeyboard::get_isSupported>("get_isSupported", kStatic)
        .Method<&TouchScreenKeyboard::Destroy>("Destroy")
        .Method<&TouchScreenKeyboard::get_text>("get_text")
        .Method<&TouchScreenKeyboard::set_text>("set_text")
        .Method<&TouchScreenKeyboard::set_hideInput>("set_hideInput", kStatic)
        .Method<&TouchScreenKeyboard::get_active>("get_active")
        .Method<&TouchScreenKeyboard::set_active>("set_active")
        .Method<&TouchScreenKeyboard::get_done>("get_done")
        .Method<&TouchScreenKeyboard::get_wasCanceled>("get_wasCanceled");
}

} // namespace RododOzavud
