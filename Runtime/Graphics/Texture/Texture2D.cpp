#include "Runtime/Graphics/Texture/Texture2D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/TextureSizes.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/SceneManager/PersistentManager.h"

#include <climits>
#include <type_traits>

using namespace TextureSizes;

namespace {

constexpr const char* kOutOfRangeMessage = "Texture has out of range width / height";
constexpr const char* kInvalidFormatMessage = "TextureFormat is invalid!";
constexpr const char* kSizeMismatchMessage = "Texture data size does not match its size, format and mip count";

// Meta flags of the stored fields.
constexpr uint32_t kHiddenField = 16;
constexpr uint32_t kNotEditableField = 1;

// Big-endian pixel data is turned around in units of its words: 16-bit for the 16-bit packed formats,
// 32-bit for ARGBFloat; every other format is left alone.
void SwapPixelWords(uint8_t* data, size_t size, int32_t format) {
    if (format == kTexFormatARGB4444 || format == kTexFormatRGB565 || format == kTexFormatRGBA4444) {
        for (size_t i = 0; i + 1 < size; i += 2) {
            std::swap(data[i], data[i + 1]);
        }
    } else if (format == kTexFormatARGBFloat) {
        for (size_t i = 0; i + 3 < size; i += 4) {
            std::swap(data[i], data[i + 3]);
            std::swap(data[i + 1], data[i + 2]);
        }
    }
}

} // namespace

Texture2D::Texture2D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {
    m_UnscaledTexID = GetRealGfxDeviceForTextures().CreateTextureID();
}

Texture2D::~Texture2D() {
    DropImageData();
    if (IsGfxDeviceCreated()) {
        DeleteDeviceCopies();
    }
}

void Texture2D::CleanupBeforeDestroy() {
    DeleteDeviceCopies();
    if (m_UnscaledTexID != 0) {
        UnregisterTextureID(m_UnscaledTexID);
        GetRealGfxDeviceForTextures().FreeTextureID(m_UnscaledTexID);
        m_UnscaledTexID = 0;
    }
    Texture::CleanupBeforeDestroy();
}

void Texture2D::Reset() {
    Texture::Reset();
    m_TextureSettings.Reset();
}

size_t Texture2D::GetOwnedMemorySize() const {
    return m_TexData != nullptr ? m_TexData->GetDataSize() : 0;
}

int32_t Texture2D::ComputeGLSize(int32_t size, bool hasMipMap, int32_t format) {
    const int32_t block = GetTextureSizeGranularity(format);
    size = (size + block - 1) / block * block;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (IsBlockCompressedFormat(format) && caps.npot <= 1 && caps.onlyPowerOfTwoCompressedTextures) {
        size = NextPowerOfTwo(size);
    }
    if (caps.npot == 2 || (caps.npot >= 1 && !hasMipMap)) {
        return size;
    }
    return NextPowerOfTwo(size);
}

bool Texture2D::IsNonPowerOfTwoAllowed() const {
    const GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : m_TextureFormat;
    if (caps.npot == 0) {
        return false;
    }
    if (caps.npot == 1 && caps.onlyPowerOfTwoCompressedTextures && IsBlockCompressedFormat(format)) {
        return false;
    }
    return HasMipMap() ? caps.npot == 2 : true;
}

int32_t Texture2D::GetImageCount() const {
    return m_TexData != nullptr ? m_TexData->GetImageCount() : 0;
}

void Texture2D::UpdateSizeDependentState() {
    m_TexelSizeX = m_GLWidth > 0 ? 1.0f / float(m_GLWidth) : 1.0f;
    m_TexelSizeY = m_GLHeight > 0 ? 1.0f / float(m_GLHeight) : 1.0f;
    m_PowerOfTwo = IsPowerOfTwo(m_Width) && IsPowerOfTwo(m_Height);
    if (!m_PowerOfTwo && !HasMipMap() && GetGraphicsCaps().npot == 1) {
        m_TextureSettings.m_WrapMode = 1;
    }
}

void Texture2D::DropImageData() {
    if (m_TexData != nullptr) {
        ThreadSharedObject::Release(m_TexData);
        m_TexData = nullptr;
    }
}

void Texture2D::DeleteDeviceCopies() {
    if (m_TextureUploaded) {
        GetGfxDevice().DeleteTexture(m_TexID);
    }
    if (m_UnscaledTextureUploaded) {
        GetGfxDevice().DeleteTexture(m_UnscaledTexID);
    }
    m_TextureUploaded = false;
    m_UnscaledTextureUploaded = false;
}

void Texture2D::UnshareImageData() {
    if (m_TexData == nullptr || m_TexData->GetRefCount() == 1) {
        return;
    }
    SharedTextureData* copy =
        NewShared<SharedTextureData>(kMemTexture, 0, 0, m_TexData->GetFormat(), 0, 0, 1, false, false);
    copy->CopyFrom(*m_TexData);
    ThreadSharedObject::Release(m_TexData);
    m_TexData = copy;
}

bool Texture2D::GetImageView(ImageView& view, int32_t imageIndex, int32_t mipLevel) {
    UnshareImageData();
    return m_TexData != nullptr && m_TexData->GetImageView(imageIndex, mipLevel, view);
}

