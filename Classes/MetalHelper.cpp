// The Metal side of the display surfaces: the layer's configuration, the separate and multisample
// targets, the depth and stencil textures, the engine handles over them (the drawable is attached each
// frame), and the frame start, capture, final blit and present.
#include "Classes/CVTextureCache.h"
#include "Classes/DirevAppController.h"
#include "Classes/DisplayManager.h"
#include "Classes/DisplaySurface.h"
#include "Classes/DisplaySurfaceInternal.h"
#include "Platform/Metal/MetalShellServices.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalContext.h"
#include "Runtime/GfxDevice/metal/MetalFinalBlit.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"

namespace {

MetalExternalSurfaceDesc TargetDesc(const DirevDisplaySurfaceBase* surface) {
    MetalExternalSurfaceDesc desc;
    desc.width = static_cast<int32_t>(surface->targetWidth);
    desc.height = static_cast<int32_t>(surface->targetHeight);
    desc.samples = surface->sampleCount;
    desc.backBuffer = true;
    return desc;
}

MetalExternalSurfaceDesc SystemDesc(const DirevDisplaySurfaceBase* surface) {
    MetalExternalSurfaceDesc desc;
    desc.width = static_cast<int32_t>(surface->systemWidth);
    desc.height = static_cast<int32_t>(surface->systemHeight);
    desc.backBuffer = true;
    return desc;
}

// A handle over the shell's texture (with a resolve or stencil texture), or a texture-less placeholder.
RenderSurfaceBase* WrapMetalSurface(RenderSurfaceBase* existing, bool color, mtl::Texture* texture,
                                    mtl::Texture* second, const MetalExternalSurfaceDesc& desc) {
    if (texture == nullptr) {
        RenderSurfaceBase* handle =
            MetalSetupExternalSurface(existing, color, 2, 0, mtl::kPixelFormatInvalid, kSurfaceMetalTextureless, desc);
        if (handle != nullptr) {
            auto* metal = static_cast<RenderSurfaceMetal*>(handle);
            AssignRetained(metal->texture, nullptr);
            AssignRetained(metal->secondTexture, nullptr);
        }
        return handle;
    }
    const uint32_t id = MetalRegisterExternalTexture(existing, texture);
    RenderSurfaceBase* handle = MetalSetupExternalSurface(existing, color, 2, id, texture->GetPixelFormat(), 0, desc);
    if (handle != nullptr) {
        handle->colorSurface = color ? 1 : 0;
        auto* metal = static_cast<RenderSurfaceMetal*>(handle);
        AssignRetained(metal->texture, texture);
        AssignRetained(metal->secondTexture, second);
    }
    return handle;
}

mtl::Ref<mtl::Texture> NewTexture(mtl::Device* device, mtl::TextureType type, mtl::PixelFormat format, uint32_t width,
                                  uint32_t height, int32_t samples) {
    // Looked up once in the bundle loaded at start-up (again only for another bundle).
    static const mtl::Bundle* s_Bundle = nullptr;
    static const mtl::Class* s_DescriptorClass = nullptr;
    if (s_Bundle != DirevGetMetalBundle()) {
        s_Bundle = DirevGetMetalBundle();
        s_DescriptorClass = s_Bundle != nullptr ? s_Bundle->ClassNamed("MTLTextureDescriptor") : nullptr;
    }
    if (device == nullptr || s_DescriptorClass == nullptr) {
        return nullptr;
    }
    mtl::Ref<mtl::TextureDescriptor> descriptor = mtl::New<mtl::TextureDescriptor>(s_DescriptorClass);
    if (!descriptor) {
        return nullptr;
    }
    descriptor->textureType = type;
    descriptor->pixelFormat = format;
    descriptor->width = width;
    descriptor->height = height;
    descriptor->depth = 1;
    descriptor->arrayLength = 1;
    descriptor->mipmapLevelCount = 1;
    descriptor->sampleCount = samples > 1 ? static_cast<uint32_t>(samples) : 1u;
    return device->NewTextureWithDescriptor(descriptor.Get());
}

void ReleaseHandle(RenderSurfaceBase*& handle) {
    if (handle == nullptr) {
        return;
    }
    auto* metal = static_cast<RenderSurfaceMetal*>(handle);
    AssignRetained(metal->texture, nullptr);
    AssignRetained(metal->secondTexture, nullptr);
    if (handle->textureID != 0) {
        UnregisterMetalTexture(handle->textureID);
    }
    if (IsGfxDeviceCreated()) {
        GetRealGfxDevice().FreeRenderSurface(handle);
    }
    handle = nullptr;
}

// One colour attachment, mip level 0, no cube face.
RenderTargetSetup OneTargetSetup(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    RenderTargetSetup setup;
    setup.color[0] = color;
    setup.colorCount = 1;
    setup.depth = depth;
    setup.mipLevel = 0;
    setup.cubemapFace = -1;
    return setup;
}

MetalFinalBlit& FinalBlit() {
    static MetalFinalBlit* s_Blit = new MetalFinalBlit(); // lives to the process's exit, as the system's does
    return *s_Blit;
}

} // namespace

