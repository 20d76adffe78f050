// CPU pixel access of 2D textures and cube-map faces: checks, image and mip selection, messages, the mip
// rebuild and read-back from the bound render target. The per-pixel work is the image code's.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureUtilities.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/StringUtility.h"

#include <algorithm>
#include <cstring>

namespace {

int32_t LevelSide(int32_t size, int32_t level) {
    return std::max(size >> level, 1);
}

} // namespace

bool Texture2D::CheckReadable() const {
    if (m_TexData != nullptr && m_TexData->GetWidth() != 0 && m_TexData->GetHeight() != 0) {
        return true;
    }
    std::string message;
    if (m_TexData != nullptr) {
        message = FormatString("Texture '%s' is degenerate (dimensions %dx%d)", GetName(), m_TexData->GetWidth(),
                               m_TexData->GetHeight());
    } else if (m_IsReadable) {
        message = FormatString("Texture '%s' has no data", GetName());
    } else {
        message = FormatString("Texture '%s' is not readable, the texture memory can not be accessed from scripts. "
                               "You can make the texture readable in the Texture Import Settings.",
                               GetName());
    }
    ReportLogMessageOnce(message.c_str(), kLogModeScriptError, GetInstanceID());
    return false;
}

void Texture2D::SetPixel(int32_t imageIndex, int32_t x, int32_t y, const ColorRGBAf& color) {
    if (!CheckReadable()) {
        return;
    }
    const int32_t count = GetImageCount();
    if (imageIndex < 0 || imageIndex >= count) {
        ReportError(FormatString("SetPixel called on an undefined image (valid values are 0 - %d", count - 1).c_str(),
                    GetInstanceID());
        return;
    }
    ImageView view;
    if (!GetImageView(view, imageIndex, 0)) {
        ReportError(IsBlockCompressedFormat(m_TexData->GetFormat())
                        ? "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24, Alpha8 or one of float "
                          "formats"
                        : "Unable to retrieve image reference",
                    GetInstanceID());
        return;
    }
    SetImagePixel(view, x, y, m_TextureSettings.m_WrapMode, color);
}

ColorRGBAf Texture2D::GetPixelBilinear(int32_t imageIndex, float u, float v) {
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    if (!CheckReadable()) {
        return white;
    }
    const int32_t count = GetImageCount();
    if (imageIndex < 0 || imageIndex >= count) {
        ReportError(
            FormatString("GetPixelBilinear called on an undefined image (valid values are 0 - %d", count - 1).c_str(),
            GetInstanceID());
        return white;
    }
    UnshareImageData();
    size_t bytes = 0;
    const uint8_t* data = m_TexData->GetLevelData(imageIndex, 0, bytes);
    if (data == nullptr) {
        return white;
    }
    return GetImagePixelBilinear(data, m_TexData->GetWidth(), m_TexData->GetHeight(), m_TexData->GetFormat(),
                                 m_TextureSettings.m_WrapMode, u, v);
}

bool Texture2D::GetPixels(int32_t x, int32_t y, int32_t width, int32_t height, int32_t mipLevel, ColorRGBA32* colors,
                          int32_t imageIndex) {
    if (width == 0 || height == 0) {
        return true;
    }
    if (!CheckReadable()) {
        return false;
    }
    if (mipLevel < 0 || mipLevel >= m_MipCount) {
        ReportError("Invalid mip level", GetInstanceID());
        return false;
    }
    const int32_t count = GetImageCount();
    if (imageIndex < 0 || imageIndex >= count) {
        ReportError(FormatString("GetPixels called on an undefined image (valid values are 0 - %d", count - 1).c_str(),
                    GetInstanceID());
        return false;
    }
    UnshareImageData();
    size_t bytes = 0;
    const uint8_t* data = m_TexData->GetLevelData(imageIndex, mipLevel, bytes);
    if (data == nullptr) {
        return false;
    }
    return GetImagePixels32(data, LevelSide(m_TexData->GetWidth(), mipLevel),
                            LevelSide(m_TexData->GetHeight(), mipLevel), m_TexData->GetFormat(), x, y, width, height,
                            colors);
}

