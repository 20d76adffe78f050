#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>

// The engine's object behind a script-facing touch-screen keyboard: it keeps the request and forwards
// every query to the on-screen keyboard (Classes/UI/Keyboard.h). Main thread.
class KeyboardOnScreen {
public:
    // Creates the keyboard with the request and has it shown at the next repaint.
    KeyboardOnScreen(const char* text, const char* placeholder, int32_t keyboardType, bool autocorrection,
                     bool multiline, bool secure, bool alert);
    ~KeyboardOnScreen() = default;
    KeyboardOnScreen(const KeyboardOnScreen&) = delete;
    KeyboardOnScreen& operator=(const KeyboardOnScreen&) = delete;

    bool IsActive() const;
    bool IsDone() const;
    bool WasCanceled() const;
    void SetInputHidden(bool hidden);
    EngineString GetText() const;
    // The script side's text query: the empty text when it has no keyboard object.
    static EngineString TextOf(const KeyboardOnScreen* keyboard);
    void SetText(const char* text);
    // true shows the keyboard, false hides it.
    void SetActive(bool active);
    // Scene loading hides the keyboard before it integrates a loaded scene.
    static void HideOnSceneChange();

    int32_t GetKeyboardType() const { return m_KeyboardType; }
    const EngineString& GetPlaceholder() const { return m_Placeholder; }
    bool GetAutocorrection() const { return m_Autocorrection; }
    bool IsMultiline() const { return m_Multiline; }
    bool IsSecure() const { return m_Secure; }
    bool IsAlert() const { return m_Alert; }

private:
    int32_t m_KeyboardType;
    EngineString m_Placeholder; // a copy, freed with the object
    bool m_Autocorrection;
    bool m_Multiline;
    bool m_Secure;
    bool m_Alert;
};

// Puts HideOnSceneChange into the scene loading's hooks.
void InstallKeyboardOnScreenServices();
