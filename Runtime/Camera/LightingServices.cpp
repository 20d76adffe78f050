#include "Runtime/Camera/LightingServices.h"

namespace {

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
}
