#pragma once

#include <cstdint>

class GfxDevice;

// Device events as native rendering plug-ins see them.
enum GfxDeviceEventType : int32_t {
    kGfxDeviceEventInitialize = 0,
    kGfxDeviceEventShutdown = 1,
};

// One native rendering plug-in; either function may be null.
struct RenderingPlugin {
    void (*deviceEvent)(GfxDevice* device, int32_t rendererType, int32_t event);
    void (*renderEvent)(int32_t eventID);
};

// The device was set up (0) or is going away (1): stores the renderer type on set-up, fires the
// graphics-context callbacks and tells every plug-in.
void NotifyGraphicsDeviceEvent(GfxDevice* device, int32_t rendererType, int32_t event);
// Runs a numbered render event in every plug-in, bracketed by the device; nothing without a device.
void NotifyRenderEvent(int32_t eventID);
// The renderer type of the last set-up event.
int32_t GetCurrentRendererType();

// The plug-in registry; no plug-in is registered in this player, tests add their own.
void RegisterRenderingPlugin(const char* name, const char* path, const RenderingPlugin& plugin);
void ClearRenderingPlugins();
// Calls function with each registered plug-in (a copy of the list, so a plug-in may register meanwhile).
void ForEachRenderingPlugin(void (*function)(const RenderingPlugin& plugin, void* context), void* context);
