#include "Runtime/GfxDevice/GfxDevice.h"

#include <cassert>

namespace {
GfxDevice* gDevice = nullptr;
GraphicsCaps gCaps;
} // namespace

GraphicsCaps& GetGraphicsCaps() {
    return gCaps;
}

void SetGfxDevice(GfxDevice* device) {
    gDevice = device;
}

bool IsGfxDeviceCreated() {
    return gDevice != nullptr;
}

GfxDevice& GetGfxDevice() {
    assert(gDevice != nullptr);
    return *gDevice;
}

GfxDevice& GetRealGfxDevice() {
    return GetGfxDevice();
}
