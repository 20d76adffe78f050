#pragma once

#include "Platform/Metal/Metal.h"

#include <cstddef>
#include <cstdint>

// A texture id's record on the Metal device: the texture and its sampling settings. While free, the first
// byte of an entry chains it to the next free entry of its page.
struct MetalTextureEntry {
    enum : uint8_t { kFlagHasMips = 1 };
    union {
        mtl::Texture* texture; // retained
        uint8_t nextFree;
    };
    // Four bytes always 0, then filter (0 point, 1 bilinear, 2 trilinear), wrap (0 repeat, 1 clamp),
    // anisotropy and flags: the sampler cache's key.
    uint8_t settings[8];

    uint8_t& Filter() { return settings[4]; }
    uint8_t& Wrap() { return settings[5]; }
    uint8_t& Anisotropy() { return settings[6]; }
    uint8_t& Flags() { return settings[7]; }
};

// Entries in pages of 4096 bytes, 255 entries each; one pool per process.
class MetalTextureEntryPool {
public:
    static constexpr size_t kPageBytes = 4096;
    static constexpr int32_t kEntriesPerPage = 255;

    MetalTextureEntryPool() = default;
    ~MetalTextureEntryPool();
    MetalTextureEntryPool(const MetalTextureEntryPool&) = delete;
    MetalTextureEntryPool& operator=(const MetalTextureEntryPool&) = delete;

    // A zeroed entry.
    MetalTextureEntry* Allocate();
    void Free(MetalTextureEntry* entry);
    int32_t GetPageCount() const;
    // Free entries of the page holding the entry (-1 when no page holds it).
    int32_t GetFreeCountOfPageOf(const MetalTextureEntry* entry) const;

    struct Page;

private:
    Page* FindPage(const MetalTextureEntry* entry) const;
    Page* m_First = nullptr;
    Page* m_LastAllocated = nullptr;
    Page* m_LastFreed = nullptr;
};

// The process's pool (made by the static initialisation, destroyed at exit).
MetalTextureEntryPool& GetMetalTextureEntryPool();

// The entry of a texture id, or null.
MetalTextureEntry* FindMetalTextureEntry(uint32_t textureID);
// Puts the texture under the id: the existing entry's texture is replaced, or a new entry is made.
MetalTextureEntry* RegisterMetalTexture(uint32_t textureID, mtl::Texture* texture);
// Releases the id's texture and entry and forgets the id.
void UnregisterMetalTexture(uint32_t textureID);

// The Metal pixel format of an engine texture format, and the format its data must be uploaded in.
mtl::PixelFormat MetalTextureFormatToPixelFormat(int32_t format, bool sRGB, int32_t* uploadFormat);
// Creates (or, when size, format or level count differ, recreates) the id's texture and uploads every
// level and face. kind: 2 = 2D, 3 = 3D, 4 = cube.
void MetalUploadTexture(uint32_t textureID, int32_t kind, int32_t format, const uint8_t* data, size_t faceBytes,
                        int32_t width, int32_t height, int32_t depth, int32_t mipCount, int32_t colorSpace);
void MetalSetTextureParams(uint32_t textureID, int32_t filter, int32_t wrap, int32_t anisotropy, bool hasMips);
