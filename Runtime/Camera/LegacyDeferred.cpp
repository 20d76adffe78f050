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
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

using namespace DeferredLightingInternal;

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

    const LightPropertyIDs ids{gNames.lightPos, gNames.lightDir, gNames.lightColor, gNames.lightAsQuad,
                               gNames.shadowMapTexture};
    SetLightValues(light, *material, ids, context);
    const LightShadowSetup shadows = SetupLightShadows(state, entry, shadowQuality, disabledStencil, snapshot,
                                                       forwardReceivers, *material, ids, context);
    if (shadows.used) {
        BindColorOverDepth(lightBuffer, cameraTarget, 0);
    }
    // The legacy material's passes carry their own blending: pass 0 multiplies LDR light, pass 1 adds HDR.
    DrawLightPasses(state, light, table, shadowFade, *material, LightPassStyle{0, 1, false}, context);
    ReturnToPool(shadows.release);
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
        DrawListedLights(state, list, context,
                         [&](DeferredLightEntry& entry, int32_t shadowQuality,
                             const DeviceStencilState* disabledStencil, const DeviceMatrixSnapshot& snapshot) {
                             RenderLight(state, entry, shadowQuality, lightBuffer, cameraTarget, disabledStencil,
                                         snapshot, shadowFade, table, forwardReceivers, context);
                         });
        SetBuiltinShaderVector(device.GetBuiltinParamValues(), "direv_LightmapFade",
                               Vector4f(shadowFade.x, shadowFade.y, 1.0f, 1.0f));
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
