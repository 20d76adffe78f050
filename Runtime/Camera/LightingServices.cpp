#include "Runtime/Camera/LightingServices.h"

#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <numbers>

namespace {

// The built-in shadow keywords, "SHADOWS_OFF" first.
constexpr const char* kShadowKeywords[] = {"SHADOWS_OFF",    "SHADOWS_DEPTH",         "SHADOWS_SCREEN",
                                           "SHADOWS_CUBE",   "SHADOWS_SOFT",          "SHADOWS_SPLIT_SPHERES",
                                           "SHADOWS_NATIVE", "SHADOWS_SINGLE_CASCADE"};

void ClearShadowKeywords(ShaderPassContext& context) {
    for (const char* name : kShadowKeywords) {
        context.keywords.Disable(ShaderKeywordMap::GetIndex(name));
    }
    context.keywords.Enable(ShaderKeywordMap::GetIndex("SHADOWS_OFF"));
}

// Without a lighting system: a depth map for spot lights, a cube for point lights, screen-space for
// directional ones, soft when asked.
void SetShadowKeywords(ShaderPassContext& context, int32_t lightType, int32_t shadowType) {
    for (const char* name : kShadowKeywords) {
        context.keywords.Disable(ShaderKeywordMap::GetIndex(name));
    }
    if (shadowType == 0) {
        context.keywords.Enable(ShaderKeywordMap::GetIndex("SHADOWS_OFF"));
        return;
    }
    const char* kind = lightType == 2 ? "SHADOWS_CUBE" : (lightType == 1 ? "SHADOWS_SCREEN" : "SHADOWS_DEPTH");
    context.keywords.Enable(ShaderKeywordMap::GetIndex(kind));
    if (shadowType == 2) {
        context.keywords.Enable(ShaderKeywordMap::GetIndex("SHADOWS_SOFT"));
    }
}

DefaultReflectionData BlackCubeReflection() {
    DefaultReflectionData data;
    data.texture.textureID = GetBuiltinBlackCubeTextureID();
    data.texture.dimension = 4;
    return data;
}

const LightmapSettingsData& NoLightmaps() {
    static const LightmapSettingsData settings;
    return settings;
}

constexpr LightingServices kWithoutLighting = {
    &NoLightmaps,
    [] { return false; },
    [] {},
    []() -> Direv::Material* { return nullptr; },
    [] { return Vector4f(0.0f, 0.0f, 0.0f, 0.0f); },
    [] { return false; },
    [](Transform*, const AABB&, int64_t&, int32_t&) { return false; },
    [](BaseRenderer&, const Vector4f&) {},
    [] { return false; },
    []() -> size_t { return 0; },
    [](Camera&) {},
    [](float coefficients[27]) {
        for (int32_t i = 0; i < 27; ++i) {
            coefficients[i] = 0.0f;
        }
    },
    [](bool) {},
    [](Direv::Material&, Camera&) {},
    [](Camera&) {},
    [](const void*, const AABB&) { return false; },
    [] { return 0.0f; },
    [](size_t) { return 0xFFFFFFFFu; },
    [](const ActiveLight&, CullResults&, const AABB&) -> ThreadSharedObject* { return nullptr; },
    [](ThreadSharedObject*, ShadowMapRecord&) { return false; },
    &SetShadowKeywords,
    &ClearShadowKeywords,
    [](const ShadowMapRecord&, int32_t, int32_t, ShaderPassContext&) {},
    [](const ShadowMapRecord&, const ActiveLight&, Camera&) -> RenderTexture* { return nullptr; },
    [](const ActiveLight&, ShaderPassContext&) {},
    [](Camera&, Vector4f& fade, Vector4f& centerAndType) {
        fade = Vector4f(0.0f, 0.0f, 0.0f, 0.0f);
        centerAndType = Vector4f(0.0f, 0.0f, 0.0f, -1.0f);
    },
    [](dynamic_array<const ReflectionProbeData*>&) {},
    &BlackCubeReflection,
    []() -> Texture* { return nullptr; },
    [] { return 1.0f; },
};

LightingServices gServices = kWithoutLighting;

template <class F>
void Keep(F& member, F fallback) {
    if (member == nullptr) {
        member = fallback;
    }
}

} // namespace

