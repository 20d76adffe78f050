// A camera's cull: the parameters from the camera, the node lists from the scene culling registry, the
// scene-culling jobs over the five lists, then one job that turns the visible indices into visible nodes
// (fanning out over ranges of at least 500 indices), the scene-culled callbacks, the script callbacks and
// the transform refresh of the visible renderers on the main thread.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobRanges.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/MessageIdentifiers.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/GlobalCallbacks.h"

#include <cmath>
#include <cstring>

namespace {

CameraRenderHooks gHooks{};

void SendToGameObject(Camera& camera, const MessageIdentifier& message) {
    if (camera.GetGameObjectPtr() != nullptr) {
        MessageData data;
        camera.SendMessageToGameObject(message, data);
    }
}

void SceneCullingJob(void* userData, uint32_t index) {
    auto& results = *static_cast<CullResults*>(userData);
    CullResults::SceneCullingTask& task = results.sceneCullingTasks[index];
    const CullingParameters& parameters = results.parameters;
    const SceneNodeList& list = parameters.sceneNodes[task.list];
    int32_t* out = results.visibleLists[task.list].indices.data() + task.start;
    size_t found = 0;
    for (size_t i = task.start; i < task.start + task.length; ++i) {
        if (IsSceneNodeVisible(parameters, list.nodes[i], list.bounds[i])) {
            out[found++] = int32_t(i);
        }
    }
    if (parameters.customCull != nullptr) {
        found = parameters.customCull(parameters.customCullUserData, list, out, found);
    }
    task.found = found;
}

// Closes the gaps between the ranges' results, keeping node order.
void SceneCullingCombine(void* userData) {
    auto& results = *static_cast<CullResults*>(userData);
    size_t written[kSceneNodeListCount] = {};
    for (const CullResults::SceneCullingTask& task : results.sceneCullingTasks) {
        int32_t* indices = results.visibleLists[task.list].indices.data();
        if (written[task.list] != task.start) {
            std::memmove(indices + written[task.list], indices + task.start, task.found * sizeof(int32_t));
        }
        written[task.list] += task.found;
    }
    for (int32_t list = 0; list < kSceneNodeListCount; ++list) {
        results.visibleLists[list].count = written[list];
    }
}

// The visible-node job's shared data: one task per range of visible indices, each writing the indices
// that need a per-camera callback into its own stretch of `callbackIndices`.
struct VisibleNodeTask {
    int32_t list;
    size_t start;
    size_t length;
    size_t callbackCount;
};

struct VisibleNodeJobData {
    CullResults* results;
    size_t offsets[kSceneNodeListCount];
    bool typeHasCallbacks[kRendererTypeCount];
    dynamic_array<VisibleNodeTask> tasks{kMemTempJobAlloc};
    dynamic_array<int32_t> callbackIndices{kMemTempJobAlloc};
};

void VisibleNodeSubJob(void* userData, uint32_t index) {
    auto& data = *static_cast<VisibleNodeJobData*>(userData);
    CullResults& results = *data.results;
    VisibleNodeTask& task = data.tasks[index];
    const SceneNodeList& list = results.parameters.sceneNodes[task.list];
    const int32_t* visible = results.visibleLists[task.list].indices.data();
    int32_t* callbacks = data.callbackIndices.data() + data.offsets[task.list] + task.start;
    size_t callbackCount = 0;
    for (size_t i = task.start; i < task.start + task.length; ++i) {
        const SceneNode& node = list.nodes[visible[i]];
        const uint8_t type = node.renderer->GetRendererType();
        if (node.wantsWillRenderObject || (type < kRendererTypeCount && data.typeHasCallbacks[type])) {
            callbacks[callbackCount++] = int32_t(i);
        }
        VisibleNode& out = results.visibleNodes[data.offsets[task.list] + i];
        out.renderer = node.renderer;
        out.lodFade = 0.0f;
        if (node.lodGroupIndex != 0 && node.lodGroupManagerIndex < results.parameters.lodResultCount) {
            out.lodFade = LODGroupManager::ComputeLODFade(node.lodGroupIndex, node.lodMask,
                                                          results.parameters.lodResults[node.lodGroupManagerIndex]);
        }
    }
    task.callbackCount = callbackCount;
}

} // namespace

void SetCameraRenderHooks(const CameraRenderHooks& hooks) {
    gHooks = hooks;
}