bool Texture2D::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t imageCount,
                            int32_t mipCount, intptr_t nativeTexture) {
    if (uint32_t(width) > uint32_t(kMaxSize) || uint32_t(height) > uint32_t(kMaxSize)) {
        ReportError(kOutOfRangeMessage, GetInstanceID());
        return false;
    }
    if (!IsValidTextureFormat(format)) {
        ReportError(kInvalidFormatMessage, GetInstanceID());
        return false;
    }
    const bool mipMaps = (flags & kTextureInitMipMaps) != 0;
    const int64_t imageSize = mipMaps ? MipChainSize64(width, height, format, CalculateMipCount(width, height, 1))
                                      : (width > 0 && height > 0 ? LevelSize64(width, height, format) : 0);
    if (mipCount == -1) {
        mipCount =
            mipMaps ? CalculateMipCount(ComputeGLSize(width, true, format), ComputeGLSize(height, true, format), 1) : 1;
    }
    const int64_t tail = IsBlockCompressedFormat(format) ? 0 : GetBytesPerPixel(format);
    if (imageCount < 1 || imageSize * imageCount > INT32_MAX || imageSize * imageCount + tail > INT32_MAX) {
        return false;
    }
    if (nativeTexture != 0) {
        GetGfxDevice().RegisterNativeTexture(m_TexID, nativeTexture);
        flags |= kTextureInitNoImageData;
    }
    Create(width, height, format, static_cast<int32_t>(imageSize), flags, imageCount, mipCount);
    return true;
}

void Texture2D::Create(int32_t width, int32_t height, int32_t format, int32_t imageSize, uint32_t flags,
                       int32_t imageCount, int32_t mipCount) {
    DropImageData();
    if ((flags & kTextureInitKeepDeviceCopy) == 0) {
        DeleteDeviceCopies();
    }
    m_InitFlags = flags;
    m_TextureDimension = kTexDim2D;
    m_Width = width;
    m_Height = height;
    m_TextureFormat = format;
    const bool mipMaps = (flags & kTextureInitMipMaps) != 0;
    m_GLWidth = ComputeGLSize(width, mipMaps, format);
    m_GLHeight = ComputeGLSize(height, mipMaps, format);
    m_MipCount = 1;
    if (mipCount >= 1 && mipCount <= CalculateMipCount(m_GLWidth, m_GLHeight, 1)) {
        m_MipCount = mipCount;
    }
    if ((flags & kTextureInitNoImageData) == 0) {
        const MemoryLabel label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
        m_TexData = NewShared<SharedTextureData>(label, width, height, format, imageSize, imageCount, m_MipCount, true,
                                                 (flags & kTextureInitNoFill) == 0);
    }
    UpdateSizeDependentState();
}

void Texture2D::Apply(bool updateMipMaps, bool makeNoLongerReadable) {
    if (makeNoLongerReadable) {
        MarkNoLongerReadable();
    }
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : m_TextureFormat;
    if (IsBlockCompressedFormat(format) || !updateMipMaps) {
        UpdateImageDataKeepMipMaps();
    } else {
        UpdateImageData();
    }
}

void Texture2D::UpdateImageData() {
    RebuildMipMap();
    UploadTexture(false);
}

void Texture2D::UpdateImageDataKeepMipMaps() {
    UploadTexture(false);
}

void Texture2D::UnloadFromDevice(bool force) {
    if (!m_IsUnreloadable || force) {
        DeleteDeviceCopies();
    }
}

void Texture2D::UploadToDevice() {
    if (m_IsUnreloadable) {
        return;
    }
    if (m_TexData != nullptr || m_IsReadable) {
        UploadTexture(true);
        return;
    }
    // The pixels went after the last upload: read them from the file again.
    const GLTextureSettings saved = m_TextureSettings;
    PersistentManager* manager = GetPersistentManager();
    if (IsPersistent() && manager != nullptr) {
        manager->ReloadFromFile(*this);
    }
    m_TextureSettings = saved;
    ApplySettings();
}

void Texture2D::ClearAfterRefusedRead() {
    DropImageData();
    DeleteDeviceCopies();
    m_Width = 0;
    m_Height = 0;
    m_GLWidth = 0;
    m_GLHeight = 0;
    m_MipCount = 1;
    m_StreamData = StreamingInfo();
    UpdateSizeDependentState();
}

template <class TransferFunction>
void Texture2D::Transfer(TransferFunction& transfer) {
    Texture::Transfer(transfer);
    TransferFields(transfer);
}

