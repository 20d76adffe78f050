#include "Runtime/Graphics/Texture/RenderTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/TextureSizes.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

using namespace TextureSizes;

namespace {

constexpr int32_t kRenderTextureFormatBytes[kRenderTextureFormatCount] = {4,  4, 8, 4, 2, 2, 2,  4, 4, 8, 8,
                                                                          16, 8, 4, 4, 2, 1, 16, 8, 4, 4, 4};
constexpr int32_t kDepthFormatBytes[3] = {0, 2, 4};
constexpr int32_t kDefaultFormat = 7;
constexpr int32_t kDefaultHDRFormat = 9;
constexpr int32_t kDepthFormat = 1;
constexpr int32_t kShadowMapFormat = 3;

RenderTextureHooks gHooks = {};
RenderTexture* gFirst = nullptr;

// Surface -> the render texture that owns it.
using RenderTextureMap = std::unordered_map<const RenderSurfaceBase*, RenderTexture*>;
RenderTextureMap& GetRenderTextureMap() {
    static RenderTextureMap map;
    return map;
}

bool IsOpenGLFamily(int32_t renderer) {
    return renderer == 8 || renderer == 11 || renderer == 17;
}

void ForgetSurface(RenderSurfaceBase* surface, RenderTexture* texture) {
    if (surface != nullptr && gHooks.forgetRenderSurface != nullptr) {
        gHooks.forgetRenderSurface(surface, texture);
    }
}

void DestroySurface(RenderSurfaceBase*& surface, RenderTexture* texture) {
    if (surface != nullptr) {
        ForgetSurface(surface, texture);
        GetGfxDevice().DestroyRenderSurface(surface);
        surface = nullptr;
    }
}

// Pending actions go into the setup and are cleared on the surface.
void TakeActions(RenderSurfaceBase* surface, uint8_t& load, uint8_t& store, bool dontLoad) {
    if (surface == nullptr) {
        load = dontLoad ? 2 : 0;
        store = 0;
        return;
    }
    load = dontLoad ? 2 : surface->loadAction;
    store = surface->storeAction;
    surface->loadAction = 0;
    surface->storeAction = 0;
}

bool BindSetup(RenderTargetSetup& setup, RenderTexture* texture, uint32_t options) {
    GfxDevice& device = GetGfxDevice();
    if (texture != nullptr && texture->GetDimension() == kTexDim3D) {
        ReportLogMessageOnce("3D RenderTexture cannot be set as active render target", kLogModeError,
                             texture->GetInstanceID());
        return false;
    }
    // Multisampled textures that stop being bound (or all of them, when depth is not loaded) resolve.
    const int32_t bound = device.GetActiveRenderTargetCount();
    for (int32_t i = 0; i < bound; ++i) {
        RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(i);
        RenderTexture* old = RenderTexture::FindBySurface(surface);
        if (old == nullptr) {
            continue;
        }
        bool inNewSetup = false;
        for (int32_t j = 0; j < setup.colorCount; ++j) {
            inNewSetup = inNewSetup || setup.color[j] == surface;
        }
        if ((!inNewSetup || (setup.flags & 0x02) != 0) && old->GetAntiAliasing() > 1) {
            old->ResolveAntiAliasing();
        }
    }
    device.SetRenderTargets(setup);
    if ((options & RenderTexture::kKeepViewport) == 0) {
        RectInt viewport;
        if (texture == nullptr) {
            if (gHooks.currentCameraPixelViewport == nullptr || !gHooks.currentCameraPixelViewport(viewport)) {
                int32_t width = 0, height = 0;
                if (gHooks.screenSize != nullptr) {
                    gHooks.screenSize(width, height);
                }
                viewport = {0, 0, width, height};
            }
        } else {
            const RenderSurfaceBase* first = setup.color[0] != nullptr ? setup.color[0] : setup.depth;
            const int32_t width = first != nullptr ? first->width : texture->GetWidth();
            const int32_t height = first != nullptr ? first->height : texture->GetHeight();
            viewport = {0, 0, width >> setup.mipLevel, height >> setup.mipLevel};
        }
        device.SetViewport(viewport);
    }
    bool flip = false;
    if (!GetGraphicsCaps().renderTexturesNeedNoFlip) {
        if (texture == nullptr) {
            flip = setup.color[0] != nullptr && (setup.color[0]->flags & 0x08) != 0;
        } else {
            flip = texture->GetFlipProjection();
        }
    }
    device.SetProjectionFlipY(flip);
    return true;
}

} // namespace

