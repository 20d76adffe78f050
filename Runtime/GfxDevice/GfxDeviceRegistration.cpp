// What the graphics device installs at start-up: the device as the managers and the player see it, and
// the null device as the device of renderer 4, so a run without graphics has one.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

const bool gRegistered = [] {
    SetGraphicsDeviceHooks({
        &IsGfxDeviceCreated,
        [] { return GetGraphicsCaps().hasSRGBReadWrite; },
        [] { GetRealGfxDevice().BeginNativeAccess(); },
        [] { GetRealGfxDevice().EndNativeAccess(); },
        [] {
            if (IsGfxDeviceCreated()) {
                GetGfxDevice().ForgetCachedState();
            }
        },
        [] {
            if (IsGfxDeviceCreated()) {
                GetGfxDevice().FinishRendering();
            }
        },
    });
    RegisterGfxDeviceFactory(kGfxRendererNull, [](int32_t) -> GfxDevice* { return new GfxDeviceNull(); });
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDevice);
