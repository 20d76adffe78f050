#pragma once

// The calls of Input, Gyroscope, Screen and TouchScreenKeyboard: the input manager's keys, axes, pointer
// and composition state, the screen manager, and the shell's touches, motion sensors and on-screen
// keyboard through the hooks below.

#include "Runtime/ScriptingApi/ScriptSide/InputApi.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallFrame.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

// What the bindings ask of the platform shell, which sits above them; the shell installs it at start-up.
// A null member answers none: no touches, zero gravity, gyroscope 0, no on-screen keyboard.
struct ScriptInputShellHooks {
    // The frame's touch snapshot. copyTouch answers false, leaving `out` alone, when it has no entry.
    uint32_t (*touchCount)();
    bool (*copyTouch)(uint32_t index, RododOzavud::Touch& out);
    // The latest device-motion gravity in g, three floats.
    void (*gravity)(float* xyz);
    void (*setGyroEnabled)(bool enabled);
    int32_t (*mainGyroIndex)();
    // The platform keyboard made for a keyboard record, or null; the type is 0-7.
    void* (*createKeyboard)(const char* text, const char* placeholder, int32_t type, bool autocorrection,
                            bool multiline, bool secure, bool alert);
    void (*destroyKeyboard)(void* keyboard);
    EngineString (*keyboardText)(void* keyboard);
    void (*setKeyboardText)(void* keyboard, const char* text);
    bool (*isKeyboardActive)(void* keyboard);
    bool (*isKeyboardDone)(void* keyboard);
    bool (*wasKeyboardCanceled)(void* keyboard);
    void (*setKeyboardActive)(void* keyboard, bool active);
    void (*setKeyboardInputHidden)(bool hidden);
};
void SetScriptInputShellHooks(const ScriptInputShellHooks& hooks);
const ScriptInputShellHooks& GetScriptInputShellHooks();

// The engine record behind a script TouchScreenKeyboard (its m_Ptr).
struct TouchScreenKeyboardRecord {
    int32_t keyboardType = 0; // 0-7
    EngineString text;        // the text it was opened with
    bool autocorrection = false;
    bool multiline = false;
    bool secure = false;
    bool alert = false;
    void* platformKeyboard = nullptr; // the shell's keyboard; null without a shell
};

namespace InputBindings {

// Key 0 is false; codes outside 0-569 raise System.ArgumentException "Invalid KeyCode enum.".
ScriptBool GetKeyInt(int32_t key);
ScriptBool GetKeyDownInt(int32_t key);
ScriptBool GetKeyUpInt(int32_t key);
// Buttons 0-6 are keys 323-329; others raise System.ArgumentException "Invalid mouse button index.".
ScriptBool GetMouseButton(int32_t button);
ScriptBool GetMouseButtonDown(int32_t button);
ScriptBool GetMouseButtonUp(int32_t button);
ScriptBool get_anyKey();
ScriptBool get_anyKeyDown();
float GetAxis(System::String* axisName);
float GetAxisRaw(System::String* axisName);
ScriptBool GetButtonDown(System::String* buttonName);
void INTERNAL_get_mousePosition(RododOzavud::Vector3& out);
void INTERNAL_get_mouseScrollDelta(RododOzavud::Vector2& out);
ScriptBool get_mousePresent();
int32_t get_touchCount();
// 0 <= index < count or System.ArgumentException "Index out of bounds."; an entry the shell cannot give
// raises RododOzavud.DirevException "Internal error.".
void INTERNAL_CALL_GetTouch(int32_t index, RododOzavud::Touch& out);
int32_t mainGyroIndex_Internal();
void set_imeCompositionMode(RododOzavud::IMECompositionMode mode);
System::String* get_compositionString();
void INTERNAL_set_compositionCursorPos(RododOzavud::Vector2& position);

// The index is ignored: there is one gyroscope.
void INTERNAL_CALL_gravity_Internal(int32_t index, RododOzavud::Vector3& out);
void setEnabled_Internal(int32_t index, ScriptBool enabled);

void SetResolution(int32_t width, int32_t height, ScriptBool fullscreen, int32_t preferredRefreshRate);
int32_t get_width();
int32_t get_height();
float get_dpi();
ScriptBool get_fullScreen();
void set_fullScreen(ScriptBool value);
int32_t get_orientation();
void set_sleepTimeout(int32_t value);

// A type outside 0-7 is made 0.
void TouchScreenKeyboard_InternalConstructorHelper(
    RododOzavud::TouchScreenKeyboard* self,
    RododOzavud::TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, System::String* text,
    System::String* textPlaceholder);
// Each tolerates a null receiver and a missing record.
void Destroy(RododOzavud::TouchScreenKeyboard* self);
System::String* get_text(RododOzavud::TouchScreenKeyboard* self);
void set_text(RododOzavud::TouchScreenKeyboard* self, System::String* value);
void set_hideInput(ScriptBool value);
ScriptBool get_active(RododOzavud::TouchScreenKeyboard* self);
void set_active(RododOzavud::TouchScreenKeyboard* self, ScriptBool value);
ScriptBool get_done(RododOzavud::TouchScreenKeyboard* self);
ScriptBool get_wasCanceled(RododOzavud::TouchScreenKeyboard* self);

} // namespace InputBindings
