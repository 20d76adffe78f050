#include "Platform/Shell/ShellTextInput.h"

#include "Platform/Shell/NotificationCenter.h"

#include <SDL.h>

#include <algorithm>

const char kUIKeyboardDidShowNotification[] = "UIKeyboardDidShowNotification";
const char kUIKeyboardWillHideNotification[] = "UIKeyboardWillHideNotification";
const char kUIKeyboardDidChangeFrameNotification[] = "UIKeyboardDidChangeFrameNotification";
const char kUITextFieldTextDidEndEditingNotification[] = "UITextFieldTextDidEndEditingNotification";

namespace {

ShellTextInput* g_FirstResponder = nullptr;

// The keyboard's frame for a responder: at the bottom of its outermost superview when shown, just below
// it when hidden.
ShellRect KeyboardFrame(const ShellView& view, bool shown) {
    const ShellView* root = &view;
    while (root->Superview() != nullptr) {
        root = root->Superview();
    }
    ShellRect bounds = root != &view ? root->Bounds() : GetMainScreen().bounds;
    return {0, shown ? bounds.height - kShellKeyboardHeight : bounds.height, bounds.width, kShellKeyboardHeight};
}

bool VideoRuns() {
    return SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

// The start of the last UTF-8 character.
size_t LastCharacterStart(const std::string& text) {
    size_t at = text.size();
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) {
            break;
        }
    }
    return at;
}

} // namespace

ShellTextInput::~ShellTextInput() {
    if (g_FirstResponder == this) {
        g_FirstResponder = nullptr;
        if (VideoRuns()) {
            SDL_StopTextInput();
        }
    }
}

bool ShellTextInput::BecomeFirstResponder() {
    if (g_FirstResponder == this) {
        return true;
    }
    if (!ShouldBegin()) {
        return false;
    }
    if (g_FirstResponder != nullptr) {
        g_FirstResponder->ResignFirstResponder();
    }
    g_FirstResponder = this;
    if (VideoRuns()) {
        SDL_StartTextInput();
    }
    ShellKeyboardInfo info{KeyboardFrame(*this, true)};
    GetDefaultNotificationCenter().Post(kUIKeyboardDidShowNotification, nullptr, &info);
    return true;
}

bool ShellTextInput::ResignFirstResponder() {
    if (g_FirstResponder != this) {
        return false;
    }
    g_FirstResponder = nullptr;
    if (VideoRuns()) {
        SDL_StopTextInput();
    }
    ShellKeyboardInfo info{KeyboardFrame(*this, false)};
    GetDefaultNotificationCenter().Post(kUIKeyboardWillHideNotification, nullptr, &info);
    DidEndEditing();
    return true;
}

bool ShellTextInput::IsFirstResponder() const {
    return g_FirstResponder == this;
}

void ShellTextInput::ReplaceRange(ShellTextRange range, const std::string& text) {
    const size_t location = std::min(range.location, m_Text.size());
    const size_t length = std::min(range.length, m_Text.size() - location);
    m_Text.replace(location, length, text);
}

bool ShellTextInput::InsertText(const std::string& text) {
    const ShellTextRange end{m_Text.size(), 0};
    if (!ShouldChange(end, text)) {
        return false;
    }
    ReplaceRange(end, text);
    return true;
}

void ShellTextInput::DeleteBackward() {
    if (m_Text.empty()) {
        return;
    }
    const size_t start = LastCharacterStart(m_Text);
    const ShellTextRange last{start, m_Text.size() - start};
    if (ShouldChange(last, std::string())) {
        ReplaceRange(last, std::string());
    }
}

void ShellTextField::ReturnKey() {
    if (delegate != nullptr) {
        delegate->TextFieldShouldReturn(this);
    }
}

bool ShellTextField::ShouldChange(ShellTextRange range, const std::string& text) {
    return delegate == nullptr || delegate->TextFieldShouldChangeCharacters(this, range, text);
}

void ShellTextField::DidEndEditing() {
    GetDefaultNotificationCenter().Post(kUITextFieldTextDidEndEditingNotification, this);
}

void ShellTextView::ReturnKey() {
    InsertText("\n");
}

bool ShellTextView::ShouldBegin() {
    return delegate == nullptr || delegate->TextViewShouldBeginEditing(this);
}

ShellTextInput* GetFirstResponder() {
    return g_FirstResponder;
}

void ShellTextInputHandleEvent(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    ShellTextInput* responder = g_FirstResponder;
    if (responder == nullptr) {
        return;
    }
    if (event.type == SDL_TEXTINPUT) {
        responder->InsertText(event.text.text);
        return;
    }
    if (event.type != SDL_KEYDOWN) {
        return;
    }
    switch (event.key.keysym.sym) {
        case SDLK_BACKSPACE:
            responder->DeleteBackward();
            break;
        case SDLK_RETURN:
        case SDLK_KP_ENTER:
            responder->ReturnKey();
            break;
        case SDLK_ESCAPE:
            if (responder->escapeAction) {
                // A copy: the action may end the responder's request.
                std::function<void()> action = responder->escapeAction;
                action();
            }
            break;
        default:
            break;
    }
}

const ShellBarButtonItem* ShellToolbar::Item(ShellBarButtonItem::Kind kind) const {
    for (const ShellBarButtonItem& item : items) {
        if (item.kind == kind) {
            return &item;
        }
    }
    return nullptr;
}