const CameraRenderHooks& GetCameraRenderHooks() {
    return gHooks;
}

CullResults::CullResults() = default;

CullResults::~CullResults() {
    SyncFence(sceneCullingFence);
    SyncFence(visibleNodeFence);
    WaitForJobs();
}

void CullResults::WaitForJobs() {
    SyncFence(occlusionFence);
    SyncFence(lightFence);
    for (ShadowedLightRecord& record : shadowedLights) {
        SyncFence(record.casterFence);
    }
}

size_t CullResults::GetListOffset(int32_t list) const {
    size_t offset = 0;
    for (int32_t i = 0; i < list; ++i) {
        offset += visibleLists[i].count;
    }
    return offset;
}

bool IsSceneNodeVisible(const CullingParameters& parameters, const SceneNode& node, const AABB& bounds) {
    if (node.renderer == nullptr || node.layer < 0 || node.layer > 31 ||
        (parameters.cullingMask & (1u << uint32_t(node.layer))) == 0) {
        return false;
    }
    if (!BoxInsidePackedPlanes(bounds, parameters.packedPlanes, parameters.packedPlaneCount)) {
        return false;
    }
    const float limit = parameters.layerFarDistances[node.layer];
    if (parameters.layerCullMode == 1) {
        const Vector3f& f = parameters.forward;
        const float nearest =
            Dot(bounds.m_Center, f) - (std::fabs(f.x) * bounds.m_Extent.x + std::fabs(f.y) * bounds.m_Extent.y +
                                       std::fabs(f.z) * bounds.m_Extent.z);
        if (nearest > limit) {
            return false;
        }
    } else if (parameters.layerCullMode == 2 && limit != 0.0f) {
        if (!(SqrDistanceToBox(parameters.position, bounds) < limit * limit)) {
            return false;
        }
    }
    if (node.lodGroupIndex != 0) {
        if (node.lodGroupManagerIndex >= parameters.lodResultCount) {
            return false;
        }
        const LODGroupResults& lod = parameters.lodResults[node.lodGroupManagerIndex];
        if (node.lodGroupIndex >= lod.count || (node.lodMask & lod.masks[node.lodGroupIndex]) == 0) {
            return false;
        }
    }
    return true;
}

void ScheduleSceneCulling(CullingParameters& parameters, CullResults& results) {
    results.sceneCullingTasks.clear();
    for (int32_t list = 0; list < kSceneNodeListCount; ++list) {
        const size_t count = parameters.sceneNodes[list].count;
        results.visibleLists[list].count = 0;
        if (count == 0 || results.visibleLists[list].indices.size() < count) {
            continue;
        }
        JobRange ranges[16];
        const uint32_t rangeCount = SplitItemsIntoJobRanges(ranges, count, 256);
        for (uint32_t r = 0; r < rangeCount; ++r) {
            results.sceneCullingTasks.push_back({list, size_t(ranges[r].start), size_t(ranges[r].length), 0});
        }
    }
    if (results.sceneCullingTasks.empty()) {
        return;
    }
    ScheduleJobForEach(results.sceneCullingFence, &SceneCullingJob, &results,
                       uint32_t(results.sceneCullingTasks.size()), &SceneCullingCombine);
}

