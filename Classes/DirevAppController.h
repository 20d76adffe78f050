#pragma once

#include "Classes/DirevEntryPoints.h"
#include "Platform/Shell/ShellApplication.h"
#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class DirevView;
class DirevViewControllerBase;
class GfxDeviceStats;
class RenderPluginDelegate;
class ShellViewController;

// The delegate class the entry point hands to the application; subclasses replace it from their
// registration, which runs before the entry point.
extern const char* AppDelegateClassName;

// System-version flags: the device's version equals or passes the named one. Set by the entry point.
extern bool systemAtLeast70, systemAtLeast80, systemAtLeast82, systemAtLeast90, systemAtLeast91;
extern bool systemAtLeast43, systemAtLeast50, systemAtLeast60, systemAtLeast61;
void SetSystemVersionFlags();

// What the application was launched with: notifications to hand to their stores.
struct LaunchOptions {
    const void* localNotification = nullptr;
    const void* remoteNotification = nullptr;
};

// The application delegate: brings the engine up in two stages around the first activation, then
// drives frames and turns the application's state changes into focus, pause and shutdown.
// Optional methods of subclasses ("when it responds to") are virtual members; RespondsTo answers for
// the names a class lists at its registration.
class DirevAppController : public ShellApplicationDelegate {
public:
    DirevAppController();
    ~DirevAppController() override;
    DirevAppController(const DirevAppController&) = delete;
    DirevAppController& operator=(const DirevAppController&) = delete;

    // Asserts against the obsolete hooks a subclass still answers to.
    void Init();
    bool RespondsTo(const char* selector) const;
    const std::string& ClassName() const { return m_ClassName; }

    // Application life cycle.
    bool WillFinishLaunchingWithOptions(const LaunchOptions&) { return true; }
    bool DidFinishLaunchingWithOptions(const LaunchOptions& options);
    void DidBecomeActive();
    void WillResignActive();
    void DidEnterBackground();
    void WillEnterForeground();
    void DidReceiveMemoryWarning();
    void WillTerminate();
    int32_t SupportedInterfaceOrientationsForWindow() const { return 2; }
    // As the application object calls them.
    void ApplicationDidBecomeActive() override { DidBecomeActive(); }
    void ApplicationWillResignActive() override { WillResignActive(); }
    void ApplicationDidEnterBackground() override { DidEnterBackground(); }
    void ApplicationWillEnterForeground() override { WillEnterForeground(); }
    void ApplicationDidReceiveMemoryWarning() override { DidReceiveMemoryWarning(); }
    void ApplicationWillTerminate() override { WillTerminate(); }
    ShellDisplayLink* ApplicationDisplayLink() override { return m_DisplayLink.get(); }
    ShellView* ApplicationTouchView() override;
    void ApplicationTouches(const ShellTouchEvent& event) override;

    // The platform callbacks without a notification of their own, re-posted as the shell's
    // notifications and handed to the notification stores.
    void DidReceiveLocalNotification(const void* notification);
    void DidReceiveRemoteNotification(const void* payload);
    void DidReceiveRemoteNotificationWithCompletion(const void* payload,
                                                    const std::function<void(int32_t)>& completion);
    void DidRegisterForRemoteNotificationsWithDeviceToken(const void* token);
    void DidFailToRegisterForRemoteNotificationsWithError(const void* error);
    // Posts "kDirevOnOpenURL" with the values that are not null; answers true. Subclasses may override.
    virtual bool OpenURL(const char* url, const char* sourceApplication, const char* annotation);

    void StartDirev();
    virtual void PreStartDirev() {}
    virtual void ShouldAttachRenderDelegate() {}
    void RemoveSnapshotView();
    ShellView* SnapshotView() const { return m_SnapshotView.get(); }
    ShellWindow* Window() const { return m_Window.get(); }
    // The view in the root view controller (the game view unless a subclass changes it); not owned.
    ShellView* RootView() const { return m_RootView; }
    void SetRootView(ShellView* view) { m_RootView = view; }
    void SetWindow(ShellWindow*) {} // the class makes its own window
    // The one full-screen window, with the main screen's bounds (launch step L7).
    void MakeWindow();
    // Removes the splash screen, installs the game view, marks the shell ready and draws one frame.
    void ShowGameUI();

    // Rendering.
    void SelectRenderingAPI();
    int32_t RenderingAPI() const;
    void CreateDisplayLink();
    void RepaintDisplayLink();
    void Repaint();
    void CallbackGfxInited();
    void CallbackPresent(const GfxDeviceStats* stats);
    void CallbackFramerateChange(int32_t rate);
    ShellDisplayLink* DisplayLink() const { return m_DisplayLink.get(); }