int32_t GetRenderTextureFormatBytes(int32_t format) {
    return format >= 0 && format < kRenderTextureFormatCount ? kRenderTextureFormatBytes[format] : 0;
}

int32_t GetDepthBufferFormatBytes(int32_t format) {
    return format >= 0 && format < 3 ? kDepthFormatBytes[format] : 0;
}

void SetRenderTextureHooks(const RenderTextureHooks& hooks) {
    gHooks = hooks;
}

const RenderTextureHooks& GetRenderTextureHooks() {
    return gHooks;
}

// --- Life cycle.

RenderTexture::RenderTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {
    m_TextureSettings.m_WrapMode = 1;
    m_SecondaryTexID = GetRealGfxDeviceForTextures().CreateTextureID();
}

RenderTexture::~RenderTexture() {
    Unlink();
    if (m_SecondaryTexID != 0 && IsGfxDeviceCreated()) {
        GetRealGfxDeviceForTextures().FreeTextureID(m_SecondaryTexID);
    }
}

void RenderTexture::CleanupBeforeDestroy() {
    Release();
    if (gHooks.forgetRenderTexture != nullptr) {
        gHooks.forgetRenderTexture(this);
    }
    Unlink();
    UnregisterTextureID(m_SecondaryTexID);
    Texture::CleanupBeforeDestroy();
}

void RenderTexture::Link() {
    Unlink();
    m_Next = gFirst;
    m_Previous = nullptr;
    if (gFirst != nullptr) {
        gFirst->m_Previous = this;
    }
    gFirst = this;
    m_Linked = true;
}

void RenderTexture::Unlink() {
    if (!m_Linked) {
        return;
    }
    if (m_Previous != nullptr) {
        m_Previous->m_Next = m_Next;
    } else {
        gFirst = m_Next;
    }
    if (m_Next != nullptr) {
        m_Next->m_Previous = m_Previous;
    }
    m_Next = m_Previous = nullptr;
    m_Linked = false;
}

RenderTexture* RenderTexture::GetFirst() {
    return gFirst;
}

void RenderTexture::ValidateSettings() {
    // Stored formats index the device's tables: values no setter accepts are refused as the setters do.
    if (m_ColorFormat < 0 || m_ColorFormat >= kRenderTextureFormatCount) {
        ReportError("Invalid RenderTextureFormat!");
        m_ColorFormat = 0;
    }
    if (m_DepthFormat < 0 || m_DepthFormat > 2) {
        ReportError("Invalid DepthBufferFormat!");
        m_DepthFormat = kDepth24Stencil;
    }
    m_Width = std::max(m_Width, 1);
    m_Height = std::max(m_Height, 1);
    m_VolumeDepth = std::max(m_VolumeDepth, 1);
    m_AntiAliasing = std::clamp(m_AntiAliasing, 1, 8);
    const bool depthFormat = IsDepthRenderTextureFormat(m_ColorFormat);
    if (depthFormat) {
        m_MipMap = false;
    }
    if (m_Dimension == kTexDimCube) {
        m_Height = m_Width;
    }
    if ((!IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height)) && m_TextureSettings.m_WrapMode == 0) {
        m_TextureSettings.m_WrapMode = 1;
    }
    if (depthFormat) {
        m_TextureSettings.m_WrapMode = 1;
    }
}

void RenderTexture::AfterLoad(AwakeFromLoadMode mode) {
    Texture::AfterLoad(mode);
    ValidateSettings();
    Link();
    UpdateMipCountAndTexelSize(m_MipMap);
}

size_t RenderTexture::GetOwnedMemorySize() const {
    return static_cast<size_t>(GetMemoryEstimate() * m_AntiAliasing);
}

