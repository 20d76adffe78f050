#include "Runtime/GfxDevice/GfxDevice.h"

#include "Runtime/Logging/Assert.h"

namespace {
GfxDevice* gDevice = nullptr;
GraphicsCaps gCaps;

// Stands in when a caller asks for the device before one exists: what it is told is dropped.
class NullGfxDevice final : public GfxDevice {
public:
    void SetTextureParams(int32_t, int32_t, int32_t, int32_t, int32_t, float, bool, bool, int32_t) override {}
};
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
    VESPRIN_ASSERT(gDevice != nullptr, "no graphics device");
    if (gDevice == nullptr) {
        static NullGfxDevice nullDevice;
        return nullDevice;
    }
    return *gDevice;
}

GfxDevice& GetRealGfxDevice() {
    return GetGfxDevice();
}
