#include "Runtime/ScriptingApi/Bindings/InputBindings.h"

#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <new>

namespace {

ScriptInputShellHooks gHooks = {};

constexpr int32_t kKeyboardTypeCount = 8;

// The three key sets a key test reads.
enum class KeySet { kHeldOrDown, kDown, kUp };

// Each binding gets its own test, so the hot path is the range check and one or two bit reads.
template <KeySet Set>
bool TestKey(const InputManager& input, int32_t code) {
    if constexpr (Set == KeySet::kHeldOrDown) {
        return input.IsKeyOrButtonDown(code);
    } else if constexpr (Set == KeySet::kDown) {
        return input.IsKeyPressedThisFrame(code);
    } else {
        return input.IsKeyReleasedThisFrame(code);
    }
}

[[noreturn]] __attribute__((noinline, cold)) void RaiseInvalidKeyCode() {
    RaiseArgumentException("Invalid KeyCode enum.");
}

[[noreturn]] __attribute__((noinline, cold)) void RaiseInvalidMouseButton() {
    RaiseArgumentException("Invalid mouse button index.");
}

template <KeySet Set>
ScriptBool KeyTest(int32_t key) {
    // One unsigned comparison takes out 0 and everything past the table.
    if (static_cast<uint32_t>(key) - 1u > static_cast<uint32_t>(kKeyCodeCount - 2)) [[unlikely]] {
        if (key == 0) {
            return kScriptFalse;
        }
        RaiseInvalidKeyCode();
    }
    return ToScriptBool(TestKey<Set>(GetInputManager(), key));
}

template <KeySet Set>
ScriptBool MouseButtonTest(int32_t button) {
    if (static_cast<uint32_t>(button) > 6u) [[unlikely]] {
        RaiseInvalidMouseButton();
    }
    return ToScriptBool(TestKey<Set>(GetInputManager(), kMouseButtonKeyCode + button));
}

TouchScreenKeyboardRecord* RecordOf(RododOzavud::TouchScreenKeyboard* self) {
    return self != nullptr ? static_cast<TouchScreenKeyboardRecord*>(self->m_Ptr) : nullptr;
}

// The platform keyboard of a live record, or null.
void* PlatformKeyboardOf(RododOzavud::TouchScreenKeyboard* self) {
    TouchScreenKeyboardRecord* record = RecordOf(self);
    return record != nullptr ? record->platformKeyboard : nullptr;
}

template <class Query>
ScriptBool AskKeyboard(RododOzavud::TouchScreenKeyboard* self, Query query) {
    void* keyboard = PlatformKeyboardOf(self);
    return ToScriptBool(keyboard != nullptr && query != nullptr && query(keyboard));
}

} // namespace

void SetScriptInputShellHooks(const ScriptInputShellHooks& hooks) {
    gHooks = hooks;
}

const ScriptInputShellHooks& GetScriptInputShellHooks() {
    return gHooks;
}

