// The deferred shading path's lighting pass: every light drawn into the light buffer with the lighting
// material, restricted by the stencil to geometry pixels of the layers it lights (and, for volumes wholly
// between the near and far planes, to the pixels inside the marked volume).

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/DeferredLightingInternal.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

using namespace DeferredLightingInternal;

namespace {

bool UseScreenSpaceShadows() {
    GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->m_ShaderSettings.useScreenSpaceShadows;
}

// The stencil reference of pass i of a light of lightmap mode m, before marking.
int32_t PassStencilReference(int32_t lightmapMode, int32_t pass) {
    if (lightmapMode == 1 || (lightmapMode == 2 && pass == 0)) {
        return kStencilNonBackground | kStencilNotLightmapped;
    }
    return kStencilNonBackground;
}

} // namespace

namespace DeferredLightingInternal {

void ReturnToPool(RenderTexture* texture) {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (texture != nullptr && pool != nullptr) {
        pool->ReleaseTemporary(texture);
    }
}

bool DrawsLightAsQuad(const ActiveLight& light) {
    return (light.intersectsNear && light.intersectsFar) || light.data->type == 1;
}

void SetLightValues(const ActiveLight& active, Direv::Material& material, const LightPropertyIDs& ids,
                    ShaderPassContext& context) {
    const SharedLightData& light = *active.data;
    GetLightingServices().setLightBuiltinValues(active, context);
    Matrix4x4f cookieMatrix;
    if (DeferredShading::ComputeLightCookieMatrix(light, cookieMatrix)) {
        SetBuiltinShaderMatrix(GetGfxDevice().GetBuiltinParamValues(), "_LightMatrix0", cookieMatrix);
    }
    DeferredShading::SetLightCookie(light, material);
    context.properties.SetFloat(ids.lightAsQuad, 0, DrawsLightAsQuad(active) ? 1.0f : 0.0f);
    // A light of no range has no falloff to scale (and no infinity reaches the shader).
    const float inverseRangeSquared = light.range > 0.0f ? 1.0f / (light.range * light.range) : 0.0f;
    context.properties.SetVector(
        ids.lightPos, Vector4f(light.position.x, light.position.y, light.position.z, inverseRangeSquared), 0);
    context.properties.SetVector(ids.lightDir, Vector4f(light.direction.x, light.direction.y, light.direction.z, 0.0f),
                                 0);
    context.properties.SetVector(ids.lightColor, light.finalColor, 0);
    material.SetTexture(DeferredShading::GetPropertyNames().lightTextureB0, GetBuiltinAttenuationTexture());
}

LightShadowSetup SetupLightShadows(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality,
                                   const DeviceStencilState*& disabledStencil, const DeviceMatrixSnapshot& snapshot,
                                   bool forwardReceivers, Direv::Material& material, const LightPropertyIDs& ids,
                                   ShaderPassContext& context) {
    const LightingServices& lighting = GetLightingServices();
    const ActiveLight& active = *entry.light;
    const SharedLightData& light = *active.data;
    LightShadowSetup setup;
    if (shadowQuality == 0 || (entry.pendingShadowJob == nullptr && !entry.hasCachedShadowMap)) {
        lighting.clearShadowKeywords(context);
        return setup;
    }
    setup.used = true;
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    Camera& camera = state.GetCamera();
    const int32_t shadowType = shadowQuality == 1 ? std::min(light.shadowType, 1) : light.shadowType;
    lighting.setShadowKeywords(context, light.type, shadowType);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetDisabledStencil(device, disabledStencil);

    ShadowMapRecord record;
    bool fresh = false;
    if (entry.hasCachedShadowMap) {
        record = entry.cachedShadowMap;
        if (light.type == 2) {
            SetBuiltinShaderVector(builtins, "_LightPositionRange",
                                   Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / light.range));
        }
    } else if (lighting.finishShadowMap(entry.pendingShadowJob, record)) {
        fresh = true;
    }
    if (RenderTexture* texture = record.texture) {
        if (light.type == 0 || light.type == 1) {
            SetBuiltinShaderMatrix(builtins, "_World2Shadow", record.matrices[0]);
        }
        if (light.type == 1) {
            lighting.setCascadeValues(record, texture->GetWidth(), texture->GetHeight(), context);
            if (fresh) {
                // The map is read once more by the collection; the screen-space texture replaces it.
                if (RenderTexture* collected = lighting.collectScreenSpaceShadows(record, active, camera)) {
                    ReturnToPool(texture);
                    record.texture = texture = collected;
                }
            }
        }
        if (fresh) {
            ShadowMapCache* cache = state.GetShadowMapCache();
            if (cache != nullptr && forwardReceivers && (UseScreenSpaceShadows() || light.type != 1)) {
                cache->Store(light.instanceID, record);
            } else {
                setup.release = texture;
            }
        }
        const float h = 0.5f / float(std::max(texture->GetWidth(), 1));
        const float v = 0.5f / float(std::max(texture->GetHeight(), 1));
        SetBuiltinShaderVector(builtins, "_ShadowOffsets0", Vector4f(-h, -v, 0.0f, 0.0f));
        SetBuiltinShaderVector(builtins, "_ShadowOffsets1", Vector4f(h, -v, 0.0f, 0.0f));
        SetBuiltinShaderVector(builtins, "_ShadowOffsets2", Vector4f(-h, v, 0.0f, 0.0f));
        SetBuiltinShaderVector(builtins, "_ShadowOffsets3", Vector4f(h, v, 0.0f, 0.0f));
        material.SetTexture(ids.shadowMapTexture, texture);
    } else if (!entry.hasCachedShadowMap && !fresh) {
        // The job made no map: lit without shadows.
        lighting.clearShadowKeywords(context);
    }
    device.SetProjectionMatrix(snapshot.GetProjection());
    device.SetViewMatrix(snapshot.GetView());
    UpdateDeviceFrustumPlanes(device);
    device.SetWorldNegativeScale(false);
    return setup;
}

