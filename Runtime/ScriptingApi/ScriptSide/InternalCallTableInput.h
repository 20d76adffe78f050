#pragma once

// The rows of time, input, the screen, the on-screen keyboard and the preferences; the format is
// InternalCallTable.h's, which lists these classes.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"

namespace RododOzavud {
struct Vector2;
struct Vector3;
class Time;
class Input;
struct Touch;
enum class IMECompositionMode : int32_t;
class Gyroscope;
class Screen;
class TouchScreenKeyboard;
struct TouchScreenKeyboard_InternalConstructorHelperArguments;
class PlayerPrefs;
} // namespace RododOzavud

SCRIPT_CALL_CLASS_NAME(RododOzavud::Time, "RododOzavud.Time");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Input, "RododOzavud.Input");
SCRIPT_CALL_TYPE_NAME(RododOzavud::Touch, "RododOzavud.Touch");
SCRIPT_CALL_TYPE_NAME(RododOzavud::IMECompositionMode, "RododOzavud.IMECompositionMode");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Gyroscope, "RododOzavud.Gyroscope");
SCRIPT_CALL_CLASS_NAME(RododOzavud::Screen, "RododOzavud.Screen");
SCRIPT_CALL_CLASS_NAME(RododOzavud::TouchScreenKeyboard, "RododOzavud.TouchScreenKeyboard");
SCRIPT_CALL_TYPE_NAME(RododOzavud::TouchScreenKeyboard_InternalConstructorHelperArguments,
                      "RododOzavud.TouchScreenKeyboard_InternalConstructorHelperArguments");
SCRIPT_CALL_CLASS_NAME(RododOzavud::PlayerPrefs, "RododOzavud.PlayerPrefs");

#define VESPRIN_INPUT_INTERNAL_CALL_CLASSES(C)                                                                         \
    C(Gyroscope, RododOzavud::Gyroscope)                                                                               \
    C(Input, RododOzavud::Input)                                                                                       \
    C(PlayerPrefs, RododOzavud::PlayerPrefs)                                                                           \
    C(Screen, RododOzavud::Screen)                                                                                     \
    C(Time, RododOzavud::Time)                                                                                         \
    C(TouchScreenKeyboard, RododOzavud::TouchScreenKeyboard)

#define VESPRIN_INTERNAL_CALLS_Time(X)                                                                                 \
    X(Time, RododOzavud::Time, get_time, kStaticCall, TimeBindings::get_time, float())                                 \
    X(Time, RododOzavud::Time, get_timeSinceLevelLoad, kStaticCall, TimeBindings::get_timeSinceLevelLoad, float())     \
    X(Time, RododOzavud::Time, get_deltaTime, kStaticCall, TimeBindings::get_deltaTime, float())                       \
    X(Time, RododOzavud::Time, get_unscaledTime, kStaticCall, TimeBindings::get_unscaledTime, float())                 \
    X(Time, RododOzavud::Time, get_unscaledDeltaTime, kStaticCall, TimeBindings::get_unscaledDeltaTime, float())       \
    X(Time, RododOzavud::Time, get_fixedDeltaTime, kStaticCall, TimeBindings::get_fixedDeltaTime, float())             \
    X(Time, RododOzavud::Time, set_fixedDeltaTime, kStaticCall, TimeBindings::set_fixedDeltaTime, void(float))         \
    X(Time, RododOzavud::Time, get_timeScale, kStaticCall, TimeBindings::get_timeScale, float())                       \
    X(Time, RododOzavud::Time, set_timeScale, kStaticCall, TimeBindings::set_timeScale, void(float))                   \
    X(Time, RododOzavud::Time, get_frameCount, kStaticCall, TimeBindings::get_frameCount, int32_t())                   \
    X(Time, RododOzavud::Time, get_realtimeSinceStartup, kStaticCall, TimeBindings::get_realtimeSinceStartup, float())

