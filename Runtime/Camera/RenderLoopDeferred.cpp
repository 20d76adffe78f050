// The two deferred paths of the render loop, from the opaque sort to the restored camera state. The
// opaque entries are sorted on worker jobs while the main thread computes the frame's fade and ambient
// values; what a path cannot draw comes back as leftovers for the forward loop.

#include "Runtime/Camera/BatchRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DeferredLighting.h"
#include "Runtime/Camera/DeferredMaterials.h"
#include "Runtime/Camera/DeferredReflections.h"
#include "Runtime/Camera/DeferredShading.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/LegacyDeferred.h"
#include "Runtime/Camera/LightLayerStencilTable.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/ParallelQueueSort.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Drawing/ScreenDrawing.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace {

constexpr int32_t kDepthFormatSampled = 1; // the render-texture format that tells depth textures work

bool SortsByDistance(const Camera& camera) {
    const int32_t mode = camera.GetOpaqueSortMode();
    return mode == 1 || (mode == 0 && !GetGraphicsCaps().hasHiddenSurfaceRemovalGPU);
}

bool LegacyCompare(bool sortByDistance, const RenderQueueEntry& a, const RenderQueueEntry& b) {
    return CompareLegacyDeferredQueueEntries(a, b, sortByDistance);
}

// The fade values and the ambient colour both paths compute while the sort runs; answers the fade vector.
Vector4f SetFrameValues(Camera& camera, GfxDevice& device) {
    const LightingServices& lighting = GetLightingServices();
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    Vector4f fade(0.0f, 0.0f, 0.0f, 0.0f);
    Vector4f centerAndType(0.0f, 0.0f, 0.0f, 0.0f);
    lighting.computeShadowFadeParameters(camera, fade, centerAndType);
    SetBuiltinShaderVector(builtins, "direv_ShadowFadeCenterAndType", centerAndType);
    const Vector4f color = lighting.getAmbientColor();
    const float intensity = lighting.getAmbientIntensity();
    Vector4f ambient(color.x * intensity, color.y * intensity, color.z * intensity, color.w * intensity);
    if (GetActiveColorSpace() == 1) {
        ambient.x = GammaToLinearSpace(ambient.x);
        ambient.y = GammaToLinearSpace(ambient.y);
        ambient.z = GammaToLinearSpace(ambient.z);
    }
    SetBuiltinShaderVector(builtins, "direv_Ambient", ambient);
    return fade;
}

void SetLightmapFade(GfxDevice& device, const Vector4f& value) {
    SetBuiltinShaderVector(device.GetBuiltinParamValues(), "direv_LightmapFade", value);
}

// The lights of the frame, their shadows cast for the receivers' bounds, released when the path ends.
struct FrameLightList {
    DeferredLightList list;
    FrameLightList(RenderLoop& loop, const ActiveLights& lights, const MinMaxBox& receiverBounds) {
        DeferredLightList::Build(list, lights, *loop.GetCullResults(), loop.GetShadowMapCache(),
                                 DeferredShading::ReceiverBoundsToAABB(receiverBounds));
    }
    ~FrameLightList() { DeferredLightList::Release(list); }
    FrameLightList(const FrameLightList&) = delete;
    FrameLightList& operator=(const FrameLightList&) = delete;
};

bool MainLightIsDirectionalWithShadows(const ActiveLights& lights) {
    return lights.hasMainLight && !lights.lights.empty() && lights.lights[0].lightType == 1 &&
           lights.lights[0].shadowType != 0;
}

void PublishDepthTexture(ShaderPassContext& context, uint32_t textureID, int32_t width, int32_t height,
                         RenderTexture* cameraTarget) {
    const DeferredPropertyNames& names = DeferredShading::GetPropertyNames();
    const float texelX = cameraTarget != nullptr ? cameraTarget->GetTexelSizeX() : 1.0f / float(width > 0 ? width : 1);
    const float texelY =
        cameraTarget != nullptr ? cameraTarget->GetTexelSizeY() : 1.0f / float(height > 0 ? height : 1);
    for (FastPropertyName name : {names.cameraDepthTexture, names.lastCameraDepthTexture}) {
        context.properties.SetRenderTargetTexture(name, int32_t(textureID), width, height, texelX, texelY);
    }
}

