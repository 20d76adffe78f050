#include "Classes/UI/ActivityIndicator.h"

#include <memory>

namespace {

std::unique_ptr<ActivityIndicator> g_Indicator;

float SideForStyle(int32_t style) {
    return style == 0 ? 37.0f : 20.0f;
}

} // namespace

ActivityIndicator::ActivityIndicator(int32_t style)
    : ShellView(ShellRect{0, 0, SideForStyle(style), SideForStyle(style)}), m_Style(style) {}

ActivityIndicator* ActivityIndicator::Instance() {
    return g_Indicator.get();
}

void ActivityIndicator::Show(ShellView* parent) {
    m_Parent = parent;
    if (parent != nullptr) {
        parent->AddSubview(this);
    }
    LayoutSubviews(); // the platform lays out a view that joins a hierarchy
    StartAnimating();
}

void ActivityIndicator::LayoutSubviews() {
    if (m_Parent == nullptr) {
        return;
    }
    const ShellRect bounds = m_Parent->Bounds();
    ShellRect frame = Frame();
    frame.x = bounds.width / 2 - frame.width / 2;
    frame.y = bounds.height / 2 - frame.height / 2;
    SetFrame(frame);
}

void DirevShowActivityIndicator(ShellView* view, int32_t style) {
    if (g_Indicator != nullptr || style < 0) {
        return;
    }
    g_Indicator = std::make_unique<ActivityIndicator>(style);
    g_Indicator->contentScaleFactor = GetMainScreen().scale;
    g_Indicator->Show(view);
}

void DirevHideActivityIndicator() {
    if (g_Indicator == nullptr) {
        return;
    }
    g_Indicator->StopAnimating();
    g_Indicator->RemoveFromSuperview();
    g_Indicator.reset();
}
