// The Metal device's textures: texture entries and their pool, format mapping, uploads with CPU
// decompression and conversion, sampling settings, the sampler cache and binding.
#include "Runtime/GfxDevice/metal/MetalTextures.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/Graphics/Image/ImageView.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

// --- Entry pool ---

struct MetalTextureEntryPool::Page {
    MetalTextureEntry entries[kEntriesPerPage];
    Page* next;
    uint8_t freeHead;
    uint8_t freeCount;
};
static_assert(sizeof(MetalTextureEntryPool::Page) <= MetalTextureEntryPool::kPageBytes);

MetalTextureEntryPool::~MetalTextureEntryPool() {
    for (Page* page = m_First; page != nullptr;) {
        Page* next = page->next;
        ENGINE_FREE(kMemGfxDevice, page);
        page = next;
    }
}

MetalTextureEntry* MetalTextureEntryPool::Allocate() {
    Page* page = m_LastAllocated != nullptr && m_LastAllocated->freeCount > 0 ? m_LastAllocated : nullptr;
    Page* last = nullptr;
    for (Page* p = m_First; page == nullptr && p != nullptr; p = p->next) {
        if (p->freeCount > 0) {
            page = p;
        }
        last = p;
    }
    if (page == nullptr) {
        page = new (ENGINE_MALLOC(kMemGfxDevice, kPageBytes)) Page;
        for (int32_t i = 0; i < kEntriesPerPage; ++i) {
            page->entries[i].nextFree = static_cast<uint8_t>(i + 1);
        }
        page->next = nullptr;
        page->freeHead = 0;
        page->freeCount = kEntriesPerPage;
        (last != nullptr ? last->next : m_First) = page;
    }
    m_LastAllocated = page;
    MetalTextureEntry* entry = &page->entries[page->freeHead];
    page->freeHead = entry->nextFree;
    --page->freeCount;
    std::memset(static_cast<void*>(entry), 0, sizeof(MetalTextureEntry));
    return entry;
}

MetalTextureEntryPool::Page* MetalTextureEntryPool::FindPage(const MetalTextureEntry* entry) const {
    auto holds = [entry](const Page* page) {
        return entry >= page->entries && entry < page->entries + kEntriesPerPage;
    };
    if (m_LastFreed != nullptr && holds(m_LastFreed)) {
        return m_LastFreed;
    }
    for (Page* page = m_First; page != nullptr; page = page->next) {
        if (holds(page)) {
            return page;
        }
    }
    return nullptr;
}

void MetalTextureEntryPool::Free(MetalTextureEntry* entry) {
    Page* page = entry != nullptr ? FindPage(entry) : nullptr;
    if (page == nullptr) {
        return;
    }
    entry->nextFree = page->freeHead;
    page->freeHead = static_cast<uint8_t>(entry - page->entries);
    ++page->freeCount;
    m_LastFreed = page;
}

int32_t MetalTextureEntryPool::GetPageCount() const {
    int32_t count = 0;
    for (const Page* page = m_First; page != nullptr; page = page->next) {
        ++count;
    }
    return count;
}

int32_t MetalTextureEntryPool::GetFreeCountOfPageOf(const MetalTextureEntry* entry) const {
    const Page* page = FindPage(entry);
    return page != nullptr ? page->freeCount : -1;
}

namespace {

MetalTextureEntryPool* gEntryPool = nullptr;

const StaticInitCallbackRegistrar gEntryPoolRegistrar(
    [](void*) {
        if (gEntryPool == nullptr) {
            gEntryPool = new (ENGINE_MALLOC(kMemGfxDevice, sizeof(MetalTextureEntryPool))) MetalTextureEntryPool();
        }
    },
    [](void*) {
        if (gEntryPool != nullptr) {
            gEntryPool->~MetalTextureEntryPool();
            ENGINE_FREE(kMemGfxDevice, gEntryPool);
            gEntryPool = nullptr;
        }
    });

} // namespace

MetalTextureEntryPool& GetMetalTextureEntryPool() {
    if (gEntryPool == nullptr) {
        // Before the static initialisation ran (a tool or test that did not run it).
        gEntryPool = new (ENGINE_MALLOC(kMemGfxDevice, sizeof(MetalTextureEntryPool))) MetalTextureEntryPool();
    }
    return *gEntryPool;
}