// The path could not get a target it needs: it draws nothing itself and every entry goes forward over
// the cleared camera target.
void HandBackEverything(Camera& camera, RenderTexture* cameraTarget, dynamic_array<RenderQueueEntry>& opaque,
                        dynamic_array<RenderQueueEntry>& leftovers) {
    RenderTexture::SetActive(cameraTarget, 0, -1);
    camera.Clear();
    for (const RenderQueueEntry& entry : opaque) {
        leftovers.push_back(entry);
    }
}

// The state both paths leave behind on every way out.
void RestoreCameraState(RenderLoop& loop, GfxDevice& device) {
    device.SetViewMatrix(loop.GetWorldToCamera());
    device.SetWorldNegativeScale(false);
    SetOddNegativeScale(device, false);
}

// The camera's target (null: the back buffer), created when it is not yet.
RenderTexture* CreatedCameraTarget(Camera& camera) {
    RenderTexture* target = camera.GetCurrentTargetTexture();
    if (target != nullptr && !target->IsCreated()) {
        target->Create();
    }
    return target;
}

int32_t CameraDepthFormat(const RenderTexture* cameraTarget) {
    return cameraTarget != nullptr ? cameraTarget->GetDepthFormat() : int32_t(RenderTexture::kDepth24Stencil);
}

// Renderers 11 and 17 copy the depth. Every target is had before anything is drawn, so a copy target the
// pool cannot give leaves the frame to the forward loop.
bool DepthCopyTargetMissing(GfxDevice& device, RenderLoop& loop, int32_t depthFormat) {
    const int32_t renderer = device.GetRenderer();
    const bool copiesDepth = renderer == kGfxRendererOpenGLES3x || renderer == kGfxRendererOpenGLCore;
    return copiesDepth && DeferredShading::GetDepthCopyTarget(device, loop, depthFormat) == nullptr;
}

struct SortedQueue {
    dynamic_array<int32_t> indices{kMemTempAlloc};
    JobFence fence;

    SortedQueue(dynamic_array<RenderQueueEntry>& opaque, bool byDistance, ParallelQueueSort::Compare compare) {
        indices.resize_uninitialized(opaque.size());
        for (size_t i = 0; i < opaque.size(); ++i) {
            indices[i] = int32_t(i);
        }
        ParallelQueueSort::Start(fence, opaque.begin(), opaque.end(), byDistance, compare);
    }
    ~SortedQueue() { SyncFence(fence); }
    SortedQueue(const SortedQueue&) = delete;
    SortedQueue& operator=(const SortedQueue&) = delete;
};

} // namespace

