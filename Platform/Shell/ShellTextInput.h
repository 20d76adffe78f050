#pragma once

#include "Platform/Shell/ShellViews.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The text-input stand-in: a single-line text field and a multi-line text view, toolbars with their
// items, and the system keyboard. A field or view that becomes first responder starts SDL's text input
// and posts kUIKeyboardDidShowNotification with the keyboard's end frame: the width of the responder's
// outermost superview and 216 points high at its bottom; resigning stops it and posts
// kUIKeyboardWillHideNotification (and, for a field, kUITextFieldTextDidEndEditingNotification with the
// field as object). While one is first responder, SDL's text events insert text through the field's
// change filter, Backspace deletes the last character, Return is the field's return (a new line in a
// view) and Escape runs the responder's escape action. Main thread.

constexpr float kShellKeyboardHeight = 216;

extern const char kUIKeyboardDidShowNotification[];
extern const char kUIKeyboardWillHideNotification[];
extern const char kUIKeyboardDidChangeFrameNotification[];
extern const char kUITextFieldTextDidEndEditingNotification[];
// The keyboard notifications' user information.
struct ShellKeyboardInfo {
    ShellRect frameEnd; // in the window's coordinates
};

// A range of the text in bytes of its UTF-8 form.
struct ShellTextRange {
    size_t location = 0;
    size_t length = 0;
};

struct ShellTextInputTraits {
    int64_t keyboardType = 0;
    int64_t autocorrectionType = 0;     // 0 default, 1 no
    int64_t keyboardAppearance = 0;     // 0 default, 1 alert
    int64_t autocapitalizationType = 2; // 0 none, 2 sentences
    int64_t returnKeyType = 0;          // 0 default, 9 done
    bool secureTextEntry = false;
};

class ShellTextField;
class ShellTextView;
class ShellTextInput;

// What a delegate may refuse; every answer is yes unless overridden.
class ShellTextInputDelegate {
public:
    virtual ~ShellTextInputDelegate() = default;
    virtual bool TextFieldShouldReturn(ShellTextField*) { return true; }
    virtual bool TextFieldShouldChangeCharacters(ShellTextField*, ShellTextRange, const std::string&) { return true; }
    virtual bool TextViewShouldBeginEditing(ShellTextView*) { return true; }
};

// A field or a view: the text, its traits and the first-responder state.
class ShellTextInput : public ShellView {
public:
    explicit ShellTextInput(ShellRect frame) : ShellView(frame) {}
    ~ShellTextInput() override;

    bool BecomeFirstResponder();
    bool ResignFirstResponder();
    bool IsFirstResponder() const;

    const std::string& Text() const { return m_Text; }
    void SetText(std::string text) { m_Text = std::move(text); }
    // The whole text's range.
    ShellTextRange DocumentRange() const { return {0, m_Text.size()}; }
    // Replaces the range (clamped to the text) without asking the delegate.
    void ReplaceRange(ShellTextRange range, const std::string& text);
    // What the user does: typing or pasting at the end, deleting the last character, the return key.
    // Each goes through the delegate's filter where it has one; false when refused.
    bool InsertText(const std::string& text);
    void DeleteBackward();
    virtual void ReturnKey() = 0;

    ShellTextInputTraits traits;
    ShellTextInputDelegate* delegate = nullptr; // not owned
    float fontSize = 17;
    ShellView* inputAccessoryView = nullptr; // not owned
    std::function<void()> escapeAction;

protected:
    virtual bool ShouldChange(ShellTextRange, const std::string&) { return true; }
    virtual bool ShouldBegin() { return true; }
    virtual void DidEndEditing() {}

private:
    std::string m_Text;
};

class ShellTextField : public ShellTextInput {
public:
    using ShellTextInput::ShellTextInput;
    void ReturnKey() override;
    std::string placeholder;
    int32_t borderStyle = 0;     // 3 rounded rectangle
    int32_t clearButtonMode = 0; // 1 while editing

protected:
    bool ShouldChange(ShellTextRange range, const std::string& text) override;
    void DidEndEditing() override;
};

class ShellTextView : public ShellTextInput {
public:
    using ShellTextInput::ShellTextInput;
    void ReturnKey() override; // a new line

protected:
    bool ShouldBegin() override;
};

// The current first responder, or null.
ShellTextInput* GetFirstResponder();
// Hands one SDL event (an SDL_Event) to the first responder.
void ShellTextInputHandleEvent(const void* sdlEvent);

// A toolbar item: a custom view, or the system's Done or Cancel, whose action runs when pressed.
struct ShellBarButtonItem {
    enum Kind { kCustomView, kDone, kCancel };
    Kind kind = kCustomView;
    ShellView* customView = nullptr; // not owned
    std::function<void()> action;
    void Press() const {
        if (action) {
            action();
        }
    }
};

class ShellToolbar : public ShellView {
public:
    using ShellView::ShellView;
    std::vector<ShellBarButtonItem> items;
    // The first item of that kind, or null.
    const ShellBarButtonItem* Item(ShellBarButtonItem::Kind kind) const;
};
