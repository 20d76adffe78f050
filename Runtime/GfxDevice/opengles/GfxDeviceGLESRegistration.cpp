// The OpenGL ES device registers itself as the factory of renderers 8, 11 and 17, and the creation of a
// device for flags as the direct path (the threaded arrangement comes with the recording client).
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

GfxDevice* CreateGfxDeviceForFlagsGLES(int32_t renderer, uint32_t flags) {
    SetGfxClientMode(0);
    if ((flags & kGfxCreateDirect) == 0) {
        return nullptr;
    }
    return CreateApiGfxDevice(renderer, (flags & kGfxCreateApiFlag) != 0);
}

const bool gRegistered = [] {
    for (int32_t renderer : {kGfxRendererOpenGLES20, kGfxRendererOpenGLES3x, kGfxRendererOpenGLCore}) {
        RegisterGfxDeviceFactory(renderer, &CreateGfxDeviceGLES);
    }
    SetCreateGfxDeviceForFlags(&CreateGfxDeviceForFlagsGLES);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDeviceGLES);