// --- Texture ids ---

MetalTextureEntry* FindMetalTextureEntry(uint32_t textureID) {
    const NativeTextureRecord* record = TextureIdMap::Query(textureID);
    return record != nullptr ? reinterpret_cast<MetalTextureEntry*>(record->name) : nullptr;
}

MetalTextureEntry* RegisterMetalTexture(uint32_t textureID, mtl::Texture* texture) {
    MetalTextureEntry* entry = FindMetalTextureEntry(textureID);
    if (entry == nullptr) {
        entry = GetMetalTextureEntryPool().Allocate();
        TextureIdMap::Update(textureID, NativeTextureRecord{reinterpret_cast<intptr_t>(entry), 0});
    }
    AssignRetained(entry->texture, texture);
    return entry;
}

void UnregisterMetalTexture(uint32_t textureID) {
    if (MetalTextureEntry* entry = FindMetalTextureEntry(textureID)) {
        AssignRetained(entry->texture, nullptr);
        GetMetalTextureEntryPool().Free(entry);
    }
    TextureIdMap::Remove(textureID);
}

// --- Formats and uploads ---

mtl::PixelFormat MetalTextureFormatToPixelFormat(int32_t format, bool sRGB, int32_t* uploadFormat) {
    int32_t upload = format;
    auto pick = [sRGB](mtl::PixelFormat linear, mtl::PixelFormat srgb) { return sRGB ? srgb : linear; };
    mtl::PixelFormat pixel = mtl::kPixelFormatInvalid;
    switch (format) {
        case kTexFormatAlpha8:
            pixel = mtl::kPixelFormatA8Unorm;
            break;
        case kTexFormatARGB4444:
            upload = kTexFormatRGBA4444;
            pixel = mtl::kPixelFormatABGR4Unorm;
            break;
        case kTexFormatRGB24:
        case kTexFormatARGB32:
        case kTexFormatBGR24:
        case kTexFormatRGBA32:
            upload = kTexFormatRGBA32;
            pixel = pick(mtl::kPixelFormatRGBA8Unorm, mtl::kPixelFormatRGBA8Unorm_sRGB);
            break;
        case kTexFormatARGBFloat:
        case kTexFormatRGBAFloat:
            pixel = mtl::kPixelFormatRGBA32Float;
            break;
        case kTexFormatRGB565:
            pixel = mtl::kPixelFormatB5G6R5Unorm;
            break;
        case kTexFormatR16:
            pixel = mtl::kPixelFormatR16Unorm;
            break;
        case kTexFormatRGBA4444:
            pixel = mtl::kPixelFormatABGR4Unorm;
            break;
        case kTexFormatBGRA32:
            pixel = pick(mtl::kPixelFormatBGRA8Unorm, mtl::kPixelFormatBGRA8Unorm_sRGB);
            break;
        case kTexFormatRHalf:
            pixel = mtl::kPixelFormatR16Float;
            break;
        case kTexFormatRGHalf:
            pixel = mtl::kPixelFormatRG16Float;
            break;
        case kTexFormatRGBAHalf:
            pixel = mtl::kPixelFormatRGBA16Float;
            break;
        case kTexFormatRFloat:
            pixel = mtl::kPixelFormatR32Float;
            break;
        case kTexFormatRGFloat:
            pixel = mtl::kPixelFormatRG32Float;
            break;
        case kTexFormatPVRTC2RGB:
            pixel = pick(mtl::kPixelFormatPVRTC_RGB_2BPP, mtl::kPixelFormatPVRTC_RGB_2BPP_sRGB);
            break;
        case kTexFormatPVRTC2RGBA:
            pixel = pick(mtl::kPixelFormatPVRTC_RGBA_2BPP, mtl::kPixelFormatPVRTC_RGBA_2BPP_sRGB);
            break;
        case kTexFormatPVRTC4RGB:
            pixel = pick(mtl::kPixelFormatPVRTC_RGB_4BPP, mtl::kPixelFormatPVRTC_RGB_4BPP_sRGB);
            break;
        case kTexFormatPVRTC4RGBA:
            pixel = pick(mtl::kPixelFormatPVRTC_RGBA_4BPP, mtl::kPixelFormatPVRTC_RGBA_4BPP_sRGB);
            break;
        case kTexFormatEACR:
            pixel = mtl::kPixelFormatEAC_R11Unorm;
            break;
        case kTexFormatEACRSigned:
            pixel = mtl::kPixelFormatEAC_R11Snorm;
            break;
        case kTexFormatEACRG:
            pixel = mtl::kPixelFormatEAC_RG11Unorm;
            break;
        case kTexFormatEACRGSigned:
            pixel = mtl::kPixelFormatEAC_RG11Snorm;
            break;
        case kTexFormatETC2RGB:
            pixel = pick(mtl::kPixelFormatETC2_RGB8, mtl::kPixelFormatETC2_RGB8_sRGB);
            break;
        case kTexFormatETC2RGBA1:
            pixel = pick(mtl::kPixelFormatETC2_RGB8A1, mtl::kPixelFormatETC2_RGB8A1_sRGB);
            break;
        case kTexFormatETC2RGBA8:
            pixel = pick(mtl::kPixelFormatEAC_RGBA8, mtl::kPixelFormatEAC_RGBA8_sRGB);
            break;
        default:
            if (format >= kTexFormatASTCRGB4x4 && format <= kTexFormatASTCRGBA12x12) {
                static const mtl::PixelFormat kLinear[6] = {
                    mtl::kPixelFormatASTC_4x4_LDR, mtl::kPixelFormatASTC_5x5_LDR,   mtl::kPixelFormatASTC_6x6_LDR,
                    mtl::kPixelFormatASTC_8x8_LDR, mtl::kPixelFormatASTC_10x10_LDR, mtl::kPixelFormatASTC_12x12_LDR};
                static const mtl::PixelFormat kSRGB[6] = {
                    mtl::kPixelFormatASTC_4x4_sRGB, mtl::kPixelFormatASTC_5x5_sRGB,   mtl::kPixelFormatASTC_6x6_sRGB,
                    mtl::kPixelFormatASTC_8x8_sRGB, mtl::kPixelFormatASTC_10x10_sRGB, mtl::kPixelFormatASTC_12x12_sRGB};
                const int32_t size = (format - kTexFormatASTCRGB4x4) % 6;
                pixel = pick(kLinear[size], kSRGB[size]);
            }
            break;
    }
    if (uploadFormat != nullptr) {
        *uploadFormat = upload;
    }
    return pixel;
}

