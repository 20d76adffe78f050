#include "Runtime/Player/PlayerStartup.h"

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/GameManager.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Objects/ScriptingObjectBridge.h"
#include "Runtime/Player/EngineCleanup.h"
#include "Runtime/Player/ModuleLifecycle.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstring>
#include <string>

const char* const kEngineVersion = "5.3.5z8";
const char* const kPlayerDataArchiveName = "data.direv3d";
const char* const kGlobalGameManagersName = "globalgamemanagers";
const char* const kGlobalGameManagersAssetsName = "globalgamemanagers.assets";

namespace {

bool gRuntimeInitialized = false;
bool gGraphicsInitialized = false;
int32_t gPlayerPause = 0;
// -1 until first asked.
int32_t gFocusCompatible = -1;
int32_t gTargetFrameRate = -1;
HardwareInfoReporter gHardwareInfoReporter;

void Call(void (*function)()) {
    if (function != nullptr) {
        function();
    }
}

// The graphics layer lets go of the main job queue before it goes.
void ReleaseJobWorkers() {
    if (GetGraphicsDeviceHooks().setGraphicsJobQueue != nullptr) {
        GetGraphicsDeviceHooks().setGraphicsJobQueue(nullptr);
    }
    StopJobSystem();
}

std::string JoinPath(const char* folder, const char* name) {
    std::string path(folder);
    if (!path.empty() && path.back() != '/') {
        path += '/';
    }
    return path + name;
}

void ClearPerFrameSceneEntriesEachFrame() {
    Call(GetPlayerGraphicsHooks().clearPerFrameSceneEntries);
}

// The pointer leaves the screen and the cursor is let go: on pause and on quit.
void ReleasePointer() {
    const ScreenManagerHooks& screen = GetScreenManagerHooks();
    if (screen.setPointerInside != nullptr) {
        screen.setPointerInside(false);
    }
    Call(screen.releaseCursor);
}

void BroadcastToActiveGameObjects(const MessageIdentifier& message, MessageData data) {
    BroadcastMessageToActiveGameObjects(message, data);
}

} // namespace

void HardwareInfoReporter::OnAdsIdReceived(const EngineString& identifier, bool tracking, const EngineString&) {
    trackingEnabled = tracking;
    if (tracking) {
        adsIdentifier = identifier;
    } else {
        adsIdentifier.clear();
    }
}

HardwareInfoReporter& GetHardwareInfoReporter() {
    return gHardwareInfoReporter;
}

bool IsRuntimeInitialized() {
    return gRuntimeInitialized;
}

void RuntimeInitialize() {
    if (gRuntimeInitialized) {
        return;
    }
    SetMainThreadID(GetCurrentThreadID());
    gRuntimeInitialized = true;
    InitializeMemory();
    CreateFileSystem();
    RunStaticInitializers();
}

void RegisterBuiltinResourceFiles(const char* applicationFolder) {
    EnterBuiltinPathRemaps(*GetPersistentManager(), applicationFolder);
}

bool InitializeEngine() {
    SetMainThreadID(GetCurrentThreadID());
    StartBatchDeleteThread();
    RegisterAllClasses();
    InitializeAllClasses();
    CreateAsyncReadManager();
    CreateMessageHandler();
    InitManagerTableClassIDs();
    Call(GetPlayerGraphicsHooks().createTemporaryTexturePool);
    ModuleLifecycleCallbacks& modules = GetModuleLifecycleCallbacks();
    EnsureModulesInitialized(modules, nullptr);
    RunModuleInitializeHooks(modules);
    Call(GetScreenManagerHooks().create);
    // The clean-up releases what this start-up made above the clean-up's layer.
    EngineCleanupHooks cleanup = GetEngineCleanupHooks();
    cleanup.releaseJobWorkers = &ReleaseJobWorkers;
    cleanup.deleteScreenManager = GetScreenManagerHooks().destroy;
    SetEngineCleanupHooks(cleanup);
    CallInitializeClass();
    return true;
}

