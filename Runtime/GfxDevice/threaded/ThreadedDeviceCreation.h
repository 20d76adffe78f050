#pragma once

#include <cstdint>

class GfxDevice;

// Device creation by flags: bit 4 creates the API device directly; otherwise a client is built (bit 1:
// with a render thread; bit 8: without a real device) and a worker makes the real device behind it.
// Null when no device could be made.
GfxDevice* CreateGfxDeviceForFlagsThreaded(int32_t renderer, uint32_t flags);