// One job that fans out: sizes the visible nodes, fills them over ranges of visible indices, and merges
// the ranges' callback lists in list and range order.
void BuildVisibleNodesJob(void* userData) {
    auto& results = *static_cast<CullResults*>(userData);
    VisibleNodeJobData data;
    data.results = &results;
    size_t total = 0;
    for (int32_t list = 0; list < kSceneNodeListCount; ++list) {
        data.offsets[list] = total;
        total += results.visibleLists[list].count;
    }
    results.visibleNodes.resize_initialized(total, VisibleNode());
    for (int32_t type = 0; type < kRendererTypeCount; ++type) {
        data.typeHasCallbacks[type] = GetGlobalCallbacks().rendererTypeCulling[type].count.load() > 0;
    }
    for (int32_t list = 0; list < kSceneNodeListCount; ++list) {
        const size_t count = results.visibleLists[list].count;
        if (count == 0) {
            continue;
        }
        JobRange ranges[16];
        const uint32_t rangeCount = SplitItemsIntoJobRanges(ranges, count, 500);
        for (uint32_t r = 0; r < rangeCount; ++r) {
            data.tasks.push_back({list, size_t(ranges[r].start), size_t(ranges[r].length), 0});
        }
    }
    if (data.tasks.empty()) {
        return;
    }
    data.callbackIndices.resize_uninitialized(total);
    JobFence fence;
    ScheduleJobForEach(fence, &VisibleNodeSubJob, &data, uint32_t(data.tasks.size()), nullptr);
    SyncFence(fence);
    for (const VisibleNodeTask& task : data.tasks) {
        const int32_t* callbacks = data.callbackIndices.data() + data.offsets[task.list] + task.start;
        const SceneNode* nodes = results.parameters.sceneNodes[task.list].nodes;
        const int32_t* visible = results.visibleLists[task.list].indices.data();
        for (size_t c = 0; c < task.callbackCount; ++c) {
            const SceneNode& node = nodes[visible[callbacks[c]]];
            if (node.wantsWillRenderObject) {
                results.willRenderObjectRenderers.push_back(node.renderer);
            }
            const uint8_t type = node.renderer->GetRendererType();
            if (type < kRendererTypeCount && data.typeHasCallbacks[type]) {
                results.rendererTypeLists[type].push_back(node.renderer);
            }
        }
    }
}

void AssignShadowCasterLightRecords(ActiveLights& lights, dynamic_array<ShadowedLightRecord>& records, size_t first,
                                    size_t end) {
    for (size_t i = first; i < end && i < lights.lights.size(); ++i) {
        ActiveLight& light = lights.lights[i];
        if (light.shadowsReachReceivers && light.lightsVisibleGeometry && light.shadowType != 0) {
            light.shadowedLightIndex = int32_t(records.size());
            ShadowedLightRecord record;
            record.activeLightIndex = i;
            records.push_back(record);
        } else {
            light.shadowedLightIndex = -1;
        }
    }
}

namespace {

// The light and shadow-caster culling. The lighting system's light list is empty while no lighting
// system is installed, so culling ends at its first step.
void CullLightsAndShadowCasters(CullResults& results) {
    if (GetLightingServices().getLightCount() == 0) {
        results.activeLights.hasMainLight = false;
        results.activeLights.hasDirectionalShadows = false;
        return;
    }
    AssignShadowCasterLightRecords(results.activeLights, results.shadowedLights, 0,
                                   results.activeLights.directionalCount);
    if (GetCurrentQualitySetting().shadows != 0 && results.parameters.renderingPath != 0) {
        const size_t first = results.activeLights.directionalCount;
        AssignShadowCasterLightRecords(results.activeLights, results.shadowedLights, first,
                                       first + results.activeLights.visibleSpotCount +
                                           results.activeLights.visiblePointCount);
    }
}

void SendOnWillRenderObject(CullResults& results) {
    SceneCullingRegistry& registry = GetSceneCullingRegistry();
    registry.LockCallbacks(true);
    for (BaseRenderer* renderer : results.willRenderObjectRenderers) {
        if (auto* component = dynamic_cast<Component*>(renderer)) {
            MessageData data;
            component->SendMessageToGameObject(kOnWillRenderObject, data);
        }
    }
    registry.LockCallbacks(false);
}

void CullRendererNodes(Camera& camera, CullResults& results) {
    ScheduleSceneCulling(results.parameters, results);
    ScheduleJob(results.visibleNodeFence, &BuildVisibleNodesJob, &results, results.sceneCullingFence);
    if (results.parameters.cullShadowCasters) {
        CullLightsAndShadowCasters(results);
    }
    SyncFence(results.sceneCullingFence);
    GetGlobalCallbacks().cullingDone.Invoke(results);
    SyncFence(results.visibleNodeFence);
    SendOnWillRenderObject(results);
    for (int32_t type = 0; type < kRendererTypeCount; ++type) {
        const dynamic_array<BaseRenderer*>& list = results.rendererTypeLists[type];
        if (!list.empty()) {
            GetGlobalCallbacks().rendererTypeCulling[type].Invoke(list.data(), list.size(), camera);
        }
    }
    for (VisibleNode& node : results.visibleNodes) {
        BaseRenderer& renderer = *node.renderer;
        node.worldBounds = renderer.GetWorldBounds(); // refreshes a dirty renderer first
        node.localBounds = renderer.GetLocalBounds();
        node.worldMatrix = renderer.GetWorldMatrix();
        node.transformType = renderer.GetTransformType();
    }
}

} // namespace

