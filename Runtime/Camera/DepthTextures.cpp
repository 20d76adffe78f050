// A camera's depth texture and depth-normals texture: which of the two a render needs, drawing them with
// the depth and replacement passes before the scene, publishing them as global textures, and giving them
// back to the temporary pool at the end of the render.

#include "Runtime/Camera/DepthTextures.h"
#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/ReplacementPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace {

constexpr int32_t kDepthRenderTextureFormat = 1;
constexpr int32_t kShadowMapRenderTextureFormat = 3;

void ReturnToPool(PPtr<RenderTexture>& held) {
    RenderTexture* texture = held.Dereference();
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    if (texture != nullptr && pool != nullptr) {
        pool->ReleaseTemporary(texture);
    }
    held = PPtr<RenderTexture>();
}

// A fresh camera-sized, linear, point-filtered temporary held by the camera, made the cleared target with
// the camera set up over it and the command buffers of `event` run; null when the pool has none.
RenderTexture* BeginDepthTarget(Camera& camera, PPtr<RenderTexture>& held, int32_t depthFormat, int32_t format,
                                const char* name, const float clear[4], ShaderPassContext& context, int32_t event) {
    ReturnToPool(held);
    TemporaryTexturePool* pool = GetTemporaryTexturePool();
    RenderTexture* texture = pool != nullptr ? pool->GetTemporary(-1, -1, depthFormat, format, 0, 1, 1) : nullptr;
    if (texture == nullptr) {
        return nullptr;
    }
    texture->SetName(name);
    texture->SetFilterMode(0);
    held = PPtr<RenderTexture>(texture);
    RenderTexture::SetActive(texture, 0, -1);
    ClearRenderTarget(7, clear, 1.0f, 0);
    Camera::SetupRender(camera, context, camera.GetMatrices(), 0);
    Camera::ExecuteCommandBuffers(camera, event);
    return texture;
}

// Front faces back to normal, the texture published under both names, the command buffers of `event` run.
void EndDepthTarget(Camera& camera, RenderTexture& texture, const char* name, const char* lastName,
                    ShaderPassContext& context, int32_t event) {
    GetGfxDevice().SetWorldNegativeScale(false);
    const ShaderTextureFacts facts = GetShaderTextureFacts(texture);
    context.properties.SetTexture(FastPropertyName(name), &facts, false);
    context.properties.SetTexture(FastPropertyName(lastName), &facts, false);
    Camera::ExecuteCommandBuffers(camera, event);
}

bool ShadowsPossibleForDirectionalLights() {
    const BuildSettings* build = GetBuildSettings();
    const QualitySetting& quality = GetCurrentQualitySetting();
    return (build == nullptr || build->hasShadows) &&
           GetGraphicsCaps().renderTextureFormatSupported[kShadowMapRenderTextureFormat] && quality.shadows != 0 &&
           quality.shadowDistance > 0.0f;
}

} // namespace

Shader* GetDepthNormalsShader() {
    Shader* shader = FindEngineShader("Hidden/Camera-DepthNormalTexture", "Camera-DepthNormalTexture.shader");
    if (shader == nullptr) {
        return nullptr;
    }
    shader->ParseIfNeeded();
    const RuntimeShader* runtime = shader->GetRuntimeShader();
    const bool supported = !shader->UsesDefaultRuntimeShader() && runtime != nullptr && runtime->activeSubShader >= 0;
    return supported ? shader : nullptr;
}

RenderTexture* Camera::GetDepthTexture() const {
    return m_DepthTexture.Dereference();
}

RenderTexture* Camera::GetDepthNormalsTexture() const {
    return m_DepthNormalsTexture.Dereference();
}

bool Camera::NeedsShadowCollectorDepth(Camera& camera) {
    if (!ShadowsPossibleForDirectionalLights()) {
        return false;
    }
    const Matrix4x4f& projection = camera.GetProjectionMatrix();
    return projection.Get(2, 0) == 0.0f && projection.Get(2, 1) == 0.0f;
}

