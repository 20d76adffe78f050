#include "Classes/DirevAppController.h"

#include "Classes/DeviceInformation.h"
#include "Classes/DirevView.h"
#include "Classes/DirevViewController.h"
#include "Classes/DisplayManager.h"
#include "Classes/ShellStepHooks.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalShellServices.h"
#include "Platform/Shell/DeviceServices.h"
#include "Platform/Shell/EAGLContext.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellViewController.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Platform/ShellPaths.h"
#include "Runtime/Player/PlayerStartup.h"
#include "Runtime/Utilities/Argv.h"

#include <algorithm>
#include <cstdio>
#include <map>

const char* AppDelegateClassName = "DirevAppController";

bool systemAtLeast70 = false, systemAtLeast80 = false, systemAtLeast82 = false, systemAtLeast90 = false,
     systemAtLeast91 = false;
bool systemAtLeast43 = false, systemAtLeast50 = false, systemAtLeast60 = false, systemAtLeast61 = false;

void SetSystemVersionFlags() {
    systemAtLeast70 = SystemVersionAtLeast("7.0");
    systemAtLeast80 = SystemVersionAtLeast("8.0");
    systemAtLeast81 = SystemVersionAtLeast("8.1");
    systemAtLeast82 = SystemVersionAtLeast("8.2");
    systemAtLeast90 = SystemVersionAtLeast("9.0");
    systemAtLeast91 = SystemVersionAtLeast("9.1");
    systemAtLeast43 = systemAtLeast50 = systemAtLeast60 = systemAtLeast61 = true;
}

namespace {

struct DelegateClass {
    AppDelegateFactory factory;
    std::vector<std::string> respondsTo;
};

std::map<std::string, DelegateClass>& DelegateClasses() {
    static std::map<std::string, DelegateClass> classes = {
        {"DirevAppController", {[] { return std::make_unique<DirevAppController>(); }, {}}}};
    return classes;
}

DirevAppController* g_Controller = nullptr;
ShellStepHooks g_Steps = {};

template <class... Args>
void Step(void (*hook)(Args...), Args... args) {
    if (hook != nullptr) {
        hook(args...);
    }
}

// Rendering selection and frame state.
int32_t g_SelectedAPI = 0;
std::unique_ptr<EAGLContext> g_MasterContext;
mtl::Ref<mtl::Bundle> g_MetalBundle;
mtl::Ref<mtl::Device> g_MetalDevice;
bool g_MetalFrameworkEnabled = false;
bool g_AcceptInputBetweenFrames = false;
bool g_InputDeadlineMade = false;
bool g_KeyboardShowRequested = false;

// The system's Metal framework: the stand-in's bundle, when it is there and enabled.
mtl::Ref<mtl::Bundle> LoadMetalFramework() {
    return g_MetalFrameworkEnabled ? mtl::Bundle::CreateCpuBundle() : nullptr;
}

// Named as the system names its device factory: the stand-in's device.
mtl::Ref<mtl::Device> MTLCreateSystemDefaultDevice() {
    return mtl::Device::CreateCpuDevice("CPU Metal Device");
}

void InstallMetalServices() {
    MetalShellServices services = GetMetalShellServices();
    services.getMetalBundle = [] { return g_MetalBundle.Get(); };
    services.getMetalDevice = [] { return g_MetalDevice.Get(); };
    SetMetalShellServices(services);
}

// Both interfaces' frames end in the shell's present callback, which presents the displays.
void InstallPresentCallback() {
    MetalShellServices services = GetMetalShellServices();
    services.presentCallback = [](const GfxDeviceStats* stats) {
        if (g_Controller != nullptr) {
            g_Controller->CallbackPresent(stats);
        }
    };
    SetMetalShellServices(services);
}

} // namespace

void SetShellStepHooks(const ShellStepHooks& hooks) {
    g_Steps = hooks;
}
const ShellStepHooks& GetShellStepHooks() {
    return g_Steps;
}

void RegisterAppDelegateClass(const char* className, AppDelegateFactory factory, std::vector<std::string> respondsTo) {
    DelegateClasses()[className] = {factory, std::move(respondsTo)};
}

std::unique_ptr<DirevAppController> CreateAppDelegate(const char* className) {
    auto found = DelegateClasses().find(className != nullptr ? className : "");
    if (found == DelegateClasses().end()) {
        return nullptr;
    }
    std::unique_ptr<DirevAppController> controller = found->second.factory();
    controller->m_ClassName = found->first;
    controller->Init();
    return controller;
}

