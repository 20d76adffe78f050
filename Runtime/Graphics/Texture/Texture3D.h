#pragma once

#include "Runtime/Graphics/Texture/Texture.h"

#include <cstdint>

// A volume texture: width x height x depth texels in one uncompressed format with an optional mip chain,
// kept in one plain block (level after level, sides halved per level, never below 1) and uploaded whole.
class Texture3D : public Texture {
public:
    static constexpr int32_t kClassID = kTexture3DClassID;
    static constexpr const char* kClassName = "Texture3D";
    static constexpr int32_t kMaxSize = 2048;

    Texture3D(MemoryLabel label, ObjectCreationMode mode);
    ~Texture3D() override;

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    size_t GetOwnedMemorySize() const override { return m_DataSize; }
    int32_t GetClassID() const override { return kClassID; }
    DECLARE_OBJECT_TRANSFER()

    int32_t GetDimension() const override { return kTexDim3D; }
    int32_t GetDataWidth() const override { return m_Width; }
    int32_t GetDataHeight() const override { return m_Height; }
    void UnloadFromDevice(bool force) override;
    void UploadToDevice() override { Upload(true); }
    // The first depth slice of level 0.
    bool ExtractImage(ImageView& destination, int32_t blitMode, bool chooseBestLevel,
                      int32_t imageIndex) const override;

    // Power-of-two sides up to 2048 in a format up to 9; the block is filled with 0xCD. Refusals are
    // reported and keep the old block.
    bool Create(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps);
    void Apply(bool updateMipMaps);
    void RebuildMipMap();
    void Upload(bool force);

    int32_t GetDepth() const { return m_Depth; }
    int32_t GetFormat() const { return m_Format; }
    uint32_t GetDataSize() const { return m_DataSize; }
    uint8_t* GetData() { return m_Data; }
    bool IsUploaded() const { return m_TextureUploaded; }

private:
    void FreeData();
    void DeleteDeviceTexture();
    // Bytes of the whole chain of the stored sizes, in 64 bits.
    int64_t ComputeChainSize(int32_t mipCount) const;

    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Depth = 0;
    int32_t m_Format = 5;
    uint8_t* m_Data = nullptr; // 32-byte aligned, a pixel longer than the data size; may be null
    uint32_t m_DataSize = 0;
    bool m_TextureUploaded = false;
};
