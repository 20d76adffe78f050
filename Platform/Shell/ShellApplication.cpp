#include "Platform/Shell/ShellApplication.h"

#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellTextInput.h"
#include "Platform/Shell/ShellViews.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

void DeliverApplicationEvent(ShellApplicationDelegate& delegate, ShellApplicationEvent event) {
    const char* notification = nullptr;
    switch (event) {
        case ShellApplicationEvent::kDidBecomeActive:
            delegate.ApplicationDidBecomeActive();
            notification = kUIApplicationDidBecomeActiveNotification;
            break;
        case ShellApplicationEvent::kWillResignActive:
            delegate.ApplicationWillResignActive();
            notification = kUIApplicationWillResignActiveNotification;
            break;
        case ShellApplicationEvent::kDidEnterBackground:
            delegate.ApplicationDidEnterBackground();
            notification = kUIApplicationDidEnterBackgroundNotification;
            break;
        case ShellApplicationEvent::kWillEnterForeground:
            delegate.ApplicationWillEnterForeground();
            notification = kUIApplicationWillEnterForegroundNotification;
            break;
        case ShellApplicationEvent::kDidReceiveMemoryWarning:
            delegate.ApplicationDidReceiveMemoryWarning();
            notification = kUIApplicationDidReceiveMemoryWarningNotification;
            break;
        case ShellApplicationEvent::kWillTerminate:
            delegate.ApplicationWillTerminate();
            notification = kUIApplicationWillTerminateNotification;
            break;
    }
    GetDefaultNotificationCenter().Post(notification, &delegate);
}

namespace {

bool X11Info(void* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}

// Why the window form must end although nobody closed the window: a quit signal, or the window system
// failing under it (the X server gone, the window destroyed from outside). The handlers only set these;
// the run loop ends the run as a closed window ends it, outside any Xlib or signal context. Xlib's own
// handlers would call exit() in the middle of a frame, running static destructors under a live engine.
volatile std::sig_atomic_t g_QuitSignal = 0;
std::atomic<bool> g_WindowSystemFailed{false};
// The X connection is dead. Xlib is not safe to call on it any more (its request buffer is gone), so
// the window and SDL's video are left as they are; the process ends soon after.
std::atomic<bool> g_DisplayLost{false};

struct sigaction g_PreviousInterrupt;
struct sigaction g_PreviousTerminate;
XErrorHandler g_PreviousErrorHandler = nullptr;
XIOErrorHandler g_PreviousIOErrorHandler = nullptr;
bool g_XHandlersInstalled = false;

void OnQuitSignal(int) {
    g_QuitSignal = 1;
}

int OnXError(Display* display, XErrorEvent* error) {
    // A window or drawable that is gone is the window destroyed from outside: a closed window.
    if (error->error_code != BadWindow && error->error_code != BadDrawable && !g_WindowSystemFailed.load()) {
        char text[256] = {};
        XGetErrorText(display, error->error_code, text, sizeof text);
        std::fprintf(stderr, "X Error of failed request: %s (request %d.%d)\n", text, int(error->request_code),
                     int(error->minor_code));
    }
    g_WindowSystemFailed.store(true);
    return 0;
}

int OnXIOError(Display* display) {
    // Every later call on the dead connection comes here again.
    if (!g_DisplayLost.exchange(true)) {
        std::fprintf(stderr, "X connection to %s broken (explicit kill or server shutdown).\n", DisplayString(display));
    }
    g_WindowSystemFailed.store(true);
    return 0;
}

// Returning leaves the connection marked dead (later Xlib calls on it do nothing) instead of exiting.
void OnXIOErrorExit(Display*, void*) {}

void InstallQuitSignals() {
    g_QuitSignal = 0;
    struct sigaction action {};
    action.sa_handler = &OnQuitSignal;
    sigemptyset(&action.sa_mask);
    // Also where the process was started with interrupts ignored (in the background of a script).
    sigaction(SIGINT, &action, &g_PreviousInterrupt);
    sigaction(SIGTERM, &action, &g_PreviousTerminate);
}

void RestoreQuitSignals() {
    sigaction(SIGINT, &g_PreviousInterrupt, nullptr);
    sigaction(SIGTERM, &g_PreviousTerminate, nullptr);
}

// Before SDL's video starts: SDL keeps the handler it finds, calls it from its own and puts it back when
// it closes its displays (the window's and the one it wakes the event loop through), so errors that
// arrive while they close still reach ours.
void InstallXHandlers() {
    g_WindowSystemFailed.store(false);
    g_DisplayLost.store(false);
    g_PreviousErrorHandler = XSetErrorHandler(&OnXError);
    g_PreviousIOErrorHandler = XSetIOErrorHandler(&OnXIOError);
    g_XHandlersInstalled = true;
}

// The exit handler belongs to one display: the window's, once SDL has opened it.
void InstallXExitHandler(void* window) {
    SDL_SysWMinfo info;
    if (X11Info(window, info)) {
        XSetIOErrorExitHandler(info.info.x11.display, &OnXIOErrorExit, nullptr);
    }
}

// After SDL closed its displays, which may still report errors while they close (a window destroyed from
// outside answers its own destruction with one).
void RestoreXHandlers() {
    if (g_XHandlersInstalled) {
        XSetErrorHandler(g_PreviousErrorHandler);
        XSetIOErrorHandler(g_PreviousIOErrorHandler);
        g_XHandlersInstalled = false;
    }
}

} // namespace

