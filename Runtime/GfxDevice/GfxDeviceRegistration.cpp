// What the graphics device installs at start-up: the device as the managers and the player see it, and
// the null device as the device of renderer 4, so a run without graphics has one.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

// The frame's device calls answer as no device would while none exists.
template <typename Result, typename... Args>
Result WhenCreated(Result absent, Result (GfxDevice::*operation)(Args...), Args... args) {
    return IsGfxDeviceCreated() ? (GetGfxDevice().*operation)(args...) : absent;
}
template <typename... Args>
void WhenCreated(void (GfxDevice::*operation)(Args...), Args... args) {
    if (IsGfxDeviceCreated()) {
        (GetGfxDevice().*operation)(args...);
    }
}

const PlayerDeviceHooks kPlayerDeviceHooks{
    [] { return !IsGfxDeviceCreated() || GetGfxDevice().PresentsAtFrameEnd(); },
    [] { WhenCreated(&GfxDevice::BeginFrame); },
    [] { WhenCreated(&GfxDevice::EndFrame); },
    [] { return IsGfxDeviceCreated() && GetGfxDevice().IsInsideFrame(); },
    [](bool flip) { WhenCreated(&GfxDevice::SetProjectionFlipY, flip); },
    [] { WhenCreated(&GfxDevice::PresentFrame); },
    [] { WhenCreated(&GfxDevice::ResetFrameStats); },
    [] { return WhenCreated(true, &GfxDevice::IsValidState); },
    [] { return WhenCreated(true, &GfxDevice::HandleInvalidState); },
    [](int32_t slice, int32_t size) { WhenCreated(&GfxDevice::AsyncUploadTimeSlice, slice, size); },
    [](uint16_t frame) { WhenCreated(&GfxDevice::NotifyDynamicVBOFrame, frame); },
    [] { return WhenCreated(false, &GfxDevice::GetSRGBWrite); },
    [](bool enable) { WhenCreated(&GfxDevice::SetSRGBWrite, enable); },
    [] { WhenCreated(&GfxDevice::FinishRendering); },
    [] { return IsGfxDeviceCreated() ? CheckGpuRequirements(GetGraphicsCaps()) : EngineString(); },
    nullptr,
};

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
    SetPlayerDeviceHooks(kPlayerDeviceHooks);
    RegisterGfxDeviceFactory(kGfxRendererNull, [](int32_t) -> GfxDevice* { return new GfxDeviceNull(); });
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDevice);