bool PlayerInitEngineNoGraphics(const char* dataFolder, const char* applicationFolder) {
    SetCurrentDirectoryPath(dataFolder);
    CreatePathNamePersistentManager();
    RegisterBuiltinResourceFiles(applicationFolder);
    if (!InitializeEngine()) {
        LogToConsoleF("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // A damaged archive has reported itself; start-up goes on with the loose files.
    MountPlayerDataArchive(dataFolder, JoinPath(dataFolder, kPlayerDataArchiveName).c_str());
    if (!PathIsFile(JoinPath(dataFolder, kGlobalGameManagersName))) {
        LogToConsoleF("No GlobalGameManagers file was found, quitting player!\n");
        return false;
    }
    EngineString error = LoadGlobalGameManagers(kGlobalGameManagersName);
    if (!error.empty()) {
        LogToConsoleF("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbacks().managersLoaded.Invoke();
    return true;
}

bool InitializeEngineGraphics() {
    if (gGraphicsInitialized) {
        return true;
    }
    LogToConsoleF("Initialize engine version: %s\n", kEngineVersion);
    StartJobSystem();
    if (GetGraphicsDeviceHooks().setGraphicsJobQueue != nullptr) {
        GetGraphicsDeviceHooks().setGraphicsJobQueue(GetJobQueue());
    }
    CallPostInitializeClass(nullptr);
    BuildMessageHandlerTable();
    GetBuiltinResources().FillTable();
    const PlayerGraphicsHooks& graphics = GetPlayerGraphicsHooks();
    Call(graphics.initializeShaders);
    if (HasManagerInTable(kGraphicsSettings)) {
        Call(graphics.warmUpPreloadedShaders);
        Call(graphics.prepareAlwaysIncludedShaders);
    }
    CallbackArray_Register(GetGlobalCallbacks().graphicsFrame, &ClearPerFrameSceneEntriesEachFrame);
    gGraphicsInitialized = true;
    SetEngineGraphicsInitialized(true);
    GetGlobalCallbacks().graphicsInitialized.Invoke();
    return true;
}

bool PlayerInitEngineGraphics() {
    if (!InitializeEngineGraphics()) {
        LogToConsoleF("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    if (GetGraphicsDeviceHooks().checkGpuSupported != nullptr) {
        EngineString reason = GetGraphicsDeviceHooks().checkGpuSupported();
        if (!reason.empty()) {
            LogToConsoleF("PlayerInitEngineGraphics: GPU not supported; %s\n", reason.c_str());
            return false;
        }
    }
    if (GetPlatformShellHooks().reportHardwareInfo != nullptr) {
        GetPlatformShellHooks().reportHardwareInfo(gHardwareInfoReporter);
    }
    EngineString error = LoadGameManagerAssets(kGlobalGameManagersName, kGlobalGameManagersAssetsName, ~0u);
    if (error.empty()) {
        error = CheckFrameManagers();
    }
    if (!error.empty()) {
        LogToConsoleF("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    if (GetPlayerGraphicsHooks().initializeShaderTime != nullptr) {
        GetPlayerGraphicsHooks().initializeShaderTime(-1.0f);
    }
    return true;
}

LoadSceneOperation* LoadFirstScene(bool asynchronous) {
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    scenes.ClearDontDestroyOnLoad();
    if (TimeManager* time = GetTimeManagerPtr()) {
        time->ResetTime();
    }
    BuildSettings* build = GetBuildSettings();
    const char* path = build != nullptr && !build->scenes.empty() ? build->scenes[0].c_str() : "";
    constexpr int32_t kLoadModeFirst = 2;
    if (asynchronous) {
        return scenes.LoadSceneAsync(path, "level0", "sharedassets0.assets", nullptr, 0, kLoadModeFirst, false,
                                     nullptr);
    }
    scenes.LoadScene(path, "level0", "sharedassets0.assets", nullptr, 0, kLoadModeFirst);
    return nullptr;
}

void ResetAndLoadFirstScene() {
    // The empty scene must also be the active one, so what the first scene's start-up makes has a home.
    GetRuntimeSceneManager().CreateAndActivateEmptyScene();
    LoadFirstScene(false);
}

std::string FirstSceneLoadFailure() {
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr) {
        return std::string();
    }
    // A build may have no shared assets for its first scene; one that is there must read.
    for (const char* name : {"level0", "sharedassets0.assets"}) {
        EngineString filePath;
        const bool optional = std::strcmp(name, "level0") != 0;
        if (!manager->StreamWasReadable(name, filePath) && !(optional && !FileEntry(filePath.c_str()).Exists())) {
            return std::string("The first scene could not be loaded: '") + filePath.c_str() +
                   "' is missing or damaged.";
        }
    }
    return std::string();
}

void SetPlayerPause(int32_t state, bool notify) {
    if (state == gPlayerPause || (state == 1 && gPlayerPause == 2)) {
        return;
    }
    if (GetBuildSettings() == nullptr) {
        return;
    }
    if (TimeManager* time = GetTimeManagerPtr()) {
        time->NotifyPauseChanged();
    }
    if (state == 2) {
        ReleasePointer();
    }
    gPlayerPause = state;
    if ((state == 0 || state == 2) && notify) {
        GetGlobalCallbacks().pauseChanged.Invoke(state == 2);
    }
}

int32_t GetPlayerPause() {
    return gPlayerPause;
}

void NotifyApplicationFocus(bool hasFocus) {
    BuildSettings* build = GetBuildSettings();
    if (build == nullptr) {
        return;
    }
    if (gFocusCompatible < 0) {
        gFocusCompatible = build->GetContentVersionNumber() > GetNumericVersion("2.6.1f3") ? 1 : 0;
    }
    if (gFocusCompatible == 0) {
        return;
    }
    MessageData data;
    data.type = MessageIdentifier::kBoolParameter;
    data.data = hasFocus ? 1 : 0;
    BroadcastToActiveGameObjects(kOnApplicationFocus, data);
}

bool NotifyApplicationQuit(bool force) {
    if (!HasManagerInTable(kPlayerSettings)) {
        return true;
    }
    InputManager& input = GetInputManager();
    input.RequestQuit();
    BroadcastToActiveGameObjects(kOnApplicationQuit, MessageData{});
    if (!force && !GetInputManager().ShouldQuit()) {
        return false;
    }
    for (int32_t slot : {kNetworkManager, kMasterServerInterface}) {
        if (auto* manager = dynamic_cast<GameManager*>(GetManagerFromTable(slot))) {
            manager->NetworkShutdown();
        }
    }
    ReleasePointer();
    StopPreloadManager();
    return true;
}

bool PlayerCleanup(bool force) {
    gPlayerPause = 2;
    if (!NotifyApplicationQuit(force)) {
        gPlayerPause = 0;
        return false;
    }
    GetGlobalCallbacks().beforeShutdown.Invoke();
    DestroyPreloadManager();
    const PlatformShellHooks& shell = GetPlatformShellHooks();
    Call(shell.syncPreferences);
    CleanupEngine();
    CallbackArray_Unregister(GetGlobalCallbacks().graphicsFrame, &ClearPerFrameSceneEntriesEachFrame);
    gGraphicsInitialized = false;
    ShutdownScripting();
    Call(shell.releasePlatformInput);
    DestroyMessageHandler();
    DestroyPersistentManager();
    if (shell.releaseHardwareInfo != nullptr) {
        shell.releaseHardwareInfo(gHardwareInfoReporter);
    }
    gHardwareInfoReporter.requests[0] = gHardwareInfoReporter.requests[1] = nullptr;
    gHardwareInfoReporter.adsIdentifier = EngineString();
    return true;
}

void RuntimeCleanup() {
    if (!gRuntimeInitialized) {
        return;
    }
    gRuntimeInitialized = false;
    RunStaticCleanup();
    DestroyFileSystem();
    ClearCurrentDirectoryPath();
    GetMemoryManager().FrameMaintenance(true);
    // A next start-up in this process begins as the first did.
    gPlayerPause = 0;
    gFocusCompatible = -1;
    CleanupMemory();
}

int32_t GetTargetFrameRate() {
    return gTargetFrameRate;
}

void SetTargetFrameRate(int32_t rate) {
    gTargetFrameRate = rate;
    if (GetPlatformShellHooks().notifyFrameRateChange != nullptr) {
        GetPlatformShellHooks().notifyFrameRateChange(rate);
    }
}
