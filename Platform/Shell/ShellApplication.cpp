#include "Platform/Shell/ShellApplication.h"

#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellViews.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>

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

ShellWindowApplication::~ShellWindowApplication() {
    Close();
}

bool ShellWindowApplication::Open(const char* title, int width, int height) {
    if (m_Window != nullptr) {
        return true;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        return false;
    }
    SDL_Window* window = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                          SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (window == nullptr) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return false;
    }
    m_Window = window;
    m_Terminated = false;
    return true;
}

namespace {

bool X11Info(void* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window != nullptr && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info) == SDL_TRUE &&
           info.subsystem == SDL_SYSWM_X11;
}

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
    SDL_DestroyWindow(static_cast<SDL_Window*>(m_Window));
    m_Window = nullptr;
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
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
        link = delegate.ApplicationDisplayLink();
        if (link != nullptr && link->Poll(loop.Now()) && ++frames == maxFrames) {
            m_Terminated = true;
            DeliverApplicationEvent(delegate, ShellApplicationEvent::kWillTerminate);
        }
    }
    return frames;
}