int64_t RenderTexture::GetMemoryEstimate() const {
    const GraphicsCaps& caps = GetGraphicsCaps();
    int64_t bytes = GetRenderTextureFormatBytes(m_ColorFormat);
    if ((m_ColorFormat == kDepthFormat && caps.hasNativeDepthTexture) ||
        (m_ColorFormat == kShadowMapFormat && caps.hasNativeShadowMap)) {
        bytes = 0;
    }
    int64_t color = bytes * m_Width * m_Height;
    if (m_Dimension == kTexDimCube) {
        color *= 6;
    } else if (m_Dimension == kTexDim3D) {
        color *= m_VolumeDepth;
    }
    if (m_MipMap && caps.hasMipMappedRenderTextures) {
        color += color / 3;
    }
    return color + int64_t(m_Width) * m_Height * GetDepthBufferFormatBytes(m_DepthFormat);
}

void RenderTexture::UpdateMipCountAndTexelSize(bool mipMaps) {
    m_MipCount = 1;
    if (m_Width != 0 && m_Height != 0) {
        SetTexelSize(1.0f / float(m_Width), 1.0f / float(m_Height));
        if (mipMaps) {
            m_MipCount = CalculateMipCount(m_Width, m_Height, 1);
        }
    }
}

void RenderTexture::SetTexelFlip(bool flipped) {
    if (GetGraphicsCaps().renderTexturesNeedNoFlip) {
        return;
    }
    const float y = std::fabs(GetTexelSizeY());
    SetTexelSize(GetTexelSizeX(), flipped ? -y : y);
}

// --- Setters.

bool RenderTexture::IsCreatedAndReport(const char* message) const {
    if (IsCreated()) {
        ReportError(message, GetInstanceID());
        return true;
    }
    return false;
}

bool RenderTexture::MipMapsAllowed() const {
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (!caps.hasMipMappedRenderTextures) {
        return false;
    }
    if (m_Dimension == kTexDimCube && caps.noMipMappedCubeRenderTextures) {
        return false;
    }
    return !(m_Dimension == kTexDim3D && caps.noMipMappedVolumeRenderTextures);
}

void RenderTexture::SetWidth(int32_t width) {
    if (IsCreatedAndReport("Setting width of already created render texture is not supported!")) {
        return;
    }
    m_Width = width;
    UpdateMipCountAndTexelSize(m_MipMap);
}

void RenderTexture::SetHeight(int32_t height) {
    if (IsCreatedAndReport("Setting height of already created render texture is not supported!")) {
        return;
    }
    m_Height = height;
    UpdateMipCountAndTexelSize(m_MipMap);
}

void RenderTexture::SetDimension(int32_t dimension) {
    if (IsCreatedAndReport("Setting dimension of already created render texture is not supported!")) {
        return;
    }
    m_Dimension = dimension;
}

void RenderTexture::SetAntiAliasing(int32_t samples) {
    if (samples != 1 && samples != 2 && samples != 4 && samples != 8) {
        ReportError("Invalid antiAliasing value (must be 1, 2, 4 or 8)", GetInstanceID());
        return;
    }
    if (IsCreatedAndReport("Setting anti-aliasing of already created render texture is not supported!")) {
        return;
    }
    m_AntiAliasing = samples;
}

void RenderTexture::SetMipMap(bool mipMap) {
    if (IsCreatedAndReport("Setting mipmap mode of already created render texture is not supported!")) {
        return;
    }
    m_MipMap = mipMap && MipMapsAllowed();
    UpdateMipCountAndTexelSize(m_MipMap);
}

void RenderTexture::SetGenerateMips(bool generate) {
    if (m_MipMap && m_DepthFormat != kDepthNone && !generate) {
        ReportWarning("Mipmapped RenderTextures with manual mip generation can't have depth buffer", GetInstanceID());
        generate = true;
    }
    if (IsCreatedAndReport("Setting mipmap generation of already created render texture is not supported!")) {
        return;
    }
    m_GenerateMips = generate;
}

void RenderTexture::SetSRGB(bool sRGB) {
    if (IsCreatedAndReport("Setting sRGB mode of already created render texture is not supported!")) {
        return;
    }
    m_SRGB = sRGB && GetActiveColorSpace() == 1 && m_ColorFormat != GetGfxDevice().GetDefaultHDRRenderTextureFormat();
}

