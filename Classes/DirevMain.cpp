#include "Classes/DirevMain.h"

#include "Classes/AppDelegateListener.h"
#include "Classes/DeviceInformation.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevPlatformServices.h"
#include "Classes/DirevViewController.h"
#include "Classes/DisplayManager.h"
#include "Classes/HeadlessPlayer.h"
#include "Classes/KeyboardOnScreen.h"
#include "Classes/MediaServices.h"
#include "Classes/PendingPlatformEvents.h"
#include "Classes/ScriptInputServices.h"
#include "Classes/UI/Keyboard.h"
#include "Classes/UncaughtException.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/Shell/EglContext.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellApplication.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellViewController.h"
#include "Runtime/Platform/GameCenter/GameCenterService.h"
#include "Runtime/Platform/PlayerPrefs.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <syslog.h>

namespace {

// Console messages also go to the system log when standard output is not a file; 1 lets the engine
// go on printing them.
int ConsoleToSystemLog(int32_t, const char* format, va_list args) {
    vsyslog(LOG_NOTICE, format, args);
    return 1;
}

// The records of the script runtime's native modules: there are none to register.
void RegisterNativeModules() {}

const char kConstantData[] = "vesprin";

// The engine's calls into the shell of the player-loop record.
void InstallPlayerShellHooks() {
    PlatformShellHooks hooks = GetPlatformShellHooks();
    hooks.deliverPendingApplicationEvents = &DirevDeliverPendingPlatformEvents;
    hooks.deliverQueuedPlatformScriptCall = &DrainGameCenterCallbacks;
    hooks.notifyFrameRateChange = &DirevFramerateChangeCallback;
    hooks.syncPreferences = &PlayerPrefs::Save;
    hooks.stopProcess = &StopProcess;
    hooks.reportHardwareInfo = [](HardwareInfoReporter& reporter) { reporter.SendReport(); };
    hooks.releaseHardwareInfo = [](HardwareInfoReporter& reporter) { reporter.Shutdown(); };
    SetPlatformShellHooks(hooks);
}

struct ShellDisplayLinkInput {
    ShellWindowApplication* window;
    ShellApplicationDelegate* delegate;
};

ShellFrameObserver g_FrameObserver = nullptr;
void* g_FrameObserverContext = nullptr;

// A window needs a window system: X11's or Wayland's, and SDL not sent to its off-screen or dummy driver.
bool DisplayAvailable() {
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver != nullptr && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        return false;
    }
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The run's last line: the mode, what the start gave and the frames, counted as drawn when the main
// display presented them. Kept outside the engine's heap: it is printed after the player has shut down.
void PrintSummary(const char* mode, const char* state, long frames, long limit) {
    if (std::strcmp(mode, "headless") == 0) {
        std::printf("vesprin: %s, %s, %ld of %ld frames run\n", mode, state, frames, limit);
    } else if (limit > 0) {
        std::printf("vesprin: %s, %s, %ld of %ld frames drawn\n", mode, state, frames, limit);
    } else {
        std::printf("vesprin: %s, %s, %ld frames drawn\n", mode, state, frames);
    }
}

// The window form's stop test, which also takes the start state once the deferred start has made the
// display link (the first scene is loaded then, and the start's own present is behind).
struct WindowRunState {
    bool* quit;
    DirevAppController* controller;
    char state[512];
    uint64_t presentsAtStart;
};

bool StopWindowRun(void* context) {
    auto* run = static_cast<WindowRunState*>(context);
    if (run->state[0] == '\0' && (run->controller->DisplayLink() != nullptr || firstSceneFailed)) {
        std::snprintf(run->state, sizeof run->state, "%s", HeadlessStartState().c_str());
        run->presentsAtStart = MainDisplayPresentCount();
    }
    return *run->quit || firstSceneFailed;
}

} // namespace

void SetShellFrameObserver(ShellFrameObserver observer, void* context) {
    g_FrameObserver = observer;
    g_FrameObserverContext = context;
}

bool InstallSystemLogHookUnlessOutputIsAFile() {
    std::fputc('\n', stdout);
    std::fflush(stdout);
    if (std::ftell(stdout) >= 0) {
        return false;
    }
    DirevInstallConsoleHook(&ConsoleToSystemLog);
    return true;
}

