#include "Runtime/Graphics/Texture/Texture3D.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Image/TextureUtilities.h"
#include "Runtime/Graphics/Texture/TextureSizes.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

using namespace TextureSizes;

namespace {

constexpr const char* kNonPowerOfTwoMessage = "Texture3D has non-power of two size";
constexpr const char* kInvalidFormatMessage = "Invalid texture format for Texture3D";
constexpr const char* kOutOfRangeMessage = "Texture3D has out of range width / height / depth";
constexpr const char* kSizeMismatchMessage = "Texture data size does not match its size, format and mip count";
constexpr uint32_t kAwakeVolumeSkip = 0x04;

uint8_t* AllocateBlock(size_t bytes) {
    return static_cast<uint8_t*>(EngineAllocateWithOptions(bytes, 32, kMemTexture, 0, "", __LINE__));
}

} // namespace

Texture3D::Texture3D(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

Texture3D::~Texture3D() {
    FreeData();
    if (IsGfxDeviceCreated()) {
        DeleteDeviceTexture();
    }
}

void Texture3D::CleanupBeforeDestroy() {
    DeleteDeviceTexture();
    Texture::CleanupBeforeDestroy();
}

void Texture3D::Reset() {
    Texture::Reset();
    m_TextureSettings.Reset();
}

void Texture3D::FreeData() {
    if (m_Data != nullptr) {
        EngineFree(m_Data, kMemTexture);
        m_Data = nullptr;
    }
}

void Texture3D::DeleteDeviceTexture() {
    if (m_TextureUploaded) {
        GetGfxDevice().DeleteTexture(m_TexID);
        m_TextureUploaded = false;
    }
}

void Texture3D::UnloadFromDevice(bool) {
    DeleteDeviceTexture();
}

int64_t Texture3D::ComputeChainSize(int32_t mipCount) const {
    const int64_t bytesPerPixel = GetBytesPerPixel(m_Format);
    int64_t total = 0;
    for (int32_t i = 0; i < mipCount; ++i) {
        const int32_t shift = std::min(i, 31);
        total += bytesPerPixel * std::max(m_Width >> shift, 1) * std::max(m_Height >> shift, 1) *
                 std::max(m_Depth >> shift, 1);
    }
    return total;
}

bool Texture3D::Create(int32_t width, int32_t height, int32_t depth, int32_t format, bool mipMaps) {
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) {
        ReportError(kNonPowerOfTwoMessage, GetInstanceID());
        return false;
    }
    if (format > 9 || !IsValidTextureFormat(format)) {
        ReportError(kInvalidFormatMessage, GetInstanceID());
        return false;
    }
    if (width > kMaxSize || height > kMaxSize || depth > kMaxSize) {
        ReportError(kOutOfRangeMessage, GetInstanceID());
        return false;
    }
    m_Width = width;
    m_Height = height;
    m_Depth = depth;
    m_Format = format;
    m_MipCount = mipMaps ? CalculateMipCount(width, height, depth) : 1;
    const int64_t dataSize = ComputeChainSize(m_MipCount);
    if (dataSize >= int64_t(0x80000000)) {
        ReportError("Texture3D is too large", GetInstanceID());
        return false;
    }
    const size_t blockSize = size_t(dataSize) + size_t(GetBytesPerPixel(format));
    uint8_t* block = AllocateBlock(blockSize);
    if (block == nullptr) {
        return false;
    }
    std::memset(block, 0xCD, blockSize);
    FreeData();
    DeleteDeviceTexture();
    m_Data = block;
    m_DataSize = uint32_t(dataSize);
    SetTexelSize(1.0f / float(width), 1.0f / float(height));
    return true;
}

void Texture3D::Apply(bool updateMipMaps) {
    if (updateMipMaps) {
        RebuildMipMap();
    }
    Upload(false);
}

