#pragma once

#include "Platform/Metal/MetalShellServices.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/RenderSurfaceMetal.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace TestSupport {

// The main display's colour and depth records as the shell keeps them: the CPU display's drawable
// textures wrapped in the device's surface records, refreshed at every frame start.
struct CpuDisplayRecords {
    static inline RenderSurfaceMetal color{};
    static inline RenderSurfaceMetal depth{};
    static inline void (*startFrame)() = nullptr;

    static void Refresh() {
        CpuMetalDisplay* display = GetCpuMetalDisplay();
        for (RenderSurfaceMetal* record : {&color, &depth}) {
            const bool isColor = record == &color;
            record->width = int32_t(display->Width());
            record->height = int32_t(display->Height());
            record->samples = 1;
            record->dim = 2;
            record->colorSurface = isColor ? 1 : 0;
            record->backBuffer = 1;
            AssignRetained(record->texture, isColor ? display->ColorTexture() : display->DepthTexture());
        }
    }
    static void Release() {
        for (RenderSurfaceMetal* record : {&color, &depth}) {
            AssignRetained(record->texture, nullptr);
            AssignRetained(record->secondTexture, nullptr);
            std::memset(static_cast<void*>(record), 0, sizeof(RenderSurfaceMetal));
        }
    }
};

// Installs the CPU form of Metal as the shell's (a display of width x height), makes the Metal device
// through the renderer's factory and makes it current; undoes all of it at the end.
class MetalDevice {
public:
    explicit MetalDevice(uint32_t width = 200, uint32_t height = 400, bool create = true) {
        RunStaticInitializers();
        GetGraphicsCaps() = GraphicsCaps();
        InstallCpuMetalShellServices(width, height, "CPU Test GPU");
        MetalShellServices services = GetMetalShellServices();
        CpuDisplayRecords::startFrame = services.startFrameRenderingAllDisplays;
        services.startFrameRenderingAllDisplays = [] {
            CpuDisplayRecords::startFrame();
            CpuDisplayRecords::Refresh();
        };
        services.getMainDisplayColorBuffer = [] { return static_cast<RenderSurfaceBase*>(&CpuDisplayRecords::color); };
        services.getMainDisplayDepthBuffer = [] { return static_cast<RenderSurfaceBase*>(&CpuDisplayRecords::depth); };
        SetMetalShellServices(services);
        // The shell made its surfaces before the first frame.
        CpuDisplayRecords::startFrame();
        CpuDisplayRecords::Refresh();
        if (create) {
            Create();
        }
    }
    ~MetalDevice() {
        Destroy();
        for (RenderSurfaceMetal* surface : m_Surfaces) {
            AssignRetained(surface->texture, nullptr);
            AssignRetained(surface->secondTexture, nullptr);
            delete surface;
        }
        CpuDisplayRecords::Release();
        UninstallCpuMetalShellServices();
        GetGraphicsCaps() = GraphicsCaps();
        systemAtLeast81 = true;
    }
    MetalDevice(const MetalDevice&) = delete;
    MetalDevice& operator=(const MetalDevice&) = delete;

    void Create() {
        m_Device = CreateGfxDeviceForFlags(kGfxRendererMetal, kGfxCreateDirect);
        if (m_Device != nullptr) {
            SetGfxDevice(m_Device);
        }
    }
    void Destroy() {
        if (m_Device != nullptr) {
            SetGfxDevice(nullptr);
            m_Device->DeleteDevice();
            m_Device = nullptr;
        }
    }

    bool IsCreated() const { return m_Device != nullptr; }
    GfxDeviceMetal& operator*() const { return static_cast<GfxDeviceMetal&>(*m_Device); }
    GfxDeviceMetal* operator->() const { return static_cast<GfxDeviceMetal*>(m_Device); }
    mtl::Device& Gpu() const { return *GetCpuMetalDisplay()->GetDevice(); }
    mtl::CallRecord& Calls() const { return Gpu().Calls(); }
    CpuMetalDisplay& Display() const { return *GetCpuMetalDisplay(); }

    // The shell's start of a frame: the device's frame opened with the display's records, then the
    // engine's BeginFrame, which takes the next drawable.
    void StartFrame() {
        MetalBeginFrame(&CpuDisplayRecords::color, &CpuDisplayRecords::depth);
        (**this).BeginFrame();
    }
    // The shell's end of a frame: present, end, commit.
    void FinishFrame() {
        (**this).EndFrame();
        (**this).PresentFrame();
        mtl::Ref<mtl::CommandBuffer> buffer = MetalEndFrame();
        if (buffer) {
            buffer->Commit();
        }
    }

    mtl::Ref<mtl::Texture> MakeTexture(mtl::PixelFormat format, uint32_t width, uint32_t height, uint32_t levels = 1,
                                       uint32_t samples = 1) const {
        auto descriptor = mtl::Ref<mtl::TextureDescriptor>::Adopt(new mtl::TextureDescriptor());
        descriptor->pixelFormat = format;
        descriptor->width = width;
        descriptor->height = height;
        descriptor->mipmapLevelCount = levels;
        descriptor->sampleCount = samples;
        descriptor->textureType = samples > 1 ? mtl::kTextureType2DMultisample : mtl::kTextureType2D;
        return Gpu().NewTextureWithDescriptor(descriptor.Get());
    }
    // A render texture's surface as the device's surfaces will make it: the texture, and the resolve
    // texture of a multisampled colour surface or the stencil texture of a depth surface.
    RenderSurfaceMetal* MakeSurface(bool color, int32_t width, int32_t height, int32_t samples = 1, uint32_t flags = 0,
                                    uint32_t levels = 1, bool withStencil = false) {
        auto* surface = new RenderSurfaceMetal{};
        surface->width = width;
        surface->height = height;
        surface->samples = samples;
        surface->flags = flags;
        surface->dim = 2;
        surface->colorSurface = color ? 1 : 0;
        const mtl::PixelFormat format = color ? mtl::kPixelFormatRGBA8Unorm : mtl::kPixelFormatDepth32Float;
        mtl::Ref<mtl::Texture> texture =
            MakeTexture(format, uint32_t(width), uint32_t(height), levels, uint32_t(samples));
        AssignRetained(surface->texture, texture.Get());
        if (color && samples > 1) {
            AssignRetained(surface->secondTexture, MakeTexture(format, uint32_t(width), uint32_t(height)).Get());
        } else if (!color && withStencil) {
            AssignRetained(surface->secondTexture,
                           MakeTexture(mtl::kPixelFormatStencil8, uint32_t(width), uint32_t(height)).Get());
        }
        m_Surfaces.push_back(surface);
        return surface;
    }

private:
    GfxDevice* m_Device = nullptr;
    std::vector<RenderSurfaceMetal*> m_Surfaces;
};

// A render-target setup of one colour surface and a depth surface.
inline RenderTargetSetup MetalTargets(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t mipLevel = 0) {
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.depth = depth;
    setup.colorCount = color != nullptr ? 1 : 0;
    setup.mipLevel = mipLevel;
    return setup;
}

} // namespace TestSupport
