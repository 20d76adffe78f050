// What the graphics device installs at start-up: the device as the managers and the player see it.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

const bool gRegistered = [] {
    SetGraphicsDeviceHooks({
        &IsGfxDeviceCreated,
        [] { return GetGraphicsCaps().hasSRGBReadWrite; },
        [] { GetRealGfxDevice().BeginPluginEvent(); },
        [] { GetRealGfxDevice().EndPluginEvent(); },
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
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDevice);
