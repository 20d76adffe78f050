#include "Classes/DirevEntryPoints.h"

#include "Classes/DirevAppController.h"
#include "Classes/DisplayManager.h"
#include "Classes/PendingPlatformEvents.h"
#include "Classes/ShellStepHooks.h"
#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Platform/AssetCatalogFileSystemHandler.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

bool appReady = false;
bool firstSceneFailed = false;
bool startScheduled = false;
bool wasPausedExternally = false;
bool didResignActive = false;
bool gfxInited = false;
bool inSurfaceRepaint = false;
bool pauseMessageQueued = false;
bool gyroscopeEnabled = false;
bool stylusTouchEnabled = false;

namespace {

bool g_ProcessStarted = false;
bool g_ScriptingStarted = false;
AssetCatalogFileSystemHandler* g_AssetCatalog = nullptr;
int g_ArgumentCount = 0;
char** g_Arguments = nullptr;

// Ends the process at once: the engine's threads may be running, and the static destructors an
// exit() would run can wait on them.
[[noreturn]] void StartFailed(const char* message) {
    std::printf("   %s\n", message);
    std::fflush(nullptr);
    _exit(1);
}

InputManager* InputOrNull() {
    return static_cast<InputManager*>(GetManagerFromTable(kInputManager));
}

} // namespace

void DirevStartProcess(int argc, char** argv) {
    if (g_ProcessStarted) {
        return;
    }
    g_ProcessStarted = true;
    g_ArgumentCount = argc;
    g_Arguments = argv;
    RuntimeInitialize();
    SetupCommandLine(argc, argv);
}

bool DirevIsProcessStarted() {
    return g_ProcessStarted;
}

void DirevStartEngineNoGraphics(const char* bundlePath) {
    std::string dataFolder = AppendPathName(bundlePath, "Data");
    std::string scriptFolder = AppendPathName(dataFolder, "Managed");
    if (!StartScriptingRuntime(scriptFolder.c_str(), scriptFolder.c_str(), g_ArgumentCount > 0 ? 1 : 0, g_Arguments)) {
        StartFailed("QORVEX intialization failed");
    }
    g_ScriptingStarted = true;
    g_AssetCatalog = new AssetCatalogFileSystemHandler("res:");
    GetFileSystem()->MountHandler(g_AssetCatalog);
    if (!PlayerInitEngineNoGraphics(dataFolder.c_str(), bundlePath)) {
        StartFailed("engine intialization failed");
    }
    // The screen manager's auto-rotation mask and the first orientation request.
    if (PlayerSettings* settings = GetPlayerSettings()) {
        const ShellStepHooks& steps = GetShellStepHooks();
        int32_t mask = (settings->allowedAutorotateToPortrait ? 1 : 0) |
                       (settings->allowedAutorotateToPortraitUpsideDown ? 2 : 0) |
                       (settings->allowedAutorotateToLandscapeRight ? 8 : 0) |
                       (settings->allowedAutorotateToLandscapeLeft ? 4 : 0);
        if (steps.setAutorotationMask != nullptr) {
            steps.setAutorotationMask(mask);
        }
        static const int32_t kOrientations[] = {1, 2, 4, 3, 5};
        // A value outside the five (damaged settings) asks for portrait: the first view needs an orientation.
        int32_t orientation = settings->defaultScreenOrientation;
        if (orientation < 0 || orientation > 4) {
            orientation = 0;
        }
        if (steps.requestOrientation != nullptr) {
            steps.requestOrientation(kOrientations[orientation]);
        }
    }
}

void DirevStartEngineGraphics() {
    SetChosenRenderingInterface(DirevSelectedRenderingAPI());
    // Without a chosen API only a batch run has a device: the null one.
    if ((DirevSelectedRenderingAPI() == 0 && !IsBatchMode()) || InitializeGfxDevice(0) == nullptr) {
        StartFailed("gfx device intialization failed");
    }
    DirevGfxInitedCallback();
    if (!PlayerInitEngineGraphics()) {
        StartFailed("gfx intialization failed");
    }
    const ShellStepHooks& steps = GetShellStepHooks();
    if (steps.startMotionSensors != nullptr) {
        steps.startMotionSensors();
    }
    if (steps.resetInputStores != nullptr) {
        steps.resetInputStores(1);
    }
}

bool DirevLoadFirstScene() {
    ResetAndLoadFirstScene();
    const std::string failure = FirstSceneLoadFailure();
    if (!failure.empty()) {
        std::printf("%s\n", failure.c_str());
        std::fflush(stdout);
        return false;
    }
    if (IsGfxDeviceCreated()) {
        GetGfxDevice().GetFrameStats().BeginFrameStats();
    }
    return true;
}

void DirevShutdownPlayer() {
    if (!g_ProcessStarted) {
        return;
    }
    if (g_AssetCatalog != nullptr) {
        if (GetFileSystem() != nullptr) {
            GetFileSystem()->UnmountHandler(g_AssetCatalog);
        }
        delete g_AssetCatalog;
        g_AssetCatalog = nullptr;
    }
    PlayerCleanup(true);
    if (g_ScriptingStarted) {
        StopScriptingRuntime();
        g_ScriptingStarted = false;
    }
    // The displays' surfaces hold handles of the device and objects of its context.
    ShutdownDisplays();
    if (IsGfxDeviceCreated()) {
        DestroyRealGfxDevice();
    }
    ResetRenderingSelection();
    // The shell's folder lookup and information dictionary hold engine blocks, so they go while their
    // allocators still exist.
    ResetPlatformFolders();
    ReleaseInfoDictionary();
    RuntimeCleanup();
    g_ProcessStarted = false;
}

// The batch-mode flag is the command line's: a batch run's frames render nothing.
void DirevRunFrame() {
    DirevRunPlayerLoop(IsBatchMode());
}

void DirevRunPlayerLoop(bool batchMode) {
    PlayerLoop(!batchMode);
    InputManager* input = InputOrNull();
    if (input != nullptr && input->ShouldQuit()) {
        DirevShutdownPlayer();
        DirevQuitApplication();
    }
}

void DirevQuitApplication() {
    didResignActive = true;
    DirevAppController* controller = GetAppController();
    if (controller != nullptr && controller->quitHandler) {
        controller->quitHandler();
        return;
    }
    std::exit(0);
}

void DirevSetFocus(bool focus) {
    NotifyApplicationFocus(focus);
}

void DirevSetPaused(int32_t paused) {
    if (!pauseMessageQueued) {
        MessageData data;
        data.type = MessageIdentifier::kBoolParameter;
        data.data = paused == 1 ? 1 : 0;
        BroadcastMessageToActiveGameObjects(kOnApplicationPause, data);
    }
    pauseMessageQueued = false;
    SetPlayerPause(paused != 0 ? 2 : 0, true);
    if (GetPlatformShellHooks().syncPreferences != nullptr) {
        GetPlatformShellHooks().syncPreferences();
    }
}

bool DirevIsPlayerPaused() {
    return GetPlayerPause() == 2;
}

void DirevQueuePauseMessage() {
    pauseMessageQueued = true;
    RaisePendingPauseMessage(true);
}

void DirevQueueResumeMessage() {
    pauseMessageQueued = true;
    RaisePendingPauseMessage(false);
}

void DirevInstallConsoleHook(DirevConsoleHook hook) {
    SetConsoleOutputHook(hook);
}
