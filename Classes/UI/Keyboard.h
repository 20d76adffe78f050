#pragma once

#include "Platform/Shell/ShellTextInput.h"

#include <cstdint>
#include <memory>
#include <string>

// The engine's on-screen keyboard: one delegate owns a single-line text field and a multi-line text
// view with their toolbars, configures them from a keyboard request, places them above the system
// keyboard and keeps the flags the engine polls. Main thread only.

// A request as the platform takes it.
struct KeyboardParams {
    const char* text = nullptr;        // UTF-8 or null
    const char* placeholder = nullptr; // UTF-8 or null
    int64_t keyboardType = 0;          // 0-7
    int64_t autocorrectionType = 0;    // 0 default, 1 none
    int64_t keyboardAppearance = 0;    // 0 default, 1 alert
    bool multiline = false;
    bool secure = false;
};

class KeyboardDelegate : public ShellTextInputDelegate {
public:
    // Creates the instance at launch; asserts and keeps the existing one when there is one.
    static void Initialize();
    // The instance, made when there is none.
    static KeyboardDelegate* Instance();
    // The instance, or null.
    static KeyboardDelegate* InstanceIfCreated();
    // Around an interface rotation: the input leaves and comes back.
    static void StartReorientation();
    static void FinishReorientation();

    KeyboardDelegate(); // asserts when an instance exists, and builds a second one
    ~KeyboardDelegate() override;
    KeyboardDelegate(const KeyboardDelegate&) = delete;
    KeyboardDelegate& operator=(const KeyboardDelegate&) = delete;

    void SetKeyboardParams(const KeyboardParams& params);
    void Show();
    void Hide();
    void ShowUI();
    void HideUI();
    void SystemHideKeyboard();
    void UpdateInputHidden();
    // The keyboard's rectangle in the game view's coordinates and its origin.
    void PositionInput(ShellRect keyboard, float x, float y);
    ShellRect QueryArea() const;
    std::string GetText() const;
    void SetText(const std::string& text);
    void SetTextWorkaround(ShellTextInput* input, const std::string& text);
    void ShouldHideInput(bool hide);
    void SetTextInputTraits(ShellTextInputTraits& traits, const KeyboardParams& params, int64_t capitalization);
    // A toolbar carrying `view` (may be null) then Done and Cancel; its touches are dropped.
    std::unique_ptr<ShellToolbar> CreateToolbarWithView(ShellView* view);
    bool Active() const { return m_Active; }
    bool Done() const { return m_Done; }
    bool Canceled() const { return m_Canceled; }

    void TextInputDone();
    void TextInputCancel();
    void KeyboardDidShow(const ShellKeyboardInfo* info);
    void KeyboardWillHide();
    void KeyboardDidChangeFrame(const ShellKeyboardInfo* info);

    bool TextFieldShouldReturn(ShellTextField* field) override;
    bool TextFieldShouldChangeCharacters(ShellTextField* field, ShellTextRange range,
                                         const std::string& replacement) override;
    bool TextViewShouldBeginEditing(ShellTextView* view) override;

    ShellTextView* TextView() const { return m_TextView.get(); }
    ShellToolbar* ViewToolbar() const { return m_ViewToolbar.get(); }
    ShellTextField* TextField() const { return m_TextField.get(); }
    ShellToolbar* FieldToolbar() const { return m_FieldToolbar.get(); }
    ShellTextInput* InputView() const { return m_InputView; }
    ShellView* EditView() const { return m_EditView; }
    const ShellRect& Area() const { return m_Area; }
    bool InputHidden() const { return m_InputHidden; }
    bool Multiline() const { return m_Multiline; }

private:
    ShellRect ToGameView(ShellRect rect) const;

    std::unique_ptr<ShellTextView> m_TextView;
    std::unique_ptr<ShellToolbar> m_ViewToolbar;
    std::unique_ptr<ShellTextField> m_TextField;
    std::unique_ptr<ShellToolbar> m_FieldToolbar;
    ShellTextInput* m_InputView = nullptr;
    ShellView* m_EditView = nullptr;
    ShellRect m_Area;
    std::string m_InitialText;
    int64_t m_KeyboardType = 0;
    bool m_Multiline = false, m_InputHidden = false, m_Active = false, m_Done = false, m_Canceled = false,
         m_Rotating = false;
    uint64_t m_Observers[4] = {0, 0, 0, 0};
};

// The engine's entry.
void KeyboardCreate(uint32_t keyboardType, int32_t autocorrection, int32_t multiline, int32_t secure, int32_t alert,
                    const char* text, const char* placeholder);
void KeyboardShow();
void KeyboardHide();
void KeyboardSetText(const char* text);
std::string KeyboardGetText();
bool KeyboardIsActive();
bool KeyboardIsDone();
bool KeyboardWasCanceled();
void KeyboardSetInputHidden(bool hidden);

// Drops the instance and the hide-input setting (tests).
void DestroyKeyboardForTests();
// Installs the launch's keyboard creation and the repaint's show in the shell's step hooks.
void InstallKeyboardServices();
