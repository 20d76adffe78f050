#include "Runtime/Graphics/Procedural/ProceduralTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Procedural/ProceduralMaterial.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cstring>
#include <string>

namespace {

// The texture format of an engine output format; false for a format the engine should not make.
bool TextureFormatOfEngineFormat(int32_t engineFormat, int32_t& format) {
    switch (engineFormat) {
        case 0:
            format = kTexFormatRGBA32;
            return true;
        case 1:
            format = kTexFormatDXT1;
            return true;
        case 7:
            format = kTexFormatPVRTC4RGBA;
            return true;
        case 11:
            format = kTexFormatETC1RGB;
            return true;
        case 17:
            format = kTexFormatDXT5;
            return true;
        default:
            format = kTexFormatRGBA32;
            return false;
    }
}

} // namespace

int32_t MapSubstanceOutputFormat(int32_t engineFormat) {
    int32_t format = kTexFormatRGBA32;
    TextureFormatOfEngineFormat(engineFormat, format);
    return format;
}

ProceduralTexture::ProceduralTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode) {}

ProceduralTexture::~ProceduralTexture() = default;

ProceduralTexture* ProceduralTexture::Create(MemoryLabel label) {
    auto* texture = static_cast<ProceduralTexture*>(
        RegisterRuntimeObject(ProduceObjectOfClass<ProceduralTexture>(label, kCreateObjectDefault)));
    texture->Reset();
    texture->m_Output.textureID = texture->GetInstanceID();
    return texture;
}

void ProceduralTexture::SetOwner(ProceduralMaterial* owner) {
    m_Owner = owner;
}

void ProceduralTexture::CleanupBeforeDestroy() {
    ReleaseDeviceTexture();
    Texture::CleanupBeforeDestroy();
}

void ProceduralTexture::AfterLoad(AwakeFromLoadMode mode) {
    Texture::AfterLoad(mode);
    m_Output.textureID = GetInstanceID();
    if ((mode & 0x2) == 0) {
        m_Owner = dynamic_cast<ProceduralMaterial*>(m_SubstanceMaterial.Dereference());
    }
    if (m_BakedParameters.width != 0 && !m_BakedData.empty()) {
        if (m_Output.state == kProceduralTextureNothing || m_Output.state == kProceduralTexturePlaceholder) {
            UploadBaked();
        }
    } else if (m_Output.state == kProceduralTextureNothing) {
        UploadPlaceholder();
    }
    UpdateFormat();
}

void ProceduralTexture::UpdateFormat() {
    m_Output.textureFormat = m_Output.format == 0   ? kTexFormatPVRTC4RGBA
                             : m_Output.format == 2 ? kTexFormatPVRTC4RGB
                                                    : kTexFormatRGBA32;
    if (m_LightmapFormat == 3) {
        m_LightmapFormat = 4;
    }
    m_Output.usageMode = m_LightmapFormat;
}

void ProceduralTexture::ReleaseDeviceTexture() {
    if ((m_Output.flags & kProceduralOutputUploaded) == 0) {
        return;
    }
    GetGfxDevice().DeleteTexture(m_TexID);
    m_Output.flags &= ~kProceduralOutputUploaded;
    m_Output.state = kProceduralTextureNothing;
}

void ProceduralTexture::ResetUploadedDescription() {
    m_UploadedWidth = 0;
    m_UploadedHeight = 0;
    m_UploadedMipCount = 0;
    m_UploadedFormat = TextureParameters::kTexFormatNoneMarker;
}

void ProceduralTexture::UnloadFromDevice(bool) {
    ReleaseDeviceTexture();
}

void ProceduralTexture::UploadToDevice() {
    if (m_BakedParameters.width == 0) {
        return;
    }
    if (m_BakedData.empty()) {
        PersistentManager* manager = GetPersistentManager();
        if (manager != nullptr) {
            manager->ReloadFromFile(*this);
        }
        return;
    }
    UploadBaked();
}

void ProceduralTexture::UploadPlaceholder() {
    ReleaseDeviceTexture();
    static const uint8_t kTexel[4] = {0xFF, 0x00, 0x00, 0xFF};
    GetGfxDevice().UploadTexture2D(m_TexID, kTexDim2D, kTexel, sizeof(kTexel), kTexFormatARGB32, 1, 1, 1,
                                   kUploadFlagAlways, m_LightmapFormat, 0);
    RegisterTextureID(m_TexID, this);
    m_Output.flags |= kProceduralOutputUploaded;
    m_Output.state = kProceduralTexturePlaceholder;
    m_TextureSettings.Apply(m_TexID, kTexDim2D, false, false, GetDepthCompareMode(), false);
}

