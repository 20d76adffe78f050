#include "Runtime/Graphics/PluginInterfaceRegistry.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Player/GraphicsPluginEvents.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <map>
#include <new>

namespace {

using InterfaceMap = std::map<PluginInterfaceGUID, void*, std::less<>,
                              LabelAllocator<std::pair<const PluginInterfaceGUID, void*>, kMemPermanent>>;

InterfaceMap* gInterfaces = nullptr;
// Set by the clean-up: static initialisers run once per process, so a later start-up in the same process
// gets the engine's interface back when the registry is made again.
bool gReRegisterEngineInterfaces = false;
PluginInterfaces gEntryPoints = {&PluginInterfaceRegistry::GetInterface, &PluginInterfaceRegistry::RegisterInterface};

void RegisterDeviceEventCallback(GraphicsDeviceEventCallback callback) {
    CallbackArray_Register(GetGlobalCallbacks().graphicsContext, callback);
}

void UnregisterDeviceEventCallback(GraphicsDeviceEventCallback callback) {
    CallbackArray_Unregister(GetGlobalCallbacks().graphicsContext, callback);
}

GraphicsPluginInterface gGraphicsInterface = {&GetCurrentRendererType, &RegisterDeviceEventCallback,
                                              &UnregisterDeviceEventCallback};

void CreateRegistry(void*) {
    if (gInterfaces != nullptr) {
        return;
    }
    gInterfaces =
        new (EngineAllocate(sizeof(InterfaceMap), kMemPermanent, alignof(InterfaceMap), "", __LINE__)) InterfaceMap();
    if (gReRegisterEngineInterfaces) {
        gReRegisterEngineInterfaces = false;
        gInterfaces->emplace(kGraphicsPluginInterfaceGUID, &gGraphicsInterface);
    }
}

void DestroyRegistry(void*) {
    if (gInterfaces != nullptr) {
        gInterfaces->~InterfaceMap();
        EngineFree(gInterfaces, kMemPermanent);
        gInterfaces = nullptr;
        gReRegisterEngineInterfaces = true;
    }
}

// The registry before every other registration, the graphics interface right after it.
const StaticInitCallbackRegistrar gRegistry(&CreateRegistry, &DestroyRegistry, -1000);
const StaticInitCallbackRegistrar gGraphicsInterfaceRegistrar(
    [](void*) { PluginInterfaceRegistry::RegisterInterface(kGraphicsPluginInterfaceGUID, &gGraphicsInterface); },
    nullptr, -999);

} // namespace

extern "C" const int VesprinPluginInterfaceRegistration = 0;

void* PluginInterfaceRegistry::GetInterface(PluginInterfaceGUID guid) {
    CreateRegistry(nullptr);
    auto found = gInterfaces->find(guid);
    return found == gInterfaces->end() ? nullptr : found->second;
}

void PluginInterfaceRegistry::RegisterInterface(PluginInterfaceGUID guid, void* ptr) {
    CreateRegistry(nullptr);
    gInterfaces->emplace(guid, ptr);
}

PluginInterfaces* GetPluginInterfaceRegistry() {
    return &gEntryPoints;
}

GraphicsPluginInterface& GetGraphicsPluginInterface() {
    return gGraphicsInterface;
}
