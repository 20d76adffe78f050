// The OpenGL ES device registers itself as the factory of renderers 8, 11 and 17; device creation by
// flags reaches it through CreateApiGfxDevice.
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

const bool gRegistered = [] {
    for (int32_t renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore}) {
        RegisterGfxDeviceFactory(renderer, &CreateGfxDeviceGLES);
    }
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDeviceGLES);
