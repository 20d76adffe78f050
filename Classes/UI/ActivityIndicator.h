#pragma once

#include "Platform/Shell/ShellViews.h"

#include <cstdint>

// The spinning indicator over the splash screen while the engine starts. Main thread only.
class ActivityIndicator : public ShellView {
public:
    // Styles 0 (large white), 1 (white), 2 (grey).
    explicit ActivityIndicator(int32_t style);
    // The one indicator, or null.
    static ActivityIndicator* Instance();

    // Shows itself on the view (kept) and starts spinning.
    void Show(ShellView* parent);
    // Centred on its parent.
    void LayoutSubviews() override;
    void StartAnimating() { m_Animating = true; }
    void StopAnimating() { m_Animating = false; }
    bool IsAnimating() const { return m_Animating; }
    int32_t Style() const { return m_Style; }
    ShellView* Parent() const { return m_Parent; }
    float contentScaleFactor = 1;

private:
    int32_t m_Style;
    bool m_Animating = false;
    ShellView* m_Parent = nullptr;
};

// With no indicator yet and a style of 0 or more: a new one at the main screen's scale, shown on the view.
void DirevShowActivityIndicator(ShellView* view, int32_t style);
void DirevHideActivityIndicator();