bool Texture2D::GetPixels32(int32_t mipLevel, ColorRGBA32* colors, int32_t colorCount) {
    if (m_TexData == nullptr) {
        return false;
    }
    const int32_t width = m_TexData->GetWidth();
    const int32_t height = m_TexData->GetHeight();
    if (width == 0 || height == 0) {
        ReportError(FormatString("GetPixels32 called on a degenerate image (dimensions %dx%d)", width, height).c_str(),
                    GetInstanceID());
        return false;
    }
    auto tooSmall = [&](int32_t levelWidth, int32_t levelHeight) {
        if (int64_t(colorCount) >= int64_t(levelWidth) * levelHeight) {
            return false;
        }
        ReportError(FormatString("GetPixels32 failed: insufficent pixel buffer size (%d), must be at least %d x %d",
                                 colorCount, levelWidth, levelHeight)
                        .c_str());
        return true;
    };
    ImageView level;
    if (GetImageView(level, 0, mipLevel)) {
        if (tooSmall(level.GetWidth(), level.GetHeight())) {
            return false;
        }
        BlitImage(ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32, colors),
                  level);
        return true;
    }
    const int32_t format = m_TexData->GetFormat();
    if (!IsBlockCompressedFormat(format)) {
        return false;
    }
    const int32_t granularity = GetMinimumMipSize(format);
    const int32_t levelWidth = std::max(width >> mipLevel, granularity);
    const int32_t levelHeight = std::max(height >> mipLevel, granularity);
    if (tooSmall(levelWidth, levelHeight)) {
        return false;
    }
    size_t bytes = 0;
    const uint8_t* data = m_TexData->GetLevelData(0, mipLevel, bytes);
    if (data == nullptr || mipLevel >= m_TexData->GetMipCount()) {
        return false;
    }
    if (levelWidth % granularity == 0 && levelHeight % granularity == 0) {
        return DecompressNativeTextureFormat(format, levelWidth, levelHeight, data, levelWidth, levelHeight,
                                             reinterpret_cast<uint32_t*>(colors), bytes);
    }
    const int32_t roundedWidth = (levelWidth + granularity - 1) / granularity * granularity;
    const int32_t roundedHeight = (levelHeight + granularity - 1) / granularity * granularity;
    ImageBuffer decoded(roundedWidth, roundedHeight, kTexFormatRGBA32);
    if (decoded.GetImageData() == nullptr ||
        !DecompressNativeTextureFormat(format, levelWidth, levelHeight, data, roundedWidth, roundedHeight,
                                       reinterpret_cast<uint32_t*>(decoded.GetImageData()), bytes)) {
        return false;
    }
    BlitImage(ImageView(levelWidth, levelHeight, levelWidth * 4, kTexFormatRGBA32, colors),
              ClipImage(decoded, 0, 0, levelWidth, levelHeight));
    return true;
}

void Texture2D::SetPixels32(int32_t mipLevel, const ColorRGBA32* colors, int32_t colorCount) {
    ImageView level;
    if (!GetImageView(level, 0, mipLevel)) {
        return;
    }
    if (int64_t(colorCount) == int64_t(level.GetWidth()) * level.GetHeight()) {
        BlitImage(level, ImageView(level.GetWidth(), level.GetHeight(), level.GetWidth() * 4, kTexFormatRGBA32,
                                   const_cast<ColorRGBA32*>(colors)));
    }
}

bool Texture2D::ExtractImage(ImageView& destination, int32_t blitMode, bool chooseBestLevel, int32_t imageIndex) const {
    if (m_TexData == nullptr) {
        ReportError("Texture is not accessible.", GetInstanceID());
        return false;
    }
    const int32_t level =
        chooseBestLevel ? ChooseSourceLevel(*m_TexData, destination.GetWidth(), destination.GetHeight()) : 0;
    return BlitLevelInto(*m_TexData, imageIndex, level, destination, blitMode);
}

