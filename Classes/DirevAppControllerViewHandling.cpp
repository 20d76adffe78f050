// The application delegate's view handling: the game view, the root view controller chosen from the
// engine's orientation request and replaced when that request changes, the view controllers and their
// rotation hooks, and the shell functions over the screen state.
#include "Classes/AppDelegateListener.h"
#include "Classes/DeviceInformation.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevEntryPoints.h"
#include "Classes/DirevView.h"
#include "Classes/DirevViewController.h"
#include "Classes/DisplayManager.h"
#include "Classes/PendingPlatformEvents.h"
#include "Classes/ShellStepHooks.h"
#include "Classes/TouchStore.h"
#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingInvocation.h"

#include <cstring>

// --- View controllers

DirevViewControllerBase::DirevViewControllerBase() : m_TransitionHooks(systemAtLeast80) {}

bool DirevViewControllerBase::PrefersStatusBarHidden() const {
    static const bool hidden = InfoBool("UIStatusBarHidden", true);
    return hidden;
}

int32_t DirevViewControllerBase::PreferredStatusBarStyle() const {
    static const int32_t style = [] {
        const std::string value = InfoString("UIStatusBarStyle");
        return value == "UIStatusBarStyleBlackOpaque" || value == "UIStatusBarStyleBlackTranslucent" ? 1 : 0;
    }();
    return style;
}

void DirevViewControllerBase::ViewWillAppear(bool) {
    DirevPostViewControllerNotification(kDirevViewWillAppear);
}
void DirevViewControllerBase::ViewDidAppear(bool) {
    DirevPostViewControllerNotification(kDirevViewDidAppear);
}
void DirevViewControllerBase::ViewWillDisappear(bool) {
    DirevPostViewControllerNotification(kDirevViewWillDisappear);
}
void DirevViewControllerBase::ViewDidDisappear(bool) {
    DirevPostViewControllerNotification(kDirevViewDidDisappear);
}
void DirevViewControllerBase::ViewDidLayoutSubviews() {
    DirevPostViewControllerNotification(kDirevViewDidLayoutSubviews);
}

namespace {

bool UseOSAutorotation() {
    const PlayerSettings* settings = GetPlayerSettings();
    return settings != nullptr && settings->useOSAutorotation;
}

int32_t Clamp4(int32_t orientation) {
    return orientation > 4 ? 1 : orientation;
}

} // namespace

void DirevViewControllerBase::ViewWillTransitionToSize(float, float, ShellTransitionCoordinator* coordinator) {
    if (!m_TransitionHooks) {
        return;
    }
    const int32_t from = Clamp4(InterfaceOrientation());
    const int32_t to = Clamp4(OrientationAfterTransform(
        from, coordinator != nullptr ? coordinator->targetTransform : ShellTransform{0, 0, 0, 0, 0, 0}));
    if ((SupportedInterfaceOrientations() & (1 << to)) == 0) {
        return;
    }
    SetViewAnimationsEnabled(UseOSAutorotation());
    // The on-screen keyboard's reorientation belongs to the keyboard, which does not exist yet.
    DirevAppController* controller = GetAppController();
    if (controller != nullptr) {
        controller->InterfaceWillChangeOrientationTo(to);
    }
    if (coordinator != nullptr) {
        coordinator->AnimateAlongsideTransition([this, from] {
            if (View() != nullptr) {
                View()->LayoutSubviews();
            }
            if (DirevAppController* app = GetAppController()) {
                app->InterfaceDidChangeOrientationFrom(from);
            }
            SetViewAnimationsEnabled(true);
        });
    }
}

void DirevViewControllerBase::WillRotateToInterfaceOrientation(int32_t orientation, double) {
    if (m_TransitionHooks) {
        return;
    }
    SetViewAnimationsEnabled(UseOSAutorotation());
    if (DirevAppController* controller = GetAppController()) {
        controller->InterfaceWillChangeOrientationTo(orientation);
    }
    DirevPostViewControllerNotification(kDirevInterfaceWillChangeOrientation);
}

void DirevViewControllerBase::DidRotateFromInterfaceOrientation(int32_t from) {
    if (m_TransitionHooks) {
        return;
    }
    if (View() != nullptr) {
        View()->LayoutSubviews();
    }
    if (DirevAppController* controller = GetAppController()) {
        controller->InterfaceDidChangeOrientationFrom(from);
    }
    SetViewAnimationsEnabled(true);
    DirevPostViewControllerNotification(kDirevInterfaceDidChangeOrientation);
}