DirevAppController* GetAppController() {
    return g_Controller;
}
void SetAppController(DirevAppController* controller) {
    g_Controller = controller;
}

DirevAppController::DirevAppController() = default;

DirevAppController::~DirevAppController() {
    if (g_Controller == this) {
        g_Controller = nullptr;
    }
}

bool DirevAppController::RespondsTo(const char* selector) const {
    auto found = DelegateClasses().find(m_ClassName);
    if (found == DelegateClasses().end()) {
        return false;
    }
    for (const std::string& name : found->second.respondsTo) {
        if (name == selector) {
            return true;
        }
    }
    return false;
}

void DirevAppController::Init() {
    if (RespondsTo("createDirevViewImpl")) {
        PlatformAssertionFailure("createDirevViewImpl is deprecated and will not be called. Override createDirevView");
    }
    if (RespondsTo("createViewHierarchyImpl")) {
        PlatformAssertionFailure(
            "createViewHierarchyImpl is deprecated and will not be called. Override willStartWithViewController");
    }
    if (RespondsTo("createViewHierarchy")) {
        PlatformAssertionFailure("createViewHierarchy is deprecated and will not be implemented. Use createUI");
    }
}

// ---- Launch, activation, start, deactivation

bool DirevAppController::DidFinishLaunchingWithOptions(const LaunchOptions& options) {
    std::printf("-> applicationDidFinishLaunching()\n");
    if (options.localNotification != nullptr) {
        Step(g_Steps.handLocalNotification, options.localNotification);
    }
    if (options.remoteNotification != nullptr) {
        Step(g_Steps.handRemoteNotification, options.remoteNotification);
    }
    if (g_Steps.isGeneratingDeviceOrientationNotifications == nullptr ||
        !g_Steps.isGeneratingDeviceOrientationNotifications()) {
        Step(g_Steps.beginGeneratingDeviceOrientationNotifications);
    }
    DirevStartEngineNoGraphics(ShellBundlePath());
    SelectRenderingAPI();
    Step(g_Steps.initializeForAPI, g_SelectedAPI);
    MakeWindow();
    Step(g_Steps.createDirevView);
    Step(g_Steps.initializeDisplayManager);
    Step(g_Steps.createUI);
    PreStartDirev();
    Step(g_Steps.initializeKeyboard);
    return true;
}

void DirevAppController::MakeWindow() {
    m_Window = std::make_unique<ShellWindow>(GetMainScreen().bounds);
    m_Window->screen = &GetMainScreen();
}

void DirevAppController::DidBecomeActive() {
    std::printf("-> applicationDidBecomeActive()\n");
    RemoveSnapshotView();
    if (appReady) {
        if (DirevIsPlayerPaused() && !wasPausedExternally) {
            DirevQueueResumeMessage();
            DirevSetPaused(0);
        }
        DirevSetFocus(true);
    } else if (!startScheduled) {
        startScheduled = true;
        GetMainRunLoop().PerformAfterDelay(
            [] {
                if (g_Controller != nullptr) {
                    g_Controller->StartDirev();
                }
            },
            0.0);
    }
    didResignActive = false;
}

void DirevAppController::StartDirev() {
    if (appReady) {
        PlatformAssertionFailure("[DirevAppController startDirev:] called after Direv has been initialized");
        return;
    }
    DirevStartEngineGraphics();
    Step(g_Steps.updateDisplayListInDirev);
    if (!DirevLoadFirstScene()) {
        // Nothing to show: no display link, so no frames; the run ends with the failure in its summary.
        firstSceneFailed = true;
        DirevHideActivityIndicator();
        DirevRemoveSplashScreen();
        return;
    }
    ShowGameUI();
    CreateDisplayLink();
    DirevSetFocus(true);
}

void DirevAppController::ShowGameUI() {
    Step(g_Steps.showGameUI);
    appReady = true;
    // The first frame is drawn without being presented; the repaint after it is the first shown.
    if (!DirevIsPlayerPaused()) {
        inSurfaceRepaint = true;
        DirevDrawFrame();
    }
    inSurfaceRepaint = false;
    Repaint();
    SetViewAnimationsEnabled(true);
}