void Camera::StandardCull(Camera& camera, CullResults& results) {
    CullRequest request;
    request.camera = &camera;
    request.flags = camera.GetUseOcclusionCulling() ? 6u : 4u;
    Cull(camera, request, results);
}

void Camera::CullForRequest(Camera& camera, Shader* replacement, const char* replacementTag, CullResults& results) {
    CullRequest request;
    request.camera = &camera;
    request.flags = camera.GetUseOcclusionCulling() ? 7u : 5u;
    request.replacementShader = replacement;
    request.replacementTag = replacementTag != nullptr && *replacementTag != '\0' ? GetShaderTagID(replacementTag) : -1;
    Cull(camera, request, results);
}

void Camera::SetReplacementShaderInfo(Shader* shader, const char* tag, CullResults& results) {
    if (shader == nullptr) {
        return;
    }
    results.replacementShader = shader;
    results.replacementTag = tag != nullptr && *tag != '\0' ? GetShaderTagID(tag) : -1;
}

void Camera::Cull(Camera& camera, const CullRequest& request, CullResults& results) {
    if (camera.m_IsCulling) {
        ReportError("Recursive culling with the same camera is not possible.", camera.GetInstanceID());
        return;
    }
    if (!camera.IsValidToRender()) {
        return;
    }
    // The flag covers "OnPreCull" too: a handler that culls the same camera would otherwise start a
    // nested cull that is not refused (and, culling again from there, recurse without end).
    camera.m_IsCulling = true;
    SendToGameObject(camera, kOnPreCull);
    if (gHooks.fireCameraScriptEvent != nullptr) {
        gHooks.fireCameraScriptEvent(camera, kCameraScriptPreCull);
    }
    if ((request.flags & kCullEvenWhenDisabled) == 0 &&
        (camera.GetGameObjectPtr() == nullptr || !camera.GetGameObject().IsActiveInHierarchy() ||
         !camera.GetEnabled())) {
        camera.m_IsCulling = false;
        return;
    }
    PrepareCullResults(camera, request, results);
    GetLightingServices().evaluateCullingGroupsForCamera(camera);
    if (gHooks.processPendingRendererRefreshes != nullptr) {
        gHooks.processPendingRendererRefreshes(false);
    }
    GetSceneCullingRegistry().UpdateDirtyBounds();
    GatherSceneNodeLists(camera, results);
    if (request.replacementShader != nullptr) {
        results.replacementShader = request.replacementShader;
        results.replacementTag = request.replacementTag;
    } else {
        SetReplacementShaderInfo(dynamic_cast<Shader*>(FindObjectByInstanceID(camera.GetReplacementShaderInstanceID())),
                                 camera.GetReplacementTag().c_str(), results);
    }
    // The shadow culling data belongs to the lighting system, which fills it; none exists without one.
    results.shadowCullData = nullptr;
    CullRendererNodes(camera, results);
    results.valid = true;
    camera.m_IsCulling = false;
}

void Camera::PrepareCullResults(Camera& camera, const CullRequest& request, CullResults& results) {
    results.activeLights.Clear();
    results.shadowedLights.clear();
    // No precomputed occlusion data exists, so occlusion is never used.
    results.useOcclusion = false;
    CullingParameters& parameters = results.parameters;
    CalculateCullingParameters(camera, parameters);
    parameters.renderingPath = camera.CalculateRenderingPath();
    parameters.forwardPath = parameters.renderingPath == kPathForward;
    parameters.cullShadowCasters = (request.flags & kCullShadowCasters) != 0;
    parameters.cameraType = camera.GetCameraType();
    parameters.visibleLists = results.visibleLists;
}

float Camera::CalculateFarCullingPlanes(Camera& camera, Plane* planes, const Matrix4x4f& cameraToWorld, bool force,
                                        float farDistance) {
    if (!camera.IsImplicitWorldToCamera() && !force) {
        return planes[5].d - farDistance;
    }
    Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float length = Magnitude(forward);
    forward = length > 0.00001f ? forward / length : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f position(cameraToWorld.Get(0, 3), cameraToWorld.Get(1, 3), cameraToWorld.Get(2, 3));
    const float base = Dot(forward, position);
    planes[4] = {forward.x, forward.y, forward.z, -base - camera.GetNear()};
    planes[5] = {-forward.x, -forward.y, -forward.z, base + farDistance};
    return base;
}

