// A culled camera's render (script messages, velocity, set-up, the render loop, image effects, the
// end-of-render events and clean-up), renders on request with their own cull and saved state, and making
// a camera current for immediate drawing.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CameraStateSnapshot.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/LightingServices.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/Behaviour.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

namespace {

void SendToGameObject(Camera& camera, const MessageIdentifier& message) {
    if (camera.GetGameObjectPtr() != nullptr) {
        MessageData data;
        camera.SendMessageToGameObject(message, data);
    }
}

void FireScriptEvent(Camera& camera, int32_t event) {
    if (GetCameraRenderHooks().fireCameraScriptEvent != nullptr) {
        GetCameraRenderHooks().fireCameraScriptEvent(camera, event);
    }
}

bool HasEnabledComponent(Camera& camera, int32_t classID) {
    if (camera.GetGameObjectPtr() == nullptr) {
        return false;
    }
    auto* behaviour = dynamic_cast<Behaviour*>(camera.GetGameObject().QueryComponentByClassID(classID));
    return behaviour != nullptr && behaviour->GetEnabled();
}

bool FindGlobalTexture(const ShaderPropertySheet& sheet, const char* name, ShaderTextureEntry& out) {
    // FindTexture answers the entry's byte offset.
    const int32_t offset = sheet.FindTexture(FastPropertyName(name));
    if (offset < 0) {
        return false;
    }
    out = sheet.GetTextureEntryAt(offset);
    return true;
}

} // namespace

void Camera::ExecuteCommandBuffers(Camera& camera, int32_t cameraEvent) {
    ExecuteCommandBuffers(camera.m_CommandBuffers, cameraEvent, GetSharedPassContext());
}

void Camera::ExecuteCommandBuffers(const CommandBufferLists& lists, int32_t event, ShaderPassContext& context) {
    const dynamic_array<RenderingCommandBuffer*>& list = lists.Get(event);
    for (size_t i = 0; i < list.size(); ++i) {
        list[i]->Execute(context);
    }
}

void Camera::Render(Camera& camera, CullResults& results, ShaderPassContext& context, const CameraMatrices* matrices,
                    uint32_t flags) {
    if (!camera.IsValidToRender() || !results.valid) {
        return;
    }
    if (camera.m_IsRendering) {
        ReportWarning("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                      "(Camera.CopyFrom) if you wish to do this.",
                      camera.GetInstanceID());
        return;
    }
    GfxDevice& device = GetGfxDevice();
    if (!device.IsInsideFrame()) {
        device.BeginFrame();
    }
    camera.m_IsRendering = true;
    const Vector3f position = camera.GetPosition();
    const TimeManager* time = GetTimeManagerPtr();
    const float inverseFrameTime = time != nullptr ? time->GetActiveClock().inverseDeltaTime : 0.0f;
    camera.m_Velocity = (position - camera.m_LastPosition) * inverseFrameTime;
    camera.m_LastPosition = position;
    GetCameraRegistry().SetCurrentCamera(&camera);
    const CameraMatrices own = camera.GetMatrices();
    GetGlobalCallbacks().cameraRender.Invoke(camera, own);
    if ((flags & kRenderReplacementShader) == 0) {
        SendToGameObject(camera, kOnPreRender);
        FireScriptEvent(camera, kCameraScriptPreRender);
    }
    const CameraMatrices& used = matrices != nullptr ? *matrices : own;
    PrepareDepthTextures(camera, results);
    SetupRender(camera, context, used, flags | kRenderPrepareImageFilters);
    RunRenderLoop(camera, results, nullptr, nullptr, flags);
    const bool full = (flags & kRenderOnRequest) != 0 || camera.GetEnabled();
    if (full) {
        if (results.replacementShader == nullptr) {
            RenderFlaresAndRenderObjects(camera);
        }
        RenderLoop::RenderImageEffects(camera.GetRenderLoop(), camera.GetTargetTexture(), false);
    }
    camera.SetCurrentTargetTexture(camera.GetTargetTexture());
    camera.m_IsRendering = false;
    if (full) {
        if ((flags & kRenderReplacementShader) == 0) {
            RenderGUILayer(camera);
        }
        ExecuteCommandBuffers(camera, 20);
    }
    results.WaitForJobs();
    if ((flags & kRenderKeepIntermediateRenderers) == 0) {
        camera.GetIntermediateRenderers().ClearFrom(0);
    }
    EndRender(camera, &results);
}

void Camera::StandardRender(Camera& camera, CullResults& results, ShaderPassContext& context, uint32_t flags) {
    Render(camera, results, context, nullptr, flags);
}

void Camera::RunRenderLoop(Camera& camera, CullResults& results, CustomRenderFunction custom, void* userData,
                           uint32_t flags) {
    if (!camera.IsValidToRender()) {
        return;
    }
    if (custom != nullptr) {
        custom(camera, results, userData);
    } else {
        RenderLoop::Run(camera.GetRenderLoop(), results.parameters.renderingPath, results, &camera.GetShadowMapCache());
        // The shadow maps kept for the leftovers' forward pass live for this render only.
        camera.GetShadowMapCache().Clear();
    }
    if ((flags & kRenderReplacementShader) == 0) {
        SendToGameObject(camera, kOnPostRender);
        FireScriptEvent(camera, kCameraScriptPostRender);
    }
    const LightingServices& lighting = GetLightingServices();
    if (((flags & kRenderOnRequest) != 0 || camera.GetEnabled()) && lighting.hasRealtimeGI()) {
        lighting.updateRealtimeGIForCamera(camera);
    }
    GetGfxDevice().SetWorldNegativeScale(false);
    Shader::ProcessShaderQueues();
}