ShellWindowApplication::~ShellWindowApplication() {
    Close();
}

bool ShellWindowApplication::Open(const char* title, int width, int height) {
    if (m_Window != nullptr) {
        return true;
    }
    // Quit signals are ours (InstallQuitSignals), so that they end the run the same way in every start.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    InstallXHandlers();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        RestoreXHandlers();
        return false;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        RestoreXHandlers();
        return false;
    }
    m_Window = window;
    m_Terminated = false;
    InstallXExitHandler(window);
    InstallQuitSignals();
    // Game controllers are optional: without the subsystem the controller list stays empty.
    m_Controllers = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    // Text input runs only while a text field or view is first responder.
    SDL_StopTextInput();
    return true;
}

namespace {

ShellScreen ShellScreenOfSDLDisplay(int index) {
    ShellScreen screen;
    SDL_Rect bounds{0, 0, 0, 0};
    SDL_GetDisplayBounds(index, &bounds);
    screen.bounds = {0, 0, float(bounds.w), float(bounds.h)};
    screen.preferredModeWidth = screen.currentModeWidth = float(bounds.w);
    screen.preferredModeHeight = screen.currentModeHeight = float(bounds.h);
    screen.displayIndex = index;
    // The content scale: the display's density against the 96 dots per inch of scale 1.
    float dpi = 0;
    if (SDL_GetDisplayDPI(index, &dpi, nullptr, nullptr) == 0 && dpi > 0) {
        screen.nativeScale = dpi / 96.0f;
        // Points are pixels over the scale; the modes stay in pixels.
        screen.bounds.width = float(bounds.w) / screen.nativeScale;
        screen.bounds.height = float(bounds.h) / screen.nativeScale;
    }
    return screen;
}

void DispatchDisplayEvent(const SDL_Event& event) {
    if (event.display.event == SDL_DISPLAYEVENT_CONNECTED) {
        ConnectScreen(ShellScreenOfSDLDisplay(int(event.display.display)));
    } else if (event.display.event == SDL_DISPLAYEVENT_DISCONNECTED) {
        for (ShellScreen* screen : GetScreens()) {
            if (screen != &GetMainScreen() && screen->displayIndex == int(event.display.display)) {
                DisconnectScreen(screen);
                break;
            }
        }
    }
}

} // namespace

void* CreateNativeWindowOnDisplay(int displayIndex, int width, int height, uintptr_t* x11Window) {
    *x11Window = 0;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return nullptr;
    }
    SDL_Window* window =
        SDL_CreateWindow("Vesprin", SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex),
                         SDL_WINDOWPOS_CENTERED_DISPLAY(displayIndex), width, height, SDL_WINDOW_SHOWN);
    SDL_SysWMinfo info;
    if (window != nullptr && X11Info(window, info)) {
        *x11Window = static_cast<uintptr_t>(info.info.x11.window);
    }
    return window;
}

void DestroyNativeWindow(void* window) {
    if (window != nullptr) {
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
    }
}

void* ShellWindowApplication::NativeDisplay() const {
    SDL_SysWMinfo info;
    return X11Info(m_Window, info) ? static_cast<void*>(info.info.x11.display) : nullptr;
}

uintptr_t ShellWindowApplication::NativeWindow() const {
    SDL_SysWMinfo info;
    return X11Info(m_Window, info) ? static_cast<uintptr_t>(info.info.x11.window) : 0;
}

void ShellWindowApplication::GetSize(int* width, int* height) const {
    *width = *height = 0;
    if (m_Window != nullptr) {
        SDL_GetWindowSize(static_cast<SDL_Window*>(m_Window), width, height);
    }
}