void RenderTexture::SetDepthFormat(int32_t format) {
    if (format < 0 || format > 2) {
        ReportError("Invalid DepthBufferFormat!");
        return;
    }
    if (IsCreatedAndReport("Setting depth format of already created render texture is not supported!")) {
        return;
    }
    m_DepthFormat = format;
}

void RenderTexture::SetColorFormat(int32_t format) {
    if (format == kDefaultFormat) {
        format = GetGfxDevice().GetDefaultRenderTextureFormat();
    }
    if (format < 0 || format >= kRenderTextureFormatCount) {
        ReportError("Invalid RenderTextureFormat!");
        return;
    }
    if (IsCreatedAndReport("Setting color format of already created render texture is not supported!")) {
        return;
    }
    m_ColorFormat = format;
    if (IsDepthRenderTextureFormat(format) || m_NoFiltering) {
        m_TextureSettings.m_Aniso = 0;
    }
}

void RenderTexture::SetDepthCompareMode(int32_t mode) {
    if (m_ColorFormat == kShadowMapFormat && mode != m_DepthCompareMode) {
        m_DepthCompareMode = mode;
        ApplySettings();
    }
}

void RenderTexture::ApplySettings() {
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsOpenGLFamily(GetGfxDevice().GetRenderer())) {
        if ((IsHalfOrDepthRenderTextureFormat(m_ColorFormat) && !caps.filtersHalfFloatRenderTextures) ||
            (IsFloatRenderTextureFormat(m_ColorFormat) && !caps.filtersFloatRenderTextures) ||
            (m_ColorFormat == kDepthFormat && !caps.filtersDepthRenderTextures)) {
            m_TextureSettings.m_FilterMode = 0;
        }
    }
    if (IsDepthRenderTextureFormat(m_ColorFormat) || m_DepthSampleable || m_NoFiltering) {
        m_TextureSettings.m_Aniso = 0;
    }
    const bool npot = !IsPowerOfTwo(m_Width) || !IsPowerOfTwo(m_Height);
    const bool sRGB = GetActiveTextureColorSpace() != 0;
    m_TextureSettings.Apply(GetTextureID(), m_Dimension, HasMipMap(), sRGB, m_DepthCompareMode, npot);
    if (m_DepthSampleable) {
        m_TextureSettings.Apply(m_SecondaryTexID, m_Dimension, HasMipMap(), sRGB, m_DepthCompareMode, npot);
    }
}

// --- Surfaces.