void RenderLoop::RenderDeferredShading(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaque,
                                       dynamic_array<RenderQueueEntry>& leftovers, const ActiveLights& lights,
                                       RenderTexture*& depth, RenderTexture*& depthNormals, bool& depthCopied) {
    depth = nullptr;
    depthNormals = nullptr;
    depthCopied = false;
    if (DeferredShading::PrepareLightingMaterial() == nullptr) {
        return;
    }
    DeferredShading::InitPropertyNames();
    const DeferredPropertyNames& names = DeferredShading::GetPropertyNames();
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetSharedPassContext();
    const GraphicsCaps& caps = GetGraphicsCaps();
    SortedQueue sorted(opaque, SortsByDistance(camera), &CompareDeferredQueueEntries);

    const Vector4f fade = SetFrameValues(camera, device);
    RenderTexture* cameraTarget = CreatedCameraTarget(camera);
    LightLayerStencilTable table;
    LightLayerStencilTable::Build(table, ComputeLightExcludedLayers());
    const bool reflections = DeferredShading::ReflectionsEnabled();
    context.value &= ~kPassContextDeferredFlag;
    SetLightmapFade(device, Vector4f(fade.x, fade.y, 1.0f, 1.0f));
    SyncFence(sorted.fence);

    const int32_t depthFormat = CameraDepthFormat(cameraTarget);
    MinMaxBox receiverBounds = MinMaxBox::Inverted();
    bool forwardReceivers = false;
    RenderTexture* gbuffer[4] = {};
    const bool hdr = camera.GetHDRActiveForRender();
    // Every target is had before anything is drawn, so a failure leaves the frame to the forward loop.
    if (DepthCopyTargetMissing(device, loop, depthFormat) ||
        !DeferredShading::RenderGBuffer(loop, opaque, cameraTarget, table, leftovers, forwardReceivers, receiverBounds,
                                        gbuffer, hdr, reflections)) {
        HandBackEverything(camera, cameraTarget, opaque, leftovers);
        RestoreCameraState(loop, device);
        return;
    }
    depth = gbuffer[0];
    DeferredShading::WidenReceiverBounds(receiverBounds);
    FrameLightList frameLights(loop, lights, receiverBounds);
    DeferredLightList& list = frameLights.list;

    const int32_t width = gbuffer[0]->GetWidth();
    const int32_t height = gbuffer[0]->GetHeight();
    RenderSurfaceBase* cameraDepth =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    const bool samplesDepth = caps.renderTextureFormatSupported[kDepthFormatSampled];
    const bool depthRequested = (camera.GetDepthTextureMode() & 1) != 0;
    if (samplesDepth && (depthRequested || MainLightIsDirectionalWithShadows(lights))) {
        DeferredShading::RenderLeftoverDepth(loop, cameraTarget, leftovers, gbuffer[0]->GetColorSurface(), cameraDepth,
                                             width, height, depthRequested);
        if (hdr) {
            RenderTexture::SetActive(cameraTarget, 0, -1);
        }
    }
    RenderTexture* copy = nullptr;
    uint32_t copyID = 0;
    DeferredShading::CopyDepthTexture(device, loop, depthFormat, copy, copyID, depthCopied);
    if (copy != nullptr) {
        depth = copy;
    }
    if (samplesDepth) {
        const uint32_t id =
            copy != nullptr ? copyID : (cameraTarget != nullptr ? cameraTarget->GetSecondaryTextureID() : 0);
        PublishDepthTexture(context, id, width, height, cameraTarget);
    }
    for (int32_t i = 0; i < 4; ++i) {
        if (gbuffer[i] != nullptr) {
            const ShaderTextureFacts facts = GetShaderTextureFacts(*gbuffer[i]);
            context.properties.SetTexture(names.cameraGBufferTexture[i], &facts, false);
        }
    }
    if (reflections) {
        RenderTexture* reflectionsTexture = nullptr;
        DeferredShading::RenderReflections(loop, cameraTarget, reflectionsTexture);
        if (reflectionsTexture != nullptr) {
            DeferredShading::BlendReflections(loop, reflectionsTexture, gbuffer[3]);
        }
    }
    SetLightmapFade(device, fade);
    DeferredShading::RenderLighting(loop, list, cameraTarget, gbuffer, fade, table, forwardReceivers);
    context.value |= kPassContextDeferredFlag;
    if (hdr) {
        // The light buffer is the camera target: nothing to resolve.
        Camera::ExecuteCommandBuffers(camera, 8);
        Camera::ExecuteCommandBuffers(camera, 9);
    } else {
        DeferredShading::RenderFinalPass(loop, cameraTarget, gbuffer[3]);
    }
    if ((camera.GetDepthTextureMode() & 2) != 0) {
        depthNormals = DeferredShading::CombineDepthNormals(loop);
    }
    RenderTexture::SetActive(cameraTarget, 0, -1, 0);
    if (camera.GetClearStencilAfterLightingPass()) {
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ClearRenderTarget(4, black, 1.0f, 0);
    }
    RestoreCameraState(loop, device);
}

