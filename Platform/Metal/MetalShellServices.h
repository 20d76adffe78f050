#pragma once

#include "Platform/Metal/Metal.h"

#include <cstdint>

// The Metal half of the platform shell's services, as replaceable functions: the shell installs its
// own; until then there is no Metal (null bundle, device and queue), as on a Linux machine where the
// framework bundle does not load. InstallCpuMetalShellServices puts the CPU form in their place.
struct RenderSurfaceBase;
class GfxDeviceStats;

struct MetalShellServices {
    mtl::Bundle* (*getMetalBundle)();
    mtl::Device* (*getMetalDevice)();
    mtl::CommandQueue* (*getMainDisplayCommandQueue)();
    void (*initMainDisplayRendering)();
    // The main display surface's current colour and depth records (the device's surface records).
    RenderSurfaceBase* (*getMainDisplayColorBuffer)();
    RenderSurfaceBase* (*getMainDisplayDepthBuffer)();
    // The engine's frame statistics at the end of a frame's rendering (not read by the shell).
    void (*presentCallback)(const GfxDeviceStats* stats);
    // Acquires the next drawable of every display and fills the main display's records.
    void (*startFrameRenderingAllDisplays)();
    void (*getScreenSize)(uint32_t* width, uint32_t* height);
};
void SetMetalShellServices(const MetalShellServices& services);
const MetalShellServices& GetMetalShellServices();
// Back to no Metal.
void ResetMetalShellServices();

// The shell's services under their own names (each calls the installed function).
mtl::Bundle* DirevGetMetalBundle();
mtl::Device* DirevGetMetalDevice();
mtl::CommandQueue* DirevGetMainDisplayCommandQueue();
void DirevInitMainDisplayRendering();
RenderSurfaceBase* DirevGetMainDisplayColorBuffer();
RenderSurfaceBase* DirevGetMainDisplayDepthBuffer();
void DirevPresentCallback(const GfxDeviceStats* stats);
void StartFrameRenderingAllDisplays();
void DirevGetScreenSize(uint32_t* width, uint32_t* height);

// Whether the system is at least version 8.1; the shell's entry point sets it, true by default.
extern bool systemAtLeast81;

// The CPU form's main display: a device, its queue, and drawable textures of a chosen size (colour
// BGRA8Unorm, one of three drawables in turn; depth Depth32Float, kept).
class CpuMetalDisplay {
public:
    mtl::Bundle* GetBundle() const { return m_Bundle.Get(); }
    mtl::Device* GetDevice() const { return m_Device.Get(); }
    mtl::CommandQueue* GetQueue() const { return m_Queue.Get(); }
    uint32_t Width() const { return m_Width; }
    uint32_t Height() const { return m_Height; }
    // Null until the display started rendering its first frame.
    mtl::Texture* ColorTexture() const { return m_Drawables[m_Current].Get(); }
    mtl::Texture* DepthTexture() const { return m_Depth.Get(); }
    int32_t InitCount() const { return m_Inits; }
    int32_t FrameStartCount() const { return m_FrameStarts; }
    int32_t PresentCount() const { return m_Presents; }
    const GfxDeviceStats* LastPresentedStats() const { return m_LastStats; }
    // A new size (the view was resized): the screen size changes at once, the drawables and the depth
    // texture at the next frame start.
    void Resize(uint32_t width, uint32_t height);

private:
    friend void InstallCpuMetalShellServices(uint32_t, uint32_t, const char*);
    void StartFrame();
    mtl::Ref<mtl::Bundle> m_Bundle;
    mtl::Ref<mtl::Device> m_Device;
    mtl::Ref<mtl::CommandQueue> m_Queue;
    uint32_t m_Width = 0, m_Height = 0;
    mtl::Ref<mtl::Texture> m_Drawables[3];
    uint32_t m_Current = 0;
    mtl::Ref<mtl::Texture> m_Depth;
    int32_t m_Inits = 0, m_FrameStarts = 0, m_Presents = 0;
    const GfxDeviceStats* m_LastStats = nullptr;
};

// Installs the CPU form as the shell's Metal: a fresh bundle with every class, a device of that name and
// a display of that size. The colour and depth records stay null (the device's layer wraps the
// display's textures in its own records).
void InstallCpuMetalShellServices(uint32_t width, uint32_t height, const char* deviceName = "CPU Metal Device");
// The installed CPU display; null when the CPU form is not installed.
CpuMetalDisplay* GetCpuMetalDisplay();
// Resets the services to no Metal and drops the CPU display.
void UninstallCpuMetalShellServices();