void Camera::PrepareDepthTextures(Camera& camera, CullResults& results) {
    ShaderPassContext& context = GetSharedPassContext();
    const int32_t softParticles = ShaderKeywordMap::GetIndex("SOFTPARTICLES_ON");
    context.keywords.Disable(softParticles);
    const bool soft = !camera.GetOrthographic() && GetCurrentQualitySetting().softParticles;
    uint32_t mode = camera.GetDepthTextureMode();
    const int32_t path = camera.CalculateRenderingPath();
    const bool deferred = path == kPathLegacyDeferred || path == kPathDeferredShading;
    if (soft && deferred) {
        context.keywords.Enable(softParticles);
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (deferred && !caps.hasDeferredDepthFromBuffer) {
        mode |= 1;
    }
    if (!deferred) {
        const GraphicsSettings* settings = GetGraphicsSettings();
        // The shader-layer flag that would let a replacement shader keep the collector depth is taken as
        // clear: a render with a replacement shader never adds it.
        if (settings != nullptr && settings->m_ShaderSettings.useScreenSpaceShadows &&
            results.replacementShader == nullptr && results.activeLights.hasDirectionalShadows &&
            NeedsShadowCollectorDepth(camera)) {
            mode |= 1;
        }
    } else {
        if (caps.hasDeferredDepthFromBuffer) {
            mode &= ~1u;
        }
        mode &= ~2u;
    }
    if (mode == 0 || !caps.renderTextureFormatSupported[kDepthRenderTextureFormat] || !camera.IsValidToRender() ||
        !caps.hasRenderToTexture) {
        return;
    }
    if ((mode & 1) != 0 && soft) {
        context.keywords.Enable(softParticles);
    }
    bool rendered = false;
    if ((mode & 1) != 0) {
        RenderDepthTexture(camera, results, context);
        rendered = true;
    }
    if ((mode & 2) != 0) {
        RenderDepthNormalsTexture(camera, results, context);
        rendered = true;
    }
    const int32_t renderer = GetGfxDevice().GetRenderer();
    if (rendered && IsOpenGLFamilyRenderer(renderer)) {
        RenderTexture::SetActive(camera.GetCurrentTargetTexture(), 0, -1);
    }
}

void Camera::RenderDepthTexture(Camera& camera, CullResults& results, ShaderPassContext& context) {
    const float clear[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    RenderTexture* texture = BeginDepthTarget(camera, camera.m_DepthTexture, 2, kDepthRenderTextureFormat,
                                              "Camera DepthTexture", clear, context, 0);
    if (texture == nullptr) {
        return;
    }
    DepthPass::RenderNodes(results.visibleNodes, results.replacementShader, results.replacementTag, false, context);
    EndDepthTarget(camera, *texture, "_CameraDepthTexture", "_LastCameraDepthTexture", context, 1);
}

void Camera::RenderDepthNormalsTexture(Camera& camera, CullResults& results, ShaderPassContext& context) {
    Shader* shader = GetDepthNormalsShader();
    if (shader == nullptr) {
        return;
    }
    const float clear[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    RenderTexture* texture =
        BeginDepthTarget(camera, camera.m_DepthNormalsTexture, 1, 0, "Camera DepthNormalsTexture", clear, context, 2);
    if (texture == nullptr) {
        return;
    }
    ReplacementPass::RenderNodes(results.visibleNodes, shader, "RenderType", context);
    EndDepthTarget(camera, *texture, "_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture", context, 3);
}

void Camera::ReleaseDepthTextures(Camera& camera) {
    if (camera.m_DepthTexture.GetInstanceID() != 0) {
        ReturnToPool(camera.m_DepthTexture);
    }
    if (camera.m_DepthNormalsTexture.GetInstanceID() != 0) {
        ReturnToPool(camera.m_DepthNormalsTexture);
    }
}
