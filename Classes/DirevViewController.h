#pragma once

#include "Platform/Shell/ShellViewController.h"

#include <cstdint>

class DirevView;

// The view controllers: the auto-rotating one turns within the orientations the screen manager allows,
// the four fixed ones stay in one orientation. Their appearance posts the shell's view notifications;
// their rotation hooks keep the game view told (the transition form from system 8 on, the older pair
// before). Main thread only.
class DirevViewControllerBase : public ShellViewController {
public:
    DirevViewControllerBase();
    bool ShouldAutorotate() const override { return true; }
    // The information dictionary's "UIStatusBarHidden" (true when absent) and "UIStatusBarStyle", read once.
    bool PrefersStatusBarHidden() const;
    int32_t PreferredStatusBarStyle() const;
    void ViewWillAppear(bool animated) override;
    void ViewDidAppear(bool animated) override;
    void ViewWillDisappear(bool animated) override;
    void ViewDidDisappear(bool animated) override;
    void ViewDidLayoutSubviews() override;
    void ViewWillTransitionToSize(float width, float height, ShellTransitionCoordinator* coordinator) override;
    void WillRotateToInterfaceOrientation(int32_t orientation, double duration) override;
    void DidRotateFromInterfaceOrientation(int32_t from) override;

private:
    bool m_TransitionHooks; // which rotation hooks this controller got at its init
};

class DirevDefaultViewController : public DirevViewControllerBase {
public:
    // Asserts unless auto-rotation is requested; the orientations the auto-rotation mask enables.
    int32_t SupportedInterfaceOrientations() const override;
};

// One fixed orientation: its appearance turns the application to it.
template <int32_t kOrientation>
class DirevFixedOrientationViewController : public DirevViewControllerBase {
public:
    int32_t SupportedInterfaceOrientations() const override { return 1 << kOrientation; }
    void ViewWillAppear(bool animated) override;
};
using DirevPortraitOnlyViewController = DirevFixedOrientationViewController<1>;
using DirevPortraitUpsideDownOnlyViewController = DirevFixedOrientationViewController<2>;
using DirevLandscapeRightOnlyViewController = DirevFixedOrientationViewController<3>;
using DirevLandscapeLeftOnlyViewController = DirevFixedOrientationViewController<4>;

// --- The shell's functions over the screen state ---
// The game view's surface report; answers the corrected orientation.
int32_t DirevReportSurfaceSize(int32_t width, int32_t height, int32_t orientation);
// The engine's screen size; the cameras hear of it when their registry exists.
void DirevSetScreenSize(int32_t width, int32_t height);
void DirevRequestedRenderSize(int32_t* width, int32_t* height);
int32_t DirevRequestedOrientation();
bool DirevShouldAutorotate();
// orientation 1-4 against the screen manager's auto-rotation mask.
bool DirevIsOrientationEnabled(int32_t orientation);
void DirevFlushGraphics();
// Raises the displays-updated event and hands the engine's Display class the available screens.
void DirevUpdateDisplayList();
// The render size of display `index` (null above 7 or past the screens): {width, height}.
const int32_t* DirevGetDisplayRenderSize(int32_t index);
void DirevPostViewControllerNotification(const char* name);
ShellViewController* DirevGetRootViewController();
DirevView* DirevGetGameView();
int32_t DirevCurrentOrientation();

// Installs the game view's, the view controllers' and the screen manager's steps into the shell's step
// hooks, the engine's screen manager factory and the player's shell hooks. Called by the entry point
// before the launch (and before InstallDisplayServices).
void InstallViewServices();