void DrawLightPasses(RenderLoop& state, const ActiveLight& active, const LightLayerStencilTable& table,
                     const Vector4f& shadowFade, Direv::Material& material, const LightPassStyle& style,
                     ShaderPassContext& context) {
    GfxDevice& device = GetGfxDevice();
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const SharedLightData& light = *active.data;
    const int32_t lightmapMode = DeferredShading::GetLightmapMode(light);
    const bool spotOrPoint = light.type == 0 || light.type == 2;
    const int32_t excludeBits = GetLightStencilExcludeBits(active.cullingMask, table);
    const bool marked = !active.intersectsNear && !active.intersectsFar && lightmapMode == 0 && spotOrPoint;
    if (marked) {
        const ChannelAssigns* channels = DeferredShading::SetupVolumeStencilMark(
            device, context, excludeBits, kStencilNonBackground | kStencilNotLightmapped);
        DeferredShading::DrawLightShape(state, active, light.position, light.localToWorld, false, channels);
        RestoreColorWrites(device);
    }

    const bool hdr = state.GetCamera().GetHDRActiveForRender();
    GfxRasterState raster;
    GfxDepthState depthState;
    depthState.depthWrite = 0;
    if (spotOrPoint && active.intersectsNear && !active.intersectsFar) {
        raster.cullMode = kCullFront;
        depthState.depthFunc = kCompareGreater;
    } else {
        raster.cullMode = kCullBack;
        depthState.depthFunc = kCompareLessEqual;
    }
    const DeviceRasterState* rasterState = device.CreateRasterState(raster);
    const DeviceDepthState* deviceDepthState = device.CreateDepthState(depthState);
    const bool asQuad = DrawsLightAsQuad(active);
    const int32_t passCount = lightmapMode == 2 ? 2 : 1;
    const int32_t subShader = ActiveSubShader(material);
    const float strength = light.shadowStrength;
    const Vector4f& f = shadowFade;
    for (int32_t pass = 0; pass < passCount; ++pass) {
        if (style.setsBlend) {
            const DeferredPropertyNames& names = DeferredShading::GetPropertyNames();
            material.SetFloat(names.srcBlend, hdr ? 1.0f : 2.0f);
            material.SetFloat(names.dstBlend, hdr ? 1.0f : 0.0f);
        }
        if (lightmapMode == 0 || pass == 0) {
            SetBuiltinShaderVector(builtins, "direv_LightmapFade", Vector4f(f.x, f.y, 0.0f, 0.0f));
            SetBuiltinShaderVector(builtins, "_LightShadowData", Vector4f(1.0f - strength, f.y, f.z, f.w));
        } else {
            SetBuiltinShaderVector(builtins, "direv_LightmapFade", f);
            SetBuiltinShaderVector(builtins, "_LightShadowData", Vector4f(1.0f - strength, f.y, 0.0f, 0.0f));
        }
        const int32_t materialPass = hdr ? style.hdrPass : style.ldrPass;
        const ChannelAssigns* channels = material.SetPass(materialPass, context, subShader);
        const int32_t reference = PassStencilReference(lightmapMode, pass);
        const GfxStencilState stencil = VolumeTestStencil(reference | excludeBits, marked);
        device.SetRasterState(rasterState);
        device.SetDepthState(deviceDepthState);
        device.SetStencilState(device.CreateStencilState(stencil),
                               marked ? reference | kStencilVolumeScratch : reference);
        DeferredShading::DrawLightShape(state, active, light.position, light.localToWorld, asQuad, channels);
    }
}

} // namespace DeferredLightingInternal