bool RenderTexture::Create() {
    const GraphicsCaps& caps = GetGraphicsCaps();
    GfxDevice& device = GetGfxDevice();
    if (!caps.hasRenderToTexture) {
        return false;
    }
    if (IsCreated()) {
        return true;
    }
    DestroySurfaces();
    DestroySurface(m_ResolveSurface, this);
    const int32_t id = GetInstanceID();
    auto fail = [id](const char* message) {
        ReportError(message, id);
        return false;
    };
    if (m_Width < 1 || m_Height < 1) {
        return fail("RenderTexture.Create failed: width & height must be larger than 0");
    }
    const bool pot = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (m_Dimension == kTexDimCube && (!pot || m_Width != m_Height)) {
        return fail("RenderTexture.Create failed: cube maps must be power of two and width must match height");
    }
    if (!device.IsRenderTargetSizeSupported(m_Width, m_Height)) {
        if (!pot) {
            return fail("RenderTexture.Create failed: requested size is too large.");
        }
        if (caps.maxRenderTargetSize <= 3) {
            return fail("RenderTexture.Create failed: maxRenderTextureSize is too small");
        }
        while (!device.IsRenderTargetSizeSupported(m_Width, m_Height)) {
            m_Width = std::max(m_Width / 2, 4);
            m_Height = std::max(m_Height / 2, 4);
        }
    }
    if (!caps.renderTextureFormatSupported[m_ColorFormat]) {
        return fail("RenderTexture.Create failed: format unsupported.");
    }
    if (!pot && caps.npotRT == 0) {
        return fail("RenderTexture.Create failed: non-power-of-two sizes not supported.");
    }
    if (m_Dimension == kTexDimCube && (!caps.hasCubeRenderTextures || IsDepthRenderTextureFormat(m_ColorFormat))) {
        return fail("RenderTexture.Create failed: cubemap not supported.");
    }
    if (m_Dimension == kTexDim3D && (!caps.has3DTexture || !caps.hasVolumeRenderTextures)) {
        return fail("RenderTexture.Create failed: volume texture not supported.");
    }
    const bool nativeDepth = (m_ColorFormat == kDepthFormat && caps.hasNativeDepthTexture) ||
                             (m_ColorFormat == kShadowMapFormat && caps.hasNativeShadowMap);
    if (nativeDepth && m_DepthFormat == kDepthNone) {
        ReportWarning("RenderTexture.Create: Depth|ShadowMap RenderTexture requested without a depth buffer. "
                      "Changing to a 16 bit depth buffer.",
                      id);
        m_DepthFormat = kDepth16;
    }
    const bool mipMaps = m_MipMap && MipMapsAllowed();
    int32_t format = m_ColorFormat;
    if (format == kDefaultHDRFormat) {
        format = device.GetDefaultHDRRenderTextureFormat();
    } else if (format == kDefaultFormat) {
        format = device.GetDefaultRenderTextureFormat();
    }
    const int32_t safeFormat = std::clamp(format, 0, kRenderTextureFormatCount - 1);
    int32_t samples = std::clamp(m_AntiAliasing, 1, 8);
    if (caps.hasMultisampling) {
        const uint32_t colorMask = m_SRGB ? caps.sampleCountMasksSRGB[safeFormat] : caps.sampleCountMasks[safeFormat];
        const uint32_t depthMask = caps.depthSampleCountMasks[m_DepthFormat];
        while (samples > 1 && ((colorMask & uint32_t(samples)) == 0 || (depthMask & uint32_t(samples)) == 0)) {
            samples = samples <= 3 ? 1 : samples / 2;
        }
    } else {
        samples = 1;
    }
    if (m_Dimension != kTexDim2D) {
        samples = 1;
    }
    const bool mipMappedSurface = mipMaps && pot && samples == 1;

    uint32_t colorID = 0, resolveID = 0, depthID = 0;
    m_DepthSampleable = false;
    if (nativeDepth) {
        depthID = samples == 1 ? GetTextureID() : 0;
    } else {
        if (samples == 1 || caps.samplesMultisampledDirectly) {
            colorID = GetTextureID();
        } else {
            resolveID = GetTextureID();
        }
        if (m_Dimension == kTexDim2D && samples == 1 && m_DepthFormat != kDepthNone && caps.hasDepthTextureSampling &&
            !caps.noDepthTextureSampling) {
            depthID = m_SecondaryTexID;
            m_DepthSampleable = true;
        }
    }
    uint32_t colorFlags = 0;
    colorFlags |= mipMappedSurface ? 0x02u : 0u;
    colorFlags |= m_SRGB ? 0x04u : 0u;
    colorFlags |= m_CreateFlag10 ? 0x10u : 0u;
    colorFlags |= (samples == 1 && colorID == 0) || nativeDepth ? 0x40u : 0u;
    colorFlags |= m_GenerateMips ? 0x80u : 0u;
    colorFlags |= m_NoFiltering ? 0x400u : 0u;
    m_ColorSurface = device.CreateRenderColorSurface(colorID, m_Width, m_Height, samples, m_VolumeDepth, m_Dimension,
                                                     format, colorFlags);
    if (samples > 1 && !caps.samplesMultisampledDirectly) {
        m_ResolveSurface = device.CreateRenderColorSurface(resolveID, m_Width, m_Height, 1, m_VolumeDepth, m_Dimension,
                                                           format, colorFlags | 0x200u);
    }
    uint32_t depthFlags = 0;
    if (m_ColorFormat == kShadowMapFormat) {
        depthFlags |= 0x08u;
        m_DepthCompareMode = 0;
    }
    depthFlags |= m_PoolFlag4 ? 0x20u : 0u;
    depthFlags |= depthID == 0 && m_DepthFormat == kDepthNone ? 0x40u : 0u;
    m_DepthSurface =
        device.CreateRenderDepthSurface(depthID, m_Width, m_Height, samples, m_Dimension, m_DepthFormat, depthFlags);
    if (m_ColorSurface == nullptr || m_DepthSurface == nullptr) {
        ReportError("RenderTexture.Create failed", id);
        DestroySurfaces();
        DestroySurface(m_ColorSurface, this);
        DestroySurface(m_ResolveSurface, this);
        DestroySurface(m_DepthSurface, this);
        m_DepthSampleable = false;
        return false;
    }
    m_AccountedBytes = GetMemoryEstimate() * m_AntiAliasing;
    device.AddRenderTextureBytes(m_AccountedBytes);
    RegisterTextureID(GetTextureID(), this);
    if (m_DepthSampleable) {
        RegisterTextureID(m_SecondaryTexID, this);
    }
    if (m_PoolFlag2) {
        device.SetSurfaceFlags(m_ColorSurface, 2, -4);
        device.SetSurfaceFlags(m_DepthSurface, 2, -4);
    }
    device.SetRenderSurfaceName(m_ColorSurface, GetName());
    device.SetRenderSurfaceName(m_DepthSurface, GetName());
    RenderTextureMap& map = GetRenderTextureMap();
    map[m_ColorSurface] = this;
    map[m_DepthSurface] = this;
    SetStoredColorSpaceNoDirty(m_SRGB ? 1 : 0);
    UpdateMipCountAndTexelSize(mipMappedSurface);
    ApplySettings();
    return true;
}

