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
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <algorithm>

using namespace DeferredLightingInternal;

namespace {

// Puts the device's wireframe flag back on every way out.
struct WireframeOff {
    explicit WireframeOff(GfxDevice& device) : device(device), saved(device.GetWireframe()) {
        device.SetWireframe(false);
    }
    ~WireframeOff() { device.SetWireframe(saved); }
    WireframeOff(const WireframeOff&) = delete;
    WireframeOff& operator=(const WireframeOff&) = delete;
    GfxDevice& device;
    bool saved;
};

void ReturnToPool(RenderTexture* texture) {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (texture != nullptr && pool != nullptr) {
        pool->ReleaseTemporary(texture);
    }
}

bool UseScreenSpaceShadows() {
    GraphicsSettings* settings = GetGraphicsSettings();
    return settings != nullptr && settings->m_ShaderSettings.useScreenSpaceShadows;
}

// Shadow set-up of one light; returns the texture to give back to the pool after the light's passes.
RenderTexture* SetupLightShadows(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality,
                                 const DeviceStencilState*& disabledStencil, const DeviceMatrixSnapshot& snapshot,
                                 bool forwardReceivers, Direv::Material& material, ShaderPassContext& context) {
    const LightingServices& lighting = GetLightingServices();
    const ActiveLight& active = *entry.light;
    const SharedLightData& light = *active.data;
    if (shadowQuality == 0 || (entry.pendingShadowJob == nullptr && !entry.hasCachedShadowMap)) {
        lighting.clearShadowKeywords(context);
        return nullptr;
    }
    GfxDevice& device = GetGfxDevice();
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
            SetBuiltinVector(device, "_LightPositionRange",
                             Vector4f(light.position.x, light.position.y, light.position.z, 1.0f / light.range));
        }
    } else if (lighting.finishShadowMap(entry.pendingShadowJob, record)) {
        fresh = true;
    }
    RenderTexture* release = nullptr;
    if (RenderTexture* texture = record.texture) {
        if (light.type == 0 || light.type == 1) {
            SetBuiltinMatrix(device, "_World2Shadow", record.matrices[0]);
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
                release = texture;
            }
        }
        const float h = 0.5f / float(std::max(texture->GetWidth(), 1));
        const float v = 0.5f / float(std::max(texture->GetHeight(), 1));
        SetBuiltinVector(device, "_ShadowOffsets0", Vector4f(-h, -v, 0.0f, 0.0f));
        SetBuiltinVector(device, "_ShadowOffsets1", Vector4f(h, -v, 0.0f, 0.0f));
        SetBuiltinVector(device, "_ShadowOffsets2", Vector4f(-h, v, 0.0f, 0.0f));
        SetBuiltinVector(device, "_ShadowOffsets3", Vector4f(h, v, 0.0f, 0.0f));
        material.SetTexture(DeferredShading::GetPropertyNames().shadowMapTexture, texture);
    } else if (!entry.hasCachedShadowMap && !fresh) {
        // The job made no map: lit without shadows.
        lighting.clearShadowKeywords(context);
    }
    device.SetProjectionMatrix(snapshot.GetProjection());
    device.SetViewMatrix(snapshot.GetView());
    UpdateDeviceFrustumPlanes(device);
    device.SetWorldNegativeScale(false);
    return release;
}

// The stencil reference of pass i of a light of lightmap mode m, before marking.
int32_t PassStencilReference(int32_t lightmapMode, int32_t pass) {
    if (lightmapMode == 1 || (lightmapMode == 2 && pass == 0)) {
        return kStencilNonBackground | kStencilNotLightmapped;
    }
    return kStencilNonBackground;
}

} // namespace

