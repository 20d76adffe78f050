// The device's texture resources: texture-id records, binding for draws, sampling parameters, whole-image
// and partial uploads with their conversions, native and sparse textures, debug labels and deletion.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int32_t kDimension2D = 2;
constexpr int32_t kDimension3D = 3;
constexpr int32_t kDimensionCube = 4;

// The format a texture of the given format is uploaded in when the GPU can sample it.
int32_t GetUploadFallbackFormat(int32_t format) {
    const GraphicsCaps& caps = GetGraphicsCaps();
    switch (format) {
        case kTexFormatAlpha8:
            return caps.glLevel >= kGlLevelCore32 && caps.gles.swizzleLevel == 0 ? kTexFormatRGBA32 : format;
        case kTexFormatARGB4444:
            return kTexFormatRGBA4444;
        case kTexFormatARGB32:
            return kTexFormatRGBA32;
        case kTexFormatARGBFloat:
            return caps.textureFormatSupported[kTexFormatRGBAFloat] ? kTexFormatRGBAFloat : kTexFormatRGBA32;
        case kTexFormatBGR24:
            return kTexFormatRGB24;
        case kTexFormatBGRA32:
            return caps.textureFormatSupported[kTexFormatBGRA32] ? format : kTexFormatRGBA32;
        default:
            return format;
    }
}

bool UsesChannelSwizzle(int32_t format) {
    return format == kTexFormatAlpha8 || format == kTexFormatBGR24 || format == kTexFormatR16 ||
           format == kTexFormatBGRA32;
}

size_t LevelBytes(int32_t width, int32_t height, int32_t depth, int32_t format) {
    return static_cast<size_t>(ComputeImageDataSize(width, height, format)) * static_cast<size_t>(depth);
}

// Converts width x height x depth pixels (slices one after another) from one format into another.
void ConvertImageSlices(const uint8_t* source, int32_t sourceFormat, uint8_t* destination, int32_t format,
                        int32_t width, int32_t height, int32_t depth) {
    const size_t sourceSlice = LevelBytes(width, height, 1, sourceFormat);
    const size_t destinationSlice = LevelBytes(width, height, 1, format);
    for (int32_t z = 0; z < depth; ++z) {
        const ImageView from(width, height, ComputeRowBytes(width, sourceFormat), sourceFormat,
                             const_cast<uint8_t*>(source + sourceSlice * static_cast<size_t>(z)));
        const ImageView to(width, height, ComputeRowBytes(width, format), format,
                           destination + destinationSlice * static_cast<size_t>(z));
        BlitImage(to, from);
    }
}

} // namespace

void GfxDeviceGLES::ForgetTextureRecord(uint32_t textureID) {
    m_SparseTextures.erase(textureID);
    m_TextureEpochs.erase(textureID);
    m_RenderTextureFormats.erase(textureID);
}

uint32_t GfxDeviceGLES::GetOrCreateTextureName(uint32_t textureID, int32_t dimension) {
    const NativeTextureRecord* found = TextureIdMap::Query(textureID);
    NativeTextureRecord record = found != nullptr ? *found : NativeTextureRecord{0, kDimension2D};
    if (record.name == 0) {
        record.name = static_cast<intptr_t>(m_Api.GenTexture());
        record.target = static_cast<uint32_t>(dimension);
        TextureIdMap::Update(textureID, record);
    } else if (found == nullptr) {
        TextureIdMap::Update(textureID, record);
    }
    return static_cast<uint32_t>(record.name);
}

void GfxDeviceGLES::BindTextureForWork(uint32_t name, int32_t dimension) {
    SetTextureOnUnit(m_State, name, dimension, 0, m_State.units[0].samplerKind);
}

void GfxDeviceGLES::SetTextures(int32_t, int32_t count, const GfxTextureBinding* textures) {
    for (int32_t i = 0; i < count; ++i) {
        const NativeTextureRecord* record = TextureIdMap::Query(textures[i].textureID);
        const uint32_t name = record != nullptr ? static_cast<uint32_t>(record->name) : 0;
        const int32_t dimension =
            record != nullptr && record->target != 0 ? static_cast<int32_t>(record->target) : kDimension2D;
        MarkBarrierPending(m_State, GetTextureEpoch(textures[i].textureID), kBarrierTextureFetch);
        // The binding's sampler is the program's slot, not a sampler kind: the unit keeps its kind.
        const int32_t unit = textures[i].unit;
        SetTextureOnUnit(m_State, name, dimension, unit, m_State.units[unit].samplerKind);
    }
}

