// The Metal device's render surfaces: their textures, resolving, naming, and reading pixels back.
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

mtl::PixelFormat MetalRenderTextureFormatToPixelFormat(int32_t format, bool sRGB) {
    switch (format) {
        case 0:
        case 20:
            return sRGB ? mtl::kPixelFormatBGRA8Unorm_sRGB : mtl::kPixelFormatBGRA8Unorm;
        case 2:
            return mtl::kPixelFormatRGBA16Float;
        case 4:
            return mtl::kPixelFormatB5G6R5Unorm;
        case 5:
            return mtl::kPixelFormatABGR4Unorm;
        case 6:
            return mtl::kPixelFormatA1BGR5Unorm;
        case 7:
            return sRGB ? mtl::kPixelFormatRGBA8Unorm_sRGB : mtl::kPixelFormatRGBA8Unorm;
        case 8:
            return mtl::kPixelFormatRGB10A2Unorm;
        case 9:
            return mtl::kPixelFormatRG11B10Float;
        case 11:
            return mtl::kPixelFormatRGBA32Float;
        case 12:
            return mtl::kPixelFormatRG32Float;
        case 13:
            return mtl::kPixelFormatRG16Float;
        case 14:
            return mtl::kPixelFormatR32Float;
        case 15:
            return mtl::kPixelFormatR16Float;
        case 16:
            return sRGB ? mtl::kPixelFormatR8Unorm_sRGB : mtl::kPixelFormatR8Unorm;
        case 17:
            return mtl::kPixelFormatRGBA32Uint;
        case 18:
            return mtl::kPixelFormatRG32Uint;
        case 19:
            return mtl::kPixelFormatR32Uint;
        default:
            return mtl::kPixelFormatInvalid;
    }
}

int32_t MetalPixelFormatToTextureFormat(mtl::PixelFormat format) {
    switch (format) {
        case mtl::kPixelFormatRGBA8Unorm:
        case mtl::kPixelFormatRGBA8Unorm_sRGB:
            return kTexFormatRGBA32;
        case mtl::kPixelFormatRGBA16Float:
            return kTexFormatRGBAHalf;
        case mtl::kPixelFormatRGBA32Float:
            return kTexFormatRGBAFloat;
        default:
            return kTexFormatBGRA32;
    }
}

mtl::Ref<mtl::TextureDescriptor> MetalCreateSurfaceTexture(RenderSurfaceMetal& surface, mtl::PixelFormat format) {
    MetalContext& context = GetMetalContext();
    mtl::Ref<mtl::TextureDescriptor> descriptor = mtl::New<mtl::TextureDescriptor>(context.textureDescriptorClass);
    if (!descriptor || !context.device) {
        return nullptr;
    }
    descriptor->textureType = surface.dim == 4      ? mtl::kTextureTypeCube
                              : surface.samples < 2 ? mtl::kTextureType2D
                                                    : mtl::kTextureType2DMultisample;
    descriptor->width = uint32_t(std::max(surface.width, 1));
    descriptor->height = uint32_t(std::max(surface.height, 1));
    descriptor->depth = 1;
    descriptor->pixelFormat = format;
    descriptor->arrayLength = 1;
    descriptor->mipmapLevelCount = (surface.flags & kSurfaceMetalHasMips) != 0
                                       ? uint32_t(CalculateMipCount(surface.width, surface.height, 1))
                                       : 1u;
    descriptor->sampleCount = uint32_t(std::clamp(surface.samples, 1, 4));
    mtl::Ref<mtl::Texture> texture = context.device->NewTextureWithDescriptor(descriptor.Get());
    AssignRetained(surface.texture, texture.Get());
    if (texture && surface.textureID != 0) {
        RegisterMetalTexture(surface.textureID, texture.Get());
    }
    return descriptor;
}

bool GfxDeviceMetal::CreateColorSurfacePlatform(RenderSurfaceBase* base, int32_t format) {
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    const mtl::PixelFormat pixelFormat =
        MetalRenderTextureFormatToPixelFormat(format, surface != nullptr && (surface->flags & kSurfaceMetalSRGB) != 0);
    if (surface == nullptr || (surface->flags & kSurfaceMetalTextureless) != 0 ||
        pixelFormat == mtl::kPixelFormatInvalid) {
        return true;
    }
    mtl::Ref<mtl::TextureDescriptor> descriptor = MetalCreateSurfaceTexture(*surface, pixelFormat);
    AssignRetained(surface->secondTexture, nullptr);
    if (descriptor && surface->samples >= 2) {
        mtl::Ref<mtl::TextureDescriptor> resolve = descriptor->Copy();
        resolve->sampleCount = 1;
        resolve->textureType = mtl::kTextureType2D;
        AssignRetained(surface->secondTexture, GetMetalContext().device->NewTextureWithDescriptor(resolve.Get()).Get());
    }
    return true;
}