void RenderTexture::Release() {
    if (IsCreated() && GetActive(0) == this) {
        ReportError("Releasing render texture that is set to be RenderTexture.active!", GetInstanceID());
        SetActive(nullptr);
    }
    DestroySurfaces();
}

void RenderTexture::DestroySurfaces() {
    if (!IsCreated()) {
        return;
    }
    RenderTextureMap& map = GetRenderTextureMap();
    map.erase(m_ColorSurface);
    map.erase(m_DepthSurface);
    GetGfxDevice().AddRenderTextureBytes(-m_AccountedBytes);
    m_AccountedBytes = 0;
    DestroySurface(m_ColorSurface, this);
    DestroySurface(m_ResolveSurface, this);
    DestroySurface(m_DepthSurface, this);
}

void RenderTexture::ReleaseAll() {
    SetActive(nullptr);
    for (RenderTexture* texture = gFirst; texture != nullptr; texture = texture->m_Next) {
        texture->Release();
    }
}

void RenderTexture::DiscardContents(bool color, bool depth) {
    if (!IsCreated()) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (color) {
        if (m_ColorSurface != nullptr) {
            device.DiscardContents(m_ColorSurface);
        }
        if (m_ResolveSurface != nullptr) {
            device.DiscardContents(m_ResolveSurface);
        }
    }
    if (depth && m_DepthSurface != nullptr) {
        device.DiscardContents(m_DepthSurface);
    }
}

void RenderTexture::DiscardContents(RenderTexture* texture, bool color, bool depth) {
    if (texture != nullptr) {
        texture->DiscardContents(color, depth);
        return;
    }
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* backColor = device.GetBackBufferColorSurface();
    RenderSurfaceBase* backDepth = device.GetBackBufferDepthSurface();
    if (color && backColor != nullptr) {
        device.DiscardContents(backColor);
    }
    if (depth && backDepth != nullptr) {
        device.DiscardContents(backDepth);
    }
}

void RenderTexture::ResolveAntiAliasing() {
    if (m_ResolveSurface != nullptr) {
        GetGfxDevice().ResolveColorSurface(m_ColorSurface, m_ResolveSurface);
    }
}

void RenderTexture::GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height) {
    if (!IsCreated()) {
        Create();
    }
    RenderSurfaceBase* target = m_AntiAliasing > 1 ? m_ResolveSurface : m_ColorSurface;
    if (target == nullptr) {
        return;
    }
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    width = std::min(width, m_Width);
    height = std::min(height, m_Height);
    GfxDevice& device = GetGfxDevice();
    device.GrabIntoRenderTexture(target, m_DepthSurface, x, y, width, height);
    device.IncrementGrabCount();
}

// --- The active target.

