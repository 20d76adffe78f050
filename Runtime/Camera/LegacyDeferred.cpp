// The light pre-pass path's own passes. The light buffer of the LDR path holds encoded light where 1
// means no light (the passes multiply), so a buffer no light touched is cleared to white in LDR and to
// black in HDR, where light adds.

#include "Runtime/Camera/LegacyDeferred.h"

#include "Runtime/Camera/BatchRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/DeferredLightingInternal.h"
#include "Runtime/Camera/DeferredMaterials.h"
#include "Runtime/Camera/DeferredShading.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LightLayerStencilTable.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/BuiltinTextures.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/BuiltinShaderParamNames.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>

namespace {

constexpr int32_t kFormatARGB32 = 0;
constexpr int32_t kFormatDepth = 1;
constexpr int32_t kFakeLightBufferSize = 16;

LegacyDeferred::PropertyNames gNames;
bool gNamesResolved = false;

RenderSurfaceBase* CameraDepthSurface(RenderTexture* cameraTarget) {
    return cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
}

bool ClearsColor(const Camera& camera) {
    const uint32_t flags = camera.GetClearFlags();
    return flags == Camera::kSkybox || flags == Camera::kSolidColor;
}

void BindColorOverDepth(RenderTexture* colorTexture, RenderTexture* cameraTarget, uint32_t flags) {
    RenderSurfaceBase* color = colorTexture != nullptr   ? colorTexture->GetColorSurface()
                               : cameraTarget != nullptr ? cameraTarget->GetColorSurface()
                                                         : GetGfxDevice().GetBackBufferColorSurface();
    RenderTexture* owner = colorTexture != nullptr ? colorTexture : cameraTarget;
    RenderTexture::SetActiveTargets(1, &color, CameraDepthSurface(cameraTarget), owner, 0, -1, flags);
}

void ClearToNoLight(bool hdr) {
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearRenderTarget(1, hdr ? black : white, 1.0f, 0);
}

// The shadow record of one light while its passes draw, and what to give back afterwards.
struct LightShadows {
    bool used = false;
    ShadowMapRecord record;
    RenderTexture* texture = nullptr;
    RenderTexture* releaseAfter = nullptr;
    RenderTexture* releaseMap = nullptr;
};

void ReleaseToPool(RenderTexture* texture) {
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (texture != nullptr && pool != nullptr) {
        pool->ReleaseTemporary(texture);
    }
}

LightShadows SetupShadows(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality,
                          const DeviceStencilState* disabledStencil, const DeviceMatrixSnapshot& snapshot,
                          bool forwardReceivers, ShaderPassContext& context, Direv::Material& material) {
    GfxDevice& device = GetGfxDevice();
    const LightingServices& lighting = GetLightingServices();
    const ActiveLight& light = *entry.light;
    const SharedLightData& data = *light.data;
    LightShadows shadows;
    if (shadowQuality == 0 || (entry.pendingShadowJob == nullptr && !entry.hasCachedShadowMap)) {
        lighting.clearShadowKeywords(context);
        return shadows;
    }
    shadows.used = true;
    const int32_t shadowType = shadowQuality == 1 ? std::min(data.shadowType, 1) : data.shadowType;
    lighting.setShadowKeywords(context, data.type, shadowType);
    device.SetViewMatrix(state.GetWorldToCamera());
    device.SetStencilState(disabledStencil, 0);
    bool fresh = false;
    if (entry.hasCachedShadowMap) {
        shadows.record = entry.cachedShadowMap;
        if (data.type == 2) {
            SetBuiltinShaderVector(device.GetBuiltinParamValues(), "_LightPositionRange",
                                   Vector4f(data.position.x, data.position.y, data.position.z, 1.0f / data.range));
        }
    } else {
        fresh = lighting.finishShadowMap(entry.pendingShadowJob, shadows.record);
    }
    shadows.texture = shadows.record.texture;
    if (shadows.texture != nullptr) {
        if (data.type == 0 || data.type == 1) {
            DeferredLightingInternal::SetBuiltinMatrix(device, "_World2Shadow", shadows.record.matrices[0]);
        }
        if (data.type == 1) {
            lighting.setCascadeValues(shadows.record, shadows.texture->GetWidth(), shadows.texture->GetHeight(),
                                      context);
            if (fresh) {
                if (RenderTexture* collected =
                        lighting.collectScreenSpaceShadows(shadows.record, light, state.GetCamera())) {
                    // The map itself is no longer read once collected.
                    shadows.releaseMap = shadows.record.texture;
                    shadows.record.texture = collected;
                    shadows.texture = collected;
                }
            }
        }
        if (fresh) {
            const GraphicsSettings* settings = GetGraphicsSettings();
            const bool screenSpace = settings != nullptr && settings->m_ShaderSettings.useScreenSpaceShadows;
            CullResults* results = state.GetCullResults();
            ShadowMapCache* cache = state.GetShadowMapCache();
            if (forwardReceivers && (screenSpace || data.type != 1) && cache != nullptr && results != nullptr) {
                cache->Store(data.instanceID, shadows.record);
            } else {
                shadows.releaseAfter = shadows.texture;
            }
        }
        const float h = 0.5f / float(std::max(1, shadows.texture->GetWidth()));
        const float v = 0.5f / float(std::max(1, shadows.texture->GetHeight()));
        BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
        SetBuiltinShaderVector(builtins, "_ShadowOffsets0", Vector4f(-h, -v, 0.0f, 0.0f));
        SetBuiltinShaderVector(builtins, "_ShadowOffsets1", Vector4f(h, -v, 0.0f, 0.0f));
        SetBuiltinShaderVector(builtins, "_ShadowOffsets2", Vector4f(-h, v, 0.0f, 0.0f));
        SetBuiltinShaderVector(builtins, "_ShadowOffsets3", Vector4f(h, v, 0.0f, 0.0f));
        material.SetTexture(gNames.shadowMapTexture, shadows.texture);
    }
    device.SetProjectionMatrix(snapshot.GetProjection());
    device.SetViewMatrix(snapshot.GetView());
    UpdateDeviceFrustumPlanes(device);
    device.SetWorldNegativeScale(false);
    return shadows;
}

} // namespace

