#pragma once

// What one cull of one camera produces and what the render loops read: the visible renderers of the five
// scene node lists with their per-render data, the renderers that want per-camera callbacks, the light
// output, the culling parameters and the LOD results. A CullResults lives for one camera render; its
// arrays come from the temporary job allocator and are filled by the culling jobs while the main thread
// waits for their fences.

#include "Runtime/Camera/LODGroupManager.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Geometry/Culling.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class BaseRenderer;
class Camera;
class Shader;
struct SharedLightData;

// Bits of a cull request's flags.
enum CullFlags : uint32_t {
    kCullEvenWhenDisabled = 1 << 0,
    kCullUseOcclusion = 1 << 1,
    kCullShadowCasters = 1 << 2,
};

struct CullRequest {
    Camera* camera = nullptr;
    Shader* replacementShader = nullptr; // may be null
    ShaderTagID replacementTag = -1;
    uint32_t flags = 0;
};

// The five scene node lists, in their order.
enum SceneNodeListIndex : int32_t {
    kStaticSceneNodes = 0,
    kDynamicSceneNodes = 1,
    kGlobalIntermediateNodes = 2,
    kCameraIntermediateNodes = 3,
    kTreeSceneNodes = 4,
    kSceneNodeListCount = 5,
};

struct SceneNodeList {
    const SceneNode* nodes = nullptr;
    const AABB* bounds = nullptr;
    size_t count = 0;
};

// The visible node indices of one list (positions in that list).
struct VisibleIndexList {
    dynamic_array<int32_t> indices{kMemTempJobAlloc};
    size_t count = 0;
};

// Drops further nodes from a scene-culling job's result: the node list, and the visible indices the job
// found; returns how many of them stay (kept in place, in order).
using CustomCullFunction = size_t (*)(void* userData, const SceneNodeList& list, int32_t* visible, size_t count);

constexpr int32_t kMaxCullingPlanes = 10;

struct CullingParameters {
    bool orthographic = false;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;
    float orthographicSize = 5.0f;
    int32_t pixelHeight = 0;
    Plane planes[kMaxCullingPlanes];
    int32_t planeCount = 0;
    uint32_t cullingMask = 0xFFFFFFFFu;
    float layerFarDistances[32] = {};
    // 0 none, 1 planar (distance along the view axis), 2 spherical (distance to the camera).
    int32_t layerCullMode = 0;
    PackedPlanes4 packedPlanes[(kMaxCullingPlanes + 3) / 4] = {};
    int32_t packedPlaneCount = 0;
    Matrix4x4f worldToClip;
    Vector3f lodPosition{0.0f, 0.0f, 0.0f};
    // The camera's forward axis, for planar layer distances.
    Vector3f forward{0.0f, 0.0f, 1.0f};
    SceneNodeList sceneNodes[kSceneNodeListCount];
    const LODGroupResults* lodResults = nullptr;
    size_t lodResultCount = 0;
    bool forwardPath = false;
    bool cullShadowCasters = false;
    int32_t renderingPath = 1;
    int32_t cameraType = 1;
    VisibleIndexList* visibleLists = nullptr;
    CustomCullFunction customCull = nullptr;
    void* customCullUserData = nullptr;
};

// One visible renderer as the render loops draw it.
struct VisibleNode {
    Matrix4x4f worldMatrix;
    AABB worldBounds;
    AABB localBounds;
    int32_t transformType = 0; // bit 2 mirrored
    BaseRenderer* renderer = nullptr;
    float lodFade = 0.0f;
};

// One light of the active-light list.
struct ActiveLight {
    const void* light = nullptr; // the lighting system's light
    int32_t lightType = 1;       // 0 spot, 1 directional, 2 point, 3 area
    int32_t shadowType = 0;      // 0 none
    bool visible = false;
    // Set by the light culling: its shadows can reach the visible receivers / it lights visible geometry.
    bool shadowsReachReceivers = false;
    bool lightsVisibleGeometry = false;
    int32_t shadowedLightIndex = -1; // the record of ShadowedLightRecord, -1 none
    // What the deferred light passes read: the light's data (null: the light is skipped), its culling
    // mask, lightmap mode (2 area or other lightmapped, 1 lightmapped mixed, 0 realtime), whether its
    // volume crosses the near and the far plane, and its screen rectangle in viewport coordinates.
    const SharedLightData* data = nullptr;
    uint32_t cullingMask = 0xFFFFFFFFu;
    int32_t lightmapMode = 0;
    bool intersectsNear = false;
    bool intersectsFar = false;
    Rectf screenRect{0.0f, 0.0f, 1.0f, 1.0f};
};