void GfxDeviceGLES::SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                     int32_t anisoLevel, float mipBias, bool hasMipMap, bool,
                                     int32_t depthCompareMode) {
    if (dimension != kDimension2D && dimension != kDimension3D && dimension != kDimensionCube) {
        return;
    }
    const uint32_t name = GetOrCreateTextureName(static_cast<uint32_t>(textureID), dimension);
    BindTextureForWork(name, dimension);
    // Trilinear without mip maps samples as bilinear.
    const int32_t filter = filterMode == 2 && !hasMipMap ? 1 : filterMode;
    m_Api.SetTextureSampling(dimension, filter, wrapMode, anisoLevel, hasMipMap, depthCompareMode, mipBias, 0);
}

void GfxDeviceGLES::UploadTextureImage(uint32_t name, int32_t dimension, int32_t format, const uint8_t* pixels,
                                       size_t faceSize, int32_t width, int32_t height, int32_t depth, int32_t mipCount,
                                       int32_t colorSpace) {
    const bool sRGB = colorSpace == 1;
    BindTextureForWork(name, dimension);

    const bool decompress = IsCompressedFormatUnsupportedByDevice(format);
    const int32_t uploadFormat = decompress ? kTexFormatRGBA32 : GetUploadFallbackFormat(format);
    const bool convert = !decompress && uploadFormat != format;
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const int32_t row = tables.GetTextureFormatRow(uploadFormat, sRGB);
    // The swizzle follows the data GL receives: converted data is in the upload format's channel order, so
    // the source format's swizzle would swap its channels a second time.
    if (GetGraphicsCaps().gles.swizzleLevel == 2 && UsesChannelSwizzle(format)) {
        m_Api.SetTextureSwizzle(dimension, tables.GetFormatDesc(row).swizzle);
    }
    if (decompress) {
        WarnUnsupportedTextureFormat(format);
    }

    int32_t levels = std::max(mipCount, 1);
    if ((tables.GetFormatDesc(row).flags & kGLFormatImmutable) != 0) {
        levels = std::min(levels, m_Api.AllocateTextureStorage(name, dimension, row, levels, width, height, depth));
    }

    uint8_t* scratch = nullptr;
    if (decompress || convert) {
        const int32_t minimum = GetMinimumMipSize(uploadFormat);
        scratch = static_cast<uint8_t*>(ENGINE_MALLOC(
            kMemTempAlloc, LevelBytes(std::max(width, minimum), std::max(height, minimum), depth, uploadFormat)));
    }
    const int32_t faces = dimension == kDimensionCube ? 6 : 1;
    for (int32_t face = 0; face < faces; ++face) {
        const uint8_t* source = pixels + faceSize * static_cast<size_t>(face);
        for (int32_t level = 0; level < levels; ++level) {
            const int32_t levelWidth = std::max(1, width >> level);
            const int32_t levelHeight = std::max(1, height >> level);
            const int32_t levelDepth = std::max(1, depth >> level);
            const size_t sourceBytes = LevelBytes(levelWidth, levelHeight, levelDepth, format);
            const uint8_t* data = source;
            if (convert) {
                ConvertImageSlices(source, format, scratch, uploadFormat, levelWidth, levelHeight, levelDepth);
                data = scratch;
            } else if (decompress) {
                uint32_t* texels = reinterpret_cast<uint32_t*>(scratch);
                if (!DecompressNativeTextureFormat(format, levelWidth, levelHeight, source, levelWidth, levelHeight,
                                                   texels, sourceBytes)) {
                    FillUndecodedTextureImage(levelWidth, levelHeight, texels);
                }
                data = scratch;
            }
            m_Api.UploadTextureLevel(name, dimension, dimension == kDimensionCube ? face : -1, row, level, levelWidth,
                                     levelHeight, levelDepth,
                                     LevelBytes(levelWidth, levelHeight, levelDepth, uploadFormat), data);
            source += sourceBytes;
        }
    }
    if (scratch != nullptr) {
        ENGINE_FREE(kMemTempAlloc, scratch);
    }
}

