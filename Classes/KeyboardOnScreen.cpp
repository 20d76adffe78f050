#include "Classes/KeyboardOnScreen.h"

#include "Classes/DirevAppController.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/SceneManager/LoadingHooks.h"

KeyboardOnScreen::KeyboardOnScreen(const char* text, const char* placeholder, int32_t keyboardType, bool autocorrection,
                                   bool multiline, bool secure, bool alert)
    : m_KeyboardType(keyboardType), m_Placeholder(placeholder != nullptr ? placeholder : ""),
      m_Autocorrection(autocorrection), m_Multiline(multiline), m_Secure(secure), m_Alert(alert) {
    KeyboardCreate(static_cast<uint32_t>(keyboardType), autocorrection ? 1 : 0, multiline ? 1 : 0, secure ? 1 : 0,
                   alert ? 1 : 0, text, placeholder);
    DirevQueueKeyboardShow();
}

bool KeyboardOnScreen::IsActive() const {
    return KeyboardIsActive();
}

bool KeyboardOnScreen::IsDone() const {
    return KeyboardIsDone();
}

bool KeyboardOnScreen::WasCanceled() const {
    return KeyboardWasCanceled();
}

void KeyboardOnScreen::SetInputHidden(bool hidden) {
    KeyboardSetInputHidden(hidden);
}

EngineString KeyboardOnScreen::GetText() const {
    return EngineString(std::string_view(KeyboardGetText()));
}

EngineString KeyboardOnScreen::TextOf(const KeyboardOnScreen* keyboard) {
    return keyboard != nullptr ? keyboard->GetText() : EngineString();
}

void KeyboardOnScreen::SetText(const char* text) {
    KeyboardSetText(text != nullptr ? text : "");
}

void KeyboardOnScreen::SetActive(bool active) {
    if (active) {
        KeyboardShow();
    } else {
        KeyboardHide();
    }
}

void KeyboardOnScreen::HideOnSceneChange() {
    KeyboardHide();
}

void InstallKeyboardOnScreenServices() {
    LoadingHooks hooks = GetLoadingHooks();
    hooks.hideKeyboard = &KeyboardOnScreen::HideOnSceneChange;
    SetLoadingHooks(hooks);
}
