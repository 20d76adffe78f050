#include "Runtime/Player/GraphicsPluginEvents.h"

#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/AdsIdHandler.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <atomic>
#include <map>
#include <vector>

namespace {

using PluginList = std::vector<RenderingPlugin, LabelAllocator<RenderingPlugin, kMemManager>>;
using PluginNames = std::map<EngineString, EngineString, std::less<>,
                             LabelAllocator<std::pair<const EngineString, EngineString>, kMemManager>>;

RuntimeStatic<PluginList> gPlugins(kMemManager, 16, nullptr, nullptr, kCreatedByOwner);
RuntimeStatic<PluginNames> gPluginNames(kMemManager, 16, nullptr, nullptr, kCreatedByOwner);
RuntimeStatic<Mutex> gPluginMutex(kMemManager, 16, nullptr, nullptr, kCreateInInitPass);
std::atomic<int32_t> gRendererType{0};

// A copy, so a plug-in may register while being called.
PluginList Snapshot() {
    Mutex* mutex = gPluginMutex.Get();
    if (mutex != nullptr) {
        mutex->Lock();
    }
    PluginList copy = gPlugins.GetOrCreate();
    if (mutex != nullptr) {
        mutex->Unlock();
    }
    return copy;
}

} // namespace

void NotifyGraphicsDeviceEvent(GfxDevice* device, int32_t rendererType, int32_t event) {
    if (event == kGfxDeviceEventInitialize) {
        gRendererType.store(rendererType, std::memory_order_relaxed);
    }
    GetGlobalCallbacks().graphicsContext.Invoke(event == kGfxDeviceEventShutdown, static_cast<void*>(device));
    for (const RenderingPlugin& plugin : Snapshot()) {
        if (plugin.deviceEvent != nullptr) {
            plugin.deviceEvent(device, rendererType, event);
        }
    }
}

void NotifyRenderEvent(int32_t eventID) {
    if (!IsGraphicsDeviceCreated()) {
        return;
    }
    const GraphicsDeviceHooks& device = GetGraphicsDeviceHooks();
    for (const RenderingPlugin& plugin : Snapshot()) {
        if (plugin.renderEvent != nullptr) {
            if (device.beginNativeAccess != nullptr) {
                device.beginNativeAccess();
            }
            plugin.renderEvent(eventID);
            if (device.endNativeAccess != nullptr) {
                device.endNativeAccess();
            }
        }
    }
}

void ForEachRenderingPlugin(void (*function)(const RenderingPlugin& plugin, void* context), void* context) {
    for (const RenderingPlugin& plugin : Snapshot()) {
        function(plugin, context);
    }
}

int32_t GetCurrentRendererType() {
    return gRendererType.load(std::memory_order_relaxed);
}

void RegisterRenderingPlugin(const char* name, const char* path, const RenderingPlugin& plugin) {
    Mutex* mutex = gPluginMutex.Get();
    if (mutex != nullptr) {
        mutex->Lock();
    }
    gPlugins.GetOrCreate().push_back(plugin);
    gPluginNames.GetOrCreate()[EngineString(name)] = EngineString(path);
    if (mutex != nullptr) {
        mutex->Unlock();
    }
}

void ClearRenderingPlugins() {
    Mutex* mutex = gPluginMutex.Get();
    if (mutex != nullptr) {
        mutex->Lock();
    }
    gPlugins.GetOrCreate().clear();
    gPluginNames.GetOrCreate().clear();
    if (mutex != nullptr) {
        mutex->Unlock();
    }
}
