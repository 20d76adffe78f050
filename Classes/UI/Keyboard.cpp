#include "Classes/UI/Keyboard.h"

#include "Classes/DeviceInformation.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Classes/DirevViewController.h"
#include "Classes/ShellStepHooks.h"
#include "Classes/TouchStore.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/PlatformString.h"
#include "Platform/Shell/ShellRunLoop.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace {

// Lives for the rest of the process once made.
KeyboardDelegate* g_Instance = nullptr;
bool g_HideInput = false;
bool g_HideInputChanged = false;

// The text as the platform string would hold it: empty for null or text that is not UTF-8.
std::string PlatformText(const char* text) {
    return text != nullptr && IsValidUtf8(text) ? std::string(text) : std::string();
}

std::u16string Utf16(const std::string& text) {
    const icu::UnicodeString unicode =
        icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), int32_t(text.size())));
    return std::u16string(reinterpret_cast<const char16_t*>(unicode.getBuffer()), size_t(unicode.length()));
}

constexpr float kEditViewHeight = 64;
// Room beside the field for the Done and Cancel items.
constexpr float kToolbarItemsWidth = 154;

} // namespace

// ---- Class methods

void KeyboardDelegate::Initialize() {
    if (g_Instance != nullptr) {
        PlatformAssertionFailure("[KeyboardDelegate Initialize] called after creating keyboard");
        return;
    }
    g_Instance = new KeyboardDelegate();
}

KeyboardDelegate* KeyboardDelegate::Instance() {
    if (g_Instance == nullptr) {
        g_Instance = new KeyboardDelegate();
    }
    return g_Instance;
}

KeyboardDelegate* KeyboardDelegate::InstanceIfCreated() {
    return g_Instance;
}

// Nothing is composited here, so the platform's transaction around these has nothing to hold back.
void KeyboardDelegate::StartReorientation() {
    if (g_Instance != nullptr && g_Instance->m_Active) {
        g_Instance->HideUI();
        g_Instance->m_Rotating = true;
    }
}

void KeyboardDelegate::FinishReorientation() {
    if (g_Instance != nullptr && g_Instance->m_Rotating) {
        g_Instance->ShowUI();
        g_Instance->m_Rotating = false;
    }
}

// ---- Creation

KeyboardDelegate::KeyboardDelegate() {
    if (g_Instance != nullptr) {
        PlatformAssertionFailure("You can have only one instance of KeyboardDelegate");
    }
    m_TextView = std::make_unique<ShellTextView>(ShellRect{0, 480, 480, 30});
    m_TextView->fontSize = 18;
    m_TextView->hidden = true;
    m_TextView->delegate = this;
    m_TextView->escapeAction = [this] { TextInputCancel(); };

    m_TextField = std::make_unique<ShellTextField>(ShellRect{0, 0, 120, 30});
    m_TextField->borderStyle = 3;
    m_TextField->fontSize = 20;
    m_TextField->clearButtonMode = 1;
    m_TextField->delegate = this;
    m_TextField->escapeAction = [this] { TextInputCancel(); };

    m_ViewToolbar = CreateToolbarWithView(nullptr);
    m_FieldToolbar = CreateToolbarWithView(m_TextField.get());

    ShellNotificationCenter& center = GetDefaultNotificationCenter();
    m_Observers[0] =
        center.AddObserver(kUIKeyboardDidShowNotification, [this](const std::string&, const void*, const void* info) {
            KeyboardDidShow(static_cast<const ShellKeyboardInfo*>(info));
        });
    m_Observers[1] = center.AddObserver(kUIKeyboardWillHideNotification,
                                        [this](const std::string&, const void*, const void*) { KeyboardWillHide(); });
    m_Observers[2] = center.AddObserver(kUIKeyboardDidChangeFrameNotification,
                                        [this](const std::string&, const void*, const void* info) {
                                            KeyboardDidChangeFrame(static_cast<const ShellKeyboardInfo*>(info));
                                        });
    m_Observers[3] = center.AddObserver(kUITextFieldTextDidEndEditingNotification,
                                        [this](const std::string&, const void*, const void*) { TextInputDone(); });
}

KeyboardDelegate::~KeyboardDelegate() {
    for (uint64_t token : m_Observers) {
        GetDefaultNotificationCenter().RemoveObserver(token);
    }
    if (m_InputView != nullptr) {
        m_InputView->ResignFirstResponder();
    }
    DirevDropViewTouchProcessing(m_ViewToolbar.get());
    DirevDropViewTouchProcessing(m_FieldToolbar.get());
    if (g_Instance == this) {
        g_Instance = nullptr;
    }
}