int DirevMain(int argc, char** argv) {
    InstallUncaughtExceptionHandler();
    SetSystemVersionFlags();
    InstallSystemLogHookUnlessOutputIsAFile();
    DirevStartProcess(argc, argv);
    RegisterNativeModules();
    std::printf("vesprin: native modules registered (constant data at %p)\n", static_cast<const void*>(kConstantData));
    gyroscopeEnabled = true;
    stylusTouchEnabled = false;
    std::signal(SIGPIPE, SIG_IGN);
    return ShellApplicationMain(argc, argv, AppDelegateClassName);
}

int ShellApplicationMain(int argc, char** argv, const char* delegateClassName) {
    long frames = HeadlessFramesToRun(argc, argv);
    if (frames < 0) {
        std::fprintf(stderr, "vesprin: -frames wants a whole number of frames\n");
        DirevShutdownPlayer();
        return 2;
    }
    std::unique_ptr<DirevAppController> controller = CreateAppDelegate(delegateClassName);
    if (controller == nullptr) {
        std::fprintf(stderr, "vesprin: no application delegate class \"%s\"\n", delegateClassName);
        DirevShutdownPlayer();
        return 1;
    }
    // Three forms: a window where a display is, drawing off-screen into the headless surface where none
    // is, and with "-batchmode" frames with rendering off on the null device.
    ShellWindowApplication window;
    bool windowed = !IsBatchMode() && DisplayAvailable() && window.Open("Vesprin", GetScreenWidth(), GetScreenHeight());
    const char* mode = windowed ? "window" : IsBatchMode() ? "headless" : "offscreen";
    if (windowed) {
        // The main screen is the window, and OpenGL ES shows its frames in it where the window system lets
        // EGL make a surface on the window (X11); elsewhere they go into a surface of the window's size.
        int width = 0, height = 0;
        window.GetSize(&width, &height);
        GetMainScreen().bounds = {0, 0, static_cast<float>(width), static_cast<float>(height)};
        EglUseNativeDisplay(window.NativeDisplay());
        SetMainNativeWindow(window.NativeWindow());
        // A window taller than wide lays out as a device held upright.
        if (height > width) {
            SetDeviceOrientation(1);
        }
    }
    SetAppController(controller.get());
    InstallPlayerShellHooks();
    InstallViewServices();
    InstallDisplayServices();
    InstallMediaServices();
    InstallSensorServices();
    InstallNotificationStores();
    InstallDeviceQueries();
    InstallPlatformServiceHooks();
    InstallKeyboardServices();
    InstallKeyboardOnScreenServices();
    InstallScriptInputServices();
    bool quit = false;
    controller->quitHandler = [&quit] { quit = true; };

    LaunchOptions options;
    controller->WillFinishLaunchingWithOptions(options);
    controller->DidFinishLaunchingWithOptions(options);
    GetDefaultNotificationCenter().Post(kUIApplicationDidFinishLaunchingNotification, controller.get());
    DeliverApplicationEvent(*controller, ShellApplicationEvent::kDidBecomeActive);
    ShellRunLoop& loop = GetMainRunLoop();
    if (windowed) {
        window.MarkActive();
        ShellDisplayLinkInput input{&window, controller.get()};
        loop.SetInputSource([input] { input.window->PumpEvents(*input.delegate); });
        WindowRunState run{&quit, controller.get(), "", MainDisplayPresentCount()};
        window.Run(*controller, loop, frames, &StopWindowRun, &run);
        if (firstSceneFailed) {
            DeliverApplicationEvent(*controller, ShellApplicationEvent::kWillTerminate);
        }
        loop.Reset();
        window.Close();
        SetAppController(nullptr);
        std::fflush(stdout);
        PrintSummary(mode, run.state, long(MainDisplayPresentCount() - run.presentsAtStart), frames);
        return firstSceneFailed ? 1 : 0;
    }
    loop.RunOnce(); // the deferred engine start
    char state[512];
    std::snprintf(state, sizeof state, "%s", HeadlessStartState().c_str());
    const uint64_t presentsBefore = MainDisplayPresentCount();
    long run = 0;
    while (!quit && run < frames && controller->DisplayLink() != nullptr) {
        controller->DisplayLink()->Tick();
        ++run;
        if (g_FrameObserver != nullptr) {
            g_FrameObserver(run, g_FrameObserverContext);
        }
        loop.RunOnce();
    }
    std::fflush(stdout);
    const long drawn = long(MainDisplayPresentCount() - presentsBefore);
    if (!quit) {
        DeliverApplicationEvent(*controller, ShellApplicationEvent::kWillTerminate);
    }
    SetAppController(nullptr);
    PrintSummary(mode, state, IsBatchMode() ? run : drawn, frames);
    return firstSceneFailed ? 1 : 0;
}