void DirevAppController::WillResignActive() {
    std::printf("-> applicationWillResignActive()\n");
    if (appReady) {
        DirevSetFocus(false);
        wasPausedExternally = DirevIsPlayerPaused();
        PlayerSettings* settings = GetPlayerSettings();
        int32_t behaviour = settings != nullptr ? settings->iosAppInBackgroundBehavior : 0;
        if (!wasPausedExternally && (behaviour == 0 || behaviour == 1)) {
            DirevQueuePauseMessage();
            Repaint();
            DirevSetPaused(1);
            GetMainRunLoop().PostToMainQueue([] {
                if (g_Controller != nullptr && didResignActive) {
                    g_Controller->RemoveSnapshotView();
                    if (g_Steps.createSnapshotView != nullptr) {
                        g_Controller->m_SnapshotView.reset(g_Steps.createSnapshotView());
                    }
                    if (g_Controller->m_SnapshotView != nullptr && g_Controller->m_RootView != nullptr) {
                        g_Controller->m_RootView->AddSubview(g_Controller->m_SnapshotView.get());
                    }
                }
            });
        }
    }
    didResignActive = true;
}

void DirevAppController::DidEnterBackground() {
    std::printf("-> applicationDidEnterBackground()\n");
}

void DirevAppController::WillEnterForeground() {
    std::printf("-> applicationWillEnterForeground()\n");
    if (appReady) {
        Step(g_Steps.recreateGLESSurfaceIfNeeded);
    }
}

void DirevAppController::DidReceiveMemoryWarning() {
    std::printf("WARNING -> applicationDidReceiveMemoryWarning()\n");
}

void DirevAppController::WillTerminate() {
    std::printf("-> applicationWillTerminate()\n");
    // Blocks of the engine's heap go back before the heap shuts down; nothing ticks or shows after this.
    // The displays' surfaces go before the views whose layers they use.
    m_DisplayLink.reset();
    ShutdownDisplays();
    m_RootController = nullptr;
    for (std::unique_ptr<DirevViewControllerBase>& controller : m_ViewControllerForOrientation) {
        controller.reset();
    }
    m_RootView = nullptr;
    m_SnapshotView.reset();
    m_DirevView.reset();
    m_Window.reset();
    // The motion sensors' queue and manager are blocks of the engine's heap too, and their thread must
    // not deliver samples while the player shuts down: they stop first.
    Step(g_Steps.stopMotionSensors);
    DirevShutdownPlayer();
}

void DirevAppController::RemoveSnapshotView() {
    m_SnapshotView.reset(); // leaves its superview as it goes
}

// ---- Rendering

int32_t DirevGetRenderingApiPreferences(int32_t maxCount, int32_t* preferences) {
    int32_t written = 0;
    if (BuildSettings* build = GetBuildSettings()) {
        size_t looked = std::min<size_t>(3, build->m_GraphicsAPIs.size());
        for (size_t i = 0; i < looked && written < maxCount; ++i) {
            switch (build->m_GraphicsAPIs[i]) {
                case 16:
                    preferences[written++] = 4;
                    break;
                case 11:
                    preferences[written++] = 3;
                    break;
                case 8:
                    preferences[written++] = 2;
                    break;
                default:
                    break;
            }
        }
    }
    if (written == 0 && maxCount > 0) {
        preferences[written++] = 2;
    }
    return written;
}

void DirevAppController::SelectRenderingAPI() {
    if (g_SelectedAPI != 0) {
        PlatformAssertionFailure("[DirevAppController selectRenderingApi] called twice");
        return;
    }
    // A batch run draws nothing: no context is probed and the null device serves.
    if (IsBatchMode()) {
        return;
    }
    InstallPresentCallback();
    int32_t preferences[3];
    int32_t count = DirevGetRenderingApiPreferences(3, preferences);
    for (int32_t i = 0; i < count && g_SelectedAPI == 0; ++i) {
        switch (preferences[i]) {
            case 4:
                if (systemAtLeast80) {
                    g_MetalBundle = LoadMetalFramework();
                    if (g_MetalBundle != nullptr) {
                        g_MetalDevice = MTLCreateSystemDefaultDevice();
                        if (g_MetalDevice != nullptr) {
                            g_SelectedAPI = 4;
                            InstallMetalServices();
                        } else {
                            g_MetalBundle = nullptr;
                        }
                    }
                }
                break;
            case 3:
                if (systemAtLeast70) {
                    g_MasterContext = EAGLContext::InitWithAPI(3);
                    g_SelectedAPI = g_MasterContext != nullptr ? 3 : 0;
                }
                break;
            case 2:
                g_MasterContext = EAGLContext::InitWithAPI(2);
                g_SelectedAPI = g_MasterContext != nullptr ? 2 : 0;
                break;
            default:
                break;
        }
    }
}

int32_t DirevAppController::RenderingAPI() const {
    if (g_SelectedAPI == 0) {
        PlatformAssertionFailure(
            "[DirevAppController renderingAPI] called before [DirevAppController selectRenderingApi]");
    }
    return g_SelectedAPI;
}

