#pragma once

#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellTouch.h"

#include <cstdint>

// What the application object tells its delegate about the application's state.
class ShellApplicationDelegate {
public:
    virtual ~ShellApplicationDelegate() = default;
    virtual void ApplicationDidBecomeActive() = 0;
    virtual void ApplicationWillResignActive() = 0;
    virtual void ApplicationDidEnterBackground() = 0;
    virtual void ApplicationWillEnterForeground() = 0;
    virtual void ApplicationDidReceiveMemoryWarning() = 0;
    virtual void ApplicationWillTerminate() = 0;
    // The display link the application drives; null until the delegate made one.
    virtual ShellDisplayLink* ApplicationDisplayLink() = 0;
    // The view touches land on (null: they are dropped), and the touches of one event.
    virtual ShellView* ApplicationTouchView() { return nullptr; }
    virtual void ApplicationTouches(const ShellTouchEvent&) {}
    // The application was asked to open a URL (any of the three may be null); answers whether it did.
    virtual bool ApplicationOpenURL(const char* /*url*/, const char* /*sourceApplication*/,
                                    const char* /*annotation*/) {
        return false;
    }
};

enum class ShellApplicationEvent {
    kDidBecomeActive,
    kWillResignActive,
    kDidEnterBackground,
    kWillEnterForeground,
    kDidReceiveMemoryWarning,
    kWillTerminate,
};
// Tells the delegate, then posts the application's notification of the event on the default centre
// (the delegate as object).
void DeliverApplicationEvent(ShellApplicationDelegate& delegate, ShellApplicationEvent event);

// A second SDL window on display `displayIndex` of the given size in points, while SDL's video runs
// (null otherwise); `x11Window` gets its X11 window where SDL runs on X11, else 0.
void* CreateNativeWindowOnDisplay(int displayIndex, int width, int height, uintptr_t* x11Window);
void DestroyNativeWindow(void* window);

// The window form of the application object: one SDL window and its events. Focus gained and lost
// are become-active and resign-active (each only when the state changes), minimising is
// enter-background, restoring will-enter-foreground, SDL's quit will-terminate and SDL's low-memory
// notice the memory warning. Mouse and finger events are touches (ShellTouchTranslator); SDL's display
// connect and disconnect events connect and disconnect screens; text and key events go to the text
// input of the first responder, controller buttons to the controller hook. SIGINT and SIGTERM, the X
// server going away and the window destroyed from outside end the run as closing the window does
// (will-terminate, then Run returns); X errors are never fatal to the process. Main thread only.
class ShellWindowApplication {
public:
    ShellWindowApplication() = default;
    ~ShellWindowApplication();
    ShellWindowApplication(const ShellWindowApplication&) = delete;
    ShellWindowApplication& operator=(const ShellWindowApplication&) = delete;

    // Starts SDL's video and opens the window. False when there is no display: the caller runs headless.
    bool Open(const char* title, int width, int height);
    void Close();
    bool IsOpen() const { return m_Window != nullptr; }
    // The window's X11 display and window, where SDL runs on X11 (0 and null otherwise).
    void* NativeDisplay() const;
    uintptr_t NativeWindow() const;
    // The window's size in points.
    void GetSize(int* width, int* height) const;

    // The launch has made the application active (the platform's first become-active follows the launch).
    void MarkActive() { m_Active = true; }
    bool IsActive() const { return m_Active; }
    bool HasTerminated() const { return m_Terminated; }

    // Translates one SDL event (an SDL_Event) into the delegate's calls.
    void Dispatch(const void* event, ShellApplicationDelegate& delegate);
    // Handles the events already waiting, once, without waiting for more.
    void PumpEvents(ShellApplicationDelegate& delegate);
    // Runs the application: events, the run loop's work and the display link at 60 Hz times its
    // interval, until it terminates, `stop` answers true (asked before and after each turn of the run loop),
    // or `maxFrames` frames ran (then it terminates; 0 runs without a limit). Answers the frames run.
    long Run(ShellApplicationDelegate& delegate, ShellRunLoop& loop, long maxFrames, bool (*stop)(void*),
             void* stopContext);

private:
    // Terminates when a quit signal came or the window system failed under the window.
    void EndIfAskedFromOutside(ShellApplicationDelegate& delegate);

    void* m_Window = nullptr;
    ShellTouchTranslator m_Touches;
    bool m_Active = false;
    bool m_Terminated = false;
    bool m_Controllers = false; // SDL's game-controller subsystem started with the window
};

// Where the window's game-controller button presses (SDL_Event) go; null drops them. Set before the launch.
void SetShellControllerEventHook(void (*hook)(const void* sdlEvent));