int32_t DirevDefaultViewController::SupportedInterfaceOrientations() const {
    if (!DirevShouldAutorotate()) {
        PlatformAssertionFailure("DirevDefaultViewController should be used only if direv is set to autorotate");
    }
    int32_t mask = 0;
    for (int32_t orientation = 1; orientation <= 4; ++orientation) {
        if (DirevIsOrientationEnabled(orientation)) {
            mask |= 1 << orientation;
        }
    }
    return mask;
}

template <int32_t kOrientation>
void DirevFixedOrientationViewController<kOrientation>::ViewWillAppear(bool animated) {
    if (DirevAppController* controller = GetAppController()) {
        controller->UpdateAppOrientation(kOrientation);
    }
    DirevViewControllerBase::ViewWillAppear(animated);
}

template class DirevFixedOrientationViewController<1>;
template class DirevFixedOrientationViewController<2>;
template class DirevFixedOrientationViewController<3>;
template class DirevFixedOrientationViewController<4>;

// --- ViewHandling

ShellView* DirevAppController::ApplicationTouchView() {
    return m_DirevView.get();
}

void DirevAppController::ApplicationTouches(const ShellTouchEvent& event) {
    if (m_DirevView != nullptr) {
        m_DirevView->Touches(event.changed, event.all);
    }
}

void DirevAppController::SetDirevView(std::unique_ptr<DirevView> view) {
    m_DirevView = std::move(view);
}

DirevViewControllerBase* DirevAppController::ViewControllerForOrientation(int32_t slot) const {
    return slot >= 0 && slot < 5 ? m_ViewControllerForOrientation[slot].get() : nullptr;
}

std::unique_ptr<DirevView> DirevAppController::CreateDirevView() {
    return DirevView::InitFromMainScreen();
}

std::unique_ptr<DirevViewControllerBase> DirevAppController::CreateAutorotatingDirevViewController() {
    return std::make_unique<DirevDefaultViewController>();
}

std::unique_ptr<DirevViewControllerBase>
DirevAppController::CreateDirevViewControllerForOrientation(int32_t orientation) {
    switch (orientation) {
        case 1:
            return std::make_unique<DirevPortraitOnlyViewController>();
        case 2:
            return std::make_unique<DirevPortraitUpsideDownOnlyViewController>();
        case 3:
            return std::make_unique<DirevLandscapeRightOnlyViewController>();
        case 4:
            return std::make_unique<DirevLandscapeLeftOnlyViewController>();
        default:
            PlatformAssertionFailure("bad UIInterfaceOrientation provided");
            return nullptr;
    }
}

DirevViewControllerBase* DirevAppController::CreateRootViewControllerForOrientation(int32_t orientation) {
    if (orientation == 0) {
        PlatformAssertionFailure("Bad UIInterfaceOrientation provided");
        return nullptr;
    }
    if (orientation < 0 || orientation > 4) {
        PlatformAssertionFailure("bad UIInterfaceOrientation provided");
        return nullptr;
    }
    if (m_ViewControllerForOrientation[orientation] == nullptr) {
        m_ViewControllerForOrientation[orientation] = CreateDirevViewControllerForOrientation(orientation);
    }
    return m_ViewControllerForOrientation[orientation].get();
}

DirevViewControllerBase* DirevAppController::CreateRootViewController() {
    DirevViewControllerBase* controller = nullptr;
    if (DirevShouldAutorotate()) {
        if (m_ViewControllerForOrientation[0] == nullptr) {
            m_ViewControllerForOrientation[0] = CreateAutorotatingDirevViewController();
        }
        controller = m_ViewControllerForOrientation[0].get();
    } else {
        controller = CreateRootViewControllerForOrientation(Clamp4(DirevRequestedOrientation()));
    }
    if (m_CurOrientation == 0 && controller != nullptr) {
        int32_t orientation = controller->InterfaceOrientation();
        // A controller the platform has not turned yet shows the device's orientation when it may.
        if (orientation == 0) {
            const int32_t supported = controller->SupportedInterfaceOrientations();
            orientation = 1;
            if ((supported & (1 << GetDeviceOrientation())) != 0) {
                orientation = GetDeviceOrientation();
            } else {
                for (int32_t o = 1; o <= 4; ++o) {
                    if ((supported & (1 << o)) != 0) {
                        orientation = o;
                        break;
                    }
                }
            }
            controller->SetInterfaceOrientation(orientation);
        }
        UpdateAppOrientation(orientation >= 5 ? 1 : orientation);
    }
    return controller;
}

