#include "Runtime/GfxDevice/threaded/ThreadedDeviceCreation.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/StringUtility.h"

namespace {
constexpr uint32_t kGfxCreateNoOwnThread = 0x10;
} // namespace

GfxDevice* CreateGfxDeviceForFlagsThreaded(int32_t renderer, uint32_t flags) {
    if ((flags & kGfxCreateDirect) != 0) {
        SetGfxClientMode(0);
        return CreateApiGfxDevice(renderer, (flags & kGfxCreateApiFlag) != 0);
    }
    const bool threaded = (flags & kGfxCreateThreaded) != 0;
    if ((flags & kGfxCreateDontSetCurrent) != 0 && (flags & kGfxCreateNoWorker) == 0) {
        // A client without a worker in front of a worker that makes a real device: nothing would read
        // its stream.
        ReportError(
            FormatString("GfxDevice: creation flags 0x%x ask for a real device without a worker", flags).c_str());
        return nullptr;
    }
    LogToConsoleF("GfxDevice: creating device client; threaded=%i\n", threaded ? 1 : 0);
    SetGfxClientMode(threaded ? 1 : 2);
    auto* client = new GfxDeviceClient(threaded, flags);
    if ((flags & kGfxCreateNoWorker) != 0) {
        client->SetDeviceValue(1);
        return client;
    }
    GfxDevice* real = client->GetWorker()->StartThread(renderer, threaded && (flags & kGfxCreateNoOwnThread) == 0,
                                                       (flags & kGfxCreateApiFlag) != 0);
    if (real == nullptr) {
        SetGfxClientMode(0);
        delete client;
        return nullptr;
    }
    client->AttachRealDevice(real);
    return client;
}