int32_t DirevSelectedRenderingAPI() {
    return g_SelectedAPI;
}

void* DirevGetMasterEAGLContext() {
    return g_MasterContext.get();
}

bool DirevAcceptsInputBetweenFrames() {
    return g_AcceptInputBetweenFrames;
}

void SetMetalFrameworkEnabled(bool enabled) {
    g_MetalFrameworkEnabled = enabled;
}

void SetRenderingSelectionForTests(int32_t api, std::unique_ptr<EAGLContext> masterContext) {
    g_SelectedAPI = api;
    g_MasterContext = std::move(masterContext);
}

void ResetRenderingSelection() {
    g_SelectedAPI = 0;
    g_MasterContext.reset();
    g_MetalDevice = nullptr;
    g_MetalBundle = nullptr;
    g_AcceptInputBetweenFrames = false;
    g_InputDeadlineMade = false;
    g_KeyboardShowRequested = false;
}

int32_t DirevDisplayLinkFrameRate() {
    int32_t rate = GetTargetFrameRate();
    return rate <= 0 ? 30 : rate > 60 ? 60 : rate;
}

void DirevAppController::CreateDisplayLink() {
    m_DisplayLink = std::make_unique<ShellDisplayLink>([this] { RepaintDisplayLink(); });
    CallbackFramerateChange(DirevDisplayLinkFrameRate());
    m_DisplayLink->AddToRunLoop();
}

void DirevAppController::RepaintDisplayLink() {
    m_DisplayLink->SetPaused(true);
    if (!didResignActive) {
        Repaint();
    }
    m_DisplayLink->SetPaused(false);
}

void DirevAppController::Repaint() {
    Step(g_Steps.checkOrientationRequest);
    Step(g_Steps.recreateGLESSurfaceIfNeeded);
    DirevBeforeRepaint();
    if (!DirevIsPlayerPaused()) {
        DirevDrawFrame();
    }
}

void DirevDrawFrame() {
    Step(g_Steps.beginFrameContext);
    DirevUpdateInputForFrame();
    Step(g_Steps.beginDisplayFrame);
    DirevRunFrame();
    Step(g_Steps.endFrameRendering);
    Step(g_Steps.commitFrameCommandBuffer);
    if (g_AcceptInputBetweenFrames &&
        (g_Steps.isIgnoringInteractionEvents == nullptr || !g_Steps.isIgnoringInteractionEvents())) {
        // The deadline is made once, on the first frame that gets here, so it is always in the past.
        g_InputDeadlineMade = true;
        GetMainRunLoop().AcceptInputBeforeDate();
    }
    Step(g_Steps.endFrameContext);
}

void DirevUpdateInputForFrame() {
    if (GetPlayerPause() == 0) {
        Step(g_Steps.updateMotionSensors);
        Step(g_Steps.advanceTouchFrame);
    }
}

void DirevQueueKeyboardShow() {
    g_KeyboardShowRequested = true;
}

void DirevBeforeRepaint() {
    if (g_KeyboardShowRequested) {
        g_KeyboardShowRequested = false;
        Step(g_Steps.showKeyboard);
    }
}

void DirevAppController::CallbackGfxInited() {
    Step(g_SelectedAPI == 4 ? g_Steps.initRenderingMTL : g_Steps.initRenderingGLES);
    gfxInited = true;
    ShouldAttachRenderDelegate();
    Step(g_Steps.mainDisplayInited);
    Step(g_Steps.recreateGLESSurface);
    Step(g_Steps.setScreenshotAllowed, true);
}

void DirevAppController::CallbackPresent(const GfxDeviceStats*) {
    if (!inSurfaceRepaint && !didResignActive) {
        Step(g_Steps.presentDisplays);
    }
}

void DirevAppController::CallbackFramerateChange(int32_t rate) {
    int32_t interval = 1;
    if (rate >= 1) {
        interval = static_cast<int32_t>(60.0f / static_cast<float>(rate));
        interval = interval < 1 ? 1 : interval;
    }
    g_AcceptInputBetweenFrames = interval == 1 && DirevProcessorCount() > 1;
    if (m_DisplayLink != nullptr) {
        m_DisplayLink->SetFrameInterval(interval);
    }
}

void DirevGfxInitedCallback() {
    if (g_Controller != nullptr) {
        g_Controller->CallbackGfxInited();
    }
}

void DirevFramerateChangeCallback(int32_t rate) {
    if (g_Controller != nullptr) {
        g_Controller->CallbackFramerateChange(rate);
    }
}
