#include "Runtime/Camera/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraSetup.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/DepthTextures.h"
#include "Runtime/Camera/ParallelQueueSort.h"
#include "Runtime/Camera/ReplacementPass.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Graphics/Texture/TemporaryTexturePool.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>
#include <new>

namespace {

// Restores the device's wireframe flag on every way out of Run, exceptions included.
class WireframeScope {
public:
    explicit WireframeScope(GfxDevice& device) : m_Device(device), m_Wireframe(device.GetWireframe()) {}
    ~WireframeScope() { m_Device.SetWireframe(m_Wireframe); }
    WireframeScope(const WireframeScope&) = delete;
    WireframeScope& operator=(const WireframeScope&) = delete;

private:
    GfxDevice& m_Device;
    bool m_Wireframe;
};

Direv::Material* SlotMaterial(int32_t instanceID) {
    auto* material = instanceID != 0 ? dynamic_cast<Direv::Material*>(FindObjectByInstanceID(instanceID)) : nullptr;
    return material != nullptr ? material : Direv::Material::GetDefaultMaterial();
}

} // namespace

RenderLoop::RenderLoop(Camera& camera) : m_Camera(&camera) {}

RenderLoop::~RenderLoop() = default;

void DestroyRenderLoop(RenderLoop* loop) {
    if (loop != nullptr) {
        loop->~RenderLoop();
        EngineFree(loop, kMemRenderer);
    }
}

RenderLoop& Camera::GetRenderLoop() {
    if (m_RenderLoop == nullptr) {
        void* memory = EngineAllocate(sizeof(RenderLoop), kMemRenderer, 16, "", __LINE__);
        m_RenderLoop = new (memory) RenderLoop(*this);
    }
    return *m_RenderLoop;
}

RenderTexture* RenderLoop::GetBuiltinTexture(int32_t slot) const {
    if (slot == 1) {
        return RenderTexture::GetActive();
    }
    if (slot == 2) {
        return m_Camera->GetCurrentTargetTexture();
    }
    if (slot < 0 || slot >= kBuiltinRenderTextureCount || m_BuiltinTextures[slot] == 0) {
        return nullptr;
    }
    return dynamic_cast<RenderTexture*>(FindObjectByInstanceID(m_BuiltinTextures[slot]));
}

void RenderLoop::SetBuiltinTexture(int32_t slot, RenderTexture* texture) {
    if (slot >= 0 && slot < kBuiltinRenderTextureCount) {
        m_BuiltinTextures[slot] = texture != nullptr ? texture->GetInstanceID() : 0;
    }
}

void RenderLoop::ReleaseBuiltinTextures() {
    for (int32_t& id : m_BuiltinTextures) {
        if (id == 0) {
            continue;
        }
        auto* texture = dynamic_cast<RenderTexture*>(FindObjectByInstanceID(id));
        TemporaryTexturePool* pool = GetTemporaryTexturePool();
        if (texture != nullptr && pool != nullptr) {
            pool->ReleaseTemporary(texture);
        }
        id = 0;
    }
}

void RenderLoop::Reset(CullResults& results) {
    m_WorldToCamera = m_Camera->GetWorldToCameraMatrix();
    m_CameraPosition = m_Camera->GetPosition();
    m_CameraRect = m_Camera->GetCurrentTargetRect();
    const int32_t mode = m_Camera->GetTransparencySortMode();
    m_SortByViewDepth = mode == 2 ? 1 : (mode == 1 ? 0 : (m_Camera->GetOrthographic() ? 1 : 0));
    m_HasReplacementShader = results.replacementShader != nullptr ? 1 : 0;
    m_OpaqueEntries.clear();
    m_TransparentEntries.clear();
    for (int32_t& id : m_BuiltinTextures) {
        id = 0;
    }
}

