#pragma once

// What cameras, culling and the render loops ask of the lighting system. The lighting system fills the
// record when it starts; until then every answer is that of a scene without lighting: no lights, no
// shadows, lightmaps off, no probes, no ambient, fog off, no sky box and no global illumination.

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

namespace Direv {
class Material;
}
class BaseRenderer;
class Camera;
class RenderTexture;
class Texture;
class ThreadSharedObject;
class Transform;
struct AABB;
struct ActiveLight;
struct CullResults;
struct ShaderPassContext;

// A light as the render paths read it; the lighting system owns it.
struct SharedLightData {
    int32_t type = 1;                            // 0 spot, 1 directional, 2 point, 3 area
    Vector4f finalColor{1.0f, 1.0f, 1.0f, 1.0f}; // colour x intensity
    float range = 10.0f;
    float spotAngle = 30.0f; // degrees, the whole cone
    float cookieSize = 10.0f;
    int32_t shadowType = 0; // 0 none, 1 hard, 2 soft
    float shadowStrength = 1.0f;
    Texture* cookie = nullptr; // may be null
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t lightmapping = 4; // 1 mixed
    bool actuallyLightmapped = false;
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f direction{0.0f, 0.0f, 1.0f};
    Matrix4x4f localToWorld;
    Matrix4x4f worldToLight;
    int32_t instanceID = 0;

    // The cotangent of half the spot angle.
    float GetCotanHalfSpotAngle() const;
};

// What a finished shadow map gives the light passes.
struct ShadowMapRecord {
    RenderTexture* texture = nullptr; // a temporary of the pool; may be null
    Matrix4x4f matrices[4];           // world to shadow, one per cascade
    Vector4f splitSpheres[4];
    Vector4f splitDistances{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t cascadeCount = 1;
};

// The shadow maps a camera keeps between the passes of one render, by light instance identifier. The
// maps go back to the temporary pool when the cache is cleared at the end of the camera's render.
class ShadowMapCache {
public:
    ShadowMapCache() = default;
    ~ShadowMapCache();
    ShadowMapCache(const ShadowMapCache&) = delete;
    ShadowMapCache& operator=(const ShadowMapCache&) = delete;

    bool IsEmpty() const { return m_Entries.empty(); }
    // Null when the light has no map here. The pointer stays valid until the next Store or Clear.
    const ShadowMapRecord* Find(int32_t lightInstanceID) const;
    // A light already present keeps its first map.
    void Store(int32_t lightInstanceID, const ShadowMapRecord& record);
    void Clear();

private:
    struct Entry {
        int32_t lightInstanceID;
        int32_t textureInstanceID; // the map, found again at Clear: it may be gone by then
        ShadowMapRecord record;
    };
    dynamic_array<Entry> m_Entries{kMemRenderer};
};

// One reflection probe of the scene, as the deferred reflections read it.
struct ReflectionProbeData {
    float importance = 1.0f;
    Vector3f size{1.0f, 1.0f, 1.0f};
    Vector3f center{0.0f, 0.0f, 0.0f};
    float blendDistance = 0.0f;
    bool boxProjection = false;
    BuiltinTextureSlot texture; // by the probe's mode; identifier 0 when it has none
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
    Vector3f position{0.0f, 0.0f, 0.0f}; // the world position of the probe's transform
};

// The scene's default (sky) reflection.
struct DefaultReflectionData {
    BuiltinTextureSlot texture;
    Vector4f hdrDecode{1.0f, 1.0f, 0.0f, 0.0f};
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

    // Starts rendering a light's shadow map for the receivers in the bounds: a pending job holding one
    // reference (given back with the device's ReleaseSharedJobData), or null when none is started.
    ThreadSharedObject* (*startShadowMapJob)(const ActiveLight& light, CullResults& results,
                                             const AABB& receiverBounds);
    // Waits for a pending job and gives its shadow record; false when it made no map.
    bool (*finishShadowMap)(ThreadSharedObject* job, ShadowMapRecord& record);
    // The shadow keywords of a light type and shadow type (0 none, 1 hard, 2 soft) in the pass context.
    void (*setShadowKeywords)(ShaderPassContext& context, int32_t lightType, int32_t shadowType);
    // Leaves only "SHADOWS_OFF" set among the shadow keywords.
    void (*clearShadowKeywords)(ShaderPassContext& context);
    // The cascade values of a directional light's record over a map of that size.
    void (*setCascadeValues)(const ShadowMapRecord& record, int32_t width, int32_t height, ShaderPassContext& context);
    // Resolves a directional light's fresh shadow map into a screen-space shadow texture (a temporary
    // of the pool); null when it cannot.
    RenderTexture* (*collectScreenSpaceShadows)(const ShadowMapRecord& record, const ActiveLight& light,
                                                Camera& camera);
    // One light's built-in values for the deferred light passes.
    void (*setLightBuiltinValues)(const ActiveLight& light, ShaderPassContext& context);
    // The shadow-fade vector and "direv_ShadowFadeCenterAndType" of a camera.
    void (*computeShadowFadeParameters)(Camera& camera, Vector4f& fade, Vector4f& centerAndType);
    // The scene's reflection probes, appended (an entry may be null: a probe that is gone).
    void (*getReflectionProbes)(dynamic_array<const ReflectionProbeData*>& probes);
    // Without a lighting system: the built-in black cube.
    DefaultReflectionData (*getDefaultReflection)();
    // The render settings' spot cookie; may be null.
    Texture* (*getSpotCookie)();
    float (*getAmbientIntensity)();
};

// The record with every member set (the answers of a scene without lighting where not installed).
const LightingServices& GetLightingServices();
// Members left null keep the answers of a scene without lighting.
void SetLightingServices(const LightingServices& services);
