#include "Platform/Shell/ShellViews.h"

#include <algorithm>

ShellScreen& GetMainScreen() {
    static ShellScreen screen;
    return screen;
}

namespace {
uintptr_t g_MainNativeWindow = 0;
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
