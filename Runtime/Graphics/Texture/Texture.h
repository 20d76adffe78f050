#pragma once

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/GLTextureSettings.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/NamedObject.h"

#include <cstdint>

class ImageView;
class SharedTextureData;

// Texture dimensions as the device sees them.
enum : int32_t {
    kTexDim2D = 2,
    kTexDim3D = 3,
    kTexDimCube = 4,
};

// Base of every texture asset: the sampling settings, the identity on the graphics device, the texel size
// and mip count, and the operations through which renderers, materials and the quality settings treat all
// textures alike. Main thread, unless an operation says otherwise.
class Texture : public NamedObject {
public:
    static constexpr int32_t kClassID = kTextureClassID;
    static constexpr const char* kClassName = "Texture";

    // Takes a new texture ID from the device.
    Texture(MemoryLabel label, ObjectCreationMode mode);
    ~Texture() override;

    // Leaves the texture-ID registry and gives the ID back to the device.
    void CleanupBeforeDestroy() override;
    void CheckConsistency() override;
    void Reset() override;
    bool IsAssetExcludedFromDependencyWalk() const override { return true; }
    int32_t GetClassID() const override { return kClassID; }

    // 2, 3 or 4 (kTexDim...).
    virtual int32_t GetDimension() const = 0;
    // 0 compare (less-or-equal), 1 raw depth, 2 leave untouched.
    virtual int32_t GetDepthCompareMode() const { return 2; }
    virtual uint32_t GetUnscaledTextureID() const { return m_TexID; }
    virtual int32_t GetDataWidth() const = 0;
    virtual int32_t GetDataHeight() const = 0;
    virtual bool IsNonPowerOfTwoAllowed() const { return false; }
    virtual int32_t GetGLWidth() const { return GetDataWidth(); }
    virtual int32_t GetGLHeight() const { return GetDataHeight(); }
    virtual bool HasMipMap() const { return m_MipCount > 1; }
    virtual int32_t GetMipCount() const { return m_MipCount; }
    // Sends the sampling settings to the device.
    virtual void ApplySettings();
    // Deletes the device copy.
    virtual void UnloadFromDevice(bool force) = 0;
    // Creates the device copy from the CPU data, or reloads it.
    virtual void UploadToDevice() = 0;
    // Copies pixels into the destination (blit mode 0 unscaled, else that mode); chooseBestLevel picks
    // the source level by size.
    virtual bool ExtractImage(ImageView& destination, int32_t blitMode, bool chooseBestLevel,
                              int32_t imageIndex) const = 0;

    uint32_t GetTextureID() const { return m_TexID; }
    const GLTextureSettings& GetSettings() const { return m_TextureSettings; }
    GLTextureSettings& GetSettingsForEditing() { return m_TextureSettings; }
    float GetTexelSizeX() const { return m_TexelSizeX; }
    float GetTexelSizeY() const { return m_TexelSizeY; }
    void SetTexelSize(float x, float y) {
        m_TexelSizeX = x;
        m_TexelSizeY = y;
    }
    int32_t GetLightmapFormat() const { return m_LightmapFormat; }
    int32_t GetStoredColorSpace() const { return m_ColorSpace; }
    // The sRGB flag the device gets: the colour space while the active colour space is linear, else 0.
    int32_t GetActiveTextureColorSpace() const;

    // Each stores the value and applies the settings when it changed.
    void SetFilterMode(int32_t mode);
    void SetAnisoLevel(int32_t level);
    void SetWrapMode(int32_t mode);
    void SetLightmapFormat(int32_t format);
    void SetStoredColorSpace(int32_t colorSpace);
    // Stores without applying.
    void SetStoredColorSpaceNoDirty(int32_t colorSpace) { m_ColorSpace = colorSpace; }

    // --- Process-wide controls the quality settings drive.
    // Drops that many top mip levels at upload; with reloadTextures every texture is uploaded again.
    static void SetMasterTextureLimit(int32_t limit, bool reloadTextures);
    static int32_t GetMasterTextureLimit();
    // 0 disabled, 1 per texture, 2 forced (minimum 9); sets the user anisotropy range and applies the
    // settings of every texture. Without force, the mode in use changes nothing.
    static void SetAnisotropicFilteringMode(int32_t mode, bool force = false);
    static int32_t GetAnisotropicFilteringMode();
    // Unloads and/or uploads every texture but procedural ones, then tells the procedural materials and
    // the sprites (when they exist).
    static void ReloadAllTextures(bool unload, bool upload, bool unloadForce = false);

    // --- Texture-ID registry: device texture ID -> texture.
    // The first registration of an ID stays.
    static void RegisterTextureID(uint32_t textureID, Texture* texture);
    // Whether the ID was registered.
    static bool UnregisterTextureID(uint32_t textureID);
    // Null when unknown.
    static Texture* FindTextureByID(uint32_t textureID);

protected:
    GLTextureSettings m_TextureSettings;
    uint32_t m_TexID = 0;
    SharedTextureData* m_TexData = nullptr; // 2D textures and cube maps; may be null
    int32_t m_LightmapFormat = 0;           // 6: the uploaded size follows the data exactly
    int32_t m_ColorSpace = 0;
    float m_TexelSizeX = 1.0f;
    float m_TexelSizeY = 1.0f;
    int32_t m_MipCount = 1;
};

// What the layers above the textures do after every texture was reloaded; each member may be null (the
// procedural materials and the sprites install theirs when they exist).
struct TextureReloadHooks {
    void (*reloadProceduralMaterials)(bool unload, bool upload);
    void (*markAllSpritesDirty)();
};
void SetTextureReloadHooks(const TextureReloadHooks& hooks);
const TextureReloadHooks& GetTextureReloadHooks();