namespace InputBindings {

ScriptBool GetKeyInt(int32_t key) {
    return KeyTest<KeySet::kHeldOrDown>(key);
}

ScriptBool GetKeyDownInt(int32_t key) {
    return KeyTest<KeySet::kDown>(key);
}

ScriptBool GetKeyUpInt(int32_t key) {
    return KeyTest<KeySet::kUp>(key);
}

ScriptBool GetMouseButton(int32_t button) {
    return MouseButtonTest<KeySet::kHeldOrDown>(button);
}

ScriptBool GetMouseButtonDown(int32_t button) {
    return MouseButtonTest<KeySet::kDown>(button);
}

ScriptBool GetMouseButtonUp(int32_t button) {
    return MouseButtonTest<KeySet::kUp>(button);
}

ScriptBool get_anyKey() {
    return ToScriptBool(GetInputManager().GetAnyKey());
}

ScriptBool get_anyKeyDown() {
    return ToScriptBool(GetInputManager().GetAnyKeyDown());
}

float GetAxis(System::String* axisName) {
    return GetInputManager().GetAxis(ScriptingStringToCpp(axisName).c_str());
}

float GetAxisRaw(System::String* axisName) {
    return GetInputManager().GetAxisRaw(ScriptingStringToCpp(axisName).c_str());
}

ScriptBool GetButtonDown(System::String* buttonName) {
    return ToScriptBool(GetInputManager().GetButtonDown(ScriptingStringToCpp(buttonName).c_str()));
}

void INTERNAL_get_mousePosition(RododOzavud::Vector3& out) {
    const Vector2f position = GetInputManager().GetMousePosition();
    out = {position.x, position.y, 0.0f};
}

void INTERNAL_get_mouseScrollDelta(RododOzavud::Vector2& out) {
    const Vector2f delta = GetInputManager().GetScrollDelta();
    out = {delta.x, delta.y};
}

ScriptBool get_mousePresent() {
    return kScriptFalse;
}

int32_t get_touchCount() {
    return gHooks.touchCount != nullptr ? static_cast<int32_t>(gHooks.touchCount()) : 0;
}

void INTERNAL_CALL_GetTouch(int32_t index, RododOzavud::Touch& out) {
    // The range is checked here: the shell's own test would let the entry at the count through.
    if (index < 0 || index >= get_touchCount()) {
        RaiseArgumentException("Index out of bounds.");
    }
    if (gHooks.copyTouch == nullptr || !gHooks.copyTouch(static_cast<uint32_t>(index), out)) {
        RaiseDirevException("Internal error.");
    }
}

int32_t mainGyroIndex_Internal() {
    return gHooks.mainGyroIndex != nullptr ? gHooks.mainGyroIndex() : 0;
}

void set_imeCompositionMode(RododOzavud::IMECompositionMode mode) {
    GetInputManager().SetIMECompositionMode(static_cast<int32_t>(mode));
}

System::String* get_compositionString() {
    return ScriptingStringNew(GetInputManager().GetCompositionString().c_str());
}

void INTERNAL_set_compositionCursorPos(RododOzavud::Vector2& position) {
    GetInputManager().SetCompositionCursorPos(Vector2f(position.x, position.y));
}

void INTERNAL_CALL_gravity_Internal(int32_t, RododOzavud::Vector3& out) {
    float xyz[3] = {0.0f, 0.0f, 0.0f};
    if (gHooks.gravity != nullptr) {
        gHooks.gravity(xyz);
    }
    out = {xyz[0], xyz[1], xyz[2]};
}

void setEnabled_Internal(int32_t, ScriptBool enabled) {
    if (gHooks.setGyroEnabled != nullptr) {
        gHooks.setGyroEnabled(enabled != kScriptFalse);
    }
}

void SetResolution(int32_t width, int32_t height, ScriptBool fullscreen, int32_t preferredRefreshRate) {
    GetScreenManager().SetRequestedResolution(width, height, fullscreen != kScriptFalse ? 1 : 0, preferredRefreshRate);
}

int32_t get_width() {
    return GetScreenManager().GetWidth();
}

int32_t get_height() {
    return GetScreenManager().GetHeight();
}

float get_dpi() {
    return GetScreenManager().GetDPI();
}

ScriptBool get_fullScreen() {
    return ToScriptBool(GetScreenManager().IsFullscreen());
}

void set_fullScreen(ScriptBool value) {
    ScreenManager& screen = GetScreenManager();
    const int32_t pending = screen.GetRequestedFullscreen();
    const bool current = pending != -1 ? pending == 1 : screen.IsFullscreen();
    const bool wanted = value != kScriptFalse;
    if (wanted != current) {
        screen.SetRequestedFullscreen(wanted ? 1 : 0);
    }
}

int32_t get_orientation() {
    return GetScreenManager().GetScreenOrientation();
}

void set_sleepTimeout(int32_t value) {
    GetScreenManager().SetSleepTimeout(value);
}

void TouchScreenKeyboard_InternalConstructorHelper(
    RododOzavud::TouchScreenKeyboard* self,
    RododOzavud::TouchScreenKeyboard_InternalConstructorHelperArguments& arguments, System::String* text,
    System::String* textPlaceholder) {
    ScriptingNullCheck(self);
    auto* record =
        new (ENGINE_MALLOC(kMemScriptingNativeRuntime, sizeof(TouchScreenKeyboardRecord))) TouchScreenKeyboardRecord();
    // The platform keyboard has eight types; any other value would index past its table.
    record->keyboardType = arguments.keyboardType < uint32_t(kKeyboardTypeCount) ? int32_t(arguments.keyboardType) : 0;
    record->text = ScriptingStringToCpp(text);
    record->autocorrection = arguments.autocorrection != 0;
    record->multiline = arguments.multiline != 0;
    record->secure = arguments.secure != 0;
    record->alert = arguments.alert != 0;
    if (gHooks.createKeyboard != nullptr) {
        record->platformKeyboard = gHooks.createKeyboard(
            record->text.c_str(), ScriptingStringToCpp(textPlaceholder).c_str(), record->keyboardType,
            record->autocorrection, record->multiline, record->secure, record->alert);
    }
    // A second construction of the same object replaces its record.
    Destroy(self);
    self->m_Ptr = record;
}

namespace {

void ReleaseKeyboardRecord(void* object) {
    auto* record = static_cast<TouchScreenKeyboardRecord*>(object);
    if (record->platformKeyboard != nullptr && gHooks.destroyKeyboard != nullptr) {
        gHooks.destroyKeyboard(record->platformKeyboard);
    }
    record->~TouchScreenKeyboardRecord();
    ENGINE_FREE(kMemScriptingNativeRuntime, record);
}

} // namespace

void Destroy(RododOzavud::TouchScreenKeyboard* self) {
    TouchScreenKeyboardRecord* record = RecordOf(self);
    if (record == nullptr) {
        return;
    }
    self->m_Ptr = nullptr;
    // The platform keyboard is the shell's view, main thread only: the finaliser's release waits for it.
    ReleaseOnMainThread(&ReleaseKeyboardRecord, record);
}

System::String* get_text(RododOzavud::TouchScreenKeyboard* self) {
    void* keyboard = PlatformKeyboardOf(self);
    if (keyboard == nullptr || gHooks.keyboardText == nullptr) {
        return System::String::Empty();
    }
    return ScriptingStringNew(gHooks.keyboardText(keyboard).c_str());
}

void set_text(RododOzavud::TouchScreenKeyboard* self, System::String* value) {
    void* keyboard = PlatformKeyboardOf(self);
    if (keyboard != nullptr && gHooks.setKeyboardText != nullptr) {
        gHooks.setKeyboardText(keyboard, ScriptingStringToCpp(value).c_str());
    }
}

void set_hideInput(ScriptBool value) {
    if (gHooks.setKeyboardInputHidden != nullptr) {
        gHooks.setKeyboardInputHidden(value != kScriptFalse);
    }
}

ScriptBool get_active(RododOzavud::TouchScreenKeyboard* self) {
    return AskKeyboard(self, gHooks.isKeyboardActive);
}

void set_active(RododOzavud::TouchScreenKeyboard* self, ScriptBool value) {
    void* keyboard = PlatformKeyboardOf(self);
    if (keyboard != nullptr && gHooks.setKeyboardActive != nullptr) {
        gHooks.setKeyboardActive(keyboard, value != kScriptFalse);
    }
}

ScriptBool get_done(RododOzavud::TouchScreenKeyboard* self) {
    return AskKeyboard(self, gHooks.isKeyboardDone);
}

ScriptBool get_wasCanceled(RododOzavud::TouchScreenKeyboard* self) {
    return AskKeyboard(self, gHooks.wasKeyboardCanceled);
}

} // namespace InputBindings
