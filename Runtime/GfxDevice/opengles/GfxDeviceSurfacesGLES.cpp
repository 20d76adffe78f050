// The device's render surfaces: their GL storage, render-target switches, resolves, readback and grabs.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/BlitProgramGLES.h"
#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr uint32_t kSurfaceSRGB = 0x4;
constexpr uint32_t kSurfaceShadowMap = 0x8;
constexpr uint32_t kSetupForceApply = 0x10;
constexpr uint32_t kSurfaceOutsideStorage = 0x400;
constexpr int32_t kStencilRow = 31;
constexpr int32_t kRGBA8Row = 3;
constexpr int32_t kBlitColor = 0;
constexpr int32_t kBlitDepth = 1;
constexpr int32_t kReadColorAttachment0 = 3;

RenderSurfaceGLES* AsGL(RenderSurfaceBase* surface) {
    return static_cast<RenderSurfaceGLES*>(surface);
}

uint32_t TextureName(uint32_t textureID) {
    const NativeTextureRecord* record = textureID != 0 ? TextureIdMap::Query(textureID) : nullptr;
    return record != nullptr ? static_cast<uint32_t>(record->name) : 0;
}

bool SameKey(const FramebufferKeyGLES& a, const FramebufferKeyGLES& b) {
    return !(a < b) && !(b < a);
}

} // namespace

// --- Storage ---

void GfxDeviceGLES::CreateSurfaceStorage(RenderSurfaceGLES* surface) {
    const GraphicsCapsGLES& gl = GetGraphicsCaps().gles;
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const int32_t row = surface->formatRow;
    if (surface->textureID == 0) {
        surface->renderbuffer = m_Api.CreateRenderbuffer(surface->samples, row, surface->width, surface->height);
        if (surface->colorSurface == 0 && gl.hasDepthTextureStencil && !gl.hasPackedDepthStencil &&
            tables.IsDepthStencilFormat(row)) {
            surface->stencilRenderbuffer =
                m_Api.CreateRenderbuffer(surface->samples, kStencilRow, surface->width, surface->height);
        }
        return;
    }
    if ((surface->flags & kSurfaceOutsideStorage) != 0) {
        return;
    }
    const uint32_t name = TextureName(surface->textureID);
    const int32_t depth = surface->dim == 3 ? std::max(surface->volumeDepth, 1) : 1;
    const bool mips = (surface->flags & kSurfaceHasMips) != 0;
    const int32_t levels = mips ? CalculateMipCount(surface->width, surface->height, depth) : 1;
    m_Api.AllocateTextureStorage(name, surface->dim, row, levels, surface->width, surface->height, depth);
    if (surface->dim == 2) {
        BindTextureForWork(name, 2);
        // Bilinear, clamped, no comparison.
        m_Api.SetTextureSampling(2, 1, 1, 0, mips, 1, 0.0f, 0);
    }
}

bool GfxDeviceGLES::CreateSurfaceObjects(RenderSurfaceGLES* surface, int32_t row) {
    surface->formatRow = std::max(row, 0);
    surface->samples = std::clamp(surface->samples, 1, std::max(GetGraphicsCaps().gles.maxSamples, 1));
    if (surface->textureID != 0 && surface->renderbuffer == 0) {
        GetOrCreateTextureName(surface->textureID, surface->dim);
    }
    if ((surface->flags & kSurfaceNoStorage) == 0 && surface->formatRow != 0) {
        CreateSurfaceStorage(surface);
    }
    return true;
}

bool GfxDeviceGLES::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int32_t format) {
    const bool sRGB = (surface->flags & kSurfaceSRGB) != 0;
    if (surface->textureID != 0) {
        m_RenderTextureFormats[surface->textureID] = format;
    }
    return CreateSurfaceObjects(AsGL(surface), m_Api.GetTables().GetRenderTextureFormatRow(format, sRGB));
}

