#pragma once

// The script classes of cameras, lights and command buffers as the engine makes and reads them: the
// wrappers the bindings hand out, and the render-buffer handle that names a camera's target surfaces.
// Their script-facing members come with the graphics script API.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"

#include <cstdint>

class ScriptImage;

namespace RododOzavud {

class Camera final : public Behaviour {
    SCRIPT_OBJECT(Camera, Behaviour)
};

class Light final : public Behaviour {
    SCRIPT_OBJECT(Light, Behaviour)
};

// A colour or depth surface of a render texture or of the screen: the owning render texture (0 for the
// screen) and the device surface (null for the screen's).
struct RenderBuffer {
    int32_t m_RenderTextureInstanceID = 0;
    void* m_BufferPtr = nullptr;
};

void RegisterCameraClasses(ScriptImage* engine);

} // namespace RododOzavud