void Texture3D::RebuildMipMap() {
    if (m_MipCount == 1 || m_Data == nullptr) {
        return;
    }
    if (IsBlockCompressedFormat(m_Format)) {
        ReportError("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    // The generator writes the whole chain: only a block that holds it is rebuilt.
    if (int64_t(m_DataSize) < ComputeChainSize(CalculateMipCount(m_Width, m_Height, m_Depth))) {
        return;
    }
    GenerateMipMaps(m_Data, m_Width, m_Height, m_Depth, m_Format);
}

void Texture3D::Upload(bool force) {
    if (!GetGraphicsCaps().has3DTexture) {
        return;
    }
    const uint32_t flags = force || !m_TextureUploaded ? 2u : 0u;
    GfxDevice& device = GetGfxDevice();
    device.UploadTexture3D(m_TexID, m_Data, m_DataSize, m_Width, m_Height, m_Depth, m_Format, m_MipCount, flags);
    RegisterTextureID(m_TexID, this);
    ApplySettings();
    device.SetTextureName(m_TexID, GetName());
    m_TextureUploaded = true;
}

void Texture3D::AfterLoad(AwakeFromLoadMode mode) {
    Texture::AfterLoad(mode);
    if ((uint32_t(mode) & ~kAwakeVolumeSkip) != 0 || m_Data != nullptr) {
        Upload(false);
    }
}

bool Texture3D::ExtractImage(ImageView& destination, int32_t blitMode, bool, int32_t) const {
    if (m_Data == nullptr) {
        return false;
    }
    const ImageView slice(m_Width, m_Height, m_Width * GetBytesPerPixel(m_Format), m_Format, m_Data);
    BlitImage(destination, slice, false, blitMode);
    return true;
}

template <class TransferFunction>
void Texture3D::Transfer(TransferFunction& transfer) {
    Texture::Transfer(transfer);
    if constexpr (!std::is_same_v<TransferFunction, ReferenceRemapper>) {
        transfer.SetVersion(2);
        int32_t width = m_Width, height = m_Height, depth = m_Depth, format = m_Format, mipCount = m_MipCount;
        uint32_t dataSize = m_DataSize;
        transfer.Transfer(width, "m_Width", 16);
        transfer.Transfer(height, "m_Height", 16);
        transfer.Transfer(depth, "m_Depth", 16);
        transfer.Transfer(format, "m_Format");
        if (transfer.IsVersionAtMost(1)) {
            bool mipMap = false;
            transfer.Transfer(mipMap, "m_MipMap");
            transfer.Align();
            mipCount = mipMap ? CalculateMipCount(width, height, depth) : 1;
        } else {
            transfer.Transfer(mipCount, "m_MipCount", 16);
        }
        transfer.Transfer(dataSize, "m_DataSize", 16);
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        int32_t byteCount = int32_t(dataSize);
        transfer.TransferTypeless(&byteCount, "image data", 1);
        if constexpr (!TransferFunction::kIsReading) {
            transfer.TransferTypelessBytes(byteCount, m_Data);
        } else {
            // Stored sizes are untrusted: they must make a volume Create would make, and the bytes must be
            // exactly its mip chain.
            const char* refusal = nullptr;
            const bool empty = dataSize == 0 && width == 0 && height == 0 && depth == 0;
            if (!empty) {
                if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || !IsPowerOfTwo(depth)) {
                    refusal = kNonPowerOfTwoMessage;
                } else if (format > 9 || !IsValidTextureFormat(format)) {
                    refusal = kInvalidFormatMessage;
                } else if (width > kMaxSize || height > kMaxSize || depth > kMaxSize) {
                    refusal = kOutOfRangeMessage;
                }
            }
            if (refusal == nullptr && !empty) {
                const int32_t saved[4] = {m_Width, m_Height, m_Depth, m_Format};
                m_Width = width;
                m_Height = height;
                m_Depth = depth;
                m_Format = format;
                const bool chainOk = mipCount >= 1 && mipCount <= CalculateMipCount(width, height, depth) &&
                                     ComputeChainSize(mipCount) == int64_t(dataSize) &&
                                     byteCount == int32_t(dataSize) && dataSize < 0x80000000u;
                m_Width = saved[0];
                m_Height = saved[1];
                m_Depth = saved[2];
                m_Format = saved[3];
                if (!chainOk) {
                    refusal = kSizeMismatchMessage;
                }
            }
            FreeData();
            DeleteDeviceTexture();
            if (refusal != nullptr || empty) {
                transfer.TransferTypelessBytes(byteCount, nullptr);
                if (refusal != nullptr) {
                    ReportError(refusal, GetInstanceID());
                }
                m_Width = m_Height = m_Depth = 0;
                m_DataSize = 0;
                m_MipCount = 1;
                return;
            }
            m_Width = width;
            m_Height = height;
            m_Depth = depth;
            m_Format = format;
            m_MipCount = mipCount;
            m_DataSize = dataSize;
            m_Data = AllocateBlock(size_t(dataSize) + size_t(GetBytesPerPixel(format)));
            SetTexelSize(1.0f / float(width), 1.0f / float(height));
            transfer.TransferTypelessBytes(byteCount, m_Data);
        }
    }
}

IMPLEMENT_OBJECT_TRANSFER(Texture3D)
