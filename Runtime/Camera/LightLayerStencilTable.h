#pragma once

// The stencil layout both deferred paths share, and the stencil bits that keep a light off the layers
// it does not light.

#include <cstdint>
#include <span>

// Stencil bits written by the G-buffer and normals/specular passes (write mask: all but the scratch bit).
enum : int32_t {
    kStencilNonBackground = 128,
    kStencilNotLightmapped = 64,
    kStencilBeyondShadowDistance = 32,
    kStencilVolumeScratch = 16, // left clear after each light
    kStencilLightLayerMask = 15,
    kStencilGBufferWriteMask = 0xEF,
};

// The first four excluded layers, in layer order, get the stencil bits 3, 2, 1 and 0.
struct LightLayerStencilTable {
    uint32_t mask = 0;
    int32_t bits[32] = {}; // per layer; -1 for none
    int32_t count = 0;     // layers in the mask, those without a bit included

    static void Build(LightLayerStencilTable& table, uint32_t excludedLayers);
};

// The complement of the AND of every scene light's non-zero culling mask; 0 without lights.
uint32_t ComputeLightExcludedLayers(std::span<const uint32_t> lightCullingMasks);
// The same over the scene's lights as the lighting services list them.
uint32_t ComputeLightExcludedLayers();
// The bits of the layers the light does not light that have one.
int32_t GetLightStencilExcludeBits(uint32_t cullingMask, const LightLayerStencilTable& table);
