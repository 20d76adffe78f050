// The road from a 2D texture's image data to the device: upload the data as it is, or build a
// device-sized copy S (scaled, decompressed when the device cannot take the format at this size) and
// beside it an unscaled copy U under the texture's second ID. Synchronous uploads and the requests of the
// asynchronous upload manager make the same decision.
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureUtilities.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Graphics/Texture/TextureSizes.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>

using namespace TextureSizes;

namespace {

constexpr int32_t kLightmapFormatExact = 6;
constexpr uint32_t kAwakeSkipDeviceWork = 0x20;

// Whether the data goes to the device as it is.
bool NeedsNoConversion(const Texture2D& texture, int32_t width, int32_t height, int32_t format) {
    const int32_t block = GetTextureSizeGranularity(format);
    return width % block == 0 && height % block == 0 &&
           ((IsPowerOfTwo(width) && IsPowerOfTwo(height)) || texture.IsNonPowerOfTwoAllowed());
}

struct DeviceImage {
    int32_t width, height, format, mipCount;
};

DeviceImage DeviceImageFor(int32_t width, int32_t height, int32_t format, bool hasMipMap) {
    DeviceImage image;
    image.format = format;
    image.width = Texture2D::ComputeGLSize(width, hasMipMap, format);
    image.height = Texture2D::ComputeGLSize(height, hasMipMap, format);
    image.mipCount = hasMipMap ? CalculateMipCount(image.width, image.height, 1) : 1;
    return image;
}

SharedTextureData* NewImage(const DeviceImage& image, int32_t imageCount) {
    return NewShared<SharedTextureData>(kMemTexture, image.width, image.height, image.format,
                                        ComputeMipChainSize(image.width, image.height, image.format, image.mipCount),
                                        imageCount, image.mipCount, true, true);
}

int32_t LevelSide(int32_t size, int32_t level) {
    return std::max(size >> level, 1);
}

} // namespace

void Texture2D::PrepareUploadImages(SharedTextureData*& scaled, SharedTextureData*& unscaled) {
    if (m_TextureDimension == 1) {
        m_TextureDimension = kTexDim2D;
    }
    const int32_t width = m_TexData->GetWidth();
    const int32_t height = m_TexData->GetHeight();
    const int32_t format = m_TexData->GetFormat();
    if (NeedsNoConversion(*this, width, height, format)) {
        m_TexData->AddRef();
        m_TexData->AddRef();
        scaled = unscaled = m_TexData;
        SetTexelSize(1.0f / float(width), 1.0f / float(height));
        return;
    }
    const bool hasMipMap = HasMipMap();
    const int32_t imageCount = m_TexData->GetImageCount();
    scaled = nullptr;
    if (m_LightmapFormat != kLightmapFormatExact) {
        const int32_t scaledFormat = IsBlockCompressedFormat(format) ? kTexFormatRGBA32 : format;
        scaled = NewImage(DeviceImageFor(width, height, scaledFormat, hasMipMap), imageCount);
    }
    unscaled = NewImage(DeviceImageFor(width, height, format, hasMipMap), imageCount);
    for (int32_t image = 0; image < imageCount; ++image) {
        for (int32_t level = 0; level < m_MipCount; ++level) {
            if (scaled != nullptr) {
                FillLevelFromData(*m_TexData, *scaled, image, level, true);
            }
            FillLevelFromData(*m_TexData, *unscaled, image, level, false);
        }
    }
    if (m_LightmapFormat == kLightmapFormatExact) {
        scaled = unscaled;
        m_TexData->AddRef();
        unscaled = m_TexData;
    }
}

int32_t Texture2D::ChooseSourceLevel(const SharedTextureData& source, int32_t destWidth, int32_t destHeight) {
    return std::clamp(std::max(CeilLog2(source.GetWidth()) - CeilLog2(destWidth),
                               CeilLog2(source.GetHeight()) - CeilLog2(destHeight)),
                      0, std::max(source.GetMipCount() - 1, 0));
}