    // DirevInterface.
    bool Paused() const { return DirevIsPlayerPaused(); }
    void SetPaused(bool paused) { DirevSetPaused(paused ? 1 : 0); }

    // The native rendering plug-ins' hook; stays null unless ShouldAttachRenderDelegate sets it. Not owned.
    RenderPluginDelegate* renderDelegate = nullptr;

    std::function<void()> quitHandler;
    int64_t InterfaceOrientation() const { return m_CurOrientation; }

    // ViewHandling: the game view, the root view controller and its replacement when the orientation
    // request changes.
    virtual std::unique_ptr<DirevView> CreateDirevView();
    virtual std::unique_ptr<DirevViewControllerBase> CreateAutorotatingDirevViewController();
    // 1-4; another value asserts and gives null.
    std::unique_ptr<DirevViewControllerBase> CreateDirevViewControllerForOrientation(int32_t orientation);
    // The kept controller of that slot, made on first use; 0 asserts and gives null.
    DirevViewControllerBase* CreateRootViewControllerForOrientation(int32_t orientation);
    DirevViewControllerBase* CreateRootViewController();
    virtual void WillStartWithViewController(DirevViewControllerBase* controller);
    virtual void WillTransitionToViewController(ShellViewController* to, ShellViewController* from);
    void TransitionToViewController(DirevViewControllerBase* controller);
    void UpdateAppOrientation(int32_t orientation);
    void InterfaceWillChangeOrientationTo(int32_t orientation);
    void InterfaceDidChangeOrientationFrom(int32_t orientation);
    void OrientInterface(int32_t orientation);
    void OrientDirev(int32_t orientation) { OrientInterface(orientation); }
    void CheckOrientationRequest();
    // A snapshot of the root view (owned by the caller); null.
    ShellView* CreateSnapshotView();
    ShellViewController* TopMostController() const;
    void CreateUI();
    // The view side of showing the game: the game view's surface, the view installed in the window.
    void ShowGameViews();
    DirevView* GetDirevView() const { return m_DirevView.get(); }
    void SetDirevView(std::unique_ptr<DirevView> view);
    DirevViewControllerBase* RootViewController() const { return m_RootController; }
    DirevViewControllerBase* ViewControllerForOrientation(int32_t slot) const;

private:
    friend std::unique_ptr<DirevAppController> CreateAppDelegate(const char* className);
    std::string m_ClassName;
    std::unique_ptr<ShellDisplayLink> m_DisplayLink;
    std::unique_ptr<ShellWindow> m_Window;
    ShellView* m_RootView = nullptr;
    std::unique_ptr<ShellView> m_SnapshotView;
    int64_t m_CurOrientation = 0;
    std::unique_ptr<DirevView> m_DirevView;
    DirevViewControllerBase* m_RootController = nullptr;
    std::unique_ptr<DirevViewControllerBase> m_ViewControllerForOrientation[5];
};

// Delegate classes by name, with the optional methods each answers to.
using AppDelegateFactory = std::unique_ptr<DirevAppController> (*)();
void RegisterAppDelegateClass(const char* className, AppDelegateFactory factory,
                              std::vector<std::string> respondsTo = {});
// A new delegate of that class, initialised; null for a class never registered.
std::unique_ptr<DirevAppController> CreateAppDelegate(const char* className);

// The application's delegate while it runs (null before and after).
DirevAppController* GetAppController();
void SetAppController(DirevAppController* controller);

// Frame driving.
void DirevDrawFrame();
void DirevUpdateInputForFrame();
void DirevQueueKeyboardShow();
void DirevBeforeRepaint();
int32_t DirevDisplayLinkFrameRate();
int32_t DirevGetRenderingApiPreferences(int32_t maxCount, int32_t* preferences);
int32_t DirevSelectedRenderingAPI();
void DirevGfxInitedCallback();
void DirevFramerateChangeCallback(int32_t rate);
void* DirevGetMasterEAGLContext();
// Whether pending input is let in right after each frame (set by the frame interval).
bool DirevAcceptsInputBetweenFrames();
// Forgets the chosen API, its context and Metal objects, and the frame state (a new launch in the
// same process; tests).
void ResetRenderingSelection();
// Tests: the chosen API and its master context, as if the launch had chosen them.
class EAGLContext;
void SetRenderingSelectionForTests(int32_t api, std::unique_ptr<EAGLContext> masterContext);

// The Metal stand-in as the system's Metal framework: off unless enabled (a setting; the window build
// leaves it off).
void SetMetalFrameworkEnabled(bool enabled);
