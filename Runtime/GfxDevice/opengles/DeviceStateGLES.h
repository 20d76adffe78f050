#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/opengles/GLEnumTablesGLES.h"

#include <cstdint>

class GLApiGLES;

// The OpenGL ES device's state objects: the engine description and what GL receives for it.
struct DeviceBlendStateGLES : DeviceBlendState {
    GLBlendStateGLES gl;
};
struct DeviceDepthStateGLES : DeviceDepthState {
    uint16_t glCompareFunc;
};
struct DeviceStencilStateGLES : DeviceStencilState {
    GLStencilStateGLES gl;
};
struct DeviceRasterStateGLES : DeviceRasterState {};

// Dirty bits of the transforms: the next draw sends the built-in matrices again.
enum : uint32_t {
    kTransformDirtyWorld = 1u << 0,
    kTransformDirtyView = 1u << 1,
    kTransformDirtyProjection = 1u << 2,
};

constexpr int32_t kDeviceTextureUnits = 32;
constexpr int32_t kMaxRandomWriteTargets = 8;

// Memory-barrier kinds (rows of the GL layer's barrier table) and the sets an issue may send.
enum BarrierKindGLES : int32_t {
    kBarrierVertexAttribArray = 0,
    kBarrierElementArray,
    kBarrierUniform,
    kBarrierTextureFetch,
    kBarrierShaderImageAccess,
    kBarrierCommand,
    kBarrierPixelBuffer,
    kBarrierTextureUpdate,
    kBarrierBufferUpdate,
    kBarrierFramebuffer,
    kBarrierTransformFeedback,
    kBarrierAtomicCounter,
    kBarrierShaderStorage,
    kBarrierKindCount,
};
constexpr uint32_t kBarrierMaskDraw = 0x3C2F;
constexpr uint32_t kBarrierMaskDispatch = 0x382C;
constexpr uint32_t kBarrierMaskIndirectDraw = 0x3C6F;

// The device's cached view of what it told GL, above the GL API's own cache.
struct DeviceStateGLES {
    GLApiGLES* api = nullptr;
    uint32_t transformDirty = 0;

    struct TextureUnit {
        uint32_t name = kGLUnsetName;
        int32_t dimension = 4;
        int32_t samplerKind = 0;
    };
    TextureUnit units[kDeviceTextureUnits];
    int32_t unitsInUse = 0;  // one past the highest unit bound since the last reset
    int32_t activeUnit = -1; // -1: unset
    uint32_t samplers[4] = {kGLUnsetName, kGLUnsetName, kGLUnsetName, kGLUnsetName}; // by sampler kind

    const DeviceBlendStateGLES* blend = nullptr;
    const DeviceDepthStateGLES* depth = nullptr;
    const DeviceStencilStateGLES* stencil = nullptr;
    const DeviceRasterStateGLES* raster = nullptr;
    int32_t stencilRef = -1;                                  // -1: unknown
    const DeviceDepthStateGLES* defaultDepth = nullptr;       // no test, no writes
    const DeviceBlendStateGLES* noColorWritesBlend = nullptr; // colour mask 0, one / zero

    bool worldMirrored = false;
    bool sRGBWrite = false;
    uint32_t program = 0; // no program current

    // Random-write targets and barrier bookkeeping (their logic belongs to compute).
    int32_t randomWriteHighest = -1;
    struct RandomWriteTarget {
        uint32_t textureID = 0;
        uint32_t bufferID = 0;
    };
    RandomWriteTarget randomWriteTargets[kMaxRandomWriteTargets] = {};
    uint64_t barrierCounter = 1;
    uint64_t lastIssuedBarriers[kBarrierKindCount] = {};
    uint32_t pendingBarriers = 0;
    uint32_t barrierIssueMask = kBarrierMaskDraw;
};

// The process-wide current state record (null before the first device).
DeviceStateGLES* GetCurrentDeviceStateGLES();
void SetCurrentDeviceStateGLES(DeviceStateGLES* state);

// Memory barriers, issued lazily: a use needs a kind when the kind was last issued before the
// resource's written epoch.
void BarrierNow(DeviceStateGLES& state, uint64_t epoch, int32_t kind);
void MarkBarrierPending(DeviceStateGLES& state, uint64_t epoch, int32_t kind);
void IssuePendingBarriers(DeviceStateGLES& state);

// Makes a program current through the API cache; the next draw sends the transform built-ins again.
void SetProgramOnDevice(DeviceStateGLES& state, uint32_t program, bool hasTessellation, int32_t patchVertices);

// Binds a texture on a unit through the record and the API cache; sampler kinds 0-3 pick the record's
// sampler objects (point or bilinear, clamp or repeat) where samplers are used.
void SetTextureOnUnit(DeviceStateGLES& state, uint32_t name, int32_t dimension, int32_t unit, int32_t samplerKind);