namespace {

// The smallest level edge the upload format keeps.
int32_t MinimumBlockEdge(int32_t format, bool cube) {
    if (format == kTexFormatPVRTC2RGB || format == kTexFormatPVRTC2RGBA) {
        return 16;
    }
    if (format == kTexFormatPVRTC4RGB || format == kTexFormatPVRTC4RGBA) {
        return cube ? 16 : 8;
    }
    if ((format >= kTexFormatDXT1 && format <= kTexFormatDXT5) ||
        (format >= kTexFormatETC1RGB && format <= kTexFormatATCRGBA) ||
        (format >= kTexFormatEACR && format <= kTexFormatETC2RGBA8)) {
        return 4;
    }
    return 1;
}

bool IsPVRTCUpload(int32_t format) {
    return format >= kTexFormatPVRTC2RGB && format <= kTexFormatPVRTC4RGBA;
}

mtl::TextureType TextureTypeOfKind(int32_t kind) {
    return kind == 4 ? mtl::kTextureTypeCube : kind == 3 ? mtl::kTextureType3D : mtl::kTextureType2D;
}

} // namespace

void MetalUploadTexture(uint32_t textureID, int32_t kind, int32_t format, const uint8_t* data, size_t faceBytes,
                        int32_t width, int32_t height, int32_t depth, int32_t mipCount, int32_t colorSpace) {
    MetalContext& context = GetMetalContext();
    if (!context.device || data == nullptr || width <= 0 || height <= 0) {
        return;
    }
    int32_t uploadFormat = format;
    mtl::PixelFormat pixelFormat;
    const bool decompress = IsCompressedFormatUnsupportedByDevice(format);
    if (decompress) {
        WarnUnsupportedTextureFormat(format);
        uploadFormat = kTexFormatRGBA32;
        pixelFormat = mtl::kPixelFormatRGBA8Unorm;
    } else {
        pixelFormat = MetalTextureFormatToPixelFormat(format, colorSpace == 1, &uploadFormat);
    }
    const bool cube = kind == 4;
    int32_t blockLevels = 1;
    for (int32_t edge = MinimumBlockEdge(uploadFormat, cube); edge > 1; edge >>= 1) {
        ++blockLevels;
    }
    const int32_t levels = mipCount > blockLevels - 1 ? mipCount - (blockLevels - 1) : 1;
    depth = std::max(depth, 1);

    MetalTextureEntry* entry = FindMetalTextureEntry(textureID);
    mtl::Texture* texture = entry != nullptr ? entry->texture : nullptr;
    const mtl::TextureType type = TextureTypeOfKind(kind);
    // A texture of another size, format or level count would take regions outside it: made anew.
    if (texture != nullptr && (texture->Width() != uint32_t(width) || texture->Height() != uint32_t(height) ||
                               texture->Depth() != uint32_t(depth) || texture->GetPixelFormat() != pixelFormat ||
                               texture->MipmapLevelCount() != uint32_t(levels) || texture->GetTextureType() != type)) {
        texture = nullptr;
    }
    if (texture == nullptr) {
        mtl::Ref<mtl::TextureDescriptor> descriptor = mtl::New<mtl::TextureDescriptor>(context.textureDescriptorClass);
        mtl::Ref<mtl::Texture> made;
        if (descriptor) {
            descriptor->textureType = type;
            descriptor->pixelFormat = pixelFormat;
            descriptor->width = uint32_t(width);
            descriptor->height = uint32_t(height);
            descriptor->depth = uint32_t(depth);
            descriptor->arrayLength = 1;
            descriptor->mipmapLevelCount = uint32_t(levels);
            made = context.device->NewTextureWithDescriptor(descriptor.Get());
        }
        if (!made) {
            UnregisterMetalTexture(textureID);
            return;
        }
        texture = RegisterMetalTexture(textureID, made.Get())->texture;
    }

    const bool convert = !decompress && uploadFormat != format;
    uint8_t* scratch = nullptr;
    if (decompress || convert) {
        scratch = static_cast<uint8_t*>(
            ENGINE_MALLOC(kMemTempAlloc, size_t(ComputeImageDataSize(width, height, uploadFormat))));
    }
    const int32_t faces = cube ? 6 : 1;
    const bool pvrtc = IsPVRTCUpload(uploadFormat);
    for (int32_t face = 0; face < faces; ++face) {
        const uint8_t* source = data + faceBytes * size_t(face);
        for (int32_t level = 0; level < levels; ++level) {
            const int32_t w = std::max(1, width >> level);
            const int32_t h = std::max(1, height >> level);
            const int32_t slices = std::max(1, depth >> level);
            const size_t rowBytes = mtl::BytesPerRow(pixelFormat, uint32_t(w));
            const size_t sliceBytes = mtl::BytesPerImage(pixelFormat, uint32_t(w), uint32_t(h));
            const size_t sourceSlice = size_t(ComputeImageDataSize(w, h, format));
            for (int32_t z = 0; z < slices; ++z) {
                const uint8_t* bytes = source;
                if (decompress) {
                    auto* texels = reinterpret_cast<uint32_t*>(scratch);
                    if (!DecompressNativeTextureFormat(format, w, h, source, w, h, texels, sourceSlice)) {
                        FillUndecodedTextureImage(w, h, texels);
                    }
                    bytes = scratch;
                } else if (convert) {
                    const ImageView from(w, h, ComputeRowBytes(w, format), format, const_cast<uint8_t*>(source));
                    const ImageView to(w, h, ComputeRowBytes(w, uploadFormat), uploadFormat, scratch);
                    BlitImage(to, from);
                    bytes = scratch;
                }
                const mtl::Region region{{0, 0, uint32_t(z)}, {uint32_t(w), uint32_t(h), 1}};
                texture->ReplaceRegion(region, uint32_t(level), uint32_t(face), bytes, pvrtc ? 0 : rowBytes,
                                       pvrtc ? 0 : sliceBytes);
                source += sourceSlice;
            }
        }
    }
    if (scratch != nullptr) {
        ENGINE_FREE(kMemTempAlloc, scratch);
    }
}