template <class TransferFunction>
void Texture2D::TransferFields(TransferFunction& transfer) {
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        UnshareImageData();
        transfer.SetVersion(2);
        int32_t width = 0, height = 0, imageSize = 0, format = 0, mipCount = 1, imageCount = 0, byteCount = 0;
        if constexpr (!TransferFunction::kIsReading) {
            if (m_TexData != nullptr) {
                width = m_TexData->GetWidth();
                height = m_TexData->GetHeight();
                imageSize = m_TexData->GetImageSize();
                format = m_TexData->GetFormat();
                mipCount = m_TexData->GetMipCount();
                imageCount = m_TexData->GetImageCount();
                // A description without pixels stores no bytes (its sizes would promise them).
                byteCount = m_TexData->HasPixels() ? imageSize * imageCount : 0;
            }
        }
        transfer.Transfer(width, "m_Width", kHiddenField);
        transfer.Transfer(height, "m_Height", kHiddenField);
        transfer.Transfer(imageSize, "m_CompleteImageSize", kHiddenField);
        transfer.Transfer(format, "m_TextureFormat", kNotEditableField);
        if (transfer.IsVersionAtMost(1)) {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            mipCount =
                mipMap ? CalculateMipCount(ComputeGLSize(width, true, format), ComputeGLSize(height, true, format), 1)
                       : 1;
        } else {
            transfer.Transfer(mipCount, "m_MipCount", kHiddenField);
        }
        transfer.Transfer(m_IsReadable, "m_IsReadable");
        transfer.Transfer(m_ReadAllowed, "m_ReadAllowed", kHiddenField);
        transfer.Align();
        transfer.Transfer(imageCount, "m_ImageCount", kHiddenField);
        transfer.Transfer(m_TextureDimension, "m_TextureDimension", kNotEditableField);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.TransferTypeless(&byteCount, "image data", kNotEditableField);

        if constexpr (!TransferFunction::kIsReading) {
            transfer.TransferTypelessBytes(byteCount, m_TexData != nullptr ? m_TexData->GetImageData() : nullptr);
            transfer.Transfer(m_StreamData, "m_StreamData");
        } else {
            // Files and downloaded bundles are untrusted: the description must be possible and agree
            // with the bytes before anything is allocated for it.
            const bool empty = byteCount == 0 && (width == 0 || height == 0);
            const char* refusal = nullptr;
            int64_t product = 0;
            if (uint32_t(width) > uint32_t(kMaxSize) || uint32_t(height) > uint32_t(kMaxSize)) {
                refusal = kOutOfRangeMessage;
            } else if (!empty && !IsValidTextureFormat(format)) {
                refusal = kInvalidFormatMessage;
            } else if (empty) {
                // Nothing is allocated for it, but its mip count is used as it is.
                if (mipCount < 1 || mipCount > CalculateMipCount(ComputeGLSize(width, mipCount > 1, format),
                                                                 ComputeGLSize(height, mipCount > 1, format), 1)) {
                    refusal = kSizeMismatchMessage;
                }
            } else {
                const int32_t glChain = CalculateMipCount(ComputeGLSize(width, mipCount > 1, format),
                                                          ComputeGLSize(height, mipCount > 1, format), 1);
                product = int64_t(imageSize) * int64_t(imageCount);
                if (mipCount < 1 || mipCount > glChain || imageCount < 0 ||
                    imageSize != MipChainSize64(width, height, format, mipCount) || product > INT32_MAX - 16 ||
                    (byteCount != 0 && byteCount != product)) {
                    refusal = kSizeMismatchMessage;
                }
            }
            if (refusal != nullptr) {
                transfer.TransferTypelessBytes(byteCount, nullptr);
                transfer.Transfer(m_StreamData, "m_StreamData");
                ReportError(refusal, GetInstanceID());
                ClearAfterRefusedRead();
                return;
            }

            m_Width = width;
            m_Height = height;
            m_TextureFormat = format;
            m_GLWidth = ComputeGLSize(width, mipCount > 1, format);
            m_GLHeight = ComputeGLSize(height, mipCount > 1, format);
            m_MipCount = std::max(mipCount, 1);
            DropImageData();
            DeleteDeviceCopies();
            const MemoryLabel label = GetMemoryLabel() == kMemTextureCache ? kMemTextureCache : kMemTexture;
            if (!empty) {
                // Pixels exist only for stored bytes, which then cover the whole block: streamed pixels go
                // from the file to the device, and a block sized by the stored description alone would be
                // allocated from outside bytes.
                m_TexData = NewShared<SharedTextureData>(label, width, height, format, imageSize, imageCount,
                                                         m_MipCount, byteCount != 0, false);
            }
            UpdateSizeDependentState();
            transfer.TransferTypelessBytes(byteCount, m_TexData != nullptr ? m_TexData->GetImageData() : nullptr);
            if (byteCount != 0 && transfer.ReadsSwappedBytes()) {
                SwapPixelWords(m_TexData->GetImageData(), size_t(byteCount), format);
            }
            transfer.Transfer(m_StreamData, "m_StreamData");
            const bool streamed = !m_StreamData.path.empty();
            // A stream that ended early leaves fields unread: nothing of it is kept.
            if (transfer.GetCachedReader().HasError() ||
                (!empty && ((streamed && int64_t(m_StreamData.size) != product) ||
                            (byteCount == 0 && !streamed && product != 0)))) {
                ReportError(kSizeMismatchMessage, GetInstanceID());
                ClearAfterRefusedRead();
                return;
            }
        }
    }
}

IMPLEMENT_OBJECT_TRANSFER(Texture2D)