// The light culling's output; without lights it stays empty.
struct ActiveLights {
    dynamic_array<ActiveLight> lights{kMemTempJobAlloc};
    size_t directionalCount = 0;
    size_t visibleSpotCount = 0;
    size_t visiblePointCount = 0;
    size_t offScreenSpotCount = 0;
    size_t offScreenPointCount = 0;
    bool hasMainLight = false;
    bool hasDirectionalShadows = false;
    size_t GetCount() const {
        return directionalCount + visibleSpotCount + visiblePointCount + offScreenSpotCount + offScreenPointCount;
    }
    void Clear() {
        lights.clear();
        directionalCount = visibleSpotCount = visiblePointCount = offScreenSpotCount = offScreenPointCount = 0;
        hasMainLight = hasDirectionalShadows = false;
    }
};

// A light that gets shadows: its position in the active-light list and its caster culling.
struct ShadowedLightRecord {
    size_t activeLightIndex = 0;
    JobFence casterFence;
};

constexpr int32_t kRendererTypeCount = 11;

struct CullResults {
    CullResults();
    ~CullResults();
    CullResults(const CullResults&) = delete;
    CullResults& operator=(const CullResults&) = delete;

    // Waits for the occlusion, light and shadow-caster fences and each shadowed light's fence.
    void WaitForJobs();

    JobFence occlusionFence;
    JobFence sceneCullingFence;
    VisibleIndexList visibleLists[kSceneNodeListCount];
    bool useOcclusion = false;
    JobFence visibleNodeFence;
    dynamic_array<VisibleNode> visibleNodes{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> willRenderObjectRenderers{kMemTempJobAlloc};
    dynamic_array<BaseRenderer*> rendererTypeLists[kRendererTypeCount];
    ActiveLights activeLights;
    dynamic_array<ShadowedLightRecord> shadowedLights{kMemTempJobAlloc};
    JobFence lightFence;
    CullingParameters parameters;
    dynamic_array<LODGroupResults> lodResults{kMemTempJobAlloc};
    // Allocated when shadow casters are culled; the render loop's shadow-receiver region.
    void* shadowCullData = nullptr;
    Shader* replacementShader = nullptr;
    ShaderTagID replacementTag = -1;
    bool valid = false;

    // Where each list's visible nodes start in visibleNodes.
    size_t GetListOffset(int32_t list) const;

    // Scratch of the scene-culling jobs (one task per job range).
    struct SceneCullingTask {
        int32_t list;
        size_t start;
        size_t length;
        size_t found;
    };
    dynamic_array<SceneCullingTask> sceneCullingTasks{kMemTempJobAlloc};
};

// Schedules the scene culling of the five node lists into the parameters' visible index lists; the fence
// goes to the results. Each job tests renderer, layer mask, planes, layer distance and LOD.
void ScheduleSceneCulling(CullingParameters& parameters, CullResults& results);
// Whether a node passes the scene-culling tests (the test a culling job applies to each node).
bool IsSceneNodeVisible(const CullingParameters& parameters, const SceneNode& node, const AABB& bounds);

// The visible-node job (userData: the CullResults): sizes and fills the visible nodes from the visible
// index lists over sub-jobs of at least 500 indices, and collects the renderers that want callbacks.
void BuildVisibleNodesJob(void* userData);

// Appends a shadowed-light record for each active light in [first, end) whose shadows matter.
void AssignShadowCasterLightRecords(ActiveLights& lights, dynamic_array<ShadowedLightRecord>& records, size_t first,
                                    size_t end);
