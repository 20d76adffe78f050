// The Metal device registers itself as the factory of renderer 16.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

const bool gRegistered = [] {
    RegisterGfxDeviceFactory(kGfxRendererMetal, [](int32_t) { return CreateGfxDeviceMetal(); });
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDeviceMetal);
