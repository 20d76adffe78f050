// The threaded device installs device creation by flags: the direct path and the client with its worker.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/ThreadedDeviceCreation.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {
const bool gRegistered = [] {
    SetCreateGfxDeviceForFlags(&CreateGfxDeviceForFlagsThreaded);
    return true;
}();
} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_GfxDeviceThreaded);