void ProceduralTexture::UploadPixels(const uint8_t* pixels, int32_t width, int32_t height, int32_t mipCount,
                                     int32_t format, uint32_t uploadFlags) {
    SetTexelSize(1.0f / static_cast<float>(width), 1.0f / static_cast<float>(height));
    const size_t size = static_cast<size_t>(ComputeMipChainSize(width, height, format, mipCount));
    Texture2D::UploadImageToDevice(m_TexID, pixels, size, width, height, mipCount, format, uploadFlags,
                                   m_LightmapFormat, GetActiveTextureColorSpace(), GetMasterTextureLimit());
    RegisterTextureID(m_TexID, this);
    m_Output.flags |= kProceduralOutputUploaded;
}

void ProceduralTexture::UploadBaked() {
    ReleaseDeviceTexture();
    const TextureParameters& baked = m_BakedParameters;
    // Baked pixels come from files: they are uploaded only when they hold the whole chain they describe.
    const int64_t needed = ComputeMipChainSize(baked.width, baked.height, baked.textureFormat, baked.mipLevels);
    if (baked.width <= 0 || baked.height <= 0 || baked.mipLevels <= 0 || needed <= 0 ||
        static_cast<int64_t>(m_BakedData.size()) < needed) {
        ReportError("Procedural texture baked data does not match its parameters", GetInstanceID());
        return;
    }
    UploadPixels(m_BakedData.data(), baked.width, baked.height, baked.mipLevels, baked.textureFormat,
                 kUploadFlagFirstOrFull);
    m_Output.state = kProceduralTextureBaked;
    m_TextureSettings.Apply(m_TexID, kTexDim2D, baked.mipLevels != 1, GetActiveTextureColorSpace() != 0,
                            GetDepthCompareMode(), false);
    m_UploadedWidth = baked.width;
    m_UploadedHeight = baked.height;
    m_UploadedMipCount = baked.mipLevels;
    m_UploadedFormat = baked.textureFormat;
    m_BakedData.clear();
}

void ProceduralTexture::ApplyGeneratedOutput(const SubstanceGeneratedOutput& output) {
    const int32_t width = output.width;
    const int32_t height = output.height;
    const int32_t mipCount = output.mipCount == 0 ? CalculateMipCount(width, height, 1) : output.mipCount;
    int32_t format = kTexFormatRGBA32;
    if (!TextureFormatOfEngineFormat(output.format, format)) {
        ReportLogMessageFormatted(kLogModeError,
                                  "Substance output format %d is not supposed to be generated by the Substance engine",
                                  static_cast<int32_t>(output.format));
    }
    if (width <= 0 || height <= 0 || output.pixels == nullptr) {
        return;
    }
    uint32_t flags = 0;
    if (width != m_UploadedWidth || height != m_UploadedHeight || mipCount != m_UploadedMipCount ||
        format != m_UploadedFormat) {
        ReleaseDeviceTexture();
        flags = kUploadFlagFirstOrFull;
    }
    UploadPixels(output.pixels, width, height, mipCount, format, flags);
    m_UploadedWidth = width;
    m_UploadedHeight = height;
    m_UploadedMipCount = mipCount;
    m_UploadedFormat = format;
    if (m_Owner != nullptr && format == kTexFormatRGBA32 && m_Owner->HasFlag(kProceduralReadable)) {
        m_BakedData.assign(output.pixels, output.pixels + static_cast<size_t>(width) * height * 4);
        m_BakedParameters = {width, height, mipCount, format};
    }
    if ((m_Output.flags & kProceduralOutputBindToMaterial) != 0) {
        BindToMaterial();
    }
    m_TextureSettings.Apply(m_TexID, kTexDim2D, mipCount != 1, GetActiveTextureColorSpace() != 0, GetDepthCompareMode(),
                            false);
    m_Output.state = kProceduralTextureGenerated;
}

void ProceduralTexture::BindToMaterial() {
    if (m_Owner != nullptr) {
        if (!m_Owner->IsBuilt()) {
            m_Owner->BuildProperties();
        }
        m_Owner->MakeSharedDataPrivate();
        SharedMaterialData& shared = m_Owner->GetWritableSharedData();
        shared.Set(SharedMaterialData::kPendingRefresh);
        std::vector<FastPropertyName> replaced;
        const ShaderPropertySheet& sheet = shared.properties;
        for (int32_t i = sheet.GetKindBound(kShaderPropTexture); i < sheet.GetKindBound(kShaderPropTexture + 1); ++i) {
            const ShaderTextureEntry& entry = sheet.GetTextureEntryAt(static_cast<int32_t>(sheet.GetOffset(i)));
            if (static_cast<uint32_t>(entry.textureID) == m_ReplacedTexture) {
                replaced.push_back(sheet.GetName(i));
            }
        }
        for (FastPropertyName name : replaced) {
            m_Owner->SetTexture(name, this);
        }
    }
    m_Output.flags &= ~kProceduralOutputBindToMaterial;
}

