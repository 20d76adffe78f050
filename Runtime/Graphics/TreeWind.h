#pragma once

// Wind for vegetation: wind zones summed into a wind vector, and the tree wind states advanced once per
// frame from it (direction and strength transitions, random gusts, oscillators) into the values of the
// tree shaders' wind properties. Nothing in this program registers zones or trees, so the per-frame step
// runs over empty collections; tests add their own. Main thread.

#include "Runtime/Geometry/AABB.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class Transform;

enum WindZoneMode : int32_t {
    kWindZoneDirectional = 0,
    kWindZoneSpherical = 1,
};

// A zone blowing along its transform's forward axis or outwards from its position. Linked into the
// process-wide list while it lives in it (WindZones::Add / Remove).
struct WindZone : ListElement {
    Transform* transform = nullptr; // may be null: at the origin, facing +z
    int32_t mode = kWindZoneDirectional;
    float radius = 20.0f;
    float strength = 1.0f;
};

namespace WindZones {
// The zone list's head (an empty ring when no zone is registered).
ListElement& GetList();
void Add(WindZone& zone);
void Remove(WindZone& zone);
// Sum of direction x strength over the zones of that mode affecting the box (no distance fall-off).
Vector3f SumWind(const AABB& bounds, int32_t mode);
} // namespace WindZones

// The constants a tree asset supplies; the defaults are a calm tree.
struct TreeWindParameters {
    float strengthResponse = 5.0f;  // seconds
    float directionResponse = 2.5f; // seconds
    float anchorOffset = 0.0f;
    float anchorDistanceScale = 1.0f;
    Vector3f anchorPosition = {0, 1, 0};
    float anchorDistance = 1.0f;
    float globalSpeed = 1.0f;
    float gustFrequency = 0.0f; // per 100 s of wind; 0: no gusts
    float gustStrengthMin = 0.5f;
    float gustStrengthMax = 1.0f;
    float gustDurationMin = 1.0f;
    float gustDurationMax = 4.0f;
    float gustRise = 0.25f;
    float gustFall = 0.5f;
    // Sampled by wind strength at ten points: the oscillator frequencies and two frequency curves.
    float oscillators[10][10] = {};
    float frequencyCurves[2][10] = {};
    float frequencyScale = 1.0f;
};

enum TreeWindOutput : int32_t {
    kWindVector = 0,
    kWindGlobal,
    kWindBranch,
    kWindBranchTwitch,
    kWindBranchWhip,
    kWindBranchAnchor,
    kWindBranchAdherences,
    kWindTurbulences,
    kWindLeaf1Ripple,
    kWindLeaf1Tumble,
    kWindLeaf1Twitch,
    kWindLeaf2Ripple,
    kWindLeaf2Tumble,
    kWindLeaf2Twitch,
    kWindFrondRipple,
    kWindAnimation,
    kWindOutputCount,
};

class TreeWind {
public:
    explicit TreeWind(const TreeWindParameters* parameters = nullptr);

    // The registry's per-frame step: advances every wind used since the last step.
    static void UpdateAll(double time);

    void SetDirectionAndStrength(const Vector3f& direction, float strength);
    void Advance(bool enabled, double time);
    // Records the time without advancing (winds not used this frame).
    void SetTime(double time) { m_LastUpdate = time; }

    const Vector4f& GetOutput(int32_t index) const { return m_Output[index]; }
    const Vector3f& GetDirection() const { return m_Direction; }
    const Vector3f& GetTargetDirection() const { return m_DirectionTarget; }
    float GetStrength() const { return m_Strength; }
    float GetGust() const { return m_Gust; }
    double GetLastUpdateTime() const { return m_LastUpdate; }
    bool enabled = true;

private:
    void UpdateGust(double time, double dt);
    void ResetOutput();
    const TreeWindParameters& Parameters() const;

    const TreeWindParameters* m_Parameters; // null: the calm defaults
    float m_Strength = 0.0f;
    Vector3f m_Direction = {1, 0, 0};
    double m_LastUpdate = -1.0;

    bool m_Gusting = true;
    float m_Gust = 0.0f;
    float m_GustTarget = 0.0f;
    double m_GustRiseEnd = -1.0;
    double m_GustFallStart = -1.0;
    double m_GustEnd = -1.0;
    double m_GustStart = -1.0;
    float m_GustStartStrength = 0.0f;

    float m_StrengthTarget = 0.0f;
    double m_StrengthStart = 0.0;
    double m_StrengthEnd = 0.0;
    float m_StrengthStartValue = 0.0f;

    Vector3f m_DirectionTarget = {1, 0, 0};
    Vector3f m_DirectionMid = {1, 0, 0};
    double m_DirectionStart = 0.0;
    double m_DirectionEnd = 0.0;
    Vector3f m_DirectionStartValue = {1, 0, 0};

    float m_GlobalOffset[2] = {};
    float m_OscillatorIncrement[10] = {};
    float m_OscillatorPhase[10] = {};
    Vector4f m_Output[kWindOutputCount];
};

// The process's winds: tree winds marked used by their renderers, and local winds (their own bounds add
// the spherical zones around them).
class TreeWindRegistry {
public:
    struct LocalWind {
        TreeWind wind;
        AABB bounds;
        bool used = false;
    };

    // Main thread; the winds stay owned by the registry until removed.
    int32_t AddTreeWind(const TreeWindParameters* parameters);
    TreeWind& GetTreeWind(int32_t index) { return m_TreeWinds[size_t(index)].wind; }
    void MarkTreeWindUsed(int32_t index) { m_TreeWinds[size_t(index)].used = true; }
    LocalWind* AddLocalWind(const TreeWindParameters* parameters, const AABB& bounds);
    void RemoveLocalWind(LocalWind* wind);
    void Clear();

    void UpdateAll(double time);
    const Vector3f& GetDirectionalWind() const { return m_DirectionalWind; }

    ~TreeWindRegistry() { Clear(); }

private:
    struct Entry {
        TreeWind wind;
        bool used = false;
    };
    dynamic_array<Entry> m_TreeWinds{kMemTerrain};
    dynamic_array<LocalWind*> m_LocalWinds{kMemTerrain};
    Vector3f m_DirectionalWind = {0, 0, 0};
    double m_DirectionalStamp = -1.0;
    double m_LastUpdate = -1.0;
};

// Made at start-up (and again by the first wind step of a later start-up), freed at shutdown; null outside.
TreeWindRegistry* GetTreeWindRegistry();

// The wind shader properties and the two sheet layouts' hashes, resolved at start-up.
struct TreeWindShaderProperties {
    FastPropertyName outputs[kWindOutputCount];
    FastPropertyName windEnabled;
    int32_t fullLayoutHash = 0;
    int32_t reducedLayoutHash = 0;
};
const TreeWindShaderProperties& GetTreeWindShaderProperties();

// The gust generator: xorshift128 from the state (0, 1, 0x6C078966, 0x714ACB3F); a draw in [0, 1].
float DrawWindRandom();
void ResetWindRandom();