namespace LegacyDeferred {

void InitPropertyNames() {
    if (gNamesResolved) {
        return;
    }
    gNames.lightPos = FastPropertyName("_LightPos");
    gNames.lightDir = FastPropertyName("_LightDir");
    gNames.lightColor = FastPropertyName("_LightColor");
    gNames.lightTexture0 = FastPropertyName("_LightTexture0");
    gNames.lightBuffer = FastPropertyName("_LightBuffer");
    gNames.lightAsQuad = FastPropertyName("_LightAsQuad");
    gNames.shadowMapTexture = FastPropertyName("_ShadowMapTexture");
    gNames.cameraDepthTexture = FastPropertyName("_CameraDepthTexture");
    gNames.cameraNormalsTexture = FastPropertyName("_CameraNormalsTexture");
    gNames.lastCameraDepthTexture = FastPropertyName("_LastCameraDepthTexture");
    gNames.lastCameraNormalsTexture = FastPropertyName("_LastCameraNormalsTexture");
    gNamesResolved = true;
}

const PropertyNames& GetPropertyNames() {
    InitPropertyNames();
    return gNames;
}

RenderTexture* RenderNormalsSpec(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries,
                                 RenderTexture* cameraTarget, const LightLayerStencilTable& table,
                                 dynamic_array<RenderQueueEntry>& leftovers, bool& forwardReceivers,
                                 MinMaxBox& receiverBounds) {
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    device.SetWorldNegativeScale(false);
    RenderTexture* buffer = DeferredShading::AcquireTarget(state, -1, -1, 0, kFormatARGB32, 0, 1,
                                                           "Deferred NormalsSpec", kDeferredTargetNormalsSpec);
    if (buffer == nullptr) {
        return nullptr;
    }
    const bool clearNothing = camera.GetClearFlags() == Camera::kDontClear;
    BindColorOverDepth(buffer, cameraTarget,
                       RenderTexture::kDontLoadColor | (clearNothing ? 0u : RenderTexture::kDontLoadDepth));
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearRenderTarget(clearNothing ? 1u : 7u, black, 1.0f, 0);
    device.SetViewMatrix(state.GetWorldToCamera());
    Camera::ExecuteCommandBuffers(camera, 4);

    BatchRenderer batcher;
    ReflectionProbeState::Apply(batcher, DeferredShading::DefaultProbeState());
    DeferredShading::EntryPassOptions options;
    options.subShaderSlot = kSubShaderSlotLegacyDeferred;
    options.lightMode = kLightModePrePassBase;
    options.lightmaps = false;
    options.stencil = DeferredShading::CreateGBufferStencilState(device);
    options.table = &table;
    options.leftovers = &leftovers;
    options.forwardReceivers = &forwardReceivers;
    options.receiverBounds = &receiverBounds;
    DeferredShading::DrawEntries(state, entries, options, batcher);
    Camera::ExecuteCommandBuffers(camera, 5);
    return buffer;
}

RenderTexture* RenderBasePassDepth(RenderLoop& loop, dynamic_array<RenderQueueEntry>& entries,
                                   const dynamic_array<int32_t>& sortedIndices, ShaderPassContext& context) {
    GfxDevice& device = GetGfxDevice();
    RenderTexture* texture =
        DeferredShading::AcquireTarget(loop, -1, -1, RenderTexture::kDepth24Stencil, kFormatDepth, 0, 1,
                                       "Deferred BasePassDepth", kDeferredTargetBasePassDepth);
    if (texture == nullptr) {
        return nullptr;
    }
    RenderTexture::SetActive(texture, 0, -1);
    const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    ClearRenderTarget(7, black, 1.0f, 0);
    device.SetViewMatrix(loop.GetWorldToCamera());
    for (int32_t index : sortedIndices) {
        RenderQueueEntry& entry = entries[size_t(index)];
        const RuntimeShader* runtime = entry.shader != nullptr ? entry.shader->GetRuntimeShader() : nullptr;
        const int32_t own = entry.subShaderWord & RenderQueueEntry::kOwnSubShader;
        const int32_t subShader =
            own != RenderQueueEntry::kOwnSubShader
                ? own
                : (runtime != nullptr ? runtime->perPathSubShader[kSubShaderSlotLegacyDeferred] : -1);
        if (runtime == nullptr || subShader < 0 || size_t(subShader) >= runtime->subShaders.size()) {
            continue;
        }
        const VisibleNode& node = *entry.visibleNode;
        ApplyLODFade(device, context, node.lodFade);
        SetOddNegativeScale(device, entry.IsMirrored());
        const RuntimeSubShader& sub = *runtime->subShaders[size_t(subShader)];
        for (size_t p = 0; p < sub.passes.size(); ++p) {
            RuntimePass& pass = *sub.passes[p];
            if (pass.lightMode != kLightModePrePassBase) {
                continue;
            }
            if (const ChannelAssigns* channels =
                    entry.material->SetPassWithShader(pass, context, entry.shader, int32_t(p))) {
                SetDeviceWorldMatrix(device, node.worldMatrix, node.transformType);
                node.renderer->DrawSubset(entry.subMeshIndex, *channels);
            }
        }
    }
    return texture;
}

RenderTexture* MakeFakeLightBuffer(RenderLoop& state, bool hdr) {
    RenderTexture* fake =
        DeferredShading::AcquireTarget(state, kFakeLightBufferSize, kFakeLightBufferSize, 0, kFormatARGB32, 0, 1,
                                       "Fake Light Buffer", kDeferredTargetLightBuffer);
    if (fake == nullptr) {
        return nullptr;
    }
    RenderTexture::SetActive(fake, 0, -1);
    ClearToNoLight(hdr);
    return fake;
}

void RenderLight(RenderLoop& state, DeferredLightEntry& entry, int32_t shadowQuality, RenderTexture*& lightBuffer,
                 RenderTexture* cameraTarget, const DeviceStencilState* disabledStencil,
                 const DeviceMatrixSnapshot& snapshot, const Vector4f& shadowFade, const LightLayerStencilTable& table,
                 bool forwardReceivers, ShaderPassContext& context) {
    Direv::Material* material = GetLegacyDeferredMaterial();
    if (material == nullptr || entry.light == nullptr || entry.light->data == nullptr) {
        return;
    }
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    const bool hdr = camera.GetHDRActiveForRender();
    const ActiveLight& light = *entry.light;
    const SharedLightData& data = *light.data;
    const LightingServices& lighting = GetLightingServices();
    if (lightBuffer == nullptr) {
        const int32_t format = hdr ? device.GetDefaultHDRRenderTextureFormat() : kFormatARGB32;
        lightBuffer =
            DeferredShading::AcquireTarget(state, -1, -1, 0, format, 0, 1, "Light Buffer", kDeferredTargetLightBuffer);
        if (lightBuffer == nullptr) {
            return;
        }
        BindColorOverDepth(lightBuffer, cameraTarget, RenderTexture::kDontLoadColor);
        ClearToNoLight(hdr);
    }

    const int32_t mode = DeferredShading::GetLightmapMode(data);
    lighting.setLightBuiltinValues(light, context);
    Matrix4x4f cookieMatrix;
    if (DeferredShading::ComputeLightCookieMatrix(data, cookieMatrix)) {
        DeferredLightingInternal::SetBuiltinMatrix(device, "_LightMatrix0", cookieMatrix);
    }
    DeferredShading::SetLightCookie(data, *material);
    const bool localLight = data.type == 0 || data.type == 2;
    const bool asQuad = (light.intersectsNear && light.intersectsFar) || data.type == 1;
    context.properties.SetFloat(gNames.lightAsQuad, 0, asQuad ? 1.0f : 0.0f);
    const float invRangeSquared = data.range > 0.0f ? 1.0f / (data.range * data.range) : 0.0f;
    context.properties.SetVector(gNames.lightPos,
                                 Vector4f(data.position.x, data.position.y, data.position.z, invRangeSquared), 0);
    context.properties.SetVector(gNames.lightDir, Vector4f(data.direction.x, data.direction.y, data.direction.z, 0.0f),
                                 0);
    context.properties.SetVector(gNames.lightColor, data.finalColor, 0);
    material->SetTexture(DeferredShading::GetPropertyNames().lightTextureB0, GetBuiltinAttenuationTexture());

    LightShadows shadows =
        SetupShadows(state, entry, shadowQuality, disabledStencil, snapshot, forwardReceivers, context, *material);
    if (shadows.used) {
        BindColorOverDepth(lightBuffer, cameraTarget, 0);
    }

    const int32_t excludeBits = GetLightStencilExcludeBits(light.cullingMask, table);
    const bool marked = !light.intersectsNear && !light.intersectsFar && mode == 0 && localLight;
    if (marked) {
        const ChannelAssigns* channels =
            DeferredShading::SetupVolumeStencilMark(device, context, excludeBits, kStencilNonBackground | 64);
        DeferredShading::DrawLightShape(state, light, data.position, data.localToWorld, false, channels);
        DeferredLightingInternal::RestoreColorWrites(device);
    }
    GfxRasterState rasterDesc;
    GfxDepthState depthDesc;
    depthDesc.depthWrite = 0;
    if (localLight && light.intersectsNear && !light.intersectsFar) {
        rasterDesc.cullMode = 1;
        depthDesc.depthFunc = 5; // Greater
    } else {
        rasterDesc.cullMode = 2;
        depthDesc.depthFunc = 4; // LessEqual
    }
    const DeviceRasterState* raster = device.CreateRasterState(rasterDesc);
    const DeviceDepthState* depthState = device.CreateDepthState(depthDesc);
    const int32_t passes = mode == 2 ? 2 : 1;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const int32_t subShader = DeferredLightingInternal::ActiveSubShader(*material);
    for (int32_t i = 0; i < passes; ++i) {
        const bool secondOfTwo = mode == 2 && i == 1;
        if (secondOfTwo) {
            SetBuiltinShaderVector(builtins, "direv_LightmapFade", shadowFade);
            SetBuiltinShaderVector(builtins, "_LightShadowData",
                                   Vector4f(1.0f - data.shadowStrength, shadowFade.y, 0.0f, 0.0f));
        } else {
            SetBuiltinShaderVector(builtins, "direv_LightmapFade", Vector4f(shadowFade.x, shadowFade.y, 0.0f, 0.0f));
            SetBuiltinShaderVector(builtins, "_LightShadowData",
                                   Vector4f(1.0f - data.shadowStrength, shadowFade.y, shadowFade.z, shadowFade.w));
        }
        const ChannelAssigns* channels = material->SetPass(hdr ? 1 : 0, context, subShader);
        int32_t reference = mode == 0 || secondOfTwo ? kStencilNonBackground : kStencilNonBackground | 64;
        int32_t readMask = reference | excludeBits;
        if (marked) {
            reference |= kStencilVolumeScratch;
            readMask |= kStencilVolumeScratch;
        }
        device.SetStencilState(device.CreateStencilState(DeferredLightingInternal::VolumeTestStencil(readMask, marked)),
                               reference);
        device.SetRasterState(raster);
        device.SetDepthState(depthState);
        DeferredShading::DrawLightShape(state, light, data.position, data.localToWorld, asQuad, channels);
    }
    ReleaseToPool(shadows.releaseAfter);
    ReleaseToPool(shadows.releaseMap);
}

void RenderLightBuffer(RenderLoop& state, DeferredLightList& list, RenderTexture* cameraTarget, uint32_t depthTextureID,
                       RenderTexture* normalsSpec, RenderTexture*& lightBuffer, const Vector4f& shadowFade,
                       const LightLayerStencilTable& table, bool forwardReceivers) {
    InitPropertyNames();
    Camera& camera = state.GetCamera();
    const bool hdr = camera.GetHDRActiveForRender();
    const bool hasMaterial = PrepareLegacyDeferredMaterial() != nullptr;
    if (hasMaterial) {
        GfxDevice& device = GetGfxDevice();
        ShaderPassContext& context = GetSharedPassContext();
        DeferredShading::LoadLightMeshes();
        if (GetGraphicsCaps().renderTextureFormatSupported[kFormatDepth] && normalsSpec != nullptr) {
            const float texelX = cameraTarget != nullptr ? cameraTarget->GetTexelSizeX() : normalsSpec->GetTexelSizeX();
            const float texelY = cameraTarget != nullptr ? cameraTarget->GetTexelSizeY() : normalsSpec->GetTexelSizeY();
            for (FastPropertyName name : {gNames.cameraDepthTexture, gNames.lastCameraDepthTexture}) {
                context.properties.SetRenderTargetTexture(name, int32_t(depthTextureID), normalsSpec->GetWidth(),
                                                          normalsSpec->GetHeight(), texelX, texelY);
            }
        }
        if (normalsSpec != nullptr) {
            const ShaderTextureFacts facts = GetShaderTextureFacts(*normalsSpec);
            context.properties.SetTexture(gNames.cameraNormalsTexture, &facts, false);
            context.properties.SetTexture(gNames.lastCameraNormalsTexture, &facts, false);
        }
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(false);
        device.SetWorldNegativeScale(false);
        GfxStencilState disabledDesc;
        const DeviceStencilState* disabled = device.CreateStencilState(disabledDesc);
        {
            DeviceMatrixSnapshot snapshot(device);
            Matrix4x4f identity;
            identity.SetIdentity();
            device.SetWorldMatrix(identity);
            Camera::ExecuteCommandBuffers(camera, 6);
            const int32_t quality = GetCurrentQualitySetting().shadows;
            for (size_t i = 0; i < list.count; ++i) {
                RenderLight(state, list.lights[i], quality, lightBuffer, cameraTarget, disabled, snapshot, shadowFade,
                            table, forwardReceivers, context);
            }
            if (list.hasMainLight) {
                RenderLight(state, list.mainLight, quality, lightBuffer, cameraTarget, disabled, snapshot, shadowFade,
                            table, forwardReceivers, context);
            }
        }
        device.SetWireframe(wireframe);
        GetLightingServices().clearShadowKeywords(context);
        SetBuiltinShaderVector(device.GetBuiltinParamValues(), "direv_LightmapFade",
                               Vector4f(shadowFade.x, shadowFade.y, 1.0f, 1.0f));
        device.SetStencilState(disabled, 0);
    } else {
        Camera::ExecuteCommandBuffers(camera, 6);
    }
    if (lightBuffer != nullptr) {
        state.SetBuiltinTexture(kDeferredTargetLightBuffer, lightBuffer);
    } else if (hasMaterial) {
        lightBuffer = MakeFakeLightBuffer(state, hdr);
    }
    Camera::ExecuteCommandBuffers(camera, 7);
}

void RenderFinalPass(RenderLoop& state, dynamic_array<RenderQueueEntry>& entries, RenderTexture* cameraTarget,
                     RenderTexture* lightBuffer, bool hdr) {
    GfxDevice& device = GetGfxDevice();
    Camera& camera = state.GetCamera();
    ShaderPassContext& context = GetSharedPassContext();
    InitPropertyNames();
    device.SetWorldNegativeScale(false);
    RenderTexture::SetActive(cameraTarget, 0, -1);
    if (ClearsColor(camera)) {
        camera.Clear(true);
    }
    Texture* light = lightBuffer;
    if (light == nullptr) {
        light = hdr ? static_cast<Texture*>(GetBuiltinBlackTexture()) : static_cast<Texture*>(GetBuiltinWhiteTexture());
    }
    if (light != nullptr) {
        const ShaderTextureFacts facts = GetShaderTextureFacts(*light);
        context.properties.SetTextureWithScaleOffset(gNames.lightBuffer, &facts, 1.0f, 1.0f, 0.0f, 0.0f, false);
    }
    Camera::ExecuteCommandBuffers(camera, 8);
    SetLightmapDecodeParameters(GetLightingServices().getLightmapSettings(), context);
    BatchRenderer batcher;
    DeferredShading::EntryPassOptions options;
    options.subShaderSlot = kSubShaderSlotLegacyDeferred;
    options.lightMode = kLightModePrePassFinal;
    options.lightmaps = true;
    DeferredShading::DrawEntries(state, entries, options, batcher);
    Camera::ExecuteCommandBuffers(camera, 9);
}

} // namespace LegacyDeferred