void GfxDeviceGLES::UploadTexture2D(uint32_t textureID, int32_t dimension, const uint8_t* pixels, size_t size,
                                    int32_t format, int32_t width, int32_t height, int32_t mipCount, uint32_t, int32_t,
                                    int32_t colorSpace) {
    if (dimension != kDimension2D) {
        return;
    }
    const uint32_t name = GetOrCreateTextureName(textureID, kDimension2D);
    BarrierNow(m_State, GetTextureEpoch(textureID), kBarrierTextureUpdate);
    UploadTextureImage(name, kDimension2D, format, pixels, size, width, height, 1, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTextureCube(uint32_t textureID, const uint8_t* pixels, size_t faceSize, size_t, int32_t edge,
                                      int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace) {
    const uint32_t name = GetOrCreateTextureName(textureID, kDimensionCube);
    BarrierNow(m_State, GetTextureEpoch(textureID), kBarrierTextureUpdate);
    UploadTextureImage(name, kDimensionCube, format, pixels, faceSize, edge, edge, 1, mipCount, colorSpace);
}

void GfxDeviceGLES::UploadTexture3D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t width,
                                    int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t) {
    const uint32_t name = GetOrCreateTextureName(textureID, kDimension3D);
    BarrierNow(m_State, GetTextureEpoch(textureID), kBarrierTextureUpdate);
    UploadTextureImage(name, kDimension3D, format, pixels, size, width, height, depth, mipCount, 0);
}

void GfxDeviceGLES::UploadTextureSubData2D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t mip,
                                           int32_t x, int32_t y, int32_t width, int32_t height, int32_t format) {
    const uint32_t name = GetOrCreateTextureName(textureID, kDimension2D);
    BarrierNow(m_State, GetTextureEpoch(textureID), kBarrierTextureUpdate);
    BindTextureForWork(name, kDimension2D);
    const int32_t uploadFormat = GetUploadFallbackFormat(format);
    const GLEnumTablesGLES& tables = m_Api.GetTables();
    const int32_t row = tables.GetTextureFormatRow(uploadFormat, false);
    if (GetGraphicsCaps().gles.swizzleLevel == 2 && UsesChannelSwizzle(format)) {
        m_Api.SetTextureSwizzle(kDimension2D, tables.GetFormatDesc(row).swizzle);
    }
    if (uploadFormat == format) {
        m_Api.UploadTextureRegion(name, kDimension2D, row, mip, x, y, 0, width, height, 1, size, pixels);
        return;
    }
    const int32_t minimum = GetMinimumMipSize(uploadFormat);
    const size_t bytes = LevelBytes(std::max(width, minimum), std::max(height, minimum), 1, uploadFormat);
    uint8_t* scratch = static_cast<uint8_t*>(ENGINE_MALLOC(kMemTempAlloc, bytes));
    ConvertImageSlices(pixels, format, scratch, uploadFormat, width, height, 1);
    m_Api.UploadTextureRegion(name, kDimension2D, row, mip, x, y, 0, width, height, 1,
                              LevelBytes(width, height, 1, uploadFormat), scratch);
    ENGINE_FREE(kMemTempAlloc, scratch);
}

void GfxDeviceGLES::DeleteTexture(uint32_t textureID) {
    const NativeTextureRecord* record = TextureIdMap::Query(textureID);
    if (record == nullptr) {
        return;
    }
    ForgetTextureRecord(textureID);
    uint32_t name = static_cast<uint32_t>(record->name);
    for (DeviceStateGLES::TextureUnit& unit : m_State.units) {
        if (unit.name == name) {
            unit.name = kGLUnsetName;
        }
    }
    TextureIdMap::Remove(textureID);
    m_Api.DeleteTextureGL(name);
}

void GfxDeviceGLES::UnregisterNativeTexture(uint32_t textureID) {
    ForgetTextureRecord(textureID);
    TextureIdMap::Remove(textureID);
}

intptr_t GfxDeviceGLES::GetNativeTexturePointer(uint32_t textureID) {
    const NativeTextureRecord* record = TextureIdMap::Query(textureID);
    return record != nullptr ? record->name : 0;
}