bool GfxDeviceGLES::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) {
    RenderSurfaceGLES* gles = AsGL(surface);
    CreateSurfaceObjects(gles, m_Api.GetTables().GetDepthFormatRow(depthFormat));
    const uint32_t name = TextureName(surface->textureID);
    if (name != 0 && (surface->flags & kSurfaceShadowMap) != 0 &&
        (surface->samples == 1 || GetGraphicsCaps().gles.hasMultisampledTextures)) {
        BindTextureForWork(name, surface->dim);
        const uint32_t target = m_Api.GetTables().GetTextureTarget(surface->dim);
        m_Api.glTexParameteri(target, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        m_Api.glTexParameteri(target, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    return true;
}

void GfxDeviceGLES::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) {
    GetFramebufferState().ReleaseSurface(AsGL(surface), m_Contexts.get());
    ForgetQueuedMips(AsGL(surface));
}

// --- Records for the platform shell ---

RenderSurfaceBase* GfxDeviceGLES::CreateBackBufferSurfaceRecord(bool color, int32_t width, int32_t height) {
    RenderSurfaceBase* surface = AllocRenderSurface(color);
    surface->samples = 1;
    surface->dim = 2;
    surface->width = width;
    surface->height = height;
    surface->colorSurface = color ? 1 : 0;
    surface->backBuffer = 1;
    // The shell's own surface stands behind it: the device makes no storage.
    surface->flags |= kSurfaceNoStorage;
    return surface;
}

RenderSurfaceBase* GfxDeviceGLES::CreateShellSurfaceRecord(const ShellSurfaceDesc& desc) {
    RenderSurfaceBase* surface = AllocRenderSurface(desc.color);
    surface->textureID = desc.textureID;
    surface->flags = desc.flags;
    surface->dim = desc.dimension;
    surface->width = desc.width;
    surface->height = desc.height;
    surface->volumeDepth = desc.depth;
    surface->samples = desc.samples;
    if (desc.color) {
        CreateColorSurfacePlatform(surface, desc.format);
    } else {
        CreateDepthSurfacePlatform(surface, desc.format);
    }
    return surface;
}

RenderSurfaceBase* GfxDeviceGLES::WrapGLSurface(RenderSurfaceBase* existing, bool color, uint32_t texture,
                                                uint32_t renderbuffer, uint32_t internalFormat,
                                                const WrappedSurfaceDesc& desc) {
    RenderSurfaceBase* surface = existing != nullptr ? existing : AllocRenderSurface(color);
    RenderSurfaceGLES* gles = AsGL(surface);
    if (existing != nullptr) {
        GetFramebufferState().ForgetSurface(gles, false);
    }
    if (texture != 0) {
        if (gles->textureID == 0) {
            gles->textureID = CreateTextureID();
        }
        TextureIdMap::Update(gles->textureID, NativeTextureRecord{static_cast<intptr_t>(texture), 2});
    } else if (gles->textureID != 0) {
        TextureIdMap::Remove(gles->textureID);
        gles->textureID = 0;
    }
    gles->renderbuffer = texture != 0 ? 0 : renderbuffer;
    gles->stencilRenderbuffer = 0;
    // The lookup knows the formats of stored textures; the displays' RGBA8 is the plain colour row.
    const int32_t row = GLEnumTablesGLES::FindFormatRowByInternalFormat(internalFormat);
    gles->formatRow = row > 0 ? row : internalFormat == GL_RGBA8 ? kRGBA8Row : 0;
    gles->width = desc.width;
    gles->height = desc.height;
    gles->volumeDepth = desc.depth;
    gles->samples = std::max(desc.samples, 1);
    gles->dim = 2;
    gles->colorSurface = color ? 1 : 0;
    gles->backBuffer = desc.backBuffer ? 1 : 0;
    gles->flags = texture != 0 ? kSurfaceOutsideStorage : 0u;
    if (texture == 0 && renderbuffer == 0) {
        gles->flags |= kSurfaceNoStorage;
    }
    return surface;
}

void GfxDeviceGLES::ForgetWrappedSurface(RenderSurfaceBase* surface) {
    if (surface == nullptr) {
        return;
    }
    GetFramebufferState().ForgetSurface(AsGL(surface), false);
    if (surface->textureID != 0) {
        TextureIdMap::Remove(surface->textureID);
    }
    FreeRenderSurface(surface);
}

// --- Targets ---

void GfxDeviceGLES::SetRenderTargets(const RenderTargetSetup& setup) {
    FramebufferStateGLES& framebuffers = GetFramebufferState();
    if ((setup.flags & kSetupForceApply) == 0 &&
        SameKey(FramebufferKeyGLES::Make(setup), FramebufferKeyGLES::Make(framebuffers.GetPendingSetup()))) {
        return;
    }
    m_Stats.frame.renderTargetChanges += 1;
    framebuffers.SetRenderTarget(setup);
}

int32_t GfxDeviceGLES::GetDefaultRenderTextureFormat() const {
    return GetGraphicsCaps().defaultRenderTextureFormat;
}

int32_t GfxDeviceGLES::GetDefaultHDRRenderTextureFormat() const {
    const GraphicsCaps& caps = GetGraphicsCaps();
    return caps.renderTextureFormatSupported[2] ? 2 : caps.defaultRenderTextureFormat;
}

// The eye a stereo back buffer draws into: right when on.
void GfxDeviceGLES::SetColorWriteSwitch(bool on) {
    const uint32_t buffer = on ? GL_BACK_RIGHT : GL_BACK_LEFT;
    m_Api.SetDrawBuffers(1, &buffer);
}

// --- Resolve ---

void GfxDeviceGLES::ResolveSurface(RenderSurfaceGLES* source, RenderSurfaceGLES* destination) {
    const GraphicsCapsGLES& gl = GetGraphicsCaps().gles;
    if (!gl.hasMultisample || gl.hasMultisampledRenderToTexture) {
        return;
    }
    FramebufferStateGLES& framebuffers = GetFramebufferState();
    const RenderTargetSetup& current = framebuffers.GetCurrentSetup();
    int32_t index = 0;
    for (int32_t i = 0; i < current.colorCount && i < kMaxSupportedRenderTargets; ++i) {
        const RenderSurfaceGLES* bound = AsGL(current.color[i]);
        if (bound != nullptr && ((source->renderbuffer != 0 && bound->renderbuffer == source->renderbuffer) ||
                                 (source->renderbuffer == 0 && bound->textureID == source->textureID))) {
            index = i;
            break;
        }
    }
    const uint32_t from = framebuffers.GetCurrentFramebuffer();
    const uint32_t to = framebuffers.GetColorFramebuffer(destination);
    if (m_Api.GetLevel() == kGlLevelES2 && source->samples > 1) {
        const uint32_t previousRead = m_Api.GetFramebufferBinding(1);
        const uint32_t previousDraw = m_Api.GetFramebufferBinding(0);
        m_Api.BindFramebuffer(1, from);
        m_Api.BindFramebuffer(0, to);
        m_Api.glResolveMultisampleFramebufferAPPLE();
        m_Api.BindFramebuffer(1, previousRead);
        m_Api.BindFramebuffer(0, previousDraw);
        return;
    }
    m_Api.BlitFramebufferIfSupported(from, kReadColorAttachment0 + index, to, kBlitColor, destination->width,
                                     destination->height);
}

void GfxDeviceGLES::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) {
    if (source == nullptr || destination == nullptr || source->colorSurface == 0 || destination->colorSurface == 0) {
        ReportWarning("RenderTexture: Resolving non-color surfaces.");
        return;
    }
    if (AsGL(source)->renderbuffer == 0 || TextureName(destination->textureID) == 0) {
        ReportWarning("RenderTexture: Resolving NULL buffers.");
        return;
    }
    BarrierNow(m_State, GetTextureEpoch(destination->textureID), kBarrierFramebuffer);
    GetFramebufferState().FlushPendingTarget();
    ResolveSurface(AsGL(source), AsGL(destination));
}

void GfxDeviceGLES::ResolveDepthIntoTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth) {
    if (color != nullptr) {
        BarrierNow(m_State, GetTextureEpoch(color->textureID), kBarrierFramebuffer);
    }
    if (depth == nullptr || !GetGraphicsCaps().gles.hasFramebufferBlit) {
        return;
    }
    FramebufferStateGLES& framebuffers = GetFramebufferState();
    framebuffers.FlushPendingTarget();
    m_Api.BlitFramebufferIfSupported(framebuffers.GetCurrentFramebuffer(), 1,
                                     framebuffers.GetDepthFramebuffer(AsGL(depth)), kBlitDepth, depth->width,
                                     depth->height);
}

