#pragma once

#include "Runtime/Graphics/Procedural/ProceduralMaterialState.h"
#include "Runtime/Graphics/Texture/Texture.h"
#include "Runtime/Objects/PPtr.h"

#include <cstdint>
#include <vector>

class ProceduralMaterial;

// The texture format of an engine output format: 0 RGBA32, 1 DXT1, 7 PVRTC 4-bit RGBA, 11 ETC1, 17 DXT5;
// any other counts as RGBA32.
int32_t MapSubstanceOutputFormat(int32_t engineFormat);

// What "m_BakedData" holds.
struct TextureParameters {
    int32_t width = 0;
    int32_t height = 0;
    int32_t mipLevels = 0;
    int32_t textureFormat = kTexFormatNoneMarker;

    static constexpr int32_t kTexFormatNoneMarker = 62; // no format
    static const char* GetTypeString() { return "TextureParameters"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(width, "width");
        transfer.Transfer(height, "height");
        transfer.Transfer(mipLevels, "mipLevels");
        transfer.Transfer(textureFormat, "textureFormat");
    }
};

// One output of a procedural material on the device: a one-texel placeholder until baked pixels or a
// generated output arrive, and, for a readable material's RGBA32 output, a CPU copy for read-back.
// Main thread.
class ProceduralTexture : public Texture {
public:
    static constexpr int32_t kClassID = kProceduralTextureClassID;
    static constexpr const char* kClassName = "ProceduralTexture";

    ProceduralTexture(MemoryLabel label, ObjectCreationMode mode);
    ~ProceduralTexture() override;

    // Run-time creation (the class has no factory, so no file can make one).
    static ProceduralTexture* Create(MemoryLabel label);

    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    bool IsAssetExcludedFromDependencyWalk() const override { return false; }
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    int32_t GetDimension() const override { return kTexDim2D; }
    int32_t GetDataWidth() const override { return m_UploadedWidth; }
    int32_t GetDataHeight() const override { return m_UploadedHeight; }
    bool HasMipMap() const override { return m_UploadedMipCount != 1; }
    int32_t GetMipCount() const override { return m_UploadedMipCount; }
    void UnloadFromDevice(bool force) override;
    void UploadToDevice() override;
    bool ExtractImage(ImageView& destination, int32_t blitMode, bool chooseBestLevel,
                      int32_t imageIndex) const override;

    // Texture format from "Format"; usage mode 3 becomes 4; the descriptor takes the usage mode.
    void UpdateFormat();
    void ReleaseDeviceTexture();
    void UploadPlaceholder();
    void UploadBaked();
    // The output's pixels stay the caller's.
    void ApplyGeneratedOutput(const SubstanceGeneratedOutput& output);
    void BindToMaterial();
    static ProceduralTexture* CreateFromTexture(ProceduralTexture& source, ProceduralMaterial& material);
    // Into a destination of format 4; false (with the warnings) unless RAW, readable and kept.
    bool CopyReadablePixels(const ImageView& destination) const;

    ProceduralOutputDesc& GetOutputDesc() { return m_Output; }
    const ProceduralOutputDesc& GetOutputDesc() const { return m_Output; }
    // Whether the device holds an uploaded size.
    bool HasUploadedSize() const { return m_UploadedWidth != 0 && m_UploadedHeight != 0; }
    int32_t GetUploadedFormat() const { return m_UploadedFormat; }
    // The uploaded description back to (0, 0, 0, 62).
    void ResetUploadedDescription();
    ProceduralMaterial* GetOwner() const { return m_Owner; }
    void SetOwner(ProceduralMaterial* owner);
    int32_t GetSubstanceMaterialID() const { return m_SubstanceMaterial.GetInstanceID(); }
    std::vector<uint8_t>& GetBakedData() { return m_BakedData; }
    TextureParameters& GetBakedParameters() { return m_BakedParameters; }
    uint32_t GetReplacedTexture() const { return m_ReplacedTexture; }

private:
    // Steps shared by the baked and generated uploads: texel size, device upload, registration.
    void UploadPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t mipCount, int32_t format,
                      uint32_t uploadFlags);

    PPtr<ProceduralMaterial> m_SubstanceMaterial;
    ProceduralMaterial* m_Owner = nullptr;
    int32_t m_UploadedWidth = 0;
    int32_t m_UploadedHeight = 0;
    int32_t m_UploadedMipCount = 0;
    int32_t m_UploadedFormat = TextureParameters::kTexFormatNoneMarker;
    std::vector<uint8_t> m_BakedData;
    TextureParameters m_BakedParameters;
    uint32_t m_ReplacedTexture = 0;
    ProceduralOutputDesc m_Output;
};
