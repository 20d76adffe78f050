#pragma once

#include <cstdint>
#include <vector>

struct ShellRect {
    float x = 0, y = 0, width = 0, height = 0;
};

// The main screen: its bounds in points and its scale. 1280 x 720 at scale 1, the headless screen,
// unless changed (tests, the window form).
struct ShellScreen {
    ShellRect bounds{0, 0, 1280, 720};
    float scale = 1;
    // The scale of the display's pixels (its content scale); a screen may not answer it.
    bool respondsToNativeScale = true;
    float nativeScale = 1;
};
ShellScreen& GetMainScreen();
// The native (X11) window of the application's SDL window, behind the main display's layer; 0 without
// one (headless, or a video driver without windows of its own).
void SetMainNativeWindow(uintptr_t window);
uintptr_t GetMainNativeWindow();

// A view of the view tree: a frame, a superview and subviews in order. Views do not own each other;
// a view that goes leaves its superview and lets its subviews go free.
class ShellView {
public:
    explicit ShellView(ShellRect frame = {}) : m_Frame(frame) {}
    virtual ~ShellView();
    ShellView(const ShellView&) = delete;
    ShellView& operator=(const ShellView&) = delete;

    // Takes the view from its former superview first; on top of the others.
    void AddSubview(ShellView* view);
    void RemoveFromSuperview();
    ShellView* Superview() const { return m_Superview; }
    const std::vector<ShellView*>& Subviews() const { return m_Subviews; }
    const ShellRect& Frame() const { return m_Frame; }
    void SetFrame(const ShellRect& frame) { m_Frame = frame; }

private:
    ShellRect m_Frame;
    ShellView* m_Superview = nullptr;
    std::vector<ShellView*> m_Subviews;
};

// The application's one full-screen window.
class ShellWindow : public ShellView {
public:
    using ShellView::ShellView;
    void MakeKeyAndVisible() { m_Visible = true; }
    bool IsVisible() const { return m_Visible; }

private:
    bool m_Visible = false;
};