void ShellWindowApplication::Close() {
    if (m_Window == nullptr) {
        return;
    }
    if (m_Controllers) {
        SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
        m_Controllers = false;
    }
    if (g_DisplayLost.load()) {
        // Nothing of the window can be destroyed without the connection; our handlers stay for the calls
        // that may still come.
        m_Window = nullptr;
        RestoreQuitSignals();
        return;
    }
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
    m_Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    RestoreXHandlers();
    RestoreQuitSignals();
}

void ShellWindowApplication::EndIfAskedFromOutside(ShellApplicationDelegate& delegate) {
    if (!m_Terminated && (g_QuitSignal != 0 || g_WindowSystemFailed.load())) {
        m_Terminated = true;
        DeliverApplicationEvent(delegate, ShellApplicationEvent::kWillTerminate);
    }
}

namespace {
void (*g_ControllerEventHook)(const void*) = nullptr;
} // namespace

void SetShellControllerEventHook(void (*hook)(const void* sdlEvent)) {
    g_ControllerEventHook = hook;
}

void ShellWindowApplication::Dispatch(const void* sdlEvent, ShellApplicationDelegate& delegate) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (m_Terminated) {
        return;
    }
    switch (event.type) {
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    if (!m_Active) {
                        m_Active = true;
                        DeliverApplicationEvent(delegate, ShellApplicationEvent::kDidBecomeActive);
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    if (m_Active) {
                        m_Active = false;
                        DeliverApplicationEvent(delegate, ShellApplicationEvent::kWillResignActive);
                    }
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                    DeliverApplicationEvent(delegate, ShellApplicationEvent::kDidEnterBackground);
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                    DeliverApplicationEvent(delegate, ShellApplicationEvent::kWillEnterForeground);
                    break;
                default:
                    break;
            }
            break;
        case SDL_DISPLAYEVENT:
            DispatchDisplayEvent(event);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
        case SDL_MOUSEMOTION:
        case SDL_FINGERDOWN:
        case SDL_FINGERUP:
        case SDL_FINGERMOTION: {
            int width = 0, height = 0;
            GetSize(&width, &height);
            m_Touches.SetTarget(delegate.ApplicationTouchView(), float(width), float(height));
            ShellTouchEvent touches;
            if (m_Touches.Translate(&event, touches)) {
                delegate.ApplicationTouches(touches);
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
            if (g_ControllerEventHook != nullptr) {
                g_ControllerEventHook(&event);
            }
            break;
        case SDL_TEXTINPUT:
        case SDL_KEYDOWN:
            ShellTextInputHandleEvent(&event);
            break;
        case SDL_APP_LOWMEMORY:
            DeliverApplicationEvent(delegate, ShellApplicationEvent::kDidReceiveMemoryWarning);
            break;
        case SDL_QUIT:
            m_Terminated = true;
            DeliverApplicationEvent(delegate, ShellApplicationEvent::kWillTerminate);
            break;
        default:
            break;
    }
}

void ShellWindowApplication::PumpEvents(ShellApplicationDelegate& delegate) {
    SDL_Event event;
    while (!m_Terminated && SDL_PollEvent(&event) != 0) {
        Dispatch(&event, delegate);
    }
    EndIfAskedFromOutside(delegate);
}

long ShellWindowApplication::Run(ShellApplicationDelegate& delegate, ShellRunLoop& loop, long maxFrames,
                                 bool (*stop)(void*), void* stopContext) {
    long frames = 0;
    while (!m_Terminated && !(stop != nullptr && stop(stopContext))) {
        ShellDisplayLink* link = delegate.ApplicationDisplayLink();
        // Sleeps until the next tick is due or an event arrives; work on the run loop is not waited for.
        double wait = loop.HasPendingWork() ? 0.0 : link != nullptr ? link->SecondsUntilDue(loop.Now()) : 0.01;
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, std::max(0, static_cast<int>(wait * 1000.0))) != 0) {
            Dispatch(&event, delegate);
        }
        PumpEvents(delegate);
        if (m_Terminated || (stop != nullptr && stop(stopContext))) {
            break;
        }
        loop.RunOnce();
        // The run loop's work may have asked to stop (or made the display link the stop test watches).
        if (stop != nullptr && stop(stopContext)) {
            break;
        }
        link = delegate.ApplicationDisplayLink();
        if (link != nullptr && link->Poll(loop.Now()) && ++frames == maxFrames) {
            m_Terminated = true;
            DeliverApplicationEvent(delegate, ShellApplicationEvent::kWillTerminate);
        }
    }
    return frames;
}