void InitRenderingMTL() {
    g_MultisampleSupported = true;
}

// --- The parts ---

void DestroySystemRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface) {
    surface->drawableTexture = nullptr;
}

void CreateSystemRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface) {
    DestroySystemRenderingSurfaceMTL(surface);
    mtl::MetalLayer* layer = surface->layer.Get();
    surface->colorFormat = surface->srgb != 0 ? mtl::kPixelFormatBGRA8Unorm_sRGB : mtl::kPixelFormatBGRA8Unorm;
    if (layer == nullptr) {
        return;
    }
    layer->presentsWithTransaction = false;
    layer->drawsAsynchronously = true;
    layer->backgroundColor = {0.0, 0.0, 0.0, 1.0};
    layer->device = surface->device;
    layer->pixelFormat = static_cast<mtl::PixelFormat>(surface->colorFormat);
    layer->framebufferOnly = false;
    layer->width = surface->systemWidth;
    layer->height = surface->systemHeight;
}

void DestroyRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface) {
    surface->targetColorRT = nullptr;
    surface->targetAAColorRT = nullptr;
    CFRelease(surface->cvTextureCacheTexture);
    CFRelease(surface->cvPixelBuffer);
    CFRelease(surface->cvTextureCache);
    surface->cvTextureCacheTexture = nullptr;
    surface->cvPixelBuffer = nullptr;
    surface->cvTextureCache = nullptr;
}

void CreateRenderingSurfaceMTL(DirevDisplaySurfaceMTL* surface) {
    DestroyRenderingSurfaceMTL(surface);
    const auto format = static_cast<mtl::PixelFormat>(surface->srgb != 0 ? mtl::kPixelFormatBGRA8Unorm_sRGB
                                                                         : mtl::kPixelFormatBGRA8Unorm);
    if (NeedsSeparateTarget(surface)) {
        if (CreateTargetCacheTexture(surface)) {
            surface->targetColorRT =
                mtl::Ref<mtl::Texture>::Share(GetMetalTextureFromCVTextureCache(surface->cvTextureCacheTexture));
        }
        // Without the cache, or when it gave no texture, the target is a texture of its own.
        if (!surface->targetColorRT) {
            surface->targetColorRT = NewTexture(surface->device.Get(), mtl::kTextureType2D, format,
                                                surface->targetWidth, surface->targetHeight, 1);
        }
        if (surface->targetColorRT) {
            surface->targetColorRT->SetLabel("targetColorRT");
        }
    }
    if (surface->sampleCount > 1) {
        surface->targetAAColorRT = NewTexture(surface->device.Get(), mtl::kTextureType2DMultisample, format,
                                              surface->targetWidth, surface->targetHeight, surface->sampleCount);
        if (surface->targetAAColorRT) {
            surface->targetAAColorRT->SetLabel("targetAAColorRT");
        }
    }
}

void DestroySharedDepthbufferMTL(DirevDisplaySurfaceMTL* surface) {
    surface->depthTexture = nullptr;
    surface->stencilTexture = nullptr;
}

void CreateSharedDepthbufferMTL(DirevDisplaySurfaceMTL* surface) {
    DestroySharedDepthbufferMTL(surface);
    const bool multisampled = surface->sampleCount > 1;
    const mtl::TextureType type = multisampled ? mtl::kTextureType2DMultisample : mtl::kTextureType2D;
    const int32_t samples = multisampled ? surface->sampleCount : 1;
    surface->depthTexture = NewTexture(surface->device.Get(), type, mtl::kPixelFormatDepth32Float, surface->targetWidth,
                                       surface->targetHeight, samples);
    surface->stencilTexture = NewTexture(surface->device.Get(), type, mtl::kPixelFormatStencil8, surface->targetWidth,
                                         surface->targetHeight, samples);
}

void DestroyDirevRenderBuffersMTL(DirevDisplaySurfaceMTL* surface) {
    ReleaseHandle(surface->engineColorBuffer);
    ReleaseHandle(surface->systemColorBuffer);
    ReleaseHandle(surface->engineDepthBuffer);
    ReleaseHandle(surface->systemDepthBuffer);
}