bool GfxDeviceMetal::CreateDepthSurfacePlatform(RenderSurfaceBase* base, int32_t depthFormat) {
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || (surface->flags & kSurfaceMetalTextureless) != 0 || depthFormat == 0) {
        return true;
    }
    mtl::Ref<mtl::TextureDescriptor> descriptor = MetalCreateSurfaceTexture(*surface, mtl::kPixelFormatDepth32Float);
    AssignRetained(surface->secondTexture, nullptr);
    if (descriptor && depthFormat == 2) {
        mtl::Ref<mtl::TextureDescriptor> stencil = descriptor->Copy();
        stencil->pixelFormat = mtl::kPixelFormatStencil8;
        AssignRetained(surface->secondTexture, GetMetalContext().device->NewTextureWithDescriptor(stencil.Get()).Get());
    }
    return true;
}

void GfxDeviceMetal::DestroyRenderSurfacePlatform(RenderSurfaceBase* base) {
    if (base == nullptr) {
        return;
    }
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface->textureID != 0) {
        DeleteTexture(surface->textureID);
    }
    AssignRetained(surface->texture, nullptr);
    AssignRetained(surface->secondTexture, nullptr);
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) {
    auto* from = static_cast<RenderSurfaceMetal*>(source);
    auto* to = static_cast<RenderSurfaceMetal*>(destination);
    if (from == nullptr || to == nullptr || from->secondTexture == nullptr) {
        return;
    }
    AssignRetained(to->texture, from->secondTexture);
    if (to->textureID != 0) {
        RegisterMetalTexture(to->textureID, to->texture);
    }
}

void GfxDeviceMetal::SetRenderSurfaceName(RenderSurfaceBase* base, const char* name) {
    auto* surface = static_cast<RenderSurfaceMetal*>(base);
    if (surface == nullptr || (surface->flags & kSurfaceMetalTextureless) != 0) {
        return;
    }
    for (mtl::Texture* texture : {surface->texture, surface->secondTexture}) {
        if (texture != nullptr) {
            texture->SetLabel(name != nullptr ? name : "");
        }
    }
}

// --- Readback ---

namespace {

// The active targets keep their contents when the pass reopens.
void KeepActiveTargetContents() {
    RenderTargetSetup& targets = GetMetalContext().activeTargets;
    if (targets.color[0] != nullptr) {
        targets.color[0]->loadAction = 0;
    }
    if (targets.depth != nullptr) {
        targets.depth->loadAction = 0;
    }
}

// Ends the encoder without leaving the targets: the next draw reopens a pass on them.
void EndEncoderKeepingTargets() {
    MetalContext& context = GetMetalContext();
    if (context.renderEncoder && !context.renderEncoder->IsEnded()) {
        context.renderEncoder->EndEncoding();
    }
    context.renderEncoder.Reset();
    context.renderPassOpen = false;
}

mtl::Texture* ReadableTexture(const RenderSurfaceBase* base) {
    const auto* surface = static_cast<const RenderSurfaceMetal*>(base);
    if (surface == nullptr) {
        return nullptr;
    }
    return surface->secondTexture != nullptr && surface->colorSurface != 0 ? surface->secondTexture : surface->texture;
}

} // namespace

bool MetalReadbackRenderTarget(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                               ImageBuffer& image) {
    KeepActiveTargetContents();
    if (surface != nullptr) {
        surface->loadAction = 0;
    }
    EndEncoderKeepingTargets();
    mtl::Texture* source = ReadableTexture(surface);
    // Nothing to read, or a region outside the texture: no pixels (the engine's origin is bottom-left).
    if (source == nullptr || width <= 0 || height <= 0 || x < 0 || y < 0 || uint32_t(x + width) > source->Width() ||
        uint32_t(y + height) > source->Height()) {
        return false;
    }
    MetalContext& context = GetMetalContext();
    if (context.commandBuffer) {
        context.commandBuffer->Commit();
        context.commandBuffer->WaitUntilCompleted();
        context.commandBuffer.Reset();
    }
    const int32_t format = MetalPixelFormatToTextureFormat(source->GetPixelFormat());
    image.Reformat(width, height, format, true);
    const uint32_t top = source->Height() - uint32_t(y) - uint32_t(height);
    source->GetBytes(image.GetImageData(), size_t(image.GetRowBytes()),
                     mtl::Region::Make2D(uint32_t(x), top, uint32_t(width), uint32_t(height)), 0);
    return true;
}

bool GfxDeviceMetal::ReadbackIntoView(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width, int32_t height,
                                      const ImageView& destination, int32_t destX, int32_t destY) {
    ImageBuffer image;
    const bool read = MetalReadbackRenderTarget(surface, x, y, width, height, image);
    if (read) {
        // Metal's rows run top first; the engine's images bottom first.
        FlipImageY(image);
        BlitImageAt(destination, destX, destY, image);
    }
    MetalEnsureCommandBuffer();
    ForgetCachedState();
    return read;
}

bool GfxDeviceMetal::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) {
    if (rgba == nullptr || width <= 0 || height <= 0) {
        return false;
    }
    const ImageView destination(width, height, width * 4, kTexFormatRGBA32, rgba);
    return ReadbackIntoView(&GetMetalContext().backBufferColor, x, y, width, height, destination, 0, 0);
}

