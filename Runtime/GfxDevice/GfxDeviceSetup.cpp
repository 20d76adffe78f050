// The current device, the real device and the creation of the device at start.
#include "Platform/Shell/DeviceServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace {

constexpr int32_t kFactorySlots = 32;

GfxDevice* gDevice = nullptr;
GfxDevice* gRealDevice = nullptr;
// Written by the render thread when it takes the device, read by the client's thread.
std::atomic<ThreadID> gRealDeviceThread{};
int32_t gClientMode = 0;
int32_t gThreadingRequest = 0;
int32_t gChosenInterface = 0;
uint32_t gLastCreateFlags = 0;
GfxDeviceFactory gFactories[kFactorySlots] = {};
GfxDeviceForFlagsFactory gForFlagsFactory = nullptr;
GfxTextureHooks gTextureHooks = {};

} // namespace

void SetGfxDevice(GfxDevice* device) {
    gDevice = device;
}

bool IsGfxDeviceCreated() {
    return gDevice != nullptr;
}

GfxDevice& GetGfxDevice() {
    VESPRIN_ASSERT(gDevice != nullptr, "no graphics device");
    if (gDevice == nullptr) {
        // Kept for the rest of the run; it only absorbs calls.
        static GfxDeviceNull* stand = new GfxDeviceNull();
        return *stand;
    }
    return *gDevice;
}

GfxDevice& GetUncheckedGfxDevice() {
    return GetGfxDevice();
}

GfxDevice& GetRealGfxDevice() {
    return gRealDevice != nullptr ? *gRealDevice : GetGfxDevice();
}

GfxDevice& GetRealGfxDeviceForTextures() {
    return GetRealGfxDevice();
}

bool IsRealGfxDeviceThread() {
    return gRealDevice == nullptr || pthread_equal(gRealDeviceThread.load(), GetCurrentThreadID()) != 0;
}

void SetRealGfxDevice(GfxDevice* device) {
    gRealDevice = device;
    gRealDeviceThread = GetCurrentThreadID();
}

void SetRealGfxDeviceThreadOwnership() {
    gRealDeviceThread = GetCurrentThreadID();
}

void DestroyRealGfxDevice() {
    if (gRealDevice != nullptr) {
        if (gDevice == gRealDevice) {
            gDevice = nullptr;
        }
        gRealDevice->DeleteDevice();
        gRealDevice = nullptr;
    } else if (gDevice != nullptr && gClientMode == 0) {
        // A device made directly (no client in front) is the real one; nothing else would delete it, and
        // the next start-up in this process would make another.
        GfxDevice* device = gDevice;
        gDevice = nullptr;
        device->DeleteDevice();
    }
    if (gDevice == nullptr) {
        TextureIdMap::Cleanup(); // made with the device
    }
}

void SetGfxClientMode(int32_t mode) {
    gClientMode = mode;
}

int32_t GetGfxClientMode() {
    return gClientMode;
}

void RegisterGfxDeviceFactory(int32_t renderer, GfxDeviceFactory factory) {
    if (renderer >= 0 && renderer < kFactorySlots) {
        gFactories[renderer] = factory;
    }
}

GfxDevice* CreateApiGfxDevice(int32_t renderer, bool) {
    if (renderer < 0 || renderer >= kFactorySlots || gFactories[renderer] == nullptr) {
        return nullptr;
    }
    return gFactories[renderer](renderer);
}

void SetCreateGfxDeviceForFlags(GfxDeviceForFlagsFactory factory) {
    gForFlagsFactory = factory;
}

GfxDevice* CreateGfxDeviceForFlags(int32_t renderer, uint32_t flags) {
    if (gForFlagsFactory != nullptr) {
        return gForFlagsFactory(renderer, flags);
    }
    // Without the threaded device only the direct path exists.
    SetGfxClientMode(0);
    if ((flags & kGfxCreateDirect) == 0) {
        return nullptr;
    }
    return CreateApiGfxDevice(renderer, (flags & kGfxCreateApiFlag) != 0);
}

void SetChosenRenderingInterface(int32_t code) {
    gChosenInterface = code;
}

int32_t GetChosenRenderingInterface() {
    return gChosenInterface;
}

uint32_t GetLastGfxCreateFlags() {
    return gLastCreateFlags;
}

GfxDevice* InitializeGfxDevice(uint32_t flags) {
    GetGlobalCallbacks().beforeGraphicsDevice.Invoke();
    gThreadingRequest = 0;
    const uint32_t threaded = gThreadingRequest == 1 || (GetProcessorCount() > 1 && !IsBatchMode() && !IsAutomated() &&
                                                         gThreadingRequest != 2)
                                  ? uint32_t(kGfxCreateThreaded)
                                  : 0u;
    int32_t renderer = kGfxRendererNull;
    switch (gChosenInterface) {
        case 2:
            renderer = kGfxRendererOpenGLES20;
            break;
        case 3:
            renderer = kGfxRendererOpenGLES3x;
            break;
        case 4:
            renderer = kGfxRendererMetal;
            break;
        default:
            break;
    }
    uint32_t createFlags = threaded | kGfxCreateDirect;
    if (gThreadingRequest != 0) {
        switch (renderer) {
            case 0:
            case 1:
            case 2:
            case 6:
            case 12:
            case 13:
            case 14:
            case 18:
            case 20:
                createFlags = threaded;
                break;
            default:
                break;
        }
    }
    createFlags |= flags;
    gLastCreateFlags = createFlags;
    GfxDevice* device = CreateGfxDeviceForFlags(renderer, createFlags);
    if (device == nullptr) {
        return nullptr;
    }
    if ((flags & kGfxCreateDontSetCurrent) == 0) {
        SetGfxDevice(device);
    }
    GetActiveColorSpace();
    FinishGraphicsCapsSetup(GetGraphicsCaps());
    TextureIdMap::Initialize();
    if (gTextureHooks.createRenderTextureMap != nullptr) {
        gTextureHooks.createRenderTextureMap();
    }
    if (gTextureHooks.activateBackBuffer != nullptr) {
        gTextureHooks.activateBackBuffer();
    }
    return device;
}

void SetGfxTextureHooks(const GfxTextureHooks& hooks) {
    gTextureHooks = hooks;
}

const GfxTextureHooks& GetGfxTextureHooks() {
    return gTextureHooks;
}

uint32_t GetDefaultTextureIDForDimension(int32_t dimension) {
    return gTextureHooks.defaultTextureForDimension != nullptr ? gTextureHooks.defaultTextureForDimension(dimension)
                                                               : 0;
}