#define VESPRIN_INTERNAL_CALLS_Input(X)                                                                                \
    X(Input, RododOzavud::Input, GetKeyInt, kStaticCall, InputBindings::GetKeyInt, ScriptBool(int32_t))                \
    X(Input, RododOzavud::Input, GetKeyDownInt, kStaticCall, InputBindings::GetKeyDownInt, ScriptBool(int32_t))        \
    X(Input, RododOzavud::Input, GetKeyUpInt, kStaticCall, InputBindings::GetKeyUpInt, ScriptBool(int32_t))            \
    X(Input, RododOzavud::Input, GetMouseButton, kStaticCall, InputBindings::GetMouseButton, ScriptBool(int32_t))      \
    X(Input, RododOzavud::Input, GetMouseButtonDown, kStaticCall, InputBindings::GetMouseButtonDown,                   \
      ScriptBool(int32_t))                                                                                             \
    X(Input, RododOzavud::Input, GetMouseButtonUp, kStaticCall, InputBindings::GetMouseButtonUp, ScriptBool(int32_t))  \
    X(Input, RododOzavud::Input, get_anyKey, kStaticCall, InputBindings::get_anyKey, ScriptBool())                     \
    X(Input, RododOzavud::Input, get_anyKeyDown, kStaticCall, InputBindings::get_anyKeyDown, ScriptBool())             \
    X(Input, RododOzavud::Input, GetAxis, kStaticCall, InputBindings::GetAxis, float(System::String*))                 \
    X(Input, RododOzavud::Input, GetAxisRaw, kStaticCall, InputBindings::GetAxisRaw, float(System::String*))           \
    X(Input, RododOzavud::Input, GetButtonDown, kStaticCall, InputBindings::GetButtonDown,                             \
      ScriptBool(System::String*))                                                                                     \
    X(Input, RododOzavud::Input, INTERNAL_get_mousePosition, kStaticCall, InputBindings::INTERNAL_get_mousePosition,   \
      void(RododOzavud::Vector3&))                                                                                     \
    X(Input, RododOzavud::Input, INTERNAL_get_mouseScrollDelta, kStaticCall,                                           \
      InputBindings::INTERNAL_get_mouseScrollDelta, void(RododOzavud::Vector2&))                                       \
    X(Input, RododOzavud::Input, get_mousePresent, kStaticCall, InputBindings::get_mousePresent, ScriptBool())         \
    X(Input, RododOzavud::Input, get_touchCount, kStaticCall, InputBindings::get_touchCount, int32_t())                \
    X(Input, RododOzavud::Input, INTERNAL_CALL_GetTouch, kStaticCall, InputBindings::INTERNAL_CALL_GetTouch,           \
      void(int32_t, RododOzavud::Touch&))                                                                              \
    X(Input, RododOzavud::Input, mainGyroIndex_Internal, kStaticCall, InputBindings::mainGyroIndex_Internal,           \
      int32_t())                                                                                                       \
    X(Input, RododOzavud::Input, set_imeCompositionMode, kStaticCall, InputBindings::set_imeCompositionMode,           \
      void(RododOzavud::IMECompositionMode))                                                                           \
    X(Input, RododOzavud::Input, get_compositionString, kStaticCall, InputBindings::get_compositionString,             \
      System::String*())                                                                                               \
    X(Input, RododOzavud::Input, INTERNAL_set_compositionCursorPos, kStaticCall,                                       \
      InputBindings::INTERNAL_set_compositionCursorPos, void(RododOzavud::Vector2&))

#define VESPRIN_INTERNAL_CALLS_Gyroscope(X)                                                                            \
    X(Gyroscope, RododOzavud::Gyroscope, INTERNAL_CALL_gravity_Internal, kStaticCall,                                  \
      InputBindings::INTERNAL_CALL_gravity_Internal, void(int32_t, RododOzavud::Vector3&))                             \
    X(Gyroscope, RododOzavud::Gyroscope, setEnabled_Internal, kStaticCall, InputBindings::setEnabled_Internal,         \
      void(int32_t, ScriptBool))

