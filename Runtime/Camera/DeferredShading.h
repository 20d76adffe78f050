#pragma once

// The deferred shading path's own passes: the G-buffer of four targets (or three and the HDR camera
// target), the final pass into an LDR camera target, the depth copy, the depth pass of the leftovers and
// the depth-normals combination; the last three serve the legacy deferred path too. The lights and
// reflections drawn between them are DeferredLighting's and DeferredReflections'. Main thread only.

#include "Runtime/Camera/RenderQueueEntry.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class BatchRenderer;
class GfxDevice;
class RenderLoop;
struct DeviceStencilState;
struct ReflectionProbeState;
class RenderTexture;
struct LightLayerStencilTable;
struct RenderSurfaceBase;
struct ShaderPassContext;

// Built-in target kinds of the render loop's table that the deferred paths fill.
enum DeferredTargetKind : int32_t {
    kDeferredTargetDepthNormals = 4,
    kDeferredTargetDepthCopy = 5,
    kDeferredTargetBasePassDepth = 6,
    kDeferredTargetNormalsSpec = 7,
    kDeferredTargetLightBuffer = 8,
    kDeferredTargetGBuffer0 = 10, // to 13
    kDeferredTargetReflections = 14,
};

// The per-path default sub-shader slots of a runtime shader.
enum : int32_t {
    kSubShaderSlotForward = 2,
    kSubShaderSlotLegacyDeferred = 3,
    kSubShaderSlotDeferredShading = 4,
};

// Bit of ShaderPassContext::value set while the deferred light buffer is complete (after lighting).
constexpr int32_t kPassContextDeferredFlag = 1;

namespace DeferredShading {

// The G-buffer formats: target 0 and 1 8-bit RGBA, 2 and 3 10-10-10-2 when supported.
int32_t GetGBufferFormat(int32_t target);

// A point-filtered temporary from the pool (-1 sizes: the camera's), named, registered as the loop's built-in
// texture of that kind and created; null, with the failure logged, when the pool cannot give it.
RenderTexture* AcquireTarget(RenderLoop& loop, int32_t width, int32_t height, int32_t depthFormat, int32_t format,
                             uint32_t flags, int32_t readWrite, const char* name, int32_t kind);
// Gets the G-buffer targets (only 0-2 in HDR, where gbuffer[3] is the camera target); false with
// "Failed to create RenderTexture with format %d" logged when the pool cannot give one.
bool GetGBufferTargets(RenderLoop& state, RenderTexture* cameraTarget, bool hdr, RenderTexture* gbuffer[4]);
// Fills the G-buffer from the sorted opaque queue: entries without a deferred sub-shader go to the
// leftovers (receivers within the shadow distance grow the receiver bounds and set forwardReceivers).
// False (nothing drawn) when a target cannot be had.
bool RenderGBuffer(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries, RenderTexture* cameraTarget,
                   const LightLayerStencilTable& table, dynamic_array<RenderQueueEntry>& leftovers,
                   bool& forwardReceivers, MinMaxBox& receiverBounds, RenderTexture* gbuffer[4], bool hdr,
                   bool reflections);
// LDR only: the light buffer resolved into the camera target with pass 1 of the deferred material.
void RenderFinalPass(RenderLoop& state, RenderTexture* cameraTarget, RenderTexture* lightBuffer);
// "Camera DepthNormals" from the depth and normals buffers; null without the combination shader.
RenderTexture* CombineDepthNormals(RenderLoop& loop);
// On OpenGL ES 3 and desktop OpenGL: the current depth buffer resolved into "Deferred Depth" (built-in
// kind 5). Elsewhere, or when the pool cannot give the texture (reported), nothing changes.
void CopyDepthTexture(GfxDevice& device, RenderLoop& loop, int32_t depthFormat, RenderTexture*& texture,
                      uint32_t& textureID, bool& copied);
// The texture CopyDepthTexture resolves into: the one registered for this render, else a new one; null
// when the device needs none or the pool cannot give it (reported).
RenderTexture* GetDepthCopyTarget(GfxDevice& device, RenderLoop& loop, int32_t depthFormat);
// The leftovers' depth into the depth surface (colour: G-buffer target 0 or the normals buffer): all of
// them when the camera asked for a depth texture, else the forward shadow receivers only.
void RenderLeftoverDepth(RenderLoop& loop, RenderTexture* cameraTarget,
                         const dynamic_array<RenderQueueEntry>& leftovers, RenderSurfaceBase* color,
                         RenderSurfaceBase* depth, int32_t width, int32_t height, bool depthTextureRequested);

// What DrawEntries draws of each entry: the passes of one light mode of the entry's sub-shader for the
// path slot. With a stencil state each object gets its G-buffer stencil reference; with leftovers the
// entries without a sub-shader are handed back (receivers within the shadow distance grow the bounds and
// set forwardReceivers), else skipped. `lightmaps` adds the lightmap scale-offsets, light probes and
// lightmap binding.
struct EntryPassOptions {
    int32_t subShaderSlot = kSubShaderSlotDeferredShading;
    int32_t lightMode = 10;
    bool lightmaps = true;
    const DeviceStencilState* stencil = nullptr;
    const LightLayerStencilTable* table = nullptr; // needed with a stencil state
    dynamic_array<RenderQueueEntry>* leftovers = nullptr;
    bool* forwardReceivers = nullptr; // needed with leftovers
    MinMaxBox* receiverBounds = nullptr;
};
// Draws the entries in order, batching equal state; flushes the batch at the end.
void DrawEntries(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries, const EntryPassOptions& options,
                 BatchRenderer& batcher);
// The G-buffer's stencil writes: always, replace, write mask 0xEF.
const DeviceStencilState* CreateGBufferStencilState(GfxDevice& device);
// Both per-object reflection-probe slots holding the scene's default reflection.
ReflectionProbeState DefaultProbeState();

// Whether the object lies wholly beyond the shadow distance along the camera's forward axis.
bool IsBeyondShadowDistance(float viewDepth, const AABB& bounds, const Vector3f& forward, float shadowDistance);
// The G-buffer stencil reference of an object, before the device's reference bits.
int32_t GetGBufferStencilReference(bool lightmapped, bool beyondShadowDistance, int32_t layerBit);
// Widens non-empty receiver bounds by 0.01 on every side; empty ones stay as they are.
void WidenReceiverBounds(MinMaxBox& bounds);
// The receiver bounds as centre and extents (zero when empty).
AABB ReceiverBoundsToAABB(const MinMaxBox& bounds);

} // namespace DeferredShading
