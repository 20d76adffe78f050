#pragma once

#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTableCamera.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include <type_traits>

struct Vector3f;

// The engine halves of Camera: every row of VESPRIN_INTERNAL_CALLS_Camera (InternalCallTableCamera.h)
// declared here with its row's signature. Instance calls and the INTERNAL_CALL_ forms raise
// System.NullReferenceException for a null or destroyed camera; the command-buffer calls raise
// System.ArgumentException for an event outside 0-22. The ray casts answer null without a physics module.
namespace CameraBindings {

#define VESPRIN_DECLARE_CAMERA_BINDING(Id, OwnerType, Method, Kind, Binding, ...)                                      \
    std::type_identity_t<__VA_ARGS__> Method;
VESPRIN_INTERNAL_CALLS_Camera(VESPRIN_DECLARE_CAMERA_BINDING)
#undef VESPRIN_DECLARE_CAMERA_BINDING

} // namespace CameraBindings