bool Texture2D::BlitLevelInto(const SharedTextureData& source, int32_t imageIndex, int32_t level,
                              const ImageView& destination, int32_t blitMode) {
    size_t sourceBytes = 0;
    const uint8_t* sourceLevel = source.GetLevelData(imageIndex, level, sourceBytes);
    if (sourceLevel == nullptr || destination.GetImageData() == nullptr) {
        return false;
    }
    const int32_t sourceWidth = LevelSide(source.GetWidth(), level);
    const int32_t sourceHeight = LevelSide(source.GetHeight(), level);
    const int32_t sourceFormat = source.GetFormat();
    ImageBuffer decoded;
    ImageView sourceView;
    if (IsBlockCompressedFormat(sourceFormat)) {
        const int32_t roundedWidth = (sourceWidth + 3) / 4 * 4;
        const int32_t roundedHeight = (sourceHeight + 3) / 4 * 4;
        decoded.Reformat(roundedWidth, roundedHeight, kTexFormatRGBA32, true);
        if (decoded.GetImageData() == nullptr ||
            !DecompressNativeTextureFormat(sourceFormat, sourceWidth, sourceHeight, sourceLevel, roundedWidth,
                                           roundedHeight, reinterpret_cast<uint32_t*>(decoded.GetImageData()),
                                           sourceBytes)) {
            return false;
        }
        sourceView = ClipImage(decoded, 0, 0, sourceWidth, sourceHeight);
    } else if (!source.GetImageView(imageIndex, level, sourceView)) {
        return false;
    }
    if (blitMode != BlitNoScale) {
        BlitImage(destination, sourceView, false, blitMode);
    } else {
        BlitImage(destination, sourceView, false, BlitNoScale);
        PadImageEdges(destination, std::min(sourceView.GetWidth(), destination.GetWidth()),
                      std::min(sourceView.GetHeight(), destination.GetHeight()));
    }
    return true;
}

void Texture2D::FillLevelFromData(const SharedTextureData& source, SharedTextureData& dest, int32_t imageIndex,
                                  int32_t mipLevel, bool scaled) {
    if (!dest.HasPixels() || mipLevel >= dest.GetMipCount()) {
        return;
    }
    const int32_t destWidth = LevelSide(dest.GetWidth(), mipLevel);
    const int32_t destHeight = LevelSide(dest.GetHeight(), mipLevel);
    const int32_t level = ChooseSourceLevel(source, destWidth, destHeight);
    if (!scaled && IsBlockCompressedFormat(dest.GetFormat())) {
        size_t sourceBytes = 0, destBytes = 0;
        const uint8_t* sourceLevel = source.GetLevelData(imageIndex, level, sourceBytes);
        uint8_t* destLevel = dest.GetLevelData(imageIndex, mipLevel, destBytes);
        if (sourceLevel != nullptr && destLevel != nullptr) {
            CopyBlockImageWithPadding(dest.GetFormat(), sourceLevel, LevelSide(source.GetWidth(), level),
                                      LevelSide(source.GetHeight(), level), destLevel, destWidth, destHeight, true);
        }
        return;
    }
    ImageView destView;
    if (dest.GetImageView(imageIndex, mipLevel, destView)) {
        // A level that cannot be decoded keeps its fill pattern.
        BlitLevelInto(source, imageIndex, level, destView, scaled ? BlitBilinear : BlitNoScale);
    }
}

void Texture2D::UploadImageToDevice(uint32_t textureID, const uint8_t* pixels, size_t pixelBytes, int32_t width,
                                    int32_t height, int32_t mipCount, int32_t format, uint32_t uploadFlags,
                                    int32_t usageMode, int32_t colorSpace, int32_t masterTextureLimit) {
    int32_t skip = std::min(masterTextureLimit, mipCount - 1);
    // A level below 8 pixels on either side is never made the top.
    while (skip >= 1 && ((width >> skip) < 8 || (height >> skip) < 8)) {
        --skip;
    }
    int32_t skipped = 0;
    auto skipLevel = [&] {
        const size_t level = size_t(ComputeImageDataSize(width, height, format));
        if (level > pixelBytes) {
            return false;
        }
        pixels += level;
        pixelBytes -= level;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        ++skipped;
        return true;
    };
    while (skipped < skip && skipLevel()) {
    }
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    while (skipped < mipCount - 1 && (width > maxSize || height > maxSize) && skipLevel()) {
    }
    GfxDevice& device = GetGfxDevice();
    if (width > maxSize || height > maxSize) {
        static const uint8_t kFallback[4] = {0xFF, 0x80, 0x80, 0xFF};
        device.UploadTexture2D(textureID, kTexDim2D, kFallback, sizeof(kFallback), kTexFormatARGB32, 1, 1, 1,
                               uploadFlags, usageMode, colorSpace);
        return;
    }
    device.UploadTexture2D(textureID, kTexDim2D, pixels, pixelBytes, format, width, height, mipCount - skipped,
                           uploadFlags, usageMode, colorSpace);
}