void RenderTexture::CreateRenderTextureMap() {
    GetRenderTextureMap().clear();
}

RenderTexture* RenderTexture::FindBySurface(const RenderSurfaceBase* surface) {
    if (surface == nullptr) {
        return nullptr;
    }
    const RenderTextureMap& map = GetRenderTextureMap();
    const auto found = map.find(surface);
    return found != map.end() ? found->second : nullptr;
}

RenderTexture* RenderTexture::GetActive(int32_t index) {
    GfxDevice& device = GetGfxDevice();
    RenderSurfaceBase* surface = device.GetActiveRenderColorSurface(index);
    if (surface == nullptr) {
        surface = device.GetActiveRenderDepthSurface();
    }
    return FindBySurface(surface);
}

bool RenderTexture::SetActive(RenderTexture* texture, int32_t mipLevel, int32_t face, uint32_t options) {
    if (!GetGraphicsCaps().hasRenderToTexture) {
        texture = nullptr;
    } else if (texture != nullptr) {
        if (!texture->IsCreated()) {
            texture->Create();
        }
        if (!texture->IsCreated()) {
            texture = nullptr;
        }
    }
    RenderSurfaceBase* color = nullptr;
    RenderSurfaceBase* depth = nullptr;
    if (texture != nullptr) {
        color = texture->m_ColorSurface;
        depth = texture->m_DepthSurface;
        mipLevel = texture->HasMipMap() ? mipLevel : 0;
    } else {
        mipLevel = 0;
    }
    return SetActiveTargets(1, &color, depth, texture, mipLevel, face, options);
}

bool RenderTexture::SetActiveTargets(int32_t colorCount, RenderSurfaceBase** colorSurfaces,
                                     RenderSurfaceBase* depthSurface, RenderTexture* texture, int32_t mipLevel,
                                     int32_t face, uint32_t options) {
    GfxDevice& device = GetGfxDevice();
    RenderTargetSetup setup;
    setup.colorCount = GetGraphicsCaps().hasRenderToTexture ? std::clamp(colorCount, 1, kMaxSupportedRenderTargets) : 1;
    for (int32_t i = 0; i < setup.colorCount; ++i) {
        RenderSurfaceBase* surface = colorSurfaces != nullptr ? colorSurfaces[i] : nullptr;
        setup.color[i] = surface != nullptr ? surface : device.GetBackBufferColorSurface();
        TakeActions(setup.color[i], setup.colorLoadAction[i], setup.colorStoreAction[i],
                    (options & kDontLoadColor) != 0);
    }
    setup.depth = depthSurface != nullptr ? depthSurface : device.GetBackBufferDepthSurface();
    TakeActions(setup.depth, setup.depthLoadAction, setup.depthStoreAction, (options & kDontLoadDepth) != 0);
    const RenderSurfaceBase* first = setup.color[0];
    if (first != nullptr && first->backBuffer == 0) {
        const int32_t levels = CalculateMipCount(std::max(first->width, 1), std::max(first->height, 1), 1);
        setup.mipLevel = std::clamp(mipLevel, 0, levels - 1);
    } else {
        setup.mipLevel = 0;
    }
    setup.cubemapFace = face;
    setup.flags = ((options & 0x04) != 0 ? 0x01u : 0u) | ((options & 0x08) != 0 ? 0x02u : 0u) |
                  ((options & 0x02) != 0 ? 0x08u : 0u) | ((options & 0x10) != 0 ? 0x10u : 0u);
    return BindSetup(setup, texture, options);
}

// --- Serialization.

template <class TransferFunction>
void RenderTexture::Transfer(TransferFunction& transfer) {
    Texture::Transfer(transfer);
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_AntiAliasing, "m_AntiAliasing");
    transfer.Transfer(m_DepthFormat, "m_DepthFormat");
    transfer.Transfer(m_ColorFormat, "m_ColorFormat");
    transfer.Transfer(m_MipMap, "m_MipMap");
    transfer.Transfer(m_GenerateMips, "m_GenerateMips");
    transfer.Transfer(m_SRGB, "m_SRGB");
    transfer.Align();
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
}

IMPLEMENT_OBJECT_TRANSFER(RenderTexture)
