#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

#include <cstdint>

// Surface flags the GL layer reads.
enum : uint32_t {
    kSurfaceHasMips = 0x2,
    kSurfaceNoStorage = kSurfaceCreateFailed, // 0x40: creating the API objects failed
    kSurfaceAutoGenerateMips = 0x80,
};
// Load actions: 0 load, 2 contents not needed.
enum : uint8_t {
    kSurfaceLoadActionLoad = 0,
    kSurfaceLoadActionDontCare = 2,
};

// The OpenGL ES device's render surface: the common head and the GL objects behind it.
struct RenderSurfaceGLES : RenderSurfaceBase {
    uint8_t loadAction;
    uint8_t storeAction;
    uint8_t discardOnLeave;
    uint32_t renderbuffer;        // 0 when the surface is a texture
    uint32_t stencilRenderbuffer; // separate stencil beside a depth surface; 0 when none
    int32_t formatRow;            // row of the GL format table; 0 when none
};
