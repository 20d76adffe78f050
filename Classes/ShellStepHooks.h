#pragma once

#include <cstdint>

class ShellView;

// The launch, start and frame steps that belong to the game view, the view controllers, the display
// surfaces, the splash screen, the sensors, the keyboard and the notification stores. Each member may
// be null: its step is then skipped. Those parts install their members at start-up.
struct ShellStepHooks {
    // Launch.
    void (*handLocalNotification)(const void* notification);
    void (*handRemoteNotification)(const void* notification);
    void (*handDeviceToken)(const void* token);
    void (*handRegistrationError)(const void* error);
    bool (*isGeneratingDeviceOrientationNotifications)();
    void (*beginGeneratingDeviceOrientationNotifications)();
    void (*setAutorotationMask)(int32_t mask);
    void (*requestOrientation)(int32_t orientation);
    void (*initializeForAPI)(int32_t api);
    void (*createDirevView)();
    void (*initializeDisplayManager)(); // the display manager, its main display with the window and view
    void (*createUI)();
    void (*initializeKeyboard)();
    // Graphics start and the first scene.
    void (*initRenderingGLES)();
    void (*initRenderingMTL)();
    void (*mainDisplayInited)(); // the render plug-in delegate's notice
    void (*recreateGLESSurface)();
    void (*setScreenshotAllowed)(bool allowed);
    void (*startMotionSensors)();
    void (*stopMotionSensors)();
    void (*resetInputStores)(int32_t inputFrame);
    void (*updateDisplayListInDirev)();
    void (*showGameUI)(); // the view side: splash screen off, game view installed
    // Frames.
    void (*checkOrientationRequest)();
    void (*recreateGLESSurfaceIfNeeded)();
    void (*showKeyboard)();
    void (*beginFrameContext)(); // the main display surface's context current until endFrameContext
    void (*endFrameContext)();
    void (*updateMotionSensors)();
    void (*advanceTouchFrame)();
    void (*beginDisplayFrame)();
    void (*endFrameRendering)();
    void (*commitFrameCommandBuffer)();
    void (*presentDisplays)();
    bool (*isIgnoringInteractionEvents)();
    // Deactivation: a snapshot of the root view (owned by the caller), or null.
    ShellView* (*createSnapshotView)();
};
void SetShellStepHooks(const ShellStepHooks& hooks);
const ShellStepHooks& GetShellStepHooks();
