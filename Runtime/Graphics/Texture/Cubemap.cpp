#include "Runtime/Graphics/Texture/Cubemap.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/TextureUtilities.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/TextureSizes.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectTransfer.h"

constexpr int32_t kCubeFaceCount = 6;

Cubemap::Cubemap(MemoryLabel label, ObjectCreationMode mode)
    : Texture2D(label, mode), m_SourceTextures(kCubeFaceCount) {}

bool Cubemap::InitTexture(int32_t width, int32_t height, int32_t format, uint32_t flags, int32_t, int32_t mipCount,
                          intptr_t nativeTexture) {
    if (!TextureSizes::IsPowerOfTwo(width) || !TextureSizes::IsPowerOfTwo(height)) {
        ReportError("Texture has non-power of two size", GetInstanceID());
        return false;
    }
    if (width != height) {
        ReportError("Cubemap faces must be square", GetInstanceID());
        return false;
    }
    return Texture2D::InitTexture(width, width, format, flags, kCubeFaceCount, mipCount, nativeTexture);
}

void Cubemap::UploadTexture(bool forceFull) {
    if (GetGLWidth() != GetGLHeight() || m_TexData == nullptr || m_TexData->GetImageCount() != kCubeFaceCount) {
        ReportError("GetGLWidth() != GetGLHeight() || GetImageCount() != 6");
        // Six faces read from a smaller block would run past it.
        return;
    }
    if (!m_TexData->HasPixels()) {
        ReportError("No texture data available to upload", GetInstanceID());
        return;
    }
    UnshareImageData();
    const size_t faceSize = size_t(m_TexData->GetImageSize());
    const uint32_t flags =
        forceFull || !m_TextureUploaded ? (kUploadFlagAlways | kUploadFlagFirstOrFull) : kUploadFlagAlways;
    GfxDevice& device = GetGfxDevice();
    m_TexData->AddRef();
    device.UploadTextureCube(m_TexID, m_TexData->GetImageData(), faceSize, kCubeFaceCount * faceSize, GetGLWidth(),
                             m_TexData->GetFormat(), m_MipCount, flags, GetActiveTextureColorSpace());
    device.ReleaseSharedTextureData(m_TexData);
    RegisterTextureID(m_TexID, this);
    m_TextureSettings.m_WrapMode = 1;
    ApplySettings();
    m_TextureUploaded = true;
    device.SetTextureName(m_TexID, GetName());
    if (!m_IsReadable) {
        DropImageData();
    }
}

void Cubemap::FillUploadInstruction(AsyncUploadRequest& request) {
    const uint32_t faceSize = uint32_t(m_TexData->GetImageSize());
    request.sourceImageSize = faceSize;
    request.imageSize = faceSize * uint32_t(m_TexData->GetImageCount());
    request.imageCount = 1;
    request.width = GetGLWidth();
    request.height = GetGLHeight();
    m_TextureSettings.m_WrapMode = 1;
    request.flags =
        (request.flags & ~(kAsyncUploadWrapMask | kAsyncUploadNeedsConversion | kAsyncUploadSecondTexture)) |
        (1u << kAsyncUploadWrapShift);
    request.glWidth = GetGLWidth();
    request.glHeight = GetGLHeight();
}

void Cubemap::RebuildMipMap() {
    if (!HasMipMap()) {
        return;
    }
    const int32_t format = m_TexData != nullptr ? m_TexData->GetFormat() : m_TextureFormat;
    if (IsBlockCompressedFormat(format)) {
        ReportError("Rebuilding mipmaps of compressed textures is not supported", GetInstanceID());
        return;
    }
    if (m_TexData == nullptr || m_TexData->GetImageCount() != kCubeFaceCount || !m_TexData->HasPixels()) {
        ReportError("Cubemap must have 6 faces", GetInstanceID());
        return;
    }
    UnshareImageData();
    const int32_t edge = m_TexData->GetWidth();
    const size_t faceSize = size_t(m_TexData->GetImageSize());
    // The generator writes the whole chain; a face that does not hold it is left alone.
    if (faceSize < size_t(ComputeFullMipChainSize(edge, edge, format)) ||
        faceSize * kCubeFaceCount > m_TexData->GetDataSize()) {
        return;
    }
    for (int32_t face = 0; face < kCubeFaceCount; ++face) {
        GenerateMipMaps(m_TexData->GetImageData(face), edge, edge, 1, format);
    }
}

template <class TransferFunction>
void Cubemap::Transfer(TransferFunction& transfer) {
    Texture2D::Transfer(transfer);
    transfer.Transfer(m_SourceTextures, "m_SourceTextures");
    transfer.Align();
}

IMPLEMENT_OBJECT_TRANSFER(Cubemap)