void CreateDirevRenderBuffersMTL(DirevDisplaySurfaceMTL* surface) {
    if (surface->targetAAColorRT) {
        surface->engineColorBuffer = WrapMetalSurface(surface->engineColorBuffer, true, surface->targetAAColorRT.Get(),
                                                      surface->targetColorRT.Get(), TargetDesc(surface));
    } else if (surface->targetColorRT) {
        surface->engineColorBuffer = WrapMetalSurface(surface->engineColorBuffer, true, surface->targetColorRT.Get(),
                                                      nullptr, TargetDesc(surface));
    } else {
        surface->engineColorBuffer =
            WrapMetalSurface(surface->engineColorBuffer, true, nullptr, nullptr, SystemDesc(surface));
    }
    surface->engineDepthBuffer = WrapMetalSurface(surface->engineDepthBuffer, false, surface->depthTexture.Get(),
                                                  surface->stencilTexture.Get(), TargetDesc(surface));
    if (surface->targetColorRT) {
        surface->systemColorBuffer =
            WrapMetalSurface(surface->systemColorBuffer, true, nullptr, nullptr, SystemDesc(surface));
        surface->systemDepthBuffer =
            WrapMetalSurface(surface->systemDepthBuffer, false, nullptr, nullptr, SystemDesc(surface));
    } else {
        ReleaseHandle(surface->systemColorBuffer);
        ReleaseHandle(surface->systemDepthBuffer);
    }
}

// --- Frames ---

void StartFrameRenderingMTL(DirevDisplaySurfaceMTL* surface) {
    if (!surface->layer) {
        return;
    }
    surface->drawable = surface->layer->NextDrawable();
    if (!surface->drawable) {
        return;
    }
    surface->drawableTexture = mtl::Ref<mtl::Texture>::Share(surface->drawable->GetTexture());
    if (!surface->drawableTexture) {
        DetachCamerasFromSurfaces(surface->engineColorBuffer, surface->engineDepthBuffer);
        return;
    }
    if (surface->targetColorRT) {
        surface->systemColorBuffer = WrapMetalSurface(surface->systemColorBuffer, true, surface->drawableTexture.Get(),
                                                      nullptr, SystemDesc(surface));
    } else if (surface->targetAAColorRT) {
        surface->engineColorBuffer = WrapMetalSurface(surface->engineColorBuffer, true, surface->targetAAColorRT.Get(),
                                                      surface->drawableTexture.Get(), TargetDesc(surface));
    } else {
        surface->engineColorBuffer = WrapMetalSurface(surface->engineColorBuffer, true, surface->drawableTexture.Get(),
                                                      nullptr, TargetDesc(surface));
    }
}

void EndFrameRenderingMTL(DirevDisplaySurfaceMTL* surface) {
    surface->drawableTexture = nullptr;
    surface->drawable = nullptr;
}

void PreparePresentMTL(DirevDisplaySurfaceMTL* surface) {
    if (surface->screenshotAllowed != 0 && DisplayScreenCaptureRequested()) {
        BindDisplayBuffersForCapture(surface->engineColorBuffer, surface->engineDepthBuffer);
        DisplayCaptureScreen();
    }
    if (surface->targetColorRT) {
        if (!(surface->systemColorBuffer != nullptr && surface->systemDepthBuffer != nullptr)) {
            PlatformAssertionFailure("surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        } else {
            BlitToSystemBuffers(surface->engineColorBuffer, surface->systemColorBuffer, surface->systemDepthBuffer);
        }
    }
    NotifyFrameResolved();
}

void PresentMTL(DirevDisplaySurfaceMTL* surface) {
    if (surface->drawable) {
        if (mtl::CommandBuffer* buffer = MetalGetCurrentCommandBuffer()) {
            buffer->PresentDrawable(surface->drawable->GetTexture());
        }
    }
}

// --- The device's side ---

void BlitToSystemBuffersMTL(uint32_t sourceTextureID, RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    auto& device = static_cast<GfxDeviceMetal&>(GetRealGfxDevice());
    device.SetRenderTargets(OneTargetSetup(color, depth));
    if (FinalBlit().Prepare(device, color)) {
        FinalBlit().Draw(device, sourceTextureID);
    }
}

void BindDisplayBuffersForCaptureMTL(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    MetalSetActiveRenderTargets(OneTargetSetup(color, depth));
}

void CommitFrameCommandBufferMTL() {
    if (mtl::Ref<mtl::CommandBuffer> buffer = MetalEndFrame()) {
        buffer->Commit();
    }
}

void RegisterBlitSourceMTL(uint32_t textureID, mtl::Texture* texture) {
    RegisterMetalTexture(textureID, texture);
}
