// What the renderer layer installs at start-up: its built classes and the frame's, scene loading's and
// shutdown's renderer steps.
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Graphics/Renderers/Renderer.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltAbstractClassOf<Renderer>(&Renderer::InitializeClass, &Renderer::CleanupClass),
    BuiltClassOf<MeshRenderer>(&MeshRenderer::InitializeClass),
    BuiltClassOf<MeshFilter>(&MeshFilter::InitializeClass),
    BuiltClassOf<SpriteRenderer>(&SpriteRenderer::InitializeClass, nullptr, &SpriteRenderer::CleanupClass),
    BuiltClassOf<SkinnedMeshRenderer>(&SkinnedMeshRenderer::InitializeClass, nullptr,
                                      &SkinnedMeshRenderer::CleanupClass),
};

void InstallHooks() {
    PlayerGraphicsHooks graphics = GetPlayerGraphicsHooks();
    graphics.updateRendererVisibility = [] { GetSceneCullingRegistry().RollVisibilityStates(); };
    graphics.clearPerFrameSceneEntries = &ClearIntermediateRenderersCallback;
    graphics.updateAllSkinnedMeshes = [] { UpdateAllSkinnedMeshes(SkinningPass::kRendering, nullptr); };
    SetPlayerGraphicsHooks(graphics);
    LoadingHooks loading = GetLoadingHooks();
    loading.registerPendingRenderers = [] { ProcessPendingRendererRefreshes(true); };
    SetLoadingHooks(loading);
    CameraRenderHooks camera = GetCameraRenderHooks();
    camera.processPendingRendererRefreshes = &ProcessPendingRendererRefreshes;
    camera.drawMesh = [](const ChannelAssigns& channels, Mesh& mesh, int32_t subMeshIndex) {
        DrawMesh(channels, mesh, subMeshIndex);
    };
    SetCameraRenderHooks(camera);
    RectTransformHooks rect = GetRectTransformHooks();
    rect.spriteOfRenderer = &GetSpriteOfRenderer;
    SetRectTransformHooks(rect);
}

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    InstallHooks();
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Renderers);