void RenderLoop::BuildEntries(CullResults& results) {
    Shader* replacement = results.replacementShader;
    const RuntimeShader* replacementRuntime = replacement != nullptr ? replacement->GetRuntimeShader() : nullptr;
    const ShaderTagID tag = results.replacementTag;
    for (VisibleNode& node : results.visibleNodes) {
        BaseRenderer& renderer = *node.renderer;
        if (renderer.GetCastShadows() == 3) {
            continue;
        }
        const Vector3f& c = node.worldBounds.m_Center;
        const Matrix4x4f& m = m_WorldToCamera;
        const float z = m.Get(2, 0) * c.x + m.Get(2, 1) * c.y + m.Get(2, 2) * c.z + m.Get(2, 3);
        const float d = m_SortByViewDepth != 0 ? z : -SqrMagnitude(c - m_CameraPosition);
        const float sortDistance = d - renderer.GetDistanceBias();
        const int32_t materialCount = renderer.GetMaterialCount();
        for (int32_t slot = 0; slot < materialCount; ++slot) {
            Direv::Material* material = SlotMaterial(renderer.GetMaterialID(slot));
            Shader* shader = material->GetShader();
            int32_t subShader = -1;
            if (replacement != nullptr) {
                if (shader == nullptr) {
                    continue;
                }
                subShader = FindReplacementSubShader(*shader, replacement, tag, tag >= 0 ? material->GetTag(tag) : -1);
                if (subShader < 0) {
                    continue;
                }
            }
            int32_t queue = material->GetCustomRenderQueue();
            if (queue < 0) {
                queue = replacementRuntime != nullptr ? GetSubShaderQueue(*replacementRuntime, subShader)
                                                      : material->GetActualRenderQueue();
            }
            RenderQueueEntry entry;
            entry.material = material;
            entry.queue = int16_t(queue);
            entry.subMeshIndex = int16_t(renderer.GetSubsetIndex(slot));
            entry.subShaderWord = (node.transformType & 4) != 0 ? RenderQueueEntry::kMirroredBit : 0;
            entry.SetSubShaderIndex(subShader);
            entry.materialIndex = uint16_t(slot);
            entry.lightmapIndices = uint32_t(renderer.GetLightmapIndices());
            entry.staticBatchIndex = renderer.GetStaticBatchKey();
            entry.sortDistance = sortDistance;
            entry.viewDepth = -z;
            entry.visibleNode = &node;
            entry.shader = replacement != nullptr ? replacement : shader;
            entry.batchOrder = uint16_t(renderer.GetDrawSequenceIndex());
            entry.sortingValue = renderer.GetSortingValue();
            (queue <= 2500 ? m_OpaqueEntries : m_TransparentEntries).push_back(entry);
        }
    }
}

void RenderLoop::Run(RenderLoop& loop, int32_t renderingPath, CullResults& results, ShadowMapCache* shadowMapCache) {
    GfxDevice& device = GetGfxDevice();
    loop.m_CullResults = &results;
    loop.m_ShadowReceiverRegion = results.shadowCullData;
    loop.m_ShadowMapCache = shadowMapCache;
    struct Detach {
        RenderLoop& loop;
        ~Detach() {
            loop.m_CullResults = nullptr;
            loop.m_ShadowReceiverRegion = nullptr;
            loop.m_ShadowMapCache = nullptr;
        }
    } detach{loop};
    WireframeScope wireframe(device);
    loop.Reset(results);
    loop.BuildEntries(results);
    device.SetSRGBWrite(GetActiveColorSpace() == 1);

    loop.m_QueueRangeBegin = 0;
    loop.m_QueueRangeEnd = kOpaqueQueueEnd;
    RenderTexture* depth = nullptr;
    RenderTexture* depthNormals = nullptr;
    if (renderingPath == Camera::kPathDeferredShading || renderingPath == Camera::kPathLegacyDeferred) {
        dynamic_array<RenderQueueEntry> leftovers(kMemRenderer);
        bool depthCopied = false;
        if (renderingPath == Camera::kPathDeferredShading) {
            RenderDeferredShading(loop, loop.m_OpaqueEntries, leftovers, results.activeLights, depth, depthNormals,
                                  depthCopied);
        } else {
            RenderLegacyDeferred(loop, loop.m_OpaqueEntries, leftovers, results.activeLights, depth, depthNormals,
                                 depthCopied);
        }
        RenderLeftoverForward(renderingPath, loop, results, depthCopied, depth, depthNormals, leftovers);
    } else {
        RenderForward(loop, loop.m_OpaqueEntries, true, false, results.activeLights, true, 0);
    }
    Camera::RenderSkybox(*loop.m_Camera);
    RenderImageEffects(loop, loop.m_Camera->GetTargetTexture(), true);
    loop.m_QueueRangeBegin = kOpaqueQueueEnd;
    loop.m_QueueRangeEnd = kQueueRangeEnd;
    RenderForward(loop, loop.m_TransparentEntries, false, false, results.activeLights, false, 0);
    RenderDepthPasses(*loop.m_Camera, depth, depthNormals, loop.m_TransparentEntries, results.replacementShader,
                      results.replacementTag, false, false, false, GetSharedPassContext());
}