void DirevAppController::WillStartWithViewController(DirevViewControllerBase* controller) {
    if (m_DirevView != nullptr) {
        m_DirevView->SetFrameAndScale(m_DirevView->Frame(), ScreenScale(&GetMainScreen()));
        m_DirevView->autoresizingMask = 18;
        m_RootView = m_DirevView.get();
    }
    if (controller != nullptr) {
        controller->SetView(m_RootView);
        controller->SetWantsFullScreenLayout(true);
    }
}

void DirevAppController::WillTransitionToViewController(ShellViewController* to, ShellViewController* from) {
    if (from != nullptr) {
        from->SetView(nullptr);
    }
    if (to != nullptr) {
        to->SetView(m_RootView);
    }
}

void DirevAppController::TransitionToViewController(DirevViewControllerBase* controller) {
    WillTransitionToViewController(controller, m_RootController);
    m_RootController = controller;
    if (m_Window != nullptr) {
        m_Window->SetRootViewController(controller);
    }
    if (controller != nullptr) {
        // The platform shows the new controller in the orientation it may take.
        const int32_t supported = controller->SupportedInterfaceOrientations();
        if ((supported & (1 << controller->InterfaceOrientation())) == 0) {
            for (int32_t o = 1; o <= 4; ++o) {
                if ((supported & (1 << o)) != 0) {
                    controller->SetInterfaceOrientation(o);
                    break;
                }
            }
        }
        controller->ViewWillAppear(false);
    }
    if (m_RootView != nullptr) {
        m_RootView->LayoutSubviews();
    }
    if (controller != nullptr) {
        controller->ViewDidAppear(false);
    }
}

void DirevAppController::UpdateAppOrientation(int32_t orientation) {
    m_CurOrientation = orientation;
    if (m_DirevView != nullptr) {
        m_DirevView->WillRotateToOrientation(orientation, 0);
        m_DirevView->DidRotate();
    }
}

void DirevAppController::InterfaceWillChangeOrientationTo(int32_t orientation) {
    const int32_t previous = int32_t(m_CurOrientation);
    m_CurOrientation = orientation;
    if (m_DirevView != nullptr) {
        m_DirevView->WillRotateToOrientation(orientation, previous);
    }
}

void DirevAppController::InterfaceDidChangeOrientationFrom(int32_t) {
    if (m_DirevView != nullptr) {
        m_DirevView->DidRotate();
    }
}

void DirevAppController::OrientInterface(int32_t orientation) {
    const bool autoRotating =
        m_RootController != nullptr && m_RootController == m_ViewControllerForOrientation[0].get();
    if (orientation == m_CurOrientation && !autoRotating) {
        return;
    }
    if (appReady) {
        DirevFlushGraphics();
    }
    const int32_t previous = int32_t(m_CurOrientation);
    InterfaceWillChangeOrientationTo(orientation);
    TransitionToViewController(CreateRootViewControllerForOrientation(orientation));
    InterfaceDidChangeOrientationFrom(previous);
    SetStatusBarOrientation(orientation);
}

void DirevAppController::CheckOrientationRequest() {
    if (DirevShouldAutorotate()) {
        if (m_RootController != nullptr && m_RootController == m_ViewControllerForOrientation[0].get()) {
            return;
        }
        TransitionToViewController(CreateRootViewController());
        ShellViewController::AttemptRotationToDeviceOrientation();
        return;
    }
    OrientDirev(Clamp4(DirevRequestedOrientation()));
}

ShellView* DirevAppController::CreateSnapshotView() {
    if (!systemAtLeast80 || m_RootView == nullptr) {
        return nullptr;
    }
    return new ShellView(m_RootView->Frame());
}

ShellViewController* DirevAppController::TopMostController() const {
    ShellViewController* top = m_Window != nullptr ? m_Window->RootViewController() : nullptr;
    while (top != nullptr && top->PresentedViewController() != nullptr) {
        top = top->PresentedViewController();
    }
    return top;
}