#define VESPRIN_INTERNAL_CALLS_Screen(X)                                                                               \
    X(Screen, RododOzavud::Screen, SetResolution, kStaticCall, InputBindings::SetResolution,                           \
      void(int32_t, int32_t, ScriptBool, int32_t))                                                                     \
    X(Screen, RododOzavud::Screen, get_width, kStaticCall, InputBindings::get_width, int32_t())                        \
    X(Screen, RododOzavud::Screen, get_height, kStaticCall, InputBindings::get_height, int32_t())                      \
    X(Screen, RododOzavud::Screen, get_dpi, kStaticCall, InputBindings::get_dpi, float())                              \
    X(Screen, RododOzavud::Screen, get_fullScreen, kStaticCall, InputBindings::get_fullScreen, ScriptBool())           \
    X(Screen, RododOzavud::Screen, set_fullScreen, kStaticCall, InputBindings::set_fullScreen, void(ScriptBool))       \
    X(Screen, RododOzavud::Screen, get_orientation, kStaticCall, InputBindings::get_orientation, int32_t())            \
    X(Screen, RododOzavud::Screen, set_sleepTimeout, kStaticCall, InputBindings::set_sleepTimeout, void(int32_t))

#define VESPRIN_KEYBOARD RododOzavud::TouchScreenKeyboard
#define VESPRIN_INTERNAL_CALLS_TouchScreenKeyboard(X)                                                                  \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, TouchScreenKeyboard_InternalConstructorHelper, kInstanceCall,             \
      InputBindings::TouchScreenKeyboard_InternalConstructorHelper,                                                    \
      void(VESPRIN_KEYBOARD*, RododOzavud::TouchScreenKeyboard_InternalConstructorHelperArguments&, System::String*,   \
           System::String*))                                                                                           \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, Destroy, kInstanceCall, InputBindings::Destroy, void(VESPRIN_KEYBOARD*))  \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, get_text, kInstanceCall, InputBindings::get_text,                         \
      System::String*(VESPRIN_KEYBOARD*))                                                                              \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, set_text, kInstanceCall, InputBindings::set_text,                         \
      void(VESPRIN_KEYBOARD*, System::String*))                                                                        \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, set_hideInput, kStaticCall, InputBindings::set_hideInput,                 \
      void(ScriptBool))                                                                                                \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, get_active, kInstanceCall, InputBindings::get_active,                     \
      ScriptBool(VESPRIN_KEYBOARD*))                                                                                   \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, set_active, kInstanceCall, InputBindings::set_active,                     \
      void(VESPRIN_KEYBOARD*, ScriptBool))                                                                             \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, get_done, kInstanceCall, InputBindings::get_done,                         \
      ScriptBool(VESPRIN_KEYBOARD*))                                                                                   \
    X(TouchScreenKeyboard, VESPRIN_KEYBOARD, get_wasCanceled, kInstanceCall, InputBindings::get_wasCanceled,           \
      ScriptBool(VESPRIN_KEYBOARD*))

#define VESPRIN_INTERNAL_CALLS_PlayerPrefs(X)                                                                          \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, TrySetInt, kStaticCall, PlayerPrefsBindings::TrySetInt,                   \
      ScriptBool(System::String*, int32_t))                                                                            \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, TrySetFloat, kStaticCall, PlayerPrefsBindings::TrySetFloat,               \
      ScriptBool(System::String*, float))                                                                              \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, TrySetSetString, kStaticCall, PlayerPrefsBindings::TrySetSetString,       \
      ScriptBool(System::String*, System::String*))                                                                    \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, GetInt, kStaticCall, PlayerPrefsBindings::GetInt,                         \
      int32_t(System::String*, int32_t))                                                                               \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, GetFloat, kStaticCall, PlayerPrefsBindings::GetFloat,                     \
      float(System::String*, float))                                                                                   \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, GetString, kStaticCall, PlayerPrefsBindings::GetString,                   \
      System::String*(System::String*, System::String*))                                                               \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, HasKey, kStaticCall, PlayerPrefsBindings::HasKey,                         \
      ScriptBool(System::String*))                                                                                     \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, DeleteKey, kStaticCall, PlayerPrefsBindings::DeleteKey,                   \
      void(System::String*))                                                                                           \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, DeleteAll, kStaticCall, PlayerPrefsBindings::DeleteAll, void())           \
    X(PlayerPrefs, RododOzavud::PlayerPrefs, Save, kStaticCall, PlayerPrefsBindings::Save, void())