namespace DeferredShading {

void RenderLighting(RenderLoop& state, DeferredLightList& list, RenderTexture* cameraTarget,
                    RenderTexture* const gbuffer[4], const Vector4f& shadowFade, const LightLayerStencilTable& table,
                    bool forwardReceivers) {
    const DeferredPropertyNames& names = GetPropertyNames();
    ShaderPassContext& context = GetSharedPassContext();
    LoadLightMeshes();
    if (RenderTexture* normals = gbuffer[2]) {
        const ShaderTextureFacts facts = GetShaderTextureFacts(*normals);
        context.properties.SetTexture(names.cameraNormalsTexture, &facts, false);
        context.properties.SetTexture(names.lastCameraNormalsTexture, &facts, false);
    }
    DrawListedLights(state, list, context,
                     [&](DeferredLightEntry& entry, int32_t shadowQuality, const DeviceStencilState* disabledStencil,
                         const DeviceMatrixSnapshot& snapshot) {
                         RenderLight(state, entry, shadowQuality, gbuffer[3], cameraTarget, disabledStencil, snapshot,
                                     shadowFade, table, forwardReceivers, context);
                     });
    Camera::ExecuteCommandBuffers(state.GetCamera(), 7);
}

void RenderLight(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality, RenderTexture* lightBuffer,
                 RenderTexture* cameraTarget, const DeviceStencilState* disabledStencil,
                 const DeviceMatrixSnapshot& snapshot, const Vector4f& shadowFade, const LightLayerStencilTable& table,
                 bool forwardReceivers, ShaderPassContext& context) {
    Direv::Material* material = GetLightingMaterial();
    if (material == nullptr || entry.light == nullptr || entry.light->data == nullptr) {
        return;
    }
    const DeferredPropertyNames& names = GetPropertyNames();
    const LightPropertyIDs ids{names.lightPos, names.lightDir, names.lightColor, names.lightAsQuad,
                               names.shadowMapTexture};
    GfxDevice& device = GetGfxDevice();
    SetLightValues(*entry.light, *material, ids, context);
    const LightShadowSetup shadows = SetupLightShadows(state, entry, shadowQuality, disabledStencil, snapshot,
                                                       forwardReceivers, *material, ids, context);

    RenderSurfaceBase* color =
        lightBuffer != nullptr ? lightBuffer->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    if (device.GetActiveRenderColorSurface(0) != color || device.GetActiveRenderDepthSurface() != depth) {
        RenderTexture::SetActiveTargets(1, &color, depth, lightBuffer, 0, -1, 0);
    }
    // Pass 0 in both modes; the blend factors decide how HDR and LDR light add up.
    DrawLightPasses(state, *entry.light, table, shadowFade, *material, LightPassStyle{0, 0, true}, context);
    ReturnToPool(shadows.release);
}

} // namespace DeferredShading