std::unique_ptr<ShellToolbar> KeyboardDelegate::CreateToolbarWithView(ShellView* view) {
    auto toolbar = std::make_unique<ShellToolbar>(ShellRect{0, 160, 320, 64});
    DirevSetViewTouchProcessing(toolbar.get(), 0);
    toolbar->hidden = false;
    if (view != nullptr) {
        toolbar->items.push_back({ShellBarButtonItem::kCustomView, view, nullptr});
        toolbar->AddSubview(view);
    }
    toolbar->items.push_back({ShellBarButtonItem::kDone, nullptr, [this] { TextInputDone(); }});
    toolbar->items.push_back({ShellBarButtonItem::kCancel, nullptr, [this] { TextInputCancel(); }});
    return toolbar;
}

// ---- Requests

void KeyboardDelegate::SetKeyboardParams(const KeyboardParams& params) {
    if (m_Active) {
        Hide();
    }
    m_InitialText = PlatformText(params.text);
    m_Multiline = params.multiline;
    m_KeyboardType = params.keyboardType;
    const int64_t capitalization = m_KeyboardType == 3 || m_KeyboardType == 7 ? 0 : 2;
    if (m_Multiline) {
        m_TextView->SetText(m_InitialText);
        SetTextInputTraits(m_TextView->traits, params, capitalization);
    } else {
        m_TextField->SetText(m_InitialText);
        SetTextInputTraits(m_TextField->traits, params, capitalization);
        m_TextField->placeholder = PlatformText(params.placeholder);
    }
    m_InputView = m_Multiline ? static_cast<ShellTextInput*>(m_TextView.get()) : m_TextField.get();
    m_EditView = m_Multiline ? static_cast<ShellView*>(m_TextView.get()) : m_FieldToolbar.get();
    ShouldHideInput(g_HideInput);
    m_Done = false;
    m_Canceled = false;
    m_Active = true;
}

void KeyboardDelegate::SetTextInputTraits(ShellTextInputTraits& traits, const KeyboardParams& params,
                                          int64_t capitalization) {
    traits.keyboardType = params.keyboardType;
    traits.autocorrectionType = params.autocorrectionType;
    traits.secureTextEntry = params.secure;
    traits.keyboardAppearance = params.keyboardAppearance;
    traits.autocapitalizationType = capitalization;
}

// ---- Showing and hiding

void KeyboardDelegate::Show() {
    ShowUI();
}

void KeyboardDelegate::Hide() {
    HideUI();
    m_Done = true;
}

void KeyboardDelegate::ShowUI() {
    if (m_EditView == nullptr || m_InputView == nullptr) {
        return;
    }
    m_EditView->hidden = true;
    if (DirevView* game = DirevGetGameView()) {
        game->AddSubview(m_EditView);
    }
    m_InputView->BecomeFirstResponder();
}

void KeyboardDelegate::HideUI() {
    if (m_InputView != nullptr) {
        m_InputView->ResignFirstResponder();
    }
    if (m_EditView != nullptr) {
        m_EditView->RemoveFromSuperview();
        m_EditView->hidden = true;
    }
}

void KeyboardDelegate::SystemHideKeyboard() {
    m_Active = m_EditView != nullptr && m_EditView == GetFirstResponder();
    if (m_EditView != nullptr) {
        m_EditView->hidden = true;
    }
    m_Area = {};
}

void KeyboardDelegate::TextInputDone() {
    Hide();
}

void KeyboardDelegate::TextInputCancel() {
    m_Canceled = true;
    Hide();
}

bool KeyboardDelegate::TextFieldShouldReturn(ShellTextField*) {
    Hide();
    return true;
}

bool KeyboardDelegate::TextViewShouldBeginEditing(ShellTextView* view) {
    view->inputAccessoryView = m_ViewToolbar.get();
    return true;
}

void KeyboardDelegate::KeyboardWillHide() {
    SystemHideKeyboard();
}

// ---- Positioning

ShellRect KeyboardDelegate::ToGameView(ShellRect rect) const {
    if (DirevView* game = DirevGetGameView()) {
        float x = 0, y = 0;
        game->OriginInRoot(x, y);
        rect.x -= x;
        rect.y -= y;
    }
    return rect;
}

void KeyboardDelegate::KeyboardDidShow(const ShellKeyboardInfo* info) {
    if (info == nullptr || m_InputView == nullptr) {
        return;
    }
    const ShellRect keyboard = ToGameView(info->frameEnd);
    PositionInput(keyboard, keyboard.x, keyboard.y);
    m_Active = true;
}

void KeyboardDelegate::KeyboardDidChangeFrame(const ShellKeyboardInfo* info) {
    m_Active = true;
    if (info == nullptr) {
        return;
    }
    const ShellRect keyboard = ToGameView(info->frameEnd);
    const DirevView* game = DirevGetGameView();
    const float height = game != nullptr ? game->Frame().height : GetMainScreen().bounds.height;
    if (keyboard.y >= height) {
        SystemHideKeyboard();
    } else {
        PositionInput(keyboard, keyboard.x, keyboard.y);
    }
}

