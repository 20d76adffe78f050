#pragma once

// What the layers above the cameras lend culling and the render sequence: the renderers' pending scene
// registrations and the script side's camera events. A null member is a module that is absent and its
// step is skipped.

#include <cstdint>

class Camera;

// The script class "Camera"'s static event methods.
enum CameraScriptEvent : int32_t {
    kCameraScriptPreCull = 0,
    kCameraScriptPreRender = 1,
    kCameraScriptPostRender = 2,
};

struct CameraRenderHooks {
    // Applies the pending renderer scene registrations (and the deferred ones when asked).
    void (*processPendingRendererRefreshes)(bool includeDeferred);
    // Invokes "FireOnPreCull", "FireOnPreRender" or "FireOnPostRender" with the camera's wrapper; present
    // only while the script runtime exists.
    void (*fireCameraScriptEvent)(Camera& camera, int32_t event);
};

void SetCameraRenderHooks(const CameraRenderHooks& hooks);
const CameraRenderHooks& GetCameraRenderHooks();
