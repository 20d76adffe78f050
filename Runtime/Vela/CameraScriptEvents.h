#pragma once

// The script class "Camera"'s static events, raised by the camera's render sequence.

#include <cstdint>

class Object;

// Invokes "FireOnPreCull", "FireOnPreRender" or "FireOnPostRender" (CameraScriptEvent 0, 1, 2) with the
// camera's script wrapper; nothing while the common classes are not made or the method is missing. A
// script exception is logged and the call returns.
void FireCameraScriptEvent(Object& camera, int32_t event);