GfxDevice::TileSize GfxDeviceGLES::CreateSparseTexture(uint32_t textureID, int32_t width, int32_t height,
                                                       int32_t format, int32_t mipCount) {
    m_SparseTextures.erase(textureID);
    if (!GetGraphicsCaps().gles.hasSparseTextures) {
        return {1, 1};
    }
    const uint32_t name = GetOrCreateTextureName(textureID, kDimension2D);
    BindTextureForWork(name, kDimension2D);
    const int32_t row = m_Api.GetTables().GetTextureFormatRow(format, false);
    SparseTextureGLES sparse{width, height, 0, 0, 0, row};
    if (!m_Api.CreateSparseTextureGL(kDimension2D, row, mipCount, width, height, &sparse.tileWidth, &sparse.tileHeight,
                                     &sparse.sparseLevels)) {
        return {1, 1};
    }
    m_SparseTextures[textureID] = sparse;
    return {sparse.tileWidth, sparse.tileHeight};
}

void GfxDeviceGLES::UploadSparseTextureTile(uint32_t textureID, int32_t tileX, int32_t tileY, int32_t mip,
                                            const uint8_t* data, size_t size) {
    const auto found = m_SparseTextures.find(textureID);
    if (found == m_SparseTextures.end()) {
        return;
    }
    const SparseTextureGLES& sparse = found->second;
    const uint32_t name = GetOrCreateTextureName(textureID, kDimension2D);
    BindTextureForWork(name, kDimension2D);
    const int32_t x = tileX * sparse.tileWidth;
    const int32_t y = tileY * sparse.tileHeight;
    const int32_t width = std::min(sparse.tileWidth, std::max(1, sparse.width >> mip));
    const int32_t height = std::min(sparse.tileHeight, std::max(1, sparse.height >> mip));
    if (mip < sparse.sparseLevels) {
        m_Api.CommitTexturePages(kDimension2D, mip, x, y, 0, sparse.tileWidth, sparse.tileHeight, 1, data != nullptr);
    }
    if (data != nullptr) {
        m_Api.UploadTextureRegion(name, kDimension2D, sparse.formatRow, mip, x, y, 0, width, height, 1, size, data);
    }
}

// --- Debug labels ---

void GfxDeviceGLES::SetTextureName(uint32_t textureID, const char* name) {
    const NativeTextureRecord* record = TextureIdMap::Query(textureID);
    if (record != nullptr && record->name != 0) {
        m_Api.SetObjectLabel(kGLLabelTexture, static_cast<uint32_t>(record->name), 0, name);
    }
}

void GfxDeviceGLES::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) {
    if (surface == nullptr || !GetGraphicsCaps().gles.hasDebugLabel) {
        return;
    }
    const RenderSurfaceGLES* gles = static_cast<const RenderSurfaceGLES*>(surface);
    const NativeTextureRecord* record = TextureIdMap::Query(gles->textureID);
    if (record != nullptr && record->name != 0) {
        m_Api.SetObjectLabel(kGLLabelTexture, static_cast<uint32_t>(record->name), 0, name);
    } else if (gles->renderbuffer != 0) {
        m_Api.SetObjectLabel(kGLLabelRenderbuffer, gles->renderbuffer, 0, name);
    }
}

void GfxDeviceGLES::SetBufferName(GfxBuffer* buffer, const char* name) {
    if (buffer == nullptr) {
        return;
    }
    const uint32_t glName = buffer->GetKind() == kGfxBufferIndex ? static_cast<IndexBufferGLES*>(buffer)->GetGLName()
                                                                 : static_cast<VertexBufferGLES*>(buffer)->GetGLName();
    if (glName != 0) {
        m_Api.SetObjectLabel(kGLLabelBuffer, glName, 0, name);
    }
}

void GfxDeviceGLES::SetGpuProgramName(GpuProgram* program, const char* name) {
    if (program == nullptr || program->GetStageCode() != GlslGpuProgramGLES::kStageCode) {
        return;
    }
    const uint32_t glName = static_cast<GlslGpuProgramGLES*>(program)->GetProgramName();
    if (glName != 0) {
        m_Api.SetObjectLabel(kGLLabelProgram, glName, 0, name);
    }
}