void Camera::CalculateCullingParameters(Camera& camera, CullingParameters& parameters) {
    parameters.worldToClip = camera.GetWorldToClipMatrix();
    Plane planes[6];
    ExtractFrustumPlanes(parameters.worldToClip, planes);
    const Matrix4x4f cameraToWorld = camera.GetCameraToWorldMatrix();
    const float farBase = CalculateFarCullingPlanes(camera, planes, cameraToWorld, false, camera.GetFar());
    parameters.orthographic = camera.GetOrthographic();
    parameters.position = camera.GetPosition();
    parameters.fieldOfView = camera.GetFieldOfView();
    parameters.orthographicSize = camera.GetOrthographicSize();
    parameters.pixelHeight = int32_t(camera.ComputePixelViewport().height);
    for (int32_t i = 0; i < 6; ++i) {
        parameters.planes[i] = planes[i];
    }
    parameters.planeCount = 6;
    parameters.packedPlaneCount = PackPlanesForSimd(parameters.planes, 6, parameters.packedPlanes);
    parameters.layerCullMode = 0;
    parameters.cullingMask = camera.GetCullingMask();
    const float* distances = camera.GetLayerCullDistances();
    if (camera.GetLayerCullSpherical()) {
        for (int32_t layer = 0; layer < kLayerCount; ++layer) {
            parameters.layerFarDistances[layer] = distances[layer];
        }
        parameters.layerCullMode = 2;
    } else {
        for (int32_t layer = 0; layer < kLayerCount; ++layer) {
            parameters.layerFarDistances[layer] =
                farBase + (distances[layer] == 0.0f ? camera.GetFar() : distances[layer]);
        }
        parameters.layerCullMode = 1;
    }
    parameters.lodPosition = parameters.position;
    parameters.forward = Vector3f(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));
    const float length = Magnitude(parameters.forward);
    parameters.forward = length > 0.00001f ? parameters.forward / length : Vector3f(0.0f, 0.0f, 0.0f);
}

void Camera::GatherSceneNodeLists(Camera& camera, CullResults& results) {
    SceneCullingRegistry& registry = GetSceneCullingRegistry();
    CullingParameters& parameters = results.parameters;
    parameters.sceneNodes[kStaticSceneNodes] = {registry.GetStaticNodes(), registry.GetStaticBounds(),
                                                registry.GetStaticNodeCount()};
    parameters.sceneNodes[kDynamicSceneNodes] = {registry.GetDynamicNodes(), registry.GetDynamicBounds(),
                                                 registry.GetDynamicNodeCount()};
    const IntermediateRenderers& global = registry.GetIntermediateRenderers();
    parameters.sceneNodes[kGlobalIntermediateNodes] = {global.GetNodes().data(), global.GetBounds().data(),
                                                       global.size()};
    const IntermediateRenderers& own = camera.GetIntermediateRenderers();
    parameters.sceneNodes[kCameraIntermediateNodes] = {own.GetNodes().data(), own.GetBounds().data(), own.size()};
    parameters.sceneNodes[kTreeSceneNodes] = {};
    for (int32_t list = results.useOcclusion ? 1 : 0; list < kSceneNodeListCount; ++list) {
        results.visibleLists[list].indices.resize_uninitialized(parameters.sceneNodes[list].count);
        results.visibleLists[list].count = 0;
    }
    EvaluateLODGroups(camera, results);
}

void Camera::EvaluateLODGroups(Camera& camera, CullResults& results) {
    const CullingParameters& parameters = results.parameters;
    LODParameters lod;
    lod.orthographic = parameters.orthographic;
    lod.cameraPosition = parameters.lodPosition;
    lod.fieldOfView = parameters.fieldOfView;
    lod.orthographicSize = parameters.orthographicSize;
    TimeManager* time = GetTimeManagerPtr();
    const float step = time != nullptr ? time->GetDeltaTime() : 0.0f;
    const double now = time != nullptr ? time->GetRealtimeSinceStartup() : 0.0;
    results.lodResults.clear();
    results.lodResults.push_back(GetLODGroupManager().Evaluate(lod, camera.GetInstanceID(), step, now));
    results.parameters.lodResults = results.lodResults.data();
    results.parameters.lodResultCount = results.lodResults.size();
}
