#include "Runtime/Graphics/Texture/SharedTextureData.h"

#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <algorithm>
#include <cstring>

SharedTextureData::SharedTextureData(MemoryLabel label, int32_t width, int32_t height, int32_t format,
                                     int32_t imageSize, int32_t imageCount, int32_t mipCount, bool allocate, bool fill)
    : ThreadSharedObject(label), m_Data(label), m_Width(width), m_Height(height), m_Format(format),
      m_ImageSize(imageSize), m_ImageCount(imageCount), m_MipCount(mipCount) {
    if (allocate) {
        const size_t tail = IsBlockCompressedFormat(format) ? 0 : static_cast<size_t>(GetBytesPerPixel(format));
        const size_t bytes = size_t(std::max(imageSize, 0)) * size_t(std::max(imageCount, 0)) + tail;
        m_Data.resize_uninitialized(bytes);
        if (fill && bytes != 0) {
            std::memset(m_Data.data(), 0xCD, bytes);
        }
    }
}

int32_t SharedTextureData::GetMipLevelOffset(int32_t mipLevel) const {
    return ComputeMipChainSize(m_Width, m_Height, m_Format, mipLevel);
}

uint8_t* SharedTextureData::GetImageData(int32_t imageIndex) {
    return m_Data.empty() ? nullptr : m_Data.data() + size_t(imageIndex) * size_t(m_ImageSize);
}

const uint8_t* SharedTextureData::GetImageData(int32_t imageIndex) const {
    return m_Data.empty() ? nullptr : m_Data.data() + size_t(imageIndex) * size_t(m_ImageSize);
}

const uint8_t* SharedTextureData::GetLevelData(int32_t imageIndex, int32_t mipLevel, size_t& bytes) const {
    if (m_Data.empty() || imageIndex < 0 || imageIndex >= m_ImageCount || mipLevel < 0) {
        return nullptr;
    }
    const int32_t width = std::max(m_Width >> mipLevel, 1);
    const int32_t height = std::max(m_Height >> mipLevel, 1);
    const size_t offset = size_t(imageIndex) * size_t(m_ImageSize) + size_t(GetMipLevelOffset(mipLevel));
    bytes = size_t(ComputeImageDataSize(width, height, m_Format));
    return offset + bytes <= m_Data.size() ? m_Data.data() + offset : nullptr;
}

bool SharedTextureData::GetImageView(int32_t imageIndex, int32_t mipLevel, ImageView& view) const {
    if (IsBlockCompressedFormat(m_Format) || !IsImageFormat(m_Format) || mipLevel >= m_MipCount) {
        return false;
    }
    size_t bytes = 0;
    // A description whose sizes promise more than the block holds gives no view.
    const uint8_t* level = GetLevelData(imageIndex, mipLevel, bytes);
    if (level == nullptr) {
        return false;
    }
    const int32_t width = std::max(m_Width >> mipLevel, 1);
    view.Init(width, std::max(m_Height >> mipLevel, 1), ComputeRowBytes(width, m_Format), m_Format,
              const_cast<uint8_t*>(level));
    return view.GetImageData() != nullptr;
}

void SharedTextureData::CopyFrom(const SharedTextureData& other) {
    m_Width = other.m_Width;
    m_Height = other.m_Height;
    m_Format = other.m_Format;
    m_ImageSize = other.m_ImageSize;
    m_ImageCount = other.m_ImageCount;
    m_MipCount = other.m_MipCount;
    m_Data = dynamic_array<uint8_t>(other.m_Data.label());
    m_Data.assign(other.m_Data.begin(), other.m_Data.end());
}
