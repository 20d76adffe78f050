#pragma once

#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <cstdint>

class ImageView;

// The CPU pixels of a 2D texture or cube map, shared by reference count between the texture and the
// device uploads that are in flight. The block holds every image one after another, each with its whole
// mip chain: image i starts at i x image size, mip level m of an image at the chain size of the levels
// before m, with the size (max(width >> m, 1), max(height >> m, 1)). The block is not locked: whoever
// writes makes the data private first (Texture2D::UnshareImageData).
class SharedTextureData : public ThreadSharedObject {
public:
    // With allocate, the block holds imageSize x imageCount bytes plus one pixel of tail for formats with a
    // pixel size (none for compressed ones); with fill too, every byte is 0xCD. Without allocate the data
    // is a description without pixels.
    SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format, int32_t imageSize,
                      int32_t imageCount, int32_t mipCount, bool allocate, bool fill);

    // A view of one mip level of one image; false without pixels, for compressed formats and for an image
    // or level the block does not hold.
    bool GetImageView(int32_t imageIndex, int32_t mipLevel, ImageView& view) const;
    // The description and the pixels of another block (the pixels keep the other's memory label).
    void CopyFrom(const SharedTextureData& other);

    // Byte offset of a mip level inside one image.
    int32_t GetMipLevelOffset(int32_t mipLevel) const;
    // The bytes of one level of one image (their count in bytes); null when the block does not hold them.
    const uint8_t* GetLevelData(int32_t imageIndex, int32_t mipLevel, size_t& bytes) const;
    uint8_t* GetLevelData(int32_t imageIndex, int32_t mipLevel, size_t& bytes) {
        return const_cast<uint8_t*>(
            static_cast<const SharedTextureData*>(this)->GetLevelData(imageIndex, mipLevel, bytes));
    }
    // Null while there are no pixels.
    uint8_t* GetImageData(int32_t imageIndex = 0);
    const uint8_t* GetImageData(int32_t imageIndex = 0) const;
    // Bytes the block holds (0 without pixels).
    size_t GetDataSize() const { return m_Data.size(); }
    bool HasPixels() const { return !m_Data.empty(); }

    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetImageSize() const { return m_ImageSize; }
    int32_t GetImageCount() const { return m_ImageCount; }
    int32_t GetMipCount() const { return m_MipCount; }

private:
    dynamic_array<uint8_t> m_Data;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Format;
    int32_t m_ImageSize;
    int32_t m_ImageCount;
    int32_t m_MipCount;
};