void DirevAppController::CreateUI() {
    if (m_DirevView == nullptr) {
        PlatformAssertionFailure("_direvView should be inited at this point");
    }
    if (m_Window == nullptr) {
        PlatformAssertionFailure("_window should be inited at this point");
    }
    m_RootController = CreateRootViewController();
    WillStartWithViewController(m_RootController);
    if (m_RootView == nullptr) {
        PlatformAssertionFailure("_rootView  should be inited at this point");
    }
    if (m_RootController == nullptr) {
        PlatformAssertionFailure("_rootController should be inited at this point");
    }
    if (m_Window != nullptr) {
        m_Window->MakeKeyAndVisible();
    }
    // The platform lays the shown hierarchy out: the game view reports its surface.
    if (m_RootView != nullptr) {
        m_RootView->LayoutSubviews();
    }
    SetViewAnimationsEnabled(false);
    // The splash screen and its activity indicator are not built yet.
}

void DirevAppController::ShowGameViews() {
    if (m_DirevView != nullptr) {
        m_DirevView->RecreateGLESSurface();
    }
    if (m_Window != nullptr && m_RootView != nullptr) {
        m_Window->AddSubview(m_RootView);
        m_Window->SetRootViewController(m_RootController);
        m_Window->BringSubviewToFront(m_RootView);
        m_RootView->LayoutSubviews();
    }
}

// --- The shell's functions over the screen state

int32_t DirevReportSurfaceSize(int32_t width, int32_t height, int32_t orientation) {
    return ReportShellSurfaceSize(width, height, orientation);
}

void DirevSetScreenSize(int32_t width, int32_t height) {
    ShellScreenState& state = GetShellScreenState();
    state.screenWidth = width;
    state.screenHeight = height;
    if (CameraRegistry* cameras = GetCameraRegistryPtr()) {
        cameras->OnScreenSizeChanged();
    }
}

void DirevRequestedRenderSize(int32_t* width, int32_t* height) {
    const ShellScreenState& state = GetShellScreenState();
    *width = state.requestedWidth > 0 ? state.requestedWidth : state.screenWidth;
    *height = state.requestedHeight > 0 ? state.requestedHeight : state.screenHeight;
}

int32_t DirevRequestedOrientation() {
    return RequestedShellOrientation();
}

bool DirevShouldAutorotate() {
    return GetShellScreenState().requestedOrientation == 5;
}

bool DirevIsOrientationEnabled(int32_t orientation) {
    const ScreenManager* screen = GetScreenManagerOrNull();
    return screen != nullptr && orientation >= 1 && orientation <= 4 &&
           (screen->GetAutorotationMask() & (1 << (orientation - 1))) != 0;
}

void DirevFlushGraphics() {
    if (IsGfxDeviceCreated()) {
        GetGfxDevice().FinishRendering();
    }
}

void DirevUpdateDisplayList() {
    DirevRaiseDisplaysUpdated();
    std::vector<ShellScreen*> available;
    for (ShellScreen* screen : GetScreens()) {
        if (IsDisplayAvailable(screen)) {
            available.push_back(screen);
        }
    }
    CommonScriptingClasses* classes = GetCommonScriptingClassesIfCreated();
    ScriptMethod* method = classes != nullptr ? classes->Method(kCommonDisplay_RecreateDisplayList) : nullptr;
    if (method == nullptr) {
        return;
    }
    System::Array* array = System::Array::New(ScriptClassOf<void*>(), int64_t(available.size()));
    for (size_t i = 0; i < available.size(); ++i) {
        *static_cast<void**>(array->GetElementAddress(i)) = available[i];
    }
    ScriptingInvocation invocation(method);
    invocation.Arguments().AddArray(array);
    invocation.Invoke();
}

const int32_t* DirevGetDisplayRenderSize(int32_t index) {
    static int32_t sizes[8][2] = {};
    const std::vector<ShellScreen*>& screens = GetScreens();
    if (index < 0 || index > 7 || size_t(index) >= screens.size()) {
        return nullptr;
    }
    GetDisplayRenderSize(screens[size_t(index)], &sizes[index][0], &sizes[index][1]);
    return sizes[index];
}

void DirevPostViewControllerNotification(const char* name) {
    DirevAppController* controller = GetAppController();
    GetDefaultNotificationCenter().Post(name, controller != nullptr ? controller->RootViewController() : nullptr);
}