ProceduralTexture* ProceduralTexture::CreateFromTexture(ProceduralTexture& source, ProceduralMaterial& material) {
    ProceduralTexture* texture = Create(source.GetMemoryLabel());
    texture->m_SubstanceMaterial = PPtr<ProceduralMaterial>(material.GetInstanceID());
    texture->m_Owner = &material;
    texture->m_Output = source.m_Output;
    texture->m_Output.hasPixels = source.HasUploadedSize();
    texture->m_Output.usageMode = source.GetLightmapFormat();
    texture->m_Output.textureID = texture->GetInstanceID();
    texture->m_ReplacedTexture = source.GetTextureID();
    texture->SetName(source.GetName());
    texture->m_Output.flags = (texture->m_Output.flags & ~kProceduralOutputFlag8) | kProceduralOutputBindToMaterial;
    texture->SetLightmapFormat(source.GetLightmapFormat());
    texture->SetStoredColorSpaceNoDirty(source.GetStoredColorSpace());
    return texture;
}

bool ProceduralTexture::CopyReadablePixels(const ImageView& destination) const {
    if (m_Output.format != 1) {
        if (m_Owner != nullptr) {
            ReportWarning(FormatString("Substance %s should be set to RAW in order to use GetPixels32 on its texture "
                                       "outputs.",
                                       m_Owner->GetName())
                              .c_str());
        }
        return false;
    }
    if (m_Owner == nullptr || !m_Owner->HasFlag(kProceduralReadable)) {
        ReportWarning(FormatString("The isReadable property of Substance %s should be set to true in order to use "
                                   "GetPixels32 on its texture outputs.",
                                   m_Owner != nullptr ? m_Owner->GetName() : "")
                          .c_str());
        return false;
    }
    const int32_t format = m_BakedParameters.textureFormat;
    if (m_BakedData.empty() || (format != kTexFormatRGBA32 && format != kTexFormatARGB32)) {
        return false;
    }
    // The kept bytes are a copy of data this texture made; a short copy is never read past its end.
    const int32_t width = m_BakedParameters.width, height = m_BakedParameters.height;
    if (width <= 0 || height <= 0 || m_BakedData.size() < static_cast<size_t>(width) * height * 4) {
        return false;
    }
    ImageView kept(width, height, width * 4, format, const_cast<uint8_t*>(m_BakedData.data()));
    BlitImage(destination, kept);
    return true;
}

bool ProceduralTexture::ExtractImage(ImageView& destination, int32_t, bool, int32_t) const {
    const bool direct = destination.GetFormat() == kTexFormatRGBA32;
    ImageBuffer temporary;
    if (!direct) {
        temporary.Reformat(m_BakedParameters.width, m_BakedParameters.height, kTexFormatRGBA32, true);
    }
    const ImageView& target = direct ? destination : temporary;
    if (target.GetImageData() == nullptr) {
        return false;
    }
    if (!CopyReadablePixels(target)) {
        ReportError("Texture data not accessible.", GetInstanceID());
        return false;
    }
    if (!direct) {
        BlitImage(destination, temporary);
    }
    return true;
}

template <class TransferFunction>
void ProceduralTexture::Transfer(TransferFunction& transfer) {
    Texture::Transfer(transfer);
    transfer.Transfer(m_SubstanceMaterial, "m_SubstanceMaterial");
    transfer.Transfer(m_Output.substanceTextureUID, "m_SubstanceTextureUID");
    transfer.Transfer(m_Output.type, "Type");
    transfer.Transfer(m_Output.alphaSource, "AlphaSource");
    transfer.Transfer(m_Output.alphaSourceUID, "m_AlphaSourceUID");
    transfer.Transfer(m_Output.alphaSourceIsGrayscale, "AlphaSourceIsGrayscale");
    transfer.Transfer(m_Output.alphaSourceIsInverted, "m_AlphaSourceIsInverted");
    transfer.Align();
    transfer.Transfer(m_Output.mipmaps, "m_Mipmaps");
    transfer.Transfer(m_Output.format, "Format");
    transfer.Transfer(m_TextureSettings, "m_TextureSettings");
    transfer.Transfer(m_BakedData, "m_BakedData");
    transfer.Align();
    transfer.Transfer(m_BakedParameters, "m_BakedParameters");
    transfer.Transfer(m_LightmapFormat, "m_LightmapFormat");
    transfer.Transfer(m_ColorSpace, "m_ColorSpace");
    if constexpr (TransferFunction::kIsReading || std::is_same_v<TransferFunction, ReferenceRemapper>) {
        if (m_Output.format < 0 || m_Output.format > 3) {
            m_Output.format = 0;
        }
    }
}

IMPLEMENT_OBJECT_TRANSFER(ProceduralTexture)