// --- Readback ---

bool GfxDeviceGLES::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba) {
    FramebufferStateGLES& framebuffers = GetFramebufferState();
    framebuffers.FlushPendingTarget();
    const uint32_t previousRead = m_Api.GetFramebufferBinding(1);
    m_Api.BindFramebuffer(1, framebuffers.GetCurrentFramebuffer());
    m_Api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    m_Api.BindFramebuffer(1, previousRead);
    return true;
}

bool GfxDeviceGLES::ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height,
                                  int32_t destX, int32_t destY) {
    ImageView& view = *static_cast<ImageView*>(image);
    const int32_t format = view.GetFormat();
    uint32_t readFormat = GL_RGBA;
    uint32_t readType = GL_UNSIGNED_BYTE;
    const bool floatImage =
        format == kTexFormatARGBFloat || format == kTexFormatRGBAHalf || format == kTexFormatRGBAFloat;
    const bool es2 = m_Api.GetLevel() == kGlLevelES2;
    if (floatImage) {
        readType = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
    }
    uint32_t imageFormat = 0, imageType = GL_UNSIGNED_BYTE;
    bool convert = false;
    switch (format) {
        case kTexFormatAlpha8:
            imageFormat = GL_ALPHA;
            break;
        case kTexFormatRGB24:
            imageFormat = GL_RGB;
            break;
        case kTexFormatRGBA32:
            imageFormat = GL_RGBA;
            break;
        case kTexFormatARGB32:
        case kTexFormatARGBFloat:
            convert = true;
            break;
        case kTexFormatRGB565:
            imageFormat = GL_RGB;
            imageType = GL_UNSIGNED_SHORT_5_6_5;
            break;
        case kTexFormatRGBAHalf:
            imageFormat = GL_RGBA;
            imageType = es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT;
            break;
        case kTexFormatRGBAFloat:
            imageFormat = GL_RGBA;
            imageType = GL_FLOAT;
            break;
        default:
            return false;
    }
    if (view.GetImageData() == nullptr) {
        return false;
    }

    FramebufferStateGLES& framebuffers = GetFramebufferState();
    framebuffers.FlushPendingTarget();
    const uint32_t previousRead = m_Api.GetFramebufferBinding(1);
    const uint32_t previousDraw = m_Api.GetFramebufferBinding(0);
    uint32_t readFrom = framebuffers.GetCurrentFramebuffer();
    RenderSurfaceGLES* first = AsGL(framebuffers.GetCurrentSetup().color[0]);
    if (first != nullptr && first->formatRow == 0) {
        first->formatRow = kRGBA8Row;
    }
    RenderSurfaceBase* temporary = nullptr;
    const GraphicsCapsGLES& gl = GetGraphicsCaps().gles;
    if (first != nullptr && first->samples > 1 && gl.hasMultisample && !gl.hasMultisampledRenderToTexture) {
        temporary = CreateRenderColorSurface(0, first->width, first->height, 1, 1, 2, 0, 0);
        ResolveSurface(first, AsGL(temporary));
        readFrom = framebuffers.GetColorFramebuffer(AsGL(temporary));
    }
    m_Api.BindFramebuffer(1, readFrom);
    if (gl.readsPreferredFormat) {
        readFormat = static_cast<uint32_t>(m_Api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_FORMAT));
        readType = static_cast<uint32_t>(m_Api.GetInteger(GL_IMPLEMENTATION_COLOR_READ_TYPE));
    }

    uint8_t* destination = view.GetRowPtr(destY) + static_cast<size_t>(ComputeRowBytes(destX, format));
    const bool direct = (!convert && readFormat == imageFormat && readType == imageType && width == view.GetWidth()) ||
                        (format == kTexFormatRGBAFloat && readType == (es2 ? GL_HALF_FLOAT_OES : GL_HALF_FLOAT)) ||
                        (format == kTexFormatRGBAHalf && m_Api.GetLevel() >= kGlLevelCore32 && readType == GL_FLOAT);
    if (direct) {
        m_Api.glReadPixels(left, bottom, width, height, readFormat, readType, destination);
    } else {
        // Read as RGBA bytes or floats and let the blitter convert into the image.
        const bool floats = floatImage;
        const int32_t tempFormat = floats ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        const uint32_t tempType = floats ? GL_FLOAT : GL_UNSIGNED_BYTE;
        const size_t bytes = static_cast<size_t>(ComputeRowBytes(width, tempFormat)) * static_cast<size_t>(height);
        void* block = ENGINE_MALLOC(kMemTempAlloc, bytes);
        m_Api.glReadPixels(left, bottom, width, height, GL_RGBA, tempType, block);
        const ImageView from(width, height, ComputeRowBytes(width, tempFormat), tempFormat, block);
        BlitImage(ClipImage(view, destX, destY, width, height), from);
        ENGINE_FREE(kMemTempAlloc, block);
    }
    if (temporary != nullptr) {
        DestroyRenderSurface(temporary);
    }
    m_Api.BindFramebuffer(1, previousRead);
    m_Api.BindFramebuffer(0, previousDraw);
    return true;
}

