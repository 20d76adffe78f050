#include "Platform/Shell/ShellViewController.h"

#include <SDL.h>

#include <cmath>

namespace {

int32_t g_DeviceOrientation = 3;
bool g_GeneratingOrientationNotifications = false;
int32_t g_StatusBarOrientation = 0;
bool g_ViewAnimations = true;
bool g_IdleTimerDisabled = false;

// The turn from one interface orientation to another, within -pi..pi.
double QuarterTurnAngle(int32_t from, int32_t to) {
    double turn = ShellOrientationAngle(to) - ShellOrientationAngle(from);
    while (turn > M_PI + 1e-9) {
        turn -= 2 * M_PI;
    }
    while (turn < -M_PI - 1e-9) {
        turn += 2 * M_PI;
    }
    return turn;
}

} // namespace

double ShellOrientationAngle(int32_t orientation) {
    switch (orientation) {
        case 2:
            return M_PI;
        case 3:
            return M_PI / 2;
        case 4:
            return -M_PI / 2;
        default:
            return 0.0;
    }
}

ShellTransform ShellRotationTransform(double radians) {
    ShellTransform t;
    t.a = std::cos(radians);
    t.b = std::sin(radians);
    t.c = -t.b;
    t.d = t.a;
    return t;
}

void ShellTransitionCoordinator::Complete() {
    std::vector<std::function<void()>> completions = std::move(m_Completions);
    m_Completions.clear();
    for (std::function<void()>& completion : completions) {
        completion();
    }
}

void ShellViewController::AttemptRotationToDeviceOrientation() {
    ShellWindow* window = GetKeyWindow();
    ShellViewController* controller = window != nullptr ? window->RootViewController() : nullptr;
    if (controller == nullptr || !controller->ShouldAutorotate()) {
        return;
    }
    const int32_t to = g_DeviceOrientation;
    const int32_t from = controller->InterfaceOrientation() == 0 ? 1 : controller->InterfaceOrientation();
    if (to < 1 || to > 4 || to == controller->InterfaceOrientation() ||
        (controller->SupportedInterfaceOrientations() & (1 << to)) == 0) {
        return;
    }
    ShellTransitionCoordinator coordinator;
    coordinator.targetTransform = ShellRotationTransform(QuarterTurnAngle(from, to));
    ShellView* view = controller->View();
    const float width = view != nullptr ? view->Frame().width : 0;
    const float height = view != nullptr ? view->Frame().height : 0;
    const bool quarter = ((from <= 2) != (to <= 2));
    controller->WillRotateToInterfaceOrientation(to, 0.0);
    controller->ViewWillTransitionToSize(quarter ? height : width, quarter ? width : height, &coordinator);
    if (view != nullptr && quarter) {
        view->SetFrame({view->Frame().x, view->Frame().y, height, width});
    }
    controller->SetInterfaceOrientation(to);
    coordinator.Complete();
    controller->DidRotateFromInterfaceOrientation(from);
}

int32_t GetDeviceOrientation() {
    return g_DeviceOrientation;
}

void SetDeviceOrientation(int32_t orientation) {
    if (orientation == g_DeviceOrientation) {
        return;
    }
    g_DeviceOrientation = orientation;
    ShellViewController::AttemptRotationToDeviceOrientation();
}

bool IsGeneratingDeviceOrientationNotifications() {
    return g_GeneratingOrientationNotifications;
}
void BeginGeneratingDeviceOrientationNotifications() {
    g_GeneratingOrientationNotifications = true;
}
void EndGeneratingDeviceOrientationNotifications() {
    g_GeneratingOrientationNotifications = false;
}

void SetStatusBarOrientation(int32_t orientation) {
    g_StatusBarOrientation = orientation;
}
int32_t GetStatusBarOrientation() {
    return g_StatusBarOrientation;
}

void SetViewAnimationsEnabled(bool enabled) {
    g_ViewAnimations = enabled;
}
bool AreViewAnimationsEnabled() {
    return g_ViewAnimations;
}

void SetIdleTimerDisabled(bool disabled) {
    g_IdleTimerDisabled = disabled;
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) {
        if (disabled) {
            SDL_DisableScreenSaver();
        } else {
            SDL_EnableScreenSaver();
        }
    }
}
bool IsIdleTimerDisabled() {
    return g_IdleTimerDisabled;
}

void ResetDeviceInterfaceState() {
    g_DeviceOrientation = 3;
    g_GeneratingOrientationNotifications = false;
    g_StatusBarOrientation = 0;
    g_ViewAnimations = true;
    SetIdleTimerDisabled(false);
}
