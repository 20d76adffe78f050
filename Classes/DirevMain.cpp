#include "Classes/DirevMain.h"

#include "Classes/DirevAppController.h"
#include "Classes/DirevViewController.h"
#include "Classes/DisplayManager.h"
#include "Classes/HeadlessPlayer.h"
#include "Classes/PendingPlatformEvents.h"
#include "Classes/UncaughtException.h"
#include "Platform/Shell/EglContext.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellApplication.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellViewController.h"
#include "Runtime/Platform/GameCenter/GameCenterService.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Utilities/Argv.h"

#include <csignal>
#include <cstdio>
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
    hooks.stopProcess = &StopProcess;
    SetPlatformShellHooks(hooks);
}

struct ShellDisplayLinkInput {
    ShellWindowApplication* window;
    ShellApplicationDelegate* delegate;
};

} // namespace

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
    ShellWindowApplication window;
    bool windowed = !IsBatchMode() && window.Open("Vesprin", GetScreenWidth(), GetScreenHeight());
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
        long run = window.Run(
            *controller, loop, frames, [](void* stop) { return *static_cast<bool*>(stop); }, &quit);
        loop.Reset();
        window.Close();
        SetAppController(nullptr);
        std::printf("vesprin: window closed after %ld frames\n", run);
        return 0;
    }
    loop.RunOnce(); // the deferred engine start
    // Kept outside the engine's heap: the summary is printed after the player has shut down.
    char state[512];
    std::snprintf(state, sizeof state, "%s", HeadlessStartState().c_str());
    long run = 0;
    while (!quit && run < frames && controller->DisplayLink() != nullptr) {
        controller->DisplayLink()->Tick();
        ++run;
        loop.RunOnce();
    }
    std::fflush(stdout);
    if (!quit) {
        DeliverApplicationEvent(*controller, ShellApplicationEvent::kWillTerminate);
    }
    SetAppController(nullptr);
    std::printf("vesprin: headless, %s, %ld of %ld frames run\n", state, run, frames);
    return 0;
}