void RenderLoop::RenderLegacyDeferred(RenderLoop& loop, dynamic_array<RenderQueueEntry>& opaque,
                                      dynamic_array<RenderQueueEntry>& leftovers, const ActiveLights& lights,
                                      RenderTexture*& depth, RenderTexture*& depthNormals, bool& depthCopied) {
    depth = nullptr;
    depthNormals = nullptr;
    depthCopied = false;
    DeferredShading::InitPropertyNames();
    LegacyDeferred::InitPropertyNames();
    Camera& camera = loop.GetCamera();
    GfxDevice& device = GetGfxDevice();
    ShaderPassContext& context = GetSharedPassContext();
    const GraphicsCaps& caps = GetGraphicsCaps();
    SortedQueue sorted(opaque, SortsByDistance(camera), &LegacyCompare);

    const Vector4f fade = SetFrameValues(camera, device);
    SetLightmapFade(device, fade);
    RenderTexture* cameraTarget = CreatedCameraTarget(camera);
    LightLayerStencilTable table;
    LightLayerStencilTable::Build(table, ComputeLightExcludedLayers());
    context.value &= ~kPassContextDeferredFlag;
    SyncFence(sorted.fence);

    const int32_t depthFormat = CameraDepthFormat(cameraTarget);
    MinMaxBox receiverBounds = MinMaxBox::Inverted();
    bool forwardReceivers = false;
    // Every target is had before anything is drawn, so a failure leaves the frame to the forward loop.
    RenderTexture* normalsSpec = nullptr;
    if (!DepthCopyTargetMissing(device, loop, depthFormat)) {
        normalsSpec = LegacyDeferred::RenderNormalsSpec(loop, opaque, cameraTarget, table, leftovers, forwardReceivers,
                                                        receiverBounds);
    }
    if (normalsSpec == nullptr) {
        HandBackEverything(camera, cameraTarget, opaque, leftovers);
        RestoreCameraState(loop, device);
        return;
    }
    depth = normalsSpec;
    DeferredShading::WidenReceiverBounds(receiverBounds);
    FrameLightList frameLights(loop, lights, receiverBounds);
    DeferredLightList& list = frameLights.list;

    RenderSurfaceBase* depthColor = normalsSpec->GetColorSurface();
    RenderSurfaceBase* depthSurface =
        cameraTarget != nullptr ? cameraTarget->GetDepthSurface() : device.GetBackBufferDepthSurface();
    uint32_t depthTextureID = cameraTarget != nullptr ? cameraTarget->GetSecondaryTextureID() : 0;
    const int32_t renderer = device.GetRenderer();
    if (renderer == kGfxRendererOpenGLES20) {
        if (RenderTexture* basePass = LegacyDeferred::RenderBasePassDepth(loop, opaque, sorted.indices, context)) {
            depth = basePass;
            depthColor = basePass->GetColorSurface();
            depthSurface = basePass->GetDepthSurface();
            depthTextureID = basePass->GetTextureID();
            depthCopied = true;
        }
    }
    const bool depthRequested = (camera.GetDepthTextureMode() & 1) != 0;
    if (caps.renderTextureFormatSupported[kDepthFormatSampled] &&
        (depthRequested || MainLightIsDirectionalWithShadows(lights))) {
        DeferredShading::RenderLeftoverDepth(loop, cameraTarget, leftovers, depthColor, depthSurface,
                                             normalsSpec->GetWidth(), normalsSpec->GetHeight(), depthRequested);
    }
    if (renderer != kGfxRendererOpenGLES20) {
        RenderTexture* copy = nullptr;
        uint32_t copyID = 0;
        DeferredShading::CopyDepthTexture(device, loop, depthFormat, copy, copyID, depthCopied);
        if (copy != nullptr) {
            depth = copy;
            depthTextureID = copyID;
        }
    }
    RenderTexture* lightBuffer = nullptr;
    LegacyDeferred::RenderLightBuffer(loop, list, cameraTarget, depthTextureID, normalsSpec, lightBuffer, fade, table,
                                      forwardReceivers);
    context.value |= kPassContextDeferredFlag;
    if (camera.GetClearStencilAfterLightingPass()) {
        RenderTexture::SetActive(cameraTarget, 0, -1);
        const float black[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        ClearRenderTarget(4, black, 1.0f, 0);
    }
    LegacyDeferred::RenderFinalPass(loop, opaque, cameraTarget, lightBuffer, camera.GetHDRActiveForRender());
    if ((camera.GetDepthTextureMode() & 2) != 0) {
        depthNormals = DeferredShading::CombineDepthNormals(loop);
        RenderTexture::SetActive(cameraTarget, 0, -1);
    }
    RestoreCameraState(loop, device);
}