const LightingServices& GetLightingServices() {
    return gServices;
}

void SetLightingServices(const LightingServices& services) {
    gServices = services;
    Keep(gServices.getLightmapSettings, kWithoutLighting.getLightmapSettings);
    Keep(gServices.shadowsPossible, kWithoutLighting.shadowsPossible);
    Keep(gServices.updateRealtimeReflectionProbes, kWithoutLighting.updateRealtimeReflectionProbes);
    Keep(gServices.getSkyboxMaterial, kWithoutLighting.getSkyboxMaterial);
    Keep(gServices.getAmbientColor, kWithoutLighting.getAmbientColor);
    Keep(gServices.fogEnabled, kWithoutLighting.fogEnabled);
    Keep(gServices.chooseReflectionProbe, kWithoutLighting.chooseReflectionProbe);
    Keep(gServices.updateRendererEmission, kWithoutLighting.updateRendererEmission);
    Keep(gServices.hasRealtimeGI, kWithoutLighting.hasRealtimeGI);
    Keep(gServices.getLightCount, kWithoutLighting.getLightCount);
    Keep(gServices.evaluateCullingGroupsForCamera, kWithoutLighting.evaluateCullingGroupsForCamera);
    Keep(gServices.getAmbientProbe, kWithoutLighting.getAmbientProbe);
    Keep(gServices.setFogEnabled, kWithoutLighting.setFogEnabled);
    Keep(gServices.drawSkybox, kWithoutLighting.drawSkybox);
    Keep(gServices.updateRealtimeGIForCamera, kWithoutLighting.updateRealtimeGIForCamera);
    Keep(gServices.isInShadowReceiverRegion, kWithoutLighting.isInShadowReceiverRegion);
    Keep(gServices.getFogDensity, kWithoutLighting.getFogDensity);
    Keep(gServices.getLightCullingMask, kWithoutLighting.getLightCullingMask);
    Keep(gServices.startShadowMapJob, kWithoutLighting.startShadowMapJob);
    Keep(gServices.finishShadowMap, kWithoutLighting.finishShadowMap);
    Keep(gServices.setShadowKeywords, kWithoutLighting.setShadowKeywords);
    Keep(gServices.clearShadowKeywords, kWithoutLighting.clearShadowKeywords);
    Keep(gServices.setCascadeValues, kWithoutLighting.setCascadeValues);
    Keep(gServices.collectScreenSpaceShadows, kWithoutLighting.collectScreenSpaceShadows);
    Keep(gServices.setLightBuiltinValues, kWithoutLighting.setLightBuiltinValues);
    Keep(gServices.computeShadowFadeParameters, kWithoutLighting.computeShadowFadeParameters);
    Keep(gServices.getReflectionProbes, kWithoutLighting.getReflectionProbes);
    Keep(gServices.getDefaultReflection, kWithoutLighting.getDefaultReflection);
    Keep(gServices.getSpotCookie, kWithoutLighting.getSpotCookie);
    Keep(gServices.getAmbientIntensity, kWithoutLighting.getAmbientIntensity);
}

float SharedLightData::GetCotanHalfSpotAngle() const {
    return 1.0f / std::tan(spotAngle * 0.5f * std::numbers::pi_v<float> / 180.0f);
}

ShadowMapCache::~ShadowMapCache() {
    Clear();
}

const ShadowMapRecord* ShadowMapCache::Find(int32_t lightInstanceID) const {
    for (const Entry& entry : m_Entries) {
        if (entry.lightInstanceID == lightInstanceID) {
            return &entry.record;
        }
    }
    return nullptr;
}

void ShadowMapCache::Store(int32_t lightInstanceID, const ShadowMapRecord& record) {
    if (Find(lightInstanceID) == nullptr) {
        m_Entries.push_back({lightInstanceID, record.texture != nullptr ? record.texture->GetInstanceID() : 0, record});
    }
}

void ShadowMapCache::Clear() {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    for (const Entry& entry : m_Entries) {
        auto* texture = dynamic_cast<RenderTexture*>(FindObjectByInstanceID(entry.textureInstanceID));
        if (pool != nullptr && texture != nullptr) {
            pool->ReleaseTemporary(texture);
        }
    }
    m_Entries.clear();
}