// --- Grab ---

namespace {

// Colour channel classes of a format row: 0 depth, 1 R, 2 RG, 3 RGB or RGBA; -1 unknown.
int32_t ChannelClass(const GLFormatDescGLES& desc) {
    if ((desc.flags & kGLFormatDepth) != 0) {
        return 0;
    }
    switch (desc.externalFormat) {
        case GL_RED:
        case GL_RED_INTEGER:
            return 1;
        case GL_RG:
        case GL_RG_INTEGER:
            return 2;
        case GL_RGB:
        case GL_RGBA:
        case GL_RGBA_INTEGER:
        case GL_BGRA_EXT:
            return 3;
        default:
            return -1;
    }
}

bool HasAlpha(const GLFormatDescGLES& desc) {
    return desc.externalFormat == GL_RGBA || desc.externalFormat == GL_RGBA_INTEGER ||
           desc.externalFormat == GL_BGRA_EXT || desc.externalFormat == GL_ALPHA;
}

// The source holds every colour channel and the alpha the destination needs.
bool Covers(const GLFormatDescGLES& source, const GLFormatDescGLES& destination) {
    return ChannelClass(source) >= ChannelClass(destination) && (HasAlpha(source) || !HasAlpha(destination));
}

} // namespace

void GfxDeviceGLES::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase*, int32_t x, int32_t y,
                                          int32_t width, int32_t height) {
    if (color == nullptr || color->backBuffer != 0) {
        return;
    }
    RenderSurfaceGLES* destination = AsGL(color);
    const uint32_t destinationName = TextureName(destination->textureID);
    if (destinationName == 0) {
        return;
    }
    FramebufferStateGLES& framebuffers = GetFramebufferState();
    framebuffers.FlushPendingTarget();
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const GraphicsCapsGLES& gl = GetGraphicsCaps().gles;
    const uint32_t previousRead = m_Api.GetFramebufferBinding(1);
    m_Api.BindFramebuffer(1, framebuffers.GetCurrentFramebuffer());
    RenderSurfaceGLES* source = AsGL(framebuffers.GetCurrentSetup().color[0]);
    if (source == nullptr) {
        m_Api.BindFramebuffer(1, previousRead);
        return;
    }
    const int32_t destinationRow = destination->formatRow;
    int32_t sourceRow = source->formatRow != 0 ? source->formatRow : kRGBA8Row;

    RenderSurfaceBase* temporary = nullptr;
    const bool sRGBDiffers = (source->flags & kSurfaceSRGB) != (destination->flags & kSurfaceSRGB);
    const bool multisampledBack = source->backBuffer != 0 && m_Api.GetInteger(GL_SAMPLE_BUFFERS) > 0;
    if (gl.hasMultisample && !gl.hasMultisampledRenderToTexture &&
        (multisampledBack || source->samples > 1 || (sRGBDiffers && gl.hasFramebufferBlit))) {
        BarrierNow(m_State, GetTextureEpoch(destination->textureID), kBarrierFramebuffer);
        const bool whole = x == 0 && y == 0 && width == source->width && height == source->height;
        if (whole && (sourceRow == destinationRow ||
                      Covers(tables.GetFormatDesc(sourceRow), tables.GetFormatDesc(destinationRow)))) {
            ResolveSurface(source, destination);
            m_Api.BindFramebuffer(1, previousRead);
            return;
        }
        const int32_t format = source->backBuffer != 0 ? GetDefaultRenderTextureFormat() : 0;
        temporary = CreateRenderColorSurface(0, source->width, source->height, 1, 1, 2, format, 0);
        ResolveSurface(source, AsGL(temporary));
        source = AsGL(temporary);
        sourceRow = source->formatRow;
        m_Api.BindFramebuffer(1, framebuffers.GetColorFramebuffer(source));
    }

    BindTextureForWork(destinationName, 2);
    BarrierNow(m_State, GetTextureEpoch(destination->textureID), kBarrierTextureUpdate);
    const uint32_t sourceName = TextureName(source->textureID);
    if (sourceName != 0 && !tables.IsIntegerFormat(sourceRow)) {
        // Draw the source texture into the destination with the context's blit program.
        const RenderTargetSetup previous = framebuffers.GetPendingSetup();
        framebuffers.SetRenderTarget(FramebufferStateGLES::MakeSetup(destination, nullptr));
        framebuffers.FlushPendingTarget();
        const BlitProgramGLES& blit = framebuffers.GetBlitProgram();
        if (blit.program != 0) {
            BlitTextureRect(blit, *this, source->textureID, source->width, source->height, {x, y, width, height},
                            {0, 0, width, height});
        }
        framebuffers.SetRenderTarget(previous);
        m_Api.BindFramebuffer(1, previousRead);
        if (temporary != nullptr) {
            DestroyRenderSurface(temporary);
        }
        return;
    }
    const GLFormatDescGLES& from = tables.GetFormatDesc(sourceRow);
    const GLFormatDescGLES& to = tables.GetFormatDesc(destinationRow);
    const bool sourceInteger = tables.IsIntegerFormat(sourceRow);
    const bool destinationInteger = tables.IsIntegerFormat(destinationRow);
    bool plainCopy = false;
    if (sourceRow == destinationRow) {
        plainCopy = true;
    } else if (sourceInteger != destinationInteger) {
        plainCopy = false;
    } else if (m_Api.GetLevel() >= kGlLevelCore32) {
        plainCopy = true;
    } else {
        plainCopy = !tables.IsFloatOrHalfFormat(sourceRow) && !tables.IsFloatOrHalfFormat(destinationRow) &&
                    ChannelClass(from) > 0 && ChannelClass(to) >= 0 && Covers(from, to);
    }
    if (plainCopy) {
        m_Api.glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x, y, width, height);
    } else if (gl.hasFramebufferBlit && sourceInteger == destinationInteger) {
        const GLApiGLES::BlitRect rect{x, y, width, height};
        const GLApiGLES::BlitRect target{0, 0, width, height};
        m_Api.BlitFramebuffer(m_Api.GetFramebufferBinding(1), kReadColorAttachment0,
                              framebuffers.GetColorFramebuffer(destination), 0, rect, target, kBlitColor);
    } else if (destinationRow == kRGBA8Row) {
        BarrierNow(m_State, GetTextureEpoch(destination->textureID), kBarrierPixelBuffer);
        dynamic_array<uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, uint8_t(0),
                                      kMemTempAlloc);
        m_Api.glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        m_Api.UploadTextureLevel(destinationName, 2, -1, kRGBA8Row, 0, width, height, 1, pixels.size(), pixels.data());
    } else {
        char message[64];
        std::snprintf(message, sizeof(message), "Unsupported render texture format :%d", destinationRow);
        ReportError(message);
    }
    m_Api.BindFramebuffer(1, previousRead);
    if (temporary != nullptr) {
        DestroyRenderSurface(temporary);
    }
}