void Texture2D::RebuildMipMap() {
    if (!HasMipMap() || m_TexData == nullptr) {
        return;
    }
    const int32_t format = m_TexData->GetFormat();
    if (IsBlockCompressedFormat(format)) {
        ReportError("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    UnshareImageData();
    const int32_t width = m_TexData->GetWidth();
    const int32_t height = m_TexData->GetHeight();
    const size_t imageSize = size_t(m_TexData->GetImageSize());
    const size_t fullChain = size_t(ComputeFullMipChainSize(width, height, format));
    for (int32_t image = 0; image < m_TexData->GetImageCount(); ++image) {
        uint8_t* data = m_TexData->GetImageData(image);
        if (data == nullptr || (image + 1) * imageSize > m_TexData->GetDataSize()) {
            return;
        }
        if (imageSize >= fullChain) {
            GenerateMipMaps(data, width, height, 1, format);
            continue;
        }
        // A partial chain is built in a whole one: the generator always writes every level.
        dynamic_array<uint8_t> whole(kMemTempAlloc);
        whole.resize_uninitialized(fullChain + size_t(GetBytesPerPixel(format)));
        std::memcpy(whole.data(), data, std::min(imageSize, size_t(ComputeImageDataSize(width, height, format))));
        GenerateMipMaps(whole.data(), width, height, 1, format);
        std::memcpy(data, whole.data(), imageSize);
    }
}

void Texture2D::ReadPixels(int32_t imageIndex, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height,
                           int32_t destX, int32_t destY, bool flip, bool rebuildMipMaps) {
    if (destX < 0 || destY < 0 || destX >= m_Width || destY >= m_Height) {
        ReportError("Trying to read pixels out of bounds", GetInstanceID());
        return;
    }
    if (width < 0 || height < 0) {
        ReportError("Negative read pixels rectangle width|height", GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame() && device.GetActiveRenderColorSurface(0) == device.GetBackBufferColorSurface()) {
        ReportError("ReadPixels was called to read pixels from system frame buffer, while not inside drawing frame.",
                    GetInstanceID());
    }
    const int32_t count = GetImageCount();
    if (imageIndex < 0 || imageIndex >= count) {
        ReportError(
            FormatString("ReadPixels called on undefined image %d (valid values are 0 - %d", imageIndex, count - 1)
                .c_str(),
            GetInstanceID());
        return;
    }
    const int32_t format = m_TexData->GetFormat();
    if (format != kTexFormatRGB24 && format != kTexFormatARGB32 && format != kTexFormatARGBFloat &&
        format != kTexFormatRGBAHalf && format != kTexFormatRGBAFloat && format != kTexFormatAlpha8) {
        ReportError("Unsupported texture format for ReadPixels - needs to be ARGB32, RGB24, RGBAFloat or RGBAHalf",
                    GetInstanceID());
        return;
    }
    ImageView view;
    if (!GetImageView(view, imageIndex, 0)) {
        ReportError("Unable to retrieve image reference", GetInstanceID());
        return;
    }
    if (sourceX < 0) {
        width += sourceX;
        sourceX = 0;
    }
    if (sourceY < 0) {
        height += sourceY;
        sourceY = 0;
    }
    width = std::min(width, m_Width - destX);
    height = std::min(height, m_Height - destY);
    // Clipping may leave nothing to read.
    if (width <= 0 || height <= 0) {
        return;
    }
    device.ReadbackImage(&view, sourceX, sourceY, width, height, destX, destY);
    if (flip) {
        FlipImageY(ClipImage(view, destX, destY, width, height));
    }
    if (rebuildMipMaps && HasMipMap()) {
        RebuildMipMap();
    }
}
