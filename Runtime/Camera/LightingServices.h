#pragma once

// What cameras, culling and the render loops ask of the lighting system. The lighting system fills the
// record when it starts; until then every answer is that of a scene without lighting: no lights, no
// shadows, lightmaps off, no probes, no ambient, fog off, no sky box and no global illumination.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

namespace Direv {
class Material;
}
class BaseRenderer;
class Camera;
class Transform;
struct AABB;

// The shadow maps a camera keeps between lights of one frame; empty without a lighting system.
class ShadowMapCache {
public:
    bool IsEmpty() const { return true; }
};

// A baked lightmap and its directional companion, as device textures.
struct LightmapTexturePair {
    BuiltinTextureSlot lightmap;
    BuiltinTextureSlot directional;
};

// A real-time lightmap, its directionality and its normals.
struct DynamicLightmapTriple {
    BuiltinTextureSlot lightmap;
    BuiltinTextureSlot directionality;
    BuiltinTextureSlot normal;
};

// The scene's lightmaps: directional mode (0 off, 1 combined, 2 separate), the baked mode (2 turns
// directional lightmaps off), the lists and the pair and triple used past their ends.
struct LightmapSettingsData {
    int32_t directionalMode = 0;
    int32_t bakedMode = 0;
    dynamic_array<LightmapTexturePair> pairs;
    dynamic_array<DynamicLightmapTriple> dynamics;
    LightmapTexturePair defaultPair;
    DynamicLightmapTriple defaultTriple;
    // The decode values of the first lightmap.
    Vector4f firstLightmapDecode{1.0f, 1.0f, 0.0f, 0.0f};
};

struct LightingServices {
    const LightmapSettingsData& (*getLightmapSettings)();
    bool (*shadowsPossible)();
    // Updates the real-time reflection probes after the off-screen cameras.
    void (*updateRealtimeReflectionProbes)();
    Direv::Material* (*getSkyboxMaterial)();
    Vector4f (*getAmbientColor)();
    bool (*fogEnabled)();
    // The reflection probe a render node uses, chosen from the probe anchor (null when unset) and the
    // node's world bounds; false when none (the node then stores -1 and -1).
    bool (*chooseReflectionProbe)(Transform* anchor, const AABB& bounds, int64_t& handle, int32_t& index);
    // The global-illumination runtime's update of a renderer's emission in the real-time lightmaps;
    // nothing without the runtime.
    void (*updateRendererEmission)(BaseRenderer& renderer, const Vector4f& color);
    bool (*hasRealtimeGI)();
    // The global light list's length (light culling stops at once without lights).
    size_t (*getLightCount)();
    // The culling groups whose target camera is the camera evaluate against it.
    void (*evaluateCullingGroupsForCamera)(Camera& camera);
    // The render settings' ambient spherical-harmonics probe: 9 coefficients per colour channel.
    void (*getAmbientProbe)(float coefficients[27]);
    void (*setFogEnabled)(bool enabled);
    // Draws the sky box material for the camera.
    void (*drawSkybox)(Direv::Material& material, Camera& camera);
    // The global-illumination runtime's per-camera update after the camera's render loop.
    void (*updateRealtimeGIForCamera)(Camera& camera);
    // Whether bounds lie in the culling results' shadow-receiver region (null region: none).
    bool (*isInShadowReceiverRegion)(const void* region, const AABB& bounds);
    // The render settings' fog density (fog-using flares fade with it).
    float (*getFogDensity)();
    // The culling mask of the scene light at an index below getLightCount().
    uint32_t (*getLightCullingMask)(size_t index);
};

// The record with every member set (the answers of a scene without lighting where not installed).
const LightingServices& GetLightingServices();
// Members left null keep the answers of a scene without lighting.
void SetLightingServices(const LightingServices& services);
