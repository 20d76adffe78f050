#include "Runtime/Managers/GraphicsDeviceHooks.h"

namespace {

GraphicsDeviceHooks gHooks{};

} // namespace

void SetGraphicsDeviceHooks(const GraphicsDeviceHooks& hooks) {
    gHooks = hooks;
}

const GraphicsDeviceHooks& GetGraphicsDeviceHooks() {
    return gHooks;
}

bool IsGraphicsDeviceCreated() {
    return gHooks.isDeviceCreated != nullptr && gHooks.isDeviceCreated();
}

bool GraphicsDeviceHasSRGBReadWrite() {
    return gHooks.hasSRGBReadWrite == nullptr || gHooks.hasSRGBReadWrite();
}