ShellViewController* DirevGetRootViewController() {
    DirevAppController* controller = GetAppController();
    return controller != nullptr ? controller->RootViewController() : nullptr;
}

DirevView* DirevGetGameView() {
    DirevAppController* controller = GetAppController();
    return controller != nullptr ? controller->GetDirevView() : nullptr;
}

int32_t DirevCurrentOrientation() {
    DirevView* view = DirevGetGameView();
    return view != nullptr ? view->ContentOrientation() : 0;
}

// --- Installation

namespace {

template <class Method>
void OnController(Method method) {
    if (DirevAppController* controller = GetAppController()) {
        method(*controller);
    }
}

} // namespace

void InstallViewServices() {
    SetScreenManagerFactory(&CreateScreenManagerIPhone);
    SetScreenManagerIPhoneHooks({&DirevDeviceDPI});
    // While a fixed orientation is requested but the auto-rotating controller still shows (until the
    // next frame's check), asking it would assert: the rotation waits for the check instead.
    SetScreenShellHooks({[] {
        DirevAppController* controller = GetAppController();
        const bool autoRotatingShown = controller != nullptr && controller->RootViewController() != nullptr &&
                                       controller->RootViewController() == controller->ViewControllerForOrientation(0);
        if (DirevShouldAutorotate() || !autoRotatingShown) {
            ShellViewController::AttemptRotationToDeviceOrientation();
        }
    }});

    ShellStepHooks steps = GetShellStepHooks();
    steps.isGeneratingDeviceOrientationNotifications = &IsGeneratingDeviceOrientationNotifications;
    steps.beginGeneratingDeviceOrientationNotifications = &BeginGeneratingDeviceOrientationNotifications;
    steps.setAutorotationMask = [](int32_t mask) {
        if (ScreenManager* screen = GetScreenManagerOrNull()) {
            for (int32_t bit : {1, 2, 4, 8}) {
                screen->SetAutorotationEnabled(bit, (mask & bit) != 0);
            }
        }
    };
    steps.requestOrientation = [](int32_t orientation) {
        if (ScreenManager* screen = GetScreenManagerOrNull()) {
            screen->RequestOrientation(orientation);
        }
    };
    steps.initializeForAPI = &DirevRenderingView::InitializeForAPI;
    steps.createDirevView = [] { OnController([](DirevAppController& c) { c.SetDirevView(c.CreateDirevView()); }); };
    steps.createUI = [] { OnController([](DirevAppController& c) { c.CreateUI(); }); };
    steps.recreateGLESSurface = [] {
        if (DirevView* view = DirevGetGameView()) {
            view->RecreateGLESSurface();
        }
    };
    steps.recreateGLESSurfaceIfNeeded = [] {
        if (DirevView* view = DirevGetGameView()) {
            view->RecreateGLESSurfaceIfNeeded();
        }
    };
    steps.resetInputStores = [](int32_t) { DirevStartTouchInput(); };
    steps.updateDisplayListInDirev = &DirevUpdateDisplayList;
    steps.showGameUI = [] { OnController([](DirevAppController& c) { c.ShowGameViews(); }); };
    steps.checkOrientationRequest = [] { OnController([](DirevAppController& c) { c.CheckOrientationRequest(); }); };
    steps.advanceTouchFrame = &DirevAdvanceTouchFrame;
    steps.createSnapshotView = []() -> ShellView* {
        DirevAppController* controller = GetAppController();
        return controller != nullptr ? controller->CreateSnapshotView() : nullptr;
    };
    SetShellStepHooks(steps);

    PlatformShellHooks shell = GetPlatformShellHooks();
    shell.releasePlatformInput = &DirevShutdownInput;
    shell.displayCount = [] { return int32_t(GetDisplayCount()); };
    shell.isDisplayActive = [](int32_t display) {
        const std::vector<ShellScreen*>& screens = GetScreens();
        return display >= 0 && size_t(display) < screens.size() && IsDisplayAvailable(screens[size_t(display)]);
    };
    shell.displayRenderingSize = [](int32_t display, int32_t& width, int32_t& height) {
        const int32_t* size = DirevGetDisplayRenderSize(display);
        if (size == nullptr) {
            return false;
        }
        width = size[0];
        height = size[1];
        return true;
    };
    SetPlatformShellHooks(shell);
}
