#pragma once

// The light pre-pass path: every capable object draws its normals and specular power into one buffer,
// the lights accumulate into a light buffer (16 x 16 "Fake Light Buffer" of "no light" when none drew),
// and the objects draw again into the camera target with their final passes, which read it. Shares the
// stencil layout, light list, light shapes and depth passes with the deferred shading path. Main thread.

#include "Runtime/Camera/RenderQueueEntry.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class DeviceMatrixSnapshot;
class RenderLoop;
class RenderTexture;
struct DeferredLightEntry;
struct DeferredLightList;
struct DeviceStencilState;
struct LightLayerStencilTable;
struct ShaderPassContext;

namespace LegacyDeferred {

struct PropertyNames {
    FastPropertyName lightPos, lightDir, lightColor, lightTexture0, lightBuffer, lightAsQuad, shadowMapTexture;
    FastPropertyName cameraDepthTexture, cameraNormalsTexture, lastCameraDepthTexture, lastCameraNormalsTexture;
};

// Resolves the identifiers (once; later calls do nothing).
void InitPropertyNames();
const PropertyNames& GetPropertyNames();

// "Deferred NormalsSpec" (built-in kind 7) filled with the PREPASSBASE passes of the capable entries and
// the deferred stencil layout; the others become leftovers. Null (reported, nothing drawn) when the pool
// cannot give the buffer.
RenderTexture* RenderNormalsSpec(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries,
                                 RenderTexture* cameraTarget, const LightLayerStencilTable& table,
                                 dynamic_array<RenderQueueEntry>& leftovers, bool& forwardReceivers,
                                 MinMaxBox& receiverBounds);
// OpenGL ES 2: the capable entries' PREPASSBASE passes into "Deferred BasePassDepth" (kind 6); null when
// the pool cannot give it (reported).
RenderTexture* RenderBasePassDepth(RenderLoop& loop, dynamic_array<RenderQueueEntry>& entries,
                                   const dynamic_array<int32_t>& sortedIndices, ShaderPassContext& context);
// Every light, then the main light, into the light buffer (made by the first light drawn); registers it
// (or the fake buffer) as built-in kind 8. Without the legacy material nothing is drawn and lightBuffer
// stays null.
void RenderLightBuffer(RenderLoop& state, DeferredLightList& list, RenderTexture* cameraTarget, uint32_t depthTextureID,
                       RenderTexture* normalsSpec, RenderTexture*& lightBuffer, const Vector4f& shadowFade,
                       const LightLayerStencilTable& table, bool forwardReceivers);
void RenderLight(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality, RenderTexture*& lightBuffer,
                 RenderTexture* cameraTarget, const DeviceStencilState* disabledStencil,
                 const DeviceMatrixSnapshot& snapshot, const Vector4f& shadowFade, const LightLayerStencilTable& table,
                 bool forwardReceivers, ShaderPassContext& context);
// The objects' PREPASSFINAL passes into the camera target, reading the light buffer (null: "DirevBlack"
// in HDR, "DirevWhite" in LDR).
void RenderFinalPass(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries, RenderTexture* cameraTarget,
                     RenderTexture* lightBuffer, bool hdr);

// The 16 x 16 stand-in of a light buffer no light drew into, cleared to "no light"; registered as kind 8.
// Null when the pool cannot give it (reported).
RenderTexture* MakeFakeLightBuffer(RenderLoop& state, bool hdr);

} // namespace LegacyDeferred