namespace DeferredShading {

void RenderLighting(RenderLoop& state, DeferredLightList& list, RenderTexture* cameraTarget,
                    RenderTexture* const gbuffer[4], const Vector4f& shadowFade, const LightLayerStencilTable& table,
                    bool forwardReceivers) {
    const DeferredPropertyNames& names = GetPropertyNames();
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetSharedPassContext();
    Camera& camera = state.GetCamera();
    const int32_t shadowQuality = GetCurrentQualitySetting().shadows;
    LoadLightMeshes();
    if (RenderTexture* normals = gbuffer[2]) {
        const ShaderTextureFacts facts = GetShaderTextureFacts(*normals);
        context.properties.SetTexture(names.cameraNormalsTexture, &facts, false);
        context.properties.SetTexture(names.lastCameraNormalsTexture, &facts, false);
    }
    WireframeOff wireframe(device);
    device.SetWorldNegativeScale(false);
    const DeviceStencilState* disabledStencil = nullptr;
    SetDisabledStencil(device, disabledStencil);
    DeviceMatrixSnapshot snapshot(device);
    device.SetWorldMatrix(Matrix4x4f());

    Camera::ExecuteCommandBuffers(camera, 6);
    for (size_t i = 0; i < list.count; ++i) {
        RenderLight(state, list.lights[i], shadowQuality, gbuffer[3], cameraTarget, disabledStencil, snapshot,
                    shadowFade, table, forwardReceivers, context);
    }
    if (list.hasMainLight) {
        RenderLight(state, list.mainLight, shadowQuality, gbuffer[3], cameraTarget, disabledStencil, snapshot,
                    shadowFade, table, forwardReceivers, context);
    }
    GetLightingServices().clearShadowKeywords(context);
    device.SetStencilState(disabledStencil, 0);
    Camera::ExecuteCommandBuffers(camera, 7);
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
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    const ActiveLight& active = *entry.light;
    const SharedLightData& light = *active.data;
    const int32_t lightmapMode = GetLightmapMode(light);
    const int32_t passCount = lightmapMode == 2 ? 2 : 1;

    GetLightingServices().setLightBuiltinValues(active, context);
    Matrix4x4f cookieMatrix;
    if (ComputeLightCookieMatrix(light, cookieMatrix)) {
        SetBuiltinMatrix(device, "_LightMatrix0", cookieMatrix);
    }
    SetLightCookie(light, *material);

    const bool spotOrPoint = light.type == 0 || light.type == 2;
    const bool asQuad = (active.intersectsNear && active.intersectsFar) || light.type == 1;
    context.properties.SetFloat(names.lightAsQuad, 0, asQuad ? 1.0f : 0.0f);
    const float inverseRangeSquared = 1.0f / (light.range * light.range);
    context.properties.SetVector(
        names.lightPos, Vector4f(light.position.x, light.position.y, light.position.z, inverseRangeSquared), 0);
    context.properties.SetVector(names.lightDir,
                                 Vector4f(light.direction.x, light.direction.y, light.direction.z, 0.0f), 0);
    context.properties.SetVector(names.lightColor, light.finalColor, 0);
    material->SetTexture(names.lightTextureB0, GetBuiltinAttenuationTexture());

    RenderTexture* release =
        SetupLightShadows(state, entry, shadowQuality, disabledStencil, snapshot, forwardReceivers, *material, context);

    RenderSurfaceBase* color =
        lightBuffer != nullptr ? lightBuffer->GetColorSurface() : device.GetBackBufferColorSurface();
    RenderSurfaceBase* depth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    if (device.GetActiveRenderColorSurface(0) != color || device.GetActiveRenderDepthSurface() != depth) {
        RenderTexture::SetActiveTargets(1, &color, depth, lightBuffer, 0, -1, 0);
    }

    const int32_t excludeBits = GetLightStencilExcludeBits(active.cullingMask, table);
    const bool marked = !active.intersectsNear && !active.intersectsFar && lightmapMode == 0 && spotOrPoint;
    if (marked) {
        const ChannelAssigns* channels = SetupVolumeStencilMark(device, context, excludeBits, 192);
        DrawLightShape(state, active, light.position, light.localToWorld, false, channels);
        RestoreColorWrites(device);
    }

    const bool hdr = camera.GetHDRActiveForRender();
    const float strength = light.shadowStrength;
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
    for (int32_t pass = 0; pass < passCount; ++pass) {
        material->SetFloat(names.srcBlend, hdr ? 1.0f : 2.0f);
        material->SetFloat(names.dstBlend, hdr ? 1.0f : 0.0f);
        const Vector4f& f = shadowFade;
        if (lightmapMode == 0 || pass == 0) {
            SetBuiltinVector(device, "direv_LightmapFade", Vector4f(f.x, f.y, 0.0f, 0.0f));
            SetBuiltinVector(device, "_LightShadowData", Vector4f(1.0f - strength, f.y, f.z, f.w));
        } else {
            SetBuiltinVector(device, "direv_LightmapFade", f);
            SetBuiltinVector(device, "_LightShadowData", Vector4f(1.0f - strength, f.y, 0.0f, 0.0f));
        }
        const ChannelAssigns* channels = material->SetPass(0, context, ActiveSubShader(*material));
        const int32_t reference = PassStencilReference(lightmapMode, pass);
        const GfxStencilState stencil = VolumeTestStencil(reference | excludeBits, marked);
        device.SetRasterState(device.CreateRasterState(raster));
        device.SetDepthState(device.CreateDepthState(depthState));
        device.SetStencilState(device.CreateStencilState(stencil),
                               marked ? reference | kStencilVolumeScratch : reference);
        DrawLightShape(state, active, light.position, light.localToWorld, asQuad, channels);
    }
    ReturnToPool(release);
}

} // namespace DeferredShading
