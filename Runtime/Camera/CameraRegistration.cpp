// What the camera layer installs at start-up: its built classes (the graphics settings, whose class
// hooks make and free the camera registry, the camera, the GUI element and layer, the flare layer), the frame's camera
// loop, the warm-up of the preloaded collections, the render textures' messages to the cameras, the splash's
// full-screen pixel matrix, and the render-object list and image filters of script behaviours.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/FlareManager.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/Drawing/SplashScreen.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<GraphicsSettings>(&GraphicsSettings::InitializeClass, nullptr, &GraphicsSettings::CleanupClass),
    BuiltClassOf<Camera>(&Camera::InitializeClass),
    BuiltAbstractClassOf<GUIElement>(),
    BuiltClassOf<GUILayer>(&GUILayer::InitializeClass, nullptr, &GUILayer::CleanupClass),
    BuiltClassOf<FlareLayer>(nullptr, nullptr, &FlareLayer::CleanupClass),
};

void InstallFrameHooks() {
    PlayerGraphicsHooks graphics = GetPlayerGraphicsHooks();
    graphics.renderOffscreenCameras = [] {
        if (CameraRegistry* registry = GetCameraRegistryPtr()) {
            registry->RenderOffscreenCameras();
        }
    };
    graphics.renderCameras = [](int32_t display) {
        if (CameraRegistry* registry = GetCameraRegistryPtr()) {
            registry->RenderCameras(display);
        }
    };
    graphics.warmUpPreloadedShaders = [] {
        if (GraphicsSettings* settings = GetGraphicsSettings()) {
            settings->WarmUpPreloadedShaders();
        }
    };
    SetPlayerGraphicsHooks(graphics);
}

void InstallRenderTextureHooks() {
    RenderTextureHooks hooks = GetRenderTextureHooks();
    hooks.forgetRenderSurface = [](RenderSurfaceBase* surface, RenderTexture* texture) {
        if (CameraRegistry* registry = GetCameraRegistryPtr()) {
            registry->OnRenderSurfaceDestroyed(surface, texture);
        }
    };
    hooks.forgetRenderTexture = [](RenderTexture* texture) {
        if (CameraRegistry* registry = GetCameraRegistryPtr()) {
            registry->OnRenderTextureReleased(texture);
        }
    };
    hooks.currentCameraPixelViewport = [](RectInt& viewport) {
        CameraRegistry* registry = GetCameraRegistryPtr();
        Camera* camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
        if (camera == nullptr) {
            return false;
        }
        viewport = camera->GetRoundedPixelRect();
        return true;
    };
    SetRenderTextureHooks(hooks);
}

void InstallDrawingHooks() {
    GUIDrawingHooks hooks = GetGUIDrawingHooks();
    hooks.loadFullScreenPixelMatrix = [] { SetupFullScreenPixelMatrix(GetGfxDevice()); };
    hooks.drawGUITexture = [](float x, float y, float width, float height, Texture* texture, ColorRGBA32 tint) {
        DrawGUITexture(Rectf(x, y, width, height), texture, tint);
    };
    SetGUIDrawingHooks(hooks);
}

void InstallBehaviourHooks() {
    BehaviourRenderHooks hooks = GetBehaviourRenderHooks();
    hooks.joinRenderObjectList = [](BehaviourListNode& node) {
        if (CameraRegistry* registry = GetCameraRegistryPtr()) {
            registry->LinkRenderObjectBehaviour(node);
        }
    };
    hooks.addImageFilter = [](Component& camera, const ImageFilter& filter) {
        if (auto* owner = dynamic_cast<Camera*>(&camera)) {
            owner->AddImageFilter(filter);
        }
    };
    hooks.removeImageFilter = [](Component& camera, const ImageFilter& filter) {
        if (auto* owner = dynamic_cast<Camera*>(&camera)) {
            owner->RemoveImageFilter(filter);
        }
    };
    SetBehaviourRenderHooks(hooks);
}

// The scene culling registry hears of every camera's scene culling: the became-visible notifications.
void NotifySceneCulled(CullResults& results) {
    const VisibleIndexList& statics = results.visibleLists[kStaticSceneNodes];
    const VisibleIndexList& dynamics = results.visibleLists[kDynamicSceneNodes];
    GetSceneCullingRegistry().NotifySceneCulled(statics.indices.data(), statics.count, dynamics.indices.data(),
                                                dynamics.count);
}

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    CallbackArray_Register(GetGlobalCallbacks().cullingDone, &NotifySceneCulled);
    InstallFrameHooks();
    InstallRenderTextureHooks();
    InstallDrawingHooks();
    InstallBehaviourHooks();
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Camera);
