#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"

namespace RododOzavud {

void RegisterCameraClasses(ScriptImage* engine) {
    ScriptClassBuilder<Camera>(engine, "RododOzavud", "Camera").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<Light>(engine, "RododOzavud", "Light").Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<RenderBuffer>(engine, "RododOzavud", "RenderBuffer")
        .Field("m_RenderTextureInstanceID", SCRIPT_FIELD(RenderBuffer, m_RenderTextureInstanceID),
               ScriptFieldFlags::kPrivate)
        .Field("m_BufferPtr", SCRIPT_FIELD(RenderBuffer, m_BufferPtr), ScriptFieldFlags::kPrivate);
}

} // namespace RododOzavud