void Texture2D::UploadTexture(bool forceFull) {
    if (m_TexData == nullptr || !m_TexData->HasPixels()) {
        // A description without pixels has nothing to upload either.
        ReportError("No texture data available to upload", GetInstanceID());
        return;
    }
    if (m_TexData->GetWidth() == 0 || m_TexData->GetHeight() == 0) {
        return;
    }
    SharedTextureData* scaled = nullptr;
    SharedTextureData* unscaled = nullptr;
    PrepareUploadImages(scaled, unscaled);
    if (m_LightmapFormat == kLightmapFormatExact) {
        m_GLWidth = scaled->GetWidth();
        m_GLHeight = scaled->GetHeight();
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    }
    // Never more levels than the image holds: a partial chain would otherwise be read past its end.
    const int32_t mipCount =
        HasMipMap() ? std::min(CalculateMipCount(m_GLWidth, m_GLHeight, 1), scaled->GetMipCount()) : 1;
    const uint32_t creationFlag = (m_InitFlags & kTextureInitUploadFlag4) != 0 ? uint32_t(kUploadFlagCreation) : 0u;
    uint32_t flags = kUploadFlagAlways | creationFlag;
    if (forceFull || !m_TextureUploaded) {
        flags |= kUploadFlagFirstOrFull;
    }
    if (m_IsReadable) {
        flags |= kUploadFlagReadable;
    }
    const int32_t colorSpace = GetActiveTextureColorSpace();
    const int32_t limit = GetMasterTextureLimit();
    GfxDevice& device = GetGfxDevice();
    UploadImageToDevice(m_TexID, scaled->GetImageData(), size_t(scaled->GetImageSize()), scaled->GetWidth(),
                        scaled->GetHeight(), mipCount, scaled->GetFormat(), flags, m_LightmapFormat, colorSpace, limit);
    RegisterTextureID(m_TexID, this);
    m_TextureSettings.Apply(m_TexID, GetDimension(), scaled->GetMipCount() > 1, colorSpace != 0, GetDepthCompareMode(),
                            !IsPowerOfTwo(scaled->GetWidth()) || !IsPowerOfTwo(scaled->GetHeight()));
    m_TextureUploaded = true;
    device.ReleaseSharedTextureData(scaled);

    if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != kLightmapFormatExact) {
        uint32_t unscaledFlags = kUploadFlagAlways | creationFlag;
        if (forceFull || !m_UnscaledTextureUploaded) {
            unscaledFlags |= kUploadFlagFirstOrFull;
        }
        m_UnscaledTextureUploaded = true;
        const uint32_t unscaledID = GetUnscaledTextureID();
        UploadImageToDevice(unscaledID, unscaled->GetImageData(), size_t(unscaled->GetImageSize()),
                            unscaled->GetWidth(), unscaled->GetHeight(), std::min(mipCount, unscaled->GetMipCount()),
                            unscaled->GetFormat(), unscaledFlags, m_LightmapFormat, colorSpace, limit);
        RegisterTextureID(unscaledID, this);
        m_TextureSettings.Apply(unscaledID, GetDimension(), unscaled->GetMipCount() > 1, colorSpace != 0,
                                GetDepthCompareMode(), false);
    }
    device.ReleaseSharedTextureData(unscaled);
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable) {
        DropImageData();
    }
}

void Texture2D::ApplySettings() {
    const bool sRGB = GetActiveTextureColorSpace() != 0;
    m_TextureSettings.Apply(m_TexID, GetDimension(), HasMipMap(), sRGB, GetDepthCompareMode(), false);
    if (m_UnscaledTextureUploaded) {
        m_TextureSettings.Apply(m_UnscaledTexID, GetDimension(), HasMipMap(), sRGB, GetDepthCompareMode(), false);
    }
}

bool Texture2D::QueueAsyncUpload() {
    AsyncUploadManager* manager = GetAsyncUploadManager();
    if (m_StreamData.path.empty() || m_TexData == nullptr || manager == nullptr) {
        return false;
    }
    AsyncUploadRequest* request = manager->AcquireRequest();
    uint32_t mode = m_TextureUploaded ? kUploadFlagAlways : (kUploadFlagAlways | kUploadFlagFirstOrFull);
    if (GetClassID() == kTexture2DClassID && (m_InitFlags & kTextureInitUploadFlag4) != 0) {
        mode |= kUploadFlagCreation;
    }
    request->sourceFormat = request->format = m_TexData->GetFormat();
    FileSystem* fileSystem = GetFileSystem();
    request->path = fileSystem != nullptr ? fileSystem->ToAbsolutePath(m_StreamData.path.c_str()).c_str()
                                          : m_StreamData.path.c_str();
    request->name = GetName();
    request->offset = m_StreamData.offset;
    request->width = m_Width;
    request->height = m_Height;
    // The loading thread reads the colour space the main thread settled at start-up.
    const int32_t colorSpace = GetCachedActiveColorSpace() == 1 ? m_ColorSpace : 0;
    uint32_t flags = uint32_t(m_MipCount) & kAsyncUploadMipCountMask;
    flags |= (uint32_t(m_TextureSettings.GetEffectiveAniso()) & 0x3F) << kAsyncUploadAnisoShift;
    flags |= (uint32_t(GetDimension()) & 0xF) << kAsyncUploadDimensionShift;
    flags |= (uint32_t(m_LightmapFormat) & 0xF) << kAsyncUploadUsageShift;
    flags |= (uint32_t(m_TextureSettings.m_FilterMode) & 0x7) << kAsyncUploadFilterShift;
    flags |= (uint32_t(m_TextureSettings.m_WrapMode) & 0x3) << kAsyncUploadWrapShift;
    flags |= (uint32_t(colorSpace) & 0x3) << kAsyncUploadColorSpaceShift;
    if (m_TexData->GetMipCount() > 1) {
        flags |= kAsyncUploadMoreThanOneMip;
    }
    request->flags = flags;
    request->uploadFlags = mode;
    request->texture = this;
    request->mipBias = m_TextureSettings.m_MipBias;
    request->textureID = m_TexID;
    FillUploadInstruction(*request);
    m_TextureUploaded = true;
    m_UploadFence = manager->QueueRequest(request);
    return true;
}

