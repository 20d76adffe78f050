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
    // The screen's display modes as pixel sizes; the current one starts as the preferred one.
    float preferredModeWidth = 1280, preferredModeHeight = 720;
    float currentModeWidth = 1280, currentModeHeight = 720;
    int32_t overscanCompensation = 0; // 2: none
    int32_t displayIndex = 0;         // SDL's display, for a window on it
};
ShellScreen& GetMainScreen();

// The screens the system reports, the main screen first. Connecting or disconnecting one posts
// kUIScreenDidConnectNotification or kUIScreenDidDisconnectNotification with the screen as object.
// Screens other than the main one are owned by the list until they disconnect. Main thread.
const std::vector<ShellScreen*>& GetScreens();
ShellScreen* ConnectScreen(const ShellScreen& screen);
void DisconnectScreen(ShellScreen* screen);
// Drops every screen but the main one without notifications (tests).
void ResetScreens();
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
    ShellRect Bounds() const { return {0, 0, m_Frame.width, m_Frame.height}; }
    // The frame's origin in the outermost superview's coordinates.
    void OriginInRoot(float& x, float& y) const;
    // The platform lays a view out when its size or hierarchy changes.
    virtual void LayoutSubviews() {}
    // Moves the subview above its siblings.
    void BringSubviewToFront(ShellView* view);
    int32_t autoresizingMask = 0;

private:
    ShellRect m_Frame;
    ShellView* m_Superview = nullptr;
    std::vector<ShellView*> m_Subviews;
};

class ShellViewController;

// A window: the application's full-screen one, or one on an external screen.
class ShellWindow : public ShellView {
public:
    using ShellView::ShellView;
    ~ShellWindow() override;
    // Makes it the key window (the one the platform rotates) and shows it.
    void MakeKeyAndVisible();
    bool IsVisible() const { return m_Visible && !hidden; }
    // Not owned.
    ShellViewController* RootViewController() const { return m_RootController; }
    void SetRootViewController(ShellViewController* controller) { m_RootController = controller; }
    ShellScreen* screen = nullptr;
    bool hidden = false;

private:
    bool m_Visible = false;
    ShellViewController* m_RootController = nullptr;
};
// The window made key last (null when none or it went).
ShellWindow* GetKeyWindow();