void KeyboardDelegate::PositionInput(ShellRect keyboard, float x, float y) {
    if (m_EditView == nullptr || m_InputView == nullptr) {
        return;
    }
    if (m_Multiline) {
        const float height = DirevDeviceDPI() > 300 ? 75 : 100;
        m_EditView->SetFrame({0, y - kEditViewHeight, keyboard.width, height});
    } else {
        const uint32_t statusBar = 0; // there is no status bar
        m_EditView->SetFrame({0, y - kEditViewHeight - float(statusBar), keyboard.width, kEditViewHeight});
        ShellRect input = m_InputView->Frame();
        input.width = keyboard.width - kToolbarItemsWidth;
        m_InputView->SetFrame(input);
    }
    m_Area = {x, y, keyboard.width, keyboard.height};
    UpdateInputHidden();
}

void KeyboardDelegate::UpdateInputHidden() {
    if (g_HideInputChanged) {
        ShouldHideInput(g_HideInput);
        g_HideInputChanged = false;
    }
    m_TextField->traits.returnKeyType = m_InputHidden ? 9 : 0;
    if (m_EditView != nullptr) {
        m_EditView->hidden = m_InputHidden;
    }
    if (m_InputView != nullptr) {
        m_InputView->hidden = m_InputHidden;
    }
}

void KeyboardDelegate::ShouldHideInput(bool hide) {
    const int64_t type = m_KeyboardType;
    m_InputHidden = hide && (type == 0 || type == 1 || type == 2 || type == 3 || type == 7);
}

ShellRect KeyboardDelegate::QueryArea() const {
    if (m_EditView == nullptr || m_EditView->hidden) {
        return m_Area;
    }
    const ShellRect edit = m_EditView->Frame();
    const float left = std::min(m_Area.x, edit.x), top = std::min(m_Area.y, edit.y);
    const float right = std::max(m_Area.x + m_Area.width, edit.x + edit.width);
    const float bottom = std::max(m_Area.y + m_Area.height, edit.y + edit.height);
    return {left, top, right - left, bottom - top};
}

// ---- Text

std::string KeyboardDelegate::GetText() const {
    if (m_Canceled) {
        return m_InitialText;
    }
    return m_Multiline ? m_TextView->Text() : m_TextField->Text();
}

void KeyboardDelegate::SetText(const std::string& text) {
    if (systemAtLeast70 && !systemAtLeast80 && m_InputView != nullptr) {
        SetTextWorkaround(m_InputView, text);
    }
    if (m_Multiline) {
        m_TextView->SetText(text);
    } else {
        m_TextField->SetText(text);
    }
}

void KeyboardDelegate::SetTextWorkaround(ShellTextInput* input, const std::string& text) {
    input->ReplaceRange(input->DocumentRange(), text);
}

bool KeyboardDelegate::TextFieldShouldChangeCharacters(ShellTextField*, ShellTextRange,
                                                       const std::string& replacement) {
    return !DirevStringContainsEmoji(Utf16(replacement));
}

// ---- The engine's entry

void KeyboardCreate(uint32_t keyboardType, int32_t autocorrection, int32_t multiline, int32_t secure, int32_t alert,
                    const char* text, const char* placeholder) {
    KeyboardParams params;
    params.text = text;
    params.placeholder = placeholder;
    params.keyboardType = keyboardType <= 7 ? int64_t(keyboardType) : 0;
    params.autocorrectionType = autocorrection == 0 ? 1 : 0;
    params.keyboardAppearance = alert == 1 ? 1 : 0;
    params.multiline = multiline != 0;
    params.secure = secure != 0;
    KeyboardDelegate::Instance()->SetKeyboardParams(params);
}

void KeyboardShow() {
    if (g_Instance != nullptr) {
        g_Instance->Show();
    }
}

void KeyboardHide() {
    if (g_Instance != nullptr) {
        g_Instance->Hide();
    }
}

void KeyboardSetText(const char* text) {
    KeyboardDelegate::Instance()->SetText(PlatformText(text));
}

std::string KeyboardGetText() {
    return KeyboardDelegate::Instance()->GetText();
}

bool KeyboardIsActive() {
    return g_Instance != nullptr && g_Instance->Active();
}
bool KeyboardIsDone() {
    return g_Instance != nullptr && g_Instance->Done();
}
bool KeyboardWasCanceled() {
    return g_Instance != nullptr && g_Instance->Canceled();
}

void KeyboardSetInputHidden(bool hidden) {
    g_HideInput = hidden;
    g_HideInputChanged = true;
    if (g_Instance != nullptr && g_Instance->Active()) {
        g_Instance->UpdateInputHidden();
    }
}

void DestroyKeyboardForTests() {
    delete g_Instance;
    g_Instance = nullptr;
    g_HideInput = false;
    g_HideInputChanged = false;
}

void InstallKeyboardServices() {
    ShellStepHooks steps = GetShellStepHooks();
    steps.initializeKeyboard = &KeyboardDelegate::Initialize;
    steps.showKeyboard = &KeyboardShow;
    SetShellStepHooks(steps);
}