void Camera::RenderSkybox(Camera& camera) {
    if (camera.GetClearFlags() != kSkybox) {
        return;
    }
    Direv::Material* material = camera.GetSkyboxMaterial();
    if (material == nullptr) {
        return;
    }
    ExecuteCommandBuffers(camera, 14);
    GetLightingServices().drawSkybox(*material, camera);
    ExecuteCommandBuffers(camera, 15);
}

void Camera::RenderFlaresAndRenderObjects(Camera& camera) {
    if (HasEnabledComponent(camera, kFlareLayerClassID)) {
        GetFlareManager().RenderFlares();
    }
    GetCameraRegistry().RenderOnRenderObject();
}

void Camera::RenderGUILayer(Camera& camera) {
    if (HasEnabledComponent(camera, kGUILayerClassID)) {
        static_cast<GUILayer*>(camera.GetGameObject().QueryComponentByClassID(kGUILayerClassID))->RenderGUIElements();
    }
}

// Lights have no command buffers of their own until the lighting system keeps them, so only the
// camera's temporaries are released.
void Camera::EndRender(Camera& camera, CullResults* /*results*/) {
    camera.m_CommandBuffers.ReleaseTemporaries();
    ReleaseDepthTextures(camera);
    camera.GetRenderLoop().ReleaseBuiltinTextures();
}

void Camera::RenderOnRequest(Camera& camera, uint32_t flags, Shader* replacement, const char* replacementTag) {
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    if (hooks.processPendingRendererRefreshes != nullptr) {
        hooks.processPendingRendererRefreshes(true);
    }
    GetGlobalCallbacks().cameraRenderOnRequest.Invoke(camera);
    ShaderPassContext& context = GetSharedPassContext();
    CameraStateSnapshot snapshot;
    if ((flags & kRenderDontRestore) == 0) {
        CameraStateSnapshot::Save(snapshot, context);
    }
    GetCameraRegistry().SetCurrentCamera(&camera);
    camera.ResetAspectIfImplicit();
    CullResults results;
    CullForRequest(camera, replacement, replacementTag, results);
    GfxDevice& device = GetGfxDevice();
    bool beganFrame = false;
    if (!device.IsInsideFrame()) {
        device.BeginFrame();
        beganFrame = true;
        if (!device.IsValidState()) {
            results.WaitForJobs();
            device.EndFrame();
            return;
        }
    }
    Render(camera, results, context, nullptr, flags | (replacement != nullptr ? 33u : 1u));
    if ((flags & kRenderDontRestore) == 0) {
        CameraStateSnapshot::Restore(snapshot, context);
    }
    results.WaitForJobs();
    if (beganFrame) {
        device.EndFrame();
    }
}

void Camera::SetupCurrent(Camera* camera, ShaderPassContext& context) {
    if (camera != nullptr) {
        GetCameraRegistry().SetCurrentCamera(camera);
        SetupRender(*camera, context, camera->GetMatrices(), 3);
    } else {
        GetCameraRegistry().SetCurrentCamera(nullptr);
        RenderTexture::SetActive(nullptr);
    }
}

void CameraStateSnapshot::Save(CameraStateSnapshot& snapshot, ShaderPassContext& context) {
    GfxDevice& device = GetGfxDevice();
    snapshot.viewport = device.GetViewport();
    snapshot.currentCamera = GetCameraRegistry().GetCurrentCameraInstanceID();
    RenderTexture* active = RenderTexture::GetActive();
    snapshot.activeRenderTexture = active != nullptr ? active->GetInstanceID() : 0;
    snapshot.sRGBWrite = device.GetSRGBWrite();
    snapshot.world = device.GetWorldMatrix();
    snapshot.view = device.GetViewMatrix();
    snapshot.projection = device.GetProjectionMatrix();
    snapshot.hasDepthTexture = FindGlobalTexture(context.properties, "_CameraDepthTexture", snapshot.depthTexture);
    snapshot.hasDepthNormalsTexture =
        FindGlobalTexture(context.properties, "_CameraDepthNormalsTexture", snapshot.depthNormalsTexture);
}

void CameraStateSnapshot::Restore(const CameraStateSnapshot& snapshot, ShaderPassContext& context) {
    CameraRegistry& registry = GetCameraRegistry();
    auto* camera = dynamic_cast<Camera*>(FindObjectByInstanceID(snapshot.currentCamera));
    registry.SetCurrentCamera(camera);
    if (camera != nullptr) {
        Camera::SetupRender(*camera, context, camera->GetMatrices(), 0);
    }
    RenderTexture::SetActive(snapshot.activeRenderTexture != 0
                                 ? dynamic_cast<RenderTexture*>(FindObjectByInstanceID(snapshot.activeRenderTexture))
                                 : nullptr,
                             0, -1);
    GfxDevice& device = GetGfxDevice();
    device.SetSRGBWrite(snapshot.sRGBWrite);
    device.SetViewport(snapshot.viewport);
    device.SetProjectionMatrix(snapshot.projection);
    device.SetViewMatrix(snapshot.view);
    device.SetWorldMatrix(snapshot.world);
    UpdateDeviceFrustumPlanes(device);
    if (snapshot.hasDepthTexture) {
        context.properties.SetTextureEntry(FastPropertyName("_CameraDepthTexture"), snapshot.depthTexture);
    }
    if (snapshot.hasDepthNormalsTexture) {
        context.properties.SetTextureEntry(FastPropertyName("_CameraDepthNormalsTexture"),
                                           snapshot.depthNormalsTexture);
    }
}
