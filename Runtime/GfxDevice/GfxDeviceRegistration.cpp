// What the graphics device installs at start-up: the device as the managers and the player see it, the
// frame's advance of the dynamic geometry buffers, and the null device as the device of renderer 4, so a
// run without graphics has one.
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

GraphicsDeviceHooks MakeDeviceHooks() {
    GraphicsDeviceHooks hooks{};
    hooks.isDeviceCreated = &IsGfxDeviceCreated;
    hooks.hasSRGBReadWrite = [] { return GetGraphicsCaps().hasSRGBReadWrite; };
    hooks.beginNativeAccess = [] { GetRealGfxDevice().BeginNativeAccess(); };
    hooks.endNativeAccess = [] { GetRealGfxDevice().EndNativeAccess(); };
    hooks.forgetCachedState = [] { WhenCreated(&GfxDevice::ForgetCachedState); };
    hooks.finishRendering = [] { WhenCreated(&GfxDevice::FinishRendering); };
    hooks.presentsAtFrameEnd = [] { return !IsGfxDeviceCreated() || GetGfxDevice().PresentsAtFrameEnd(); };
    hooks.beginFrame = [] { WhenCreated(&GfxDevice::BeginFrame); };
    hooks.endFrame = [] { WhenCreated(&GfxDevice::EndFrame); };
    hooks.isInsideFrame = [] { return IsGfxDeviceCreated() && GetGfxDevice().IsInsideFrame(); };
    hooks.setProjectionFlipY = [](bool flip) { WhenCreated(&GfxDevice::SetProjectionFlipY, flip); };
    hooks.presentFrame = [] { WhenCreated(&GfxDevice::PresentFrame); };
    hooks.resetFrameStats = [] { WhenCreated(&GfxDevice::ResetFrameStats); };
    hooks.isValidState = [] { return WhenCreated(true, &GfxDevice::IsValidState); };
    hooks.handleInvalidState = [] { return WhenCreated(true, &GfxDevice::HandleInvalidState); };
    hooks.asyncUploadTimeSlice = [](int32_t slice, int32_t size) {
        WhenCreated(&GfxDevice::AsyncUploadTimeSlice, slice, size);
    };
    hooks.notifyDynamicVBOFrame = [](uint16_t frame) { WhenCreated(&GfxDevice::NotifyDynamicVBOFrame, frame); };
    hooks.getSRGBWrite = [] { return WhenCreated(false, &GfxDevice::GetSRGBWrite); };
    hooks.setSRGBWrite = [](bool enable) { WhenCreated(&GfxDevice::SetSRGBWrite, enable); };
    hooks.checkGpuSupported = [] {
        return IsGfxDeviceCreated() ? CheckGpuRequirements(GetGraphicsCaps()) : EngineString();
    };
    hooks.setGraphicsJobQueue = &SetGraphicsJobQueue;
    return hooks;
}

const bool gRegistered = [] {
    SetGraphicsDeviceHooks(MakeDeviceHooks());
    PlayerGraphicsHooks graphics = GetPlayerGraphicsHooks();
    graphics.nextDynamicGeometryFrame = [] { return static_cast<uint16_t>(DynamicVBO::AdvanceFrame()); };
    SetPlayerGraphicsHooks(graphics);
    RegisterGfxDeviceFactory(kGfxRendererNull, [](int32_t) -> GfxDevice* { return new GfxDeviceNull(); });
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDevice);
