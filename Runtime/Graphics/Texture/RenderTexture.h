#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Texture/Texture.h"

#include <cstdint>

// A texture the device renders into: a colour surface, for multisampling a single-sample resolve
// surface, and a depth surface, created on demand. While created, its description cannot change.
class RenderTexture : public Texture {
public:
    static constexpr int32_t kClassID = kRenderTextureClassID;
    static constexpr const char* kClassName = "RenderTexture";

    // Depth buffer formats.
    enum : int32_t { kDepthNone = 0, kDepth16 = 1, kDepth24Stencil = 2 };
    // Options of SetActive and SetActiveTargets.
    enum : uint32_t {
        kKeepViewport = 0x01,
        kSetupBit3 = 0x02,
        kDontLoadColor = 0x04,
        kDontLoadDepth = 0x08,
        kSetupBit4 = 0x10,
    };

    RenderTexture(MemoryLabel label, ObjectCreationMode mode);
    ~RenderTexture() override;

    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    size_t GetOwnedMemorySize() const override;
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    int32_t GetDimension() const override { return m_Dimension; }
    int32_t GetDepthCompareMode() const override { return m_DepthCompareMode; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    void ApplySettings() override;
    void UnloadFromDevice(bool) override {}
    void UploadToDevice() override {}
    bool ExtractImage(ImageView&, int32_t, bool, int32_t) const override { return false; }

    // --- Description; every setter with a refusal reports it while created and keeps the old value.
    void SetWidth(int32_t width);
    void SetHeight(int32_t height);
    void SetDimension(int32_t dimension);
    void SetAntiAliasing(int32_t samples);
    void SetMipMap(bool mipMap);
    void SetGenerateMips(bool generate);
    void SetSRGB(bool sRGB);
    void SetDepthFormat(int32_t format);
    // The script-facing depth property: a bit count.
    void SetDepthBits(int32_t bits) {
        SetDepthFormat(bits <= 0 ? kDepthNone : bits <= 16 ? kDepth16 : kDepth24Stencil);
    }
    void SetColorFormat(int32_t format);
    void SetDepthCompareMode(int32_t mode);
    void SetVolumeDepth(int32_t depth) { m_VolumeDepth = depth; }
    void SetNoFiltering(bool value) { m_NoFiltering = value; }
    void SetCreateFlag10(bool value) { m_CreateFlag10 = value; }
    void SetPoolFlags(bool flag2, bool flag4) {
        m_PoolFlag2 = flag2;
        m_PoolFlag4 = flag4;
    }
    void SetFlipProjection(bool flip) { m_FlipProjection = flip; }
    // Kept for the device's random-access writes and for surfaces made at first use (the temporary pool).
    void SetRandomWrite(bool value) { m_RandomWrite = value; }
    bool GetRandomWrite() const { return m_RandomWrite; }
    void SetCreatedOnDemand(bool value) { m_CreatedOnDemand = value; }
    bool GetCreatedOnDemand() const { return m_CreatedOnDemand; }
    // Texel size Y negative when flipped, unless the device needs no flipping.
    void SetTexelFlip(bool flipped);

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetAntiAliasing() const { return m_AntiAliasing; }
    int32_t GetVolumeDepth() const { return m_VolumeDepth; }
    int32_t GetColorFormat() const { return m_ColorFormat; }
    int32_t GetDepthFormat() const { return m_DepthFormat; }
    bool GetMipMap() const { return m_MipMap; }
    bool GetGenerateMips() const { return m_GenerateMips; }
    bool GetSRGB() const { return m_SRGB; }
    bool GetFlipProjection() const { return m_FlipProjection; }
    uint32_t GetSecondaryTextureID() const { return m_SecondaryTexID; }
    bool IsDepthSampleable() const { return m_DepthSampleable; }
    RenderSurfaceBase* GetColorSurface() const { return m_ColorSurface; }
    RenderSurfaceBase* GetResolveSurface() const { return m_ResolveSurface; }
    RenderSurfaceBase* GetDepthSurface() const { return m_DepthSurface; }
    bool IsCreated() const { return m_ColorSurface != nullptr || m_DepthSurface != nullptr; }
    // Bytes of the surfaces before the antialiasing factor.
    int64_t GetMemoryEstimate() const;

    // --- Surfaces.
    bool Create();
    // Switches to the back buffer first when this is the active texture.
    void Release();
    void DestroySurfaces();
    void DiscardContents(bool color = true, bool depth = true);
    // Null texture: the back buffer's surfaces.
    static void DiscardContents(RenderTexture* texture, bool color, bool depth);
    void ResolveAntiAliasing();
    void GrabPixels(int32_t x, int32_t y, int32_t width, int32_t height);

    // --- The active render target.
    static RenderTexture* GetActive(int32_t index = 0);
    static bool SetActive(RenderTexture* texture, int32_t mipLevel = 0, int32_t face = -1, uint32_t options = 0);
    static bool SetActiveTargets(int32_t colorCount, RenderSurfaceBase** colorSurfaces, RenderSurfaceBase* depthSurface,
                                 RenderTexture* texture, int32_t mipLevel, int32_t face, uint32_t options);
    static void ReleaseAll();
    // The newest render texture; Next goes to older ones.
    static RenderTexture* GetFirst();
    RenderTexture* GetNext() const { return m_Next; }
    // The render texture owning a surface; null when none does.
    static RenderTexture* FindBySurface(const RenderSurfaceBase* surface);
    // The surface map exists from device creation on (the device's hook).
    static void CreateRenderTextureMap();

private:
    void UpdateMipCountAndTexelSize(bool mipMaps);
    bool IsCreatedAndReport(const char* message) const;
    bool MipMapsAllowed() const;
    void Link();
    void Unlink();
    void ValidateSettings();

    int32_t m_Width = 256;
    int32_t m_Height = 256;
    int32_t m_AntiAliasing = 1;
    int32_t m_VolumeDepth = 1;
    int32_t m_ColorFormat = 0;
    int32_t m_DepthFormat = kDepth24Stencil;
    int32_t m_Dimension = kTexDim2D;
    int32_t m_DepthCompareMode = 2;
    bool m_MipMap = false;
    bool m_GenerateMips = true;
    bool m_SRGB = false;
    bool m_NoFiltering = false;
    bool m_CreateFlag10 = false;
    bool m_PoolFlag2 = false;
    bool m_PoolFlag4 = false;
    bool m_FlipProjection = true;
    bool m_RandomWrite = false;
    bool m_CreatedOnDemand = false;
    uint32_t m_SecondaryTexID = 0;
    RenderSurfaceBase* m_ColorSurface = nullptr;
    RenderSurfaceBase* m_ResolveSurface = nullptr;
    RenderSurfaceBase* m_DepthSurface = nullptr;
    int64_t m_AccountedBytes = 0;
    RenderTexture* m_Next = nullptr;
    RenderTexture* m_Previous = nullptr;
    bool m_Linked = false;
    bool m_DepthSampleable = false;
};

// What the camera registry and the screen do for render textures; each member may be null (no camera,
// no screen).
struct RenderTextureHooks {
    // Drops the cameras' references to a surface of texture that is going away (reported when one was a
    // target).
    void (*forgetRenderSurface)(RenderSurfaceBase* surface, RenderTexture* texture);
    // Lets the camera registry forget a render texture that is being destroyed.
    void (*forgetRenderTexture)(RenderTexture* texture);
    // The current camera's pixel viewport when there is a current camera that asks for it.
    bool (*currentCameraPixelViewport)(RectInt& viewport);
    // The screen's size in pixels.
    void (*screenSize)(int32_t& width, int32_t& height);
};
void SetRenderTextureHooks(const RenderTextureHooks& hooks);
const RenderTextureHooks& GetRenderTextureHooks();

// Bytes per pixel of a RenderTextureFormat (0-21) and of a depth buffer format (0-2).
int32_t GetRenderTextureFormatBytes(int32_t format);
int32_t GetDepthBufferFormatBytes(int32_t format);
