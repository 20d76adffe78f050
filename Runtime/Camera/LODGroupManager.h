#pragma once

// The level-of-detail groups of the scene and, per culling camera, which level of each group is shown
// and how far a cross-fade between two levels has gone. Group 0 is an empty group that stands for "no
// group". Main thread only; culling jobs read a camera's evaluated masks and fades while the main thread
// waits for them.

#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

constexpr int32_t kMaximumLODLevels = 8;

// Fade settings of a level, stored as the bits of a float word: a positive float is the width of the
// cross-fade zone, -0.0 fades by position inside the level, these two patterns animate.
enum : uint32_t {
    kLODFadeNone = 0x00000000u,
    kLODFadePercentage = 0x80000000u,
    kLODFadeAnimatedToDetailed = 0x80000001u,
    kLODFadeAnimatedBoth = 0x80000003u,
};

struct LODGroupRecord {
    Vector3f worldReferencePoint{0.0f, 0.0f, 0.0f};
    float startDistance = 0.0f;
    float cullDistance = 0.0f;
    int32_t levelCount = 0; // at most 8
    float levelEndDistances[kMaximumLODLevels] = {};
    uint32_t levelFades[kMaximumLODLevels] = {};
    int32_t forcedLevelMask = 0; // 0: not forced
};

struct LODCameraData {
    int32_t cameraID = 0;
    double lastUpdateTime = 0.0;
    dynamic_array<uint8_t> masks{kMemRenderer};
    dynamic_array<float> fades{kMemRenderer};
};

// What a camera's LOD choice depends on.
struct LODParameters {
    bool orthographic = false;
    Vector3f cameraPosition{0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f; // degrees
    float orthographicSize = 5.0f;
};

// The evaluated masks and fades of one manager's groups for one camera; both arrays hold `count` values.
// Valid until the manager's next evaluation or change.
struct LODGroupResults {
    const uint8_t* masks = nullptr;
    const float* fades = nullptr;
    size_t count = 0;
};

class LODGroupManager {
public:
    LODGroupManager();
    ~LODGroupManager();
    LODGroupManager(const LODGroupManager&) = delete;
    LODGroupManager& operator=(const LODGroupManager&) = delete;

    // Finds or creates the camera's data, updates it when more than 1 ms of real time passed since its
    // last update, and answers it.
    LODGroupResults Evaluate(const LODParameters& parameters, int32_t cameraID, float timeStep, double realTime);
    // Drops the data of cameras not evaluated for more than fadeTime seconds (order not kept).
    void ExpireCameras(double realTime);
    void RemoveCamera(int32_t cameraID);

    // The renderer's fade for its group and level mask (0 outside any group).
    static float ComputeLODFade(uint32_t groupIndex, uint32_t rendererMask, const LODGroupResults& results);

    // Adds a group; its index.
    uint32_t AddGroup(const LODGroupRecord& record);
    LODGroupRecord& GetGroup(uint32_t index) { return m_Groups[index]; }
    size_t GetGroupCount() const { return m_Groups.size(); }
    size_t GetCameraDataCount() const { return m_CameraData.size(); }
    const LODCameraData* FindCameraData(int32_t cameraID) const;

    int32_t GetIndex() const { return m_Index; }
    float GetLODBias() const { return m_LODBias; }
    void SetLODBias(float bias) { m_LODBias = bias; }
    int32_t GetMaximumLODLevel() const { return m_MaximumLODLevel; }
    void SetMaximumLODLevel(int32_t level) { m_MaximumLODLevel = level; }
    float GetFadeTime() const { return m_FadeTime; }
    void SetFadeTime(float seconds) { m_FadeTime = seconds; }

private:
    void UpdateCamera(LODCameraData& data, const LODParameters& parameters, float timeStep);

    int32_t m_Index = 0;
    dynamic_array<LODGroupRecord> m_Groups{kMemRenderer};
    float m_LODBias = 1.0f;
    int32_t m_MaximumLODLevel = 0;
    float m_FadeTime = 0.5f;
    dynamic_array<LODCameraData*> m_CameraData{kMemRenderer};
};

// The global manager (index 0); made at start-up, and on first use should it be missing.
LODGroupManager& GetLODGroupManager();

// What a renderer's scene node stores of its LOD group: the group's index in its manager and the
// renderer's level mask (bit i set when level i lists the renderer). A LOD-group component keeps the
// level lists; this is the least the renderers and culling need of it.
class LODGroup {
public:
    struct RendererLODInfo {
        uint32_t groupIndex = 0;
        uint32_t levelMask = 0;
    };
    explicit LODGroup(uint32_t groupIndex) : m_GroupIndex(groupIndex) {}

    // Adds the renderer's instance identifier to a level's list.
    void AddRenderer(int32_t level, int32_t rendererInstanceID);
    static RendererLODInfo GetRendererLODInfo(const LODGroup& group, int32_t rendererInstanceID);
    // Removes the renderer from the group's renderer list by moving the last entry into its place.
    static void RemoveRenderer(LODGroup& group, int32_t rendererInstanceID);

    uint32_t GetGroupIndex() const { return m_GroupIndex; }
    const dynamic_array<int32_t>& GetRenderers() const { return m_Renderers; }

private:
    uint32_t m_GroupIndex;
    // Each renderer with its level bit set.
    dynamic_array<int32_t> m_Renderers{kMemRenderer};
    dynamic_array<uint32_t> m_RendererMasks{kMemRenderer};
};