void RenderLoop::RenderLeftoverForward(int32_t path, RenderLoop& loop, CullResults& results, bool depthTextureIsCopy,
                                       RenderTexture* depth, RenderTexture* depthNormals,
                                       dynamic_array<RenderQueueEntry>& leftovers) {
    if (leftovers.empty()) {
        return;
    }
    const LightingServices& lighting = GetLightingServices();
    const bool fog = lighting.fogEnabled();
    if (path == Camera::kPathDeferredShading) {
        lighting.setFogEnabled(false);
    }
    struct RestoreFog {
        int32_t path;
        bool fog;
        ~RestoreFog() {
            if (path == Camera::kPathDeferredShading) {
                GetLightingServices().setFogEnabled(fog);
            }
        }
    } restore{path, fog};
    RenderForward(loop, leftovers, true, true, results.activeLights, false, 128);
    RenderDepthPasses(loop.GetCamera(), depth, depthNormals, leftovers, results.replacementShader,
                      results.replacementTag, depthTextureIsCopy, true, true, GetSharedPassContext());
}

void RenderLoop::RenderImageEffects(RenderLoop& loop, RenderTexture* destination, bool opaqueOnly) {
    Camera& camera = loop.GetCamera();
    Camera::ExecuteCommandBuffers(camera, opaqueOnly ? 12 : 18);
    ImageFilters& filters = loop.m_ImageFilters;
    const bool intermediate = camera.NeedsIntermediateTexture();
    const bool grab = filters.HasFilters() && camera.CanRenderToBackBufferDirectly(intermediate);
    if (grab) {
        RenderTexture* texture = opaqueOnly ? (filters.GetOpaqueFilters().empty() ? nullptr : filters.GetFirstTemp())
                                            : filters.GetSourceTexture(intermediate, true);
        if (texture != nullptr) {
            RectInt rect = RoundRectToPixels(camera.ComputePixelViewport());
            rect.width = std::min(rect.width, texture->GetWidth());
            rect.height = std::min(rect.height, texture->GetHeight());
            texture->GrabPixels(rect.x, rect.y, rect.width, rect.height);
            texture->SetTexelFlip(true);
        }
    }
    filters.DoRender(destination, intermediate, opaqueOnly, grab, camera.GetHDRActiveForRender());
    // Without a chain texture (no filter, no intermediate) the camera keeps drawing into its own target.
    if (opaqueOnly && !grab) {
        if (RenderTexture* source = filters.GetSourceTexture(intermediate, false)) {
            camera.SetCurrentTargetTexture(source);
        }
    }
    Camera::ExecuteCommandBuffers(camera, opaqueOnly ? 13 : 19);
}

void Camera::AddImageFilter(const ImageFilter& filter) {
    GetRenderLoop().GetImageFilters().AddImageFilter(filter);
}

void Camera::RemoveImageFilter(const ImageFilter& filter) {
    GetRenderLoop().GetImageFilters().RemoveImageFilter(filter);
}

namespace {

// The texture's colour surface over the depth surface of the camera's current target.
void SetColorOverCameraDepth(Camera& camera, RenderTexture& texture) {
    RenderTexture* current = camera.GetCurrentTargetTexture();
    RenderSurfaceBase* depth =
        current != nullptr ? current->GetDepthSurface() : GetGfxDevice().GetBackBufferDepthSurface();
    RenderSurfaceBase* color = texture.GetColorSurface();
    RenderTexture::SetActiveTargets(1, &color, depth, &texture, 0, -1, 0);
}

} // namespace

void RenderLoop::RenderDepthPasses(Camera& camera, RenderTexture* depth, RenderTexture* depthNormals,
                                   dynamic_array<RenderQueueEntry>& entries, Shader* replacementShader,
                                   ShaderTagID replacementTag, bool depthTextureIsCopy, bool leftover, bool restore,
                                   ShaderPassContext& context) {
    if (depth == nullptr || entries.empty()) {
        return;
    }
    const uint32_t mode = camera.GetDepthTextureMode();
    const uint32_t stage = restore ? 2 : 18;
    if (!leftover && GetGraphicsCaps().renderTextureFormatSupported[1] && (mode & 1) != 0) {
        if (depthTextureIsCopy) {
            RenderTexture::SetActive(depth, 0, -1);
        } else {
            SetColorOverCameraDepth(camera, *depth);
        }
        DepthPass::RenderEntries(entries, replacementShader, replacementTag, false, context);
        Camera::SetupRenderDefault(camera, context, stage);
    }
    if (depthNormals != nullptr && (mode & 2) != 0) {
        if (Shader* shader = GetDepthNormalsShader()) {
            SetColorOverCameraDepth(camera, *depthNormals);
            ReplacementPass::RenderEntries(entries, shader, "RenderType", context);
            Camera::SetupRenderDefault(camera, context, stage);
        }
    }
}

bool CompareLegacyDeferredQueueEntries(const RenderQueueEntry& a, const RenderQueueEntry& b, bool coarseDistance) {
    const int32_t order = CompareDeferredEntryKeys(coarseDistance, a, b);
    if (order != 0) {
        return order < 0;
    }
    return a.batchOrder > b.batchOrder;
}
