#include "Platform/Metal/MetalShellServices.h"

#include <memory>
#include <string>

bool systemAtLeast81 = true;

namespace {

MetalShellServices NoMetal() {
    MetalShellServices services{};
    services.getMetalBundle = [] { return static_cast<mtl::Bundle*>(nullptr); };
    services.getMetalDevice = [] { return static_cast<mtl::Device*>(nullptr); };
    services.getMainDisplayCommandQueue = [] { return static_cast<mtl::CommandQueue*>(nullptr); };
    services.initMainDisplayRendering = [] {};
    services.getMainDisplayColorBuffer = [] { return static_cast<RenderSurfaceBase*>(nullptr); };
    services.getMainDisplayDepthBuffer = [] { return static_cast<RenderSurfaceBase*>(nullptr); };
    services.presentCallback = [](const GfxDeviceStats*) {};
    services.startFrameRenderingAllDisplays = [] {};
    services.getScreenSize = [](uint32_t* width, uint32_t* height) {
        *width = 0;
        *height = 0;
    };
    return services;
}

MetalShellServices gServices = NoMetal();
std::unique_ptr<CpuMetalDisplay> gCpuDisplay;

} // namespace

void SetMetalShellServices(const MetalShellServices& services) {
    gServices = services;
}

const MetalShellServices& GetMetalShellServices() {
    return gServices;
}

void ResetMetalShellServices() {
    gServices = NoMetal();
}

mtl::Bundle* DirevGetMetalBundle() {
    return gServices.getMetalBundle();
}
mtl::Device* DirevGetMetalDevice() {
    return gServices.getMetalDevice();
}
mtl::CommandQueue* DirevGetMainDisplayCommandQueue() {
    return gServices.getMainDisplayCommandQueue();
}
void DirevInitMainDisplayRendering() {
    gServices.initMainDisplayRendering();
}
RenderSurfaceBase* DirevGetMainDisplayColorBuffer() {
    return gServices.getMainDisplayColorBuffer();
}
RenderSurfaceBase* DirevGetMainDisplayDepthBuffer() {
    return gServices.getMainDisplayDepthBuffer();
}
void DirevPresentCallback(const GfxDeviceStats* stats) {
    gServices.presentCallback(stats);
}
void StartFrameRenderingAllDisplays() {
    gServices.startFrameRenderingAllDisplays();
}
void DirevGetScreenSize(uint32_t* width, uint32_t* height) {
    gServices.getScreenSize(width, height);
}

void CpuMetalDisplay::StartFrame() {
    ++m_FrameStarts;
    m_Current = (m_Current + 1) % 3;
    mtl::Ref<mtl::Texture>& drawable = m_Drawables[m_Current];
    if (!drawable) {
        auto descriptor = mtl::Ref<mtl::TextureDescriptor>::Adopt(new mtl::TextureDescriptor());
        descriptor->pixelFormat = mtl::kPixelFormatBGRA8Unorm;
        descriptor->width = m_Width;
        descriptor->height = m_Height;
        drawable = m_Device->NewTextureWithDescriptor(descriptor.Get());
        if (drawable) {
            drawable->SetLabel("Drawable_" + std::to_string(m_Current));
        }
    }
    if (!m_Depth) {
        auto descriptor = mtl::Ref<mtl::TextureDescriptor>::Adopt(new mtl::TextureDescriptor());
        descriptor->pixelFormat = mtl::kPixelFormatDepth32Float;
        descriptor->width = m_Width;
        descriptor->height = m_Height;
        m_Depth = m_Device->NewTextureWithDescriptor(descriptor.Get());
        if (m_Depth) {
            m_Depth->SetLabel("DisplayDepth");
        }
    }
}

void CpuMetalDisplay::Resize(uint32_t width, uint32_t height) {
    m_Width = width;
    m_Height = height;
    for (mtl::Ref<mtl::Texture>& drawable : m_Drawables) {
        drawable.Reset();
    }
    m_Depth.Reset();
}

void InstallCpuMetalShellServices(uint32_t width, uint32_t height, const char* deviceName) {
    gCpuDisplay = std::make_unique<CpuMetalDisplay>();
    CpuMetalDisplay& display = *gCpuDisplay;
    display.m_Bundle = mtl::Bundle::CreateCpuBundle();
    display.m_Device = mtl::Device::CreateCpuDevice(deviceName);
    display.m_Queue = display.m_Device->NewCommandQueue();
    display.m_Width = width;
    display.m_Height = height;

    MetalShellServices services = NoMetal();
    services.getMetalBundle = [] { return gCpuDisplay->GetBundle(); };
    services.getMetalDevice = [] { return gCpuDisplay->GetDevice(); };
    services.getMainDisplayCommandQueue = [] { return gCpuDisplay->GetQueue(); };
    services.initMainDisplayRendering = [] { ++gCpuDisplay->m_Inits; };
    services.presentCallback = [](const GfxDeviceStats* stats) {
        ++gCpuDisplay->m_Presents;
        gCpuDisplay->m_LastStats = stats;
    };
    services.startFrameRenderingAllDisplays = [] { gCpuDisplay->StartFrame(); };
    services.getScreenSize = [](uint32_t* w, uint32_t* h) {
        *w = gCpuDisplay->Width();
        *h = gCpuDisplay->Height();
    };
    gServices = services;
}

CpuMetalDisplay* GetCpuMetalDisplay() {
    return gCpuDisplay.get();
}

void UninstallCpuMetalShellServices() {
    gServices = NoMetal();
    gCpuDisplay.reset();
}