void Texture2D::FillUploadInstruction(AsyncUploadRequest& request) {
    const int32_t width = m_TexData->GetWidth();
    const int32_t height = m_TexData->GetHeight();
    const int32_t format = m_TexData->GetFormat();
    request.sourceImageSize = uint32_t(m_TexData->GetImageSize());
    request.imageSize = uint32_t(m_TexData->GetImageSize());
    request.imageCount = m_TexData->GetImageCount();
    request.width = width;
    request.height = height;
    const bool noConversion = NeedsNoConversion(*this, width, height, format);
    const bool hasMipMap = HasMipMap();
    request.images[0] = AsyncUploadImage();
    request.images[1] = AsyncUploadImage();
    if (!noConversion) {
        request.flags |= kAsyncUploadNeedsConversion;
        const DeviceImage unscaled = DeviceImageFor(width, height, format, hasMipMap);
        request.images[1] = {nullptr,
                             uint32_t(ComputeMipChainSize(unscaled.width, unscaled.height, format, unscaled.mipCount)),
                             unscaled.width, unscaled.height, format};
        if (m_LightmapFormat == kLightmapFormatExact) {
            // The exact layout uploads the unscaled image as the texture itself.
            m_GLWidth = unscaled.width;
            m_GLHeight = unscaled.height;
        } else {
            const int32_t convertedFormat = IsBlockCompressedFormat(format) ? kTexFormatRGBA32 : format;
            const DeviceImage converted = DeviceImageFor(width, height, convertedFormat, hasMipMap);
            request.images[0] = {
                nullptr,
                uint32_t(ComputeMipChainSize(converted.width, converted.height, convertedFormat, converted.mipCount)),
                converted.width, converted.height, convertedFormat};
            request.format = convertedFormat;
        }
    }
    request.flags = (request.flags & ~kAsyncUploadMipCountMask) | (uint32_t(m_MipCount) & kAsyncUploadMipCountMask);
    if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != kLightmapFormatExact) {
        request.flags |= kAsyncUploadSecondTexture;
        m_UnscaledTextureUploaded = true;
        request.secondTextureID = GetUnscaledTextureID();
    }
    if (noConversion) {
        SetTexelSize(1.0f / float(width), 1.0f / float(height));
    } else if (m_LightmapFormat == kLightmapFormatExact) {
        SetTexelSize(1.0f / float(m_GLWidth), 1.0f / float(m_GLHeight));
    }
    request.glWidth = m_GLWidth;
    request.glHeight = m_GLHeight;
    request.texelSizeX = GetTexelSizeX();
    request.texelSizeY = GetTexelSizeY();
}

void Texture2D::AfterLoadOnLoadingThread() {
    Texture::AfterLoadOnLoadingThread();
    QueueAsyncUpload();
}

void Texture2D::AfterLoad(AwakeFromLoadMode mode) {
    Texture::AfterLoad(mode);
    if ((uint32_t(mode) & kAwakeSkipDeviceWork) != 0) {
        return;
    }
    if (!m_StreamData.path.empty()) {
        RegisterTextureID(m_TexID, this);
        if ((m_Width != m_GLWidth || m_Height != m_GLHeight) && m_LightmapFormat != kLightmapFormatExact) {
            RegisterTextureID(m_UnscaledTexID, this);
        }
        if (m_UploadFence.request != nullptr) {
            GetGfxDevice().SyncAsyncUpload(GetAsyncUploadManager(), m_UploadFence.request, m_UploadFence.counter);
            AsyncUploadManager* manager = GetAsyncUploadManager();
            if (manager != nullptr && manager->IsRequestDone(m_UploadFence) && manager->DidRequestFail(m_UploadFence)) {
                m_TextureUploaded = m_UnscaledTextureUploaded = false;
            }
            m_UploadFence = AsyncUploadFence();
        }
        DropImageData();
    } else if (m_TexData != nullptr) {
        UploadTexture(false);
    }
}
