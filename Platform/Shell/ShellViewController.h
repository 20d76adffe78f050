#pragma once

#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <functional>
#include <vector>

// An affine transform (a b c d tx ty) as the platform hands it to a rotating controller.
struct ShellTransform {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
};
// The rotation by `radians`.
ShellTransform ShellRotationTransform(double radians);
// The rotation of an interface orientation against portrait: 0, pi (2), pi/2 (3), -pi/2 (4); 0 for others.
double ShellOrientationAngle(int32_t orientation);

// What a rotating controller is told: the interface's rotation, and work to run when it is done.
class ShellTransitionCoordinator {
public:
    ShellTransform targetTransform;
    void AnimateAlongsideTransition(std::function<void()> completion) {
        m_Completions.push_back(std::move(completion));
    }
    // The platform's end of the transition.
    void Complete();

private:
    std::vector<std::function<void()>> m_Completions;
};

// The view-controller stand-in: it holds a view (not owned) and the interface orientation the platform
// last turned it to; the platform calls its appearance and rotation members.
class ShellViewController {
public:
    ShellViewController() = default;
    virtual ~ShellViewController() = default;
    ShellViewController(const ShellViewController&) = delete;
    ShellViewController& operator=(const ShellViewController&) = delete;

    ShellView* View() const { return m_View; }
    void SetView(ShellView* view) { m_View = view; }
    // 1-4, 0 before the platform laid it out.
    int32_t InterfaceOrientation() const { return m_InterfaceOrientation; }
    void SetInterfaceOrientation(int32_t orientation) { m_InterfaceOrientation = orientation; }
    ShellViewController* PresentedViewController() const { return m_Presented; }
    void SetPresentedViewController(ShellViewController* controller) { m_Presented = controller; }
    void SetWantsFullScreenLayout(bool wants) { m_WantsFullScreenLayout = wants; }
    bool WantsFullScreenLayout() const { return m_WantsFullScreenLayout; }

    // Orientation mask: 1 << orientation.
    virtual int32_t SupportedInterfaceOrientations() const { return 2; }
    virtual bool ShouldAutorotate() const { return true; }
    virtual void ViewWillAppear(bool) {}
    virtual void ViewDidAppear(bool) {}
    virtual void ViewWillDisappear(bool) {}
    virtual void ViewDidDisappear(bool) {}
    virtual void ViewDidLayoutSubviews() {}
    virtual void ViewWillTransitionToSize(float, float, ShellTransitionCoordinator*) {}
    virtual void WillRotateToInterfaceOrientation(int32_t, double) {}
    virtual void DidRotateFromInterfaceOrientation(int32_t) {}

    // Turns the key window's root controller to the device's orientation when it supports it and shows
    // another one: its rotation members run with the transform of the turn, then it takes the orientation.
    static void AttemptRotationToDeviceOrientation();

private:
    ShellView* m_View = nullptr;
    ShellViewController* m_Presented = nullptr;
    int32_t m_InterfaceOrientation = 0;
    bool m_WantsFullScreenLayout = false;
};

// The device's facts the interface follows. The orientation is landscape (3) unless set; a change turns
// the interface (AttemptRotationToDeviceOrientation).
int32_t GetDeviceOrientation();
void SetDeviceOrientation(int32_t orientation);
bool IsGeneratingDeviceOrientationNotifications();
void BeginGeneratingDeviceOrientationNotifications();
void EndGeneratingDeviceOrientationNotifications();
// There is no status bar: its height is 0 and its orientation is only recorded.
void SetStatusBarOrientation(int32_t orientation);
int32_t GetStatusBarOrientation();
// View animations on or off.
void SetViewAnimationsEnabled(bool enabled);
bool AreViewAnimationsEnabled();
// The idle timer is the screen saver: disabling it keeps the screen on (SDL's screen saver off while
// SDL's video runs).
void SetIdleTimerDisabled(bool disabled);
bool IsIdleTimerDisabled();
// Back to the defaults (tests).
void ResetDeviceInterfaceState();