bool GfxDeviceMetal::ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                                   int32_t destX, int32_t destY) {
    if (image == nullptr) {
        return false;
    }
    return ReadbackIntoView(GetMetalContext().activeTargets.color[0], left, bottom, width, height,
                            *static_cast<ImageView*>(image), destX, destY);
}

void GfxDeviceMetal::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y,
                                           int32_t width, int32_t height) {
    MetalContext& context = GetMetalContext();
    auto* target = static_cast<RenderSurfaceMetal*>(color);
    if (!context.renderPassOpen || target == nullptr || target->texture == nullptr) {
        return;
    }
    RenderSurfaceBase* sourceSurface = context.activeTargets.color[0];
    mtl::Texture* source = ReadableTexture(sourceSurface);
    mtl::Texture* destination = target->texture;
    KeepActiveTargetContents();
    if (source == nullptr || width <= 0 || height <= 0) {
        return;
    }
    if (source->GetPixelFormat() == destination->GetPixelFormat()) {
        EndEncoderKeepingTargets();
        if (context.commandBuffer) {
            mtl::Ref<mtl::BlitCommandEncoder> blit = context.commandBuffer->NewBlitCommandEncoder();
            blit->CopyFromTexture(source, 0, 0, {uint32_t(x), uint32_t(y), 0}, {uint32_t(width), uint32_t(height), 1},
                                  destination, 0, 0, {0, 0, 0});
            blit->EndEncoding();
        }
    } else {
        ImageBuffer image;
        if (MetalReadbackRenderTarget(sourceSurface, x, y, width, height, image)) {
            ImageBuffer half(width, height, kTexFormatRGBAHalf);
            BlitImage(half, image);
            destination->ReplaceRegion(mtl::Region::Make2D(0, 0, uint32_t(width), uint32_t(height)), 0, 0,
                                       half.GetImageData(), size_t(half.GetRowBytes()),
                                       size_t(half.GetRowBytes()) * size_t(height));
        }
        MetalEnsureCommandBuffer();
    }
    context.renderPassOpen = false;
    ForgetCachedState();
}

// --- The shell's surfaces around its drawable ---

namespace {

GfxDeviceMetal* CurrentDevice() {
    if (!IsGfxDeviceCreated() || GetRealGfxDevice().GetRenderer() != kGfxRendererMetal) {
        return nullptr;
    }
    return static_cast<GfxDeviceMetal*>(&GetRealGfxDevice());
}

void SetupTextureless(RenderSurfaceMetal& surface, bool color, const MetalExternalSurfaceDesc& desc) {
    // The plain fields only: the shell's textures stay in the record.
    std::memset(static_cast<void*>(static_cast<RenderSurfaceBase*>(&surface)), 0, sizeof(RenderSurfaceBase));
    surface.samples = 1;
    surface.dim = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.width = desc.width;
    surface.height = desc.height;
    surface.backBuffer = desc.backBuffer ? 1 : 0;
    surface.flags = kSurfaceMetalTextureless;
}

} // namespace

uint32_t MetalRegisterExternalTexture(RenderSurfaceBase* surface, mtl::Texture* texture) {
    uint32_t id = surface != nullptr ? surface->textureID : 0;
    if (id == 0) {
        GfxDeviceMetal* device = CurrentDevice();
        id = device != nullptr ? device->CreateTextureID() : 0;
    }
    if (texture != nullptr && id != 0) {
        RegisterMetalTexture(id, texture);
    }
    return id;
}

RenderSurfaceBase* MetalSetupExternalSurface(RenderSurfaceBase* base, bool color, int32_t dimension, uint32_t textureID,
                                             mtl::PixelFormat, uint32_t flags, const MetalExternalSurfaceDesc& desc) {
    if (base == nullptr) {
        GfxDeviceMetal* device = CurrentDevice();
        if (device == nullptr) {
            return nullptr;
        }
        base = device->AllocRenderSurface(color);
    }
    auto& surface = *static_cast<RenderSurfaceMetal*>(base);
    if ((flags & kSurfaceMetalTextureless) != 0) {
        SetupTextureless(surface, color, desc);
        return base;
    }
    surface.textureID = textureID;
    surface.flags = flags;
    surface.dim = dimension;
    surface.width = desc.width;
    surface.height = desc.height;
    surface.volumeDepth = desc.volumeDepth;
    surface.samples = std::clamp(desc.samples, 1, 4);
    surface.backBuffer = desc.backBuffer ? 1 : 0;
    return base;
}

RenderSurfaceBase* MetalCreateTexturelessSurface(bool color, const MetalExternalSurfaceDesc& desc) {
    GfxDeviceMetal* device = CurrentDevice();
    if (device == nullptr) {
        return nullptr;
    }
    RenderSurfaceBase* base = device->AllocRenderSurface(color);
    SetupTextureless(*static_cast<RenderSurfaceMetal*>(base), color, desc);
    return base;
}