void MetalSetTextureParams(uint32_t textureID, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips) {
    MetalTextureEntry* entry = FindMetalTextureEntry(textureID);
    if (entry == nullptr) {
        return;
    }
    entry->Filter() = static_cast<uint8_t>(filter);
    entry->Wrap() = static_cast<uint8_t>(wrap);
    entry->Anisotropy() = static_cast<uint8_t>(std::clamp(anisotropy, 0, 255));
    if (hasMips) {
        entry->Flags() |= MetalTextureEntry::kFlagHasMips;
    } else {
        entry->Flags() &= uint8_t(~MetalTextureEntry::kFlagHasMips);
    }
}

// --- The device's texture operations ---

void GfxDeviceMetal::UploadTexture2D(uint32_t textureID, int32_t, const uint8_t* pixels, size_t size, int32_t format,
                                     int32_t width, int32_t height, int32_t mipCount, uint32_t, int32_t,
                                     int32_t colorSpace) {
    if (width == 0 || height == 0) {
        return;
    }
    MetalUploadTexture(textureID, 2, format, pixels, size, width, height, 1, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTextureCube(uint32_t textureID, const uint8_t* pixels, size_t faceSize, size_t, int32_t edge,
                                       int32_t format, int32_t mipCount, uint32_t, int32_t colorSpace) {
    MetalUploadTexture(textureID, 4, format, pixels, faceSize, edge, edge, 1, mipCount, colorSpace);
}

void GfxDeviceMetal::UploadTexture3D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t width,
                                     int32_t height, int32_t depth, int32_t format, int32_t mipCount, uint32_t) {
    MetalUploadTexture(textureID, 3, format, pixels, size, width, height, depth, mipCount, 0);
}

void GfxDeviceMetal::UploadTextureSubData2D(uint32_t textureID, const uint8_t* pixels, size_t, int32_t mip, int32_t x,
                                            int32_t y, int32_t width, int32_t height, int32_t format) {
    MetalTextureEntry* entry = FindMetalTextureEntry(textureID);
    if (entry == nullptr || entry->texture == nullptr || pixels == nullptr || width <= 0 || height <= 0 || x < 0 ||
        y < 0) {
        return;
    }
    const size_t rowBytes = size_t(width) * size_t(GetBytesPerPixel(format));
    entry->texture->ReplaceRegion(mtl::Region::Make2D(uint32_t(x), uint32_t(y), uint32_t(width), uint32_t(height)),
                                  uint32_t(mip), pixels, rowBytes);
}

void GfxDeviceMetal::DeleteTexture(uint32_t textureID) {
    UnregisterMetalTexture(textureID);
}

void GfxDeviceMetal::RegisterNativeTexture(uint32_t textureID, intptr_t nativeTexture) {
    RegisterMetalTexture(textureID, reinterpret_cast<mtl::Texture*>(nativeTexture));
}

void GfxDeviceMetal::UnregisterNativeTexture(uint32_t textureID) {
    UnregisterMetalTexture(textureID);
}

intptr_t GfxDeviceMetal::GetNativeTexturePointer(uint32_t textureID) {
    MetalTextureEntry* entry = FindMetalTextureEntry(textureID);
    return entry != nullptr ? reinterpret_cast<intptr_t>(entry->texture) : 0;
}

void GfxDeviceMetal::SetTextureName(uint32_t textureID, const char* name) {
    MetalTextureEntry* entry = FindMetalTextureEntry(textureID);
    if (entry != nullptr && entry->texture != nullptr) {
        entry->texture->SetLabel(name != nullptr ? name : "");
    }
}

void GfxDeviceMetal::SetTextureParams(int32_t textureID, int32_t, int32_t filterMode, int32_t wrapMode,
                                      int32_t anisoLevel, float, bool hasMipMap, bool, int32_t) {
    MetalSetTextureParams(uint32_t(textureID), filterMode, wrapMode, anisoLevel, hasMipMap);
}

mtl::SamplerState* GfxDeviceMetal::MetalGetSamplerState(const uint8_t settings[8]) {
    SamplerKey key;
    std::memcpy(key.data(), settings, 8);
    mtl::Ref<mtl::SamplerState>& state = m_SamplerStates[key];
    if (state) {
        return state.Get();
    }
    MetalContext& context = GetMetalContext();
    mtl::Ref<mtl::SamplerDescriptor> descriptor = mtl::New<mtl::SamplerDescriptor>(context.samplerDescriptorClass);
    if (!descriptor || !context.device) {
        m_SamplerStates.erase(key);
        return nullptr;
    }
    const int32_t filter = settings[4], wrap = settings[5], anisotropy = settings[6];
    descriptor->minFilter = filter == 0 ? mtl::kSamplerMinMagFilterNearest : mtl::kSamplerMinMagFilterLinear;
    descriptor->magFilter = descriptor->minFilter;
    descriptor->mipFilter = filter == 2 ? mtl::kSamplerMipFilterLinear : mtl::kSamplerMipFilterNearest;
    if (anisotropy != 0) {
        descriptor->maxAnisotropy = uint32_t(std::min(anisotropy, 16));
    }
    const mtl::SamplerAddressMode address =
        wrap == 0 ? mtl::kSamplerAddressModeRepeat : mtl::kSamplerAddressModeClampToEdge;
    descriptor->sAddressMode = address;
    descriptor->tAddressMode = address;
    descriptor->rAddressMode = address;
    char label[48];
    std::snprintf(label, sizeof label, "Sampler_flt%i_wrap%i", filter, wrap);
    descriptor->label = label;
    state = context.device->NewSamplerStateWithDescriptor(descriptor.Get());
    if (state) {
        state->SetLabel(label);
    }
    return state.Get();
}

bool GfxDeviceMetal::MetalBindTexture(int32_t stage, int32_t unit, int32_t samplerUnit, uint32_t textureID) {
    MetalTextureEntry* entry = FindMetalTextureEntry(textureID);
    if (entry == nullptr) {
        return false;
    }
    mtl::SamplerState* sampler = MetalGetSamplerState(entry->settings);
    mtl::RenderCommandEncoder* encoder = GetMetalContext().renderEncoder.Get();
    if (encoder != nullptr && GetMetalContext().renderPassOpen) {
        if (stage == GpuProgramMetal::kStageFragment) {
            encoder->SetFragmentTexture(entry->texture, uint32_t(unit));
            encoder->SetFragmentSamplerState(sampler, uint32_t(samplerUnit));
        } else if (stage == GpuProgramMetal::kStageVertex) {
            encoder->SetVertexTexture(entry->texture, uint32_t(unit));
            encoder->SetVertexSamplerState(sampler, uint32_t(samplerUnit));
        }
    }
    return true;
}

void GfxDeviceMetal::SetTextures(int32_t stage, int32_t count, const GfxTextureBinding* textures) {
    // The face numbers stages from 0 (vertex); the device's table from 1.
    const int32_t metalStage = stage + 1;
    if (metalStage < 1 || metalStage > 5 || textures == nullptr) {
        return;
    }
    for (int32_t i = 0; i < count; ++i) {
        const GfxTextureBinding& binding = textures[i];
        if (binding.unit < 0 || binding.unit >= kBoundTextureUnits) {
            continue;
        }
        uint32_t& bound = m_BoundTextures[metalStage][binding.unit];
        if (bound != binding.textureID &&
            MetalBindTexture(metalStage, binding.unit, binding.sampler, binding.textureID)) {
            bound = binding.textureID;
            m_BoundSamplers[metalStage][binding.unit] = binding.sampler;
        }
    }
}

void GfxDeviceMetal::ResendBoundTextures() {
    for (int32_t stage = 1; stage <= 2; ++stage) {
        for (int32_t unit = 0; unit < kBoundTextureUnits; ++unit) {
            if (m_BoundTextures[stage][unit] != 0) {
                MetalBindTexture(stage, unit, m_BoundSamplers[stage][unit], m_BoundTextures[stage][unit]);
            }
        }
    }
    m_TexturesDirty = false;
}
