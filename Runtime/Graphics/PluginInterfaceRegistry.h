#pragma once

// The interfaces native plug-ins reach engine services through, keyed by 128-bit identifiers, and the
// one the engine registers: the graphics interface (the active renderer and the device-event callbacks).
// Main thread.

#include <cstdint>

struct PluginInterfaceGUID {
    uint64_t high;
    uint64_t low;
};

inline bool operator<(const PluginInterfaceGUID& a, const PluginInterfaceGUID& b) {
    return a.high != b.high ? a.high < b.high : a.low < b.low;
}

// What a plug-in is handed: the registry's two entry points.
struct PluginInterfaces {
    void* (*GetInterface)(PluginInterfaceGUID guid);                // null for an unknown identifier
    void (*RegisterInterface)(PluginInterfaceGUID guid, void* ptr); // the first registration is kept
};

// The device-event callbacks fired by NotifyGraphicsDeviceEvent: (released, device).
using GraphicsDeviceEventCallback = void (*)(bool released, void* context);

// Registered under kGraphicsPluginInterfaceGUID.
struct GraphicsPluginInterface {
    int32_t (*GetRenderer)();                                                    // 0 before the device is set up
    void (*RegisterDeviceEventCallback)(GraphicsDeviceEventCallback callback);   // 64 at most
    void (*UnregisterDeviceEventCallback)(GraphicsDeviceEventCallback callback); // its first occurrence
};

inline constexpr PluginInterfaceGUID kGraphicsPluginInterfaceGUID = {0x7CBA0A9CA4DDB544ULL, 0x8C5AD4926EB17B11ULL};

class PluginInterfaceRegistry {
public:
    static void* GetInterface(PluginInterfaceGUID guid);
    static void RegisterInterface(PluginInterfaceGUID guid, void* ptr);
};

// Valid from static initialisation to runtime clean-up.
PluginInterfaces* GetPluginInterfaceRegistry();
GraphicsPluginInterface& GetGraphicsPluginInterface();
