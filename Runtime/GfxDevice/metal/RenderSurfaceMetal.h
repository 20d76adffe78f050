#pragma once

#include "Platform/Metal/Metal.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// The Metal device's render surface record: the common head, then the surface's texture and a second
// one (the resolve texture of a multisampled colour surface; the stencil texture of a depth surface).
// Records are copied and zero-filled as bytes, so the two references are plain pointers, each holding
// one retain.
struct RenderSurfaceMetal : RenderSurfaceBase {
    mtl::Texture* texture;
    mtl::Texture* secondTexture;
};

enum : uint32_t {
    kSurfaceMetalHasMips = 0x2,
    kSurfaceMetalSRGB = 0x4,
    kSurfaceMetalTextureless = 0x40,
    kSurfaceMetalAutoGenerateMips = 0x80,
};

// Replaces a retained texture reference (retaining the new one first, so the same texture is safe).
inline void AssignRetained(mtl::Texture*& slot, mtl::Texture* texture) {
    if (texture != nullptr) {
        texture->Retain();
    }
    if (slot != nullptr) {
        slot->Release();
    }
    slot = texture;
}
