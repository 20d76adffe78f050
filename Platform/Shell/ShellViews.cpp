#include "Platform/Shell/ShellViews.h"

#include "Platform/Shell/NotificationCenter.h"

#include <algorithm>
#include <memory>

ShellScreen& GetMainScreen() {
    static ShellScreen screen;
    return screen;
}

namespace {
uintptr_t g_MainNativeWindow = 0;
ShellWindow* g_KeyWindow = nullptr;

struct ScreenList {
    std::vector<ShellScreen*> screens{&GetMainScreen()};
    std::vector<std::unique_ptr<ShellScreen>> owned;
};
ScreenList& Screens() {
    static ScreenList list;
    return list;
}
} // namespace

const std::vector<ShellScreen*>& GetScreens() {
    return Screens().screens;
}

ShellScreen* ConnectScreen(const ShellScreen& screen) {
    ScreenList& list = Screens();
    list.owned.push_back(std::make_unique<ShellScreen>(screen));
    ShellScreen* made = list.owned.back().get();
    list.screens.push_back(made);
    GetDefaultNotificationCenter().Post(kUIScreenDidConnectNotification, made);
    return made;
}

void DisconnectScreen(ShellScreen* screen) {
    ScreenList& list = Screens();
    auto found = std::find_if(list.owned.begin(), list.owned.end(),
                              [screen](const std::unique_ptr<ShellScreen>& s) { return s.get() == screen; });
    if (found == list.owned.end()) {
        return;
    }
    list.screens.erase(std::remove(list.screens.begin(), list.screens.end(), screen), list.screens.end());
    // Observers still see the screen; it goes after them.
    std::unique_ptr<ShellScreen> gone = std::move(*found);
    list.owned.erase(found);
    GetDefaultNotificationCenter().Post(kUIScreenDidDisconnectNotification, gone.get());
}

void ResetScreens() {
    ScreenList& list = Screens();
    list.screens.assign(1, &GetMainScreen());
    list.owned.clear();
}

ShellWindow::~ShellWindow() {
    if (g_KeyWindow == this) {
        g_KeyWindow = nullptr;
    }
}

void ShellWindow::MakeKeyAndVisible() {
    m_Visible = true;
    hidden = false;
    g_KeyWindow = this;
}

ShellWindow* GetKeyWindow() {
    return g_KeyWindow;
}

void ShellView::OriginInRoot(float& x, float& y) const {
    x = y = 0;
    for (const ShellView* view = this; view != nullptr; view = view->m_Superview) {
        x += view->m_Frame.x;
        y += view->m_Frame.y;
    }
}

void ShellView::BringSubviewToFront(ShellView* view) {
    auto found = std::find(m_Subviews.begin(), m_Subviews.end(), view);
    if (found != m_Subviews.end()) {
        m_Subviews.erase(found);
        m_Subviews.push_back(view);
    }
}

void SetMainNativeWindow(uintptr_t window) {
    g_MainNativeWindow = window;
}

uintptr_t GetMainNativeWindow() {
    return g_MainNativeWindow;
}

ShellView::~ShellView() {
    RemoveFromSuperview();
    for (ShellView* subview : m_Subviews) {
        subview->m_Superview = nullptr;
    }
}

void ShellView::AddSubview(ShellView* view) {
    if (view == nullptr || view == this) {
        return;
    }
    view->RemoveFromSuperview();
    view->m_Superview = this;
    m_Subviews.push_back(view);
}

void ShellView::RemoveFromSuperview() {
    if (m_Superview == nullptr) {
        return;
    }
    std::vector<ShellView*>& siblings = m_Superview->m_Subviews;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    m_Superview = nullptr;
}
