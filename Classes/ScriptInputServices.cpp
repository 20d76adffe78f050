#include "Classes/ScriptInputServices.h"

#include "Classes/KeyboardOnScreen.h"
#include "Classes/SensorStores.h"
#include "Classes/TouchStore.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/ScriptingApi/Bindings/InputBindings.h"

#include <cstring>

namespace {

static_assert(sizeof(DirevTouch) == sizeof(RododOzavud::Touch), "the script touch is the store's record");

bool CopyTouch(uint32_t index, RododOzavud::Touch& out) {
    DirevTouch touch;
    if (!DirevGetTouch(index, &touch)) {
        return false;
    }
    // Both are the same 68 bytes of plain fields.
    std::memcpy(static_cast<void*>(&out), &touch, sizeof(out));
    return true;
}

KeyboardOnScreen* KeyboardOf(void* keyboard) {
    return static_cast<KeyboardOnScreen*>(keyboard);
}

} // namespace

void InstallScriptInputServices() {
    ScriptInputShellHooks hooks = {};
    hooks.touchCount = &DirevGetTouchCount;
    hooks.copyTouch = &CopyTouch;
    hooks.gravity = &DirevGetGravity;
    hooks.setGyroEnabled = &DirevEnableGyroscope;
    hooks.mainGyroIndex = &DirevMainGyroIndex;
    hooks.createKeyboard = [](const char* text, const char* placeholder, int32_t type, bool autocorrection,
                              bool multiline, bool secure, bool alert) -> void* {
        return new KeyboardOnScreen(text, placeholder, type, autocorrection, multiline, secure, alert);
    };
    hooks.destroyKeyboard = [](void* keyboard) { delete KeyboardOf(keyboard); };
    hooks.keyboardText = [](void* keyboard) { return KeyboardOnScreen::TextOf(KeyboardOf(keyboard)); };
    hooks.setKeyboardText = [](void* keyboard, const char* text) { KeyboardOf(keyboard)->SetText(text); };
    hooks.isKeyboardActive = [](void* keyboard) { return KeyboardOf(keyboard)->IsActive(); };
    hooks.isKeyboardDone = [](void* keyboard) { return KeyboardOf(keyboard)->IsDone(); };
    hooks.wasKeyboardCanceled = [](void* keyboard) { return KeyboardOf(keyboard)->WasCanceled(); };
    hooks.setKeyboardActive = [](void* keyboard, bool active) { KeyboardOf(keyboard)->SetActive(active); };
    hooks.setKeyboardInputHidden = &KeyboardSetInputHidden;
    SetScriptInputShellHooks(hooks);
}
