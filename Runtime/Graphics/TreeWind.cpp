#include "Runtime/Graphics/TreeWind.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/MemoryPool.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

ListElement& ZoneList() {
    static ListElement head;
    if (!head.IsInList()) {
        head.MakeEmptyHead();
    }
    return head;
}

Vector3f SafeNormalize(const Vector3f& v) {
    const float length = Magnitude(v);
    return length > 0.0f ? v / length : Vector3f(0, 0, 0);
}

float Smoothstep(float u) {
    return u * u * (3.0f - 2.0f * u);
}

float Clamp01(double value) {
    return float(std::clamp(value, 0.0, 1.0));
}

float Lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

float Sigmoid(double g) {
    return float(1.0 / (1.0 + std::exp(6.0 - 12.0 * g)));
}

// xorshift128 state: seed 0 expanded by s(i+1) = s(i) x 1812433253 + 1.
uint32_t gRandom[4];
bool gRandomReady = false;

TreeWindRegistry* gRegistry = nullptr;
MemoryPool* gLocalWindPool = nullptr;
TreeWindShaderProperties gProperties;

const char* const kOutputNames[kWindOutputCount] = {
    "_ST_WindVector",      "_ST_WindGlobal",       "_ST_WindBranch",           "_ST_WindBranchTwitch",
    "_ST_WindBranchWhip",  "_ST_WindBranchAnchor", "_ST_WindBranchAdherences", "_ST_WindTurbulences",
    "_ST_WindLeaf1Ripple", "_ST_WindLeaf1Tumble",  "_ST_WindLeaf1Twitch",      "_ST_WindLeaf2Ripple",
    "_ST_WindLeaf2Tumble", "_ST_WindLeaf2Twitch",  "_ST_WindFrondRipple",      "_ST_WindAnimation",
};

void EnsureRegistry() {
    if (gRegistry == nullptr) {
        gLocalWindPool = new (ENGINE_MALLOC(kMemTerrain, sizeof(MemoryPool)))
            MemoryPool(false, "SpeedTreeLocalWind", int(sizeof(TreeWindRegistry::LocalWind)), 16 * 1024, kMemTerrain);
        gRegistry = new (ENGINE_MALLOC(kMemTerrain, sizeof(TreeWindRegistry))) TreeWindRegistry();
    }
}

int32_t LayoutHash(const TreeWindShaderProperties& properties, int32_t vectors, const int32_t* which) {
    ShaderPropertySheet sheet(kMemTerrain);
    sheet.SetFloat(properties.windEnabled, 0, 0.0f);
    for (int32_t i = 0; i < vectors; ++i) {
        sheet.SetVector(properties.outputs[which[i]], Vector4f(0, 0, 0, 0), 0);
    }
    sheet.UpdateHash();
    return sheet.GetHash();
}

void StartTreeWind(void*) {
    gProperties.windEnabled = FastPropertyName("_WindEnabled");
    for (int32_t i = 0; i < kWindOutputCount; ++i) {
        gProperties.outputs[i] = FastPropertyName(kOutputNames[i]);
    }
    int32_t full[kWindFrondRipple + 1];
    for (int32_t i = 0; i <= kWindFrondRipple; ++i) {
        full[i] = i;
    }
    const int32_t reduced[3] = {kWindVector, kWindGlobal, kWindBranchAdherences};
    gProperties.fullLayoutHash = LayoutHash(gProperties, kWindFrondRipple + 1, full);
    gProperties.reducedLayoutHash = LayoutHash(gProperties, 3, reduced);
    EnsureRegistry();
    PlayerGraphicsHooks graphics = GetPlayerGraphicsHooks();
    graphics.updateTreeWind = &TreeWind::UpdateAll;
    SetPlayerGraphicsHooks(graphics);
}

// The frame hook stays: static initialisers run once per process, so a later start-up in the same
// process makes the registry again at its first wind step.
void StopTreeWind(void*) {
    if (gRegistry != nullptr) {
        gRegistry->~TreeWindRegistry();
        ENGINE_FREE(kMemTerrain, gRegistry);
        gRegistry = nullptr;
        gLocalWindPool->~MemoryPool();
        ENGINE_FREE(kMemTerrain, gLocalWindPool);
        gLocalWindPool = nullptr;
    }
}

const StaticInitCallbackRegistrar gTreeWind(&StartTreeWind, &StopTreeWind);

} // namespace

extern "C" const int VesprinTreeWindRegistration = 0;

// --- Wind zones

ListElement& WindZones::GetList() {
    return ZoneList();
}

void WindZones::Add(WindZone& zone) {
    zone.InsertAfter(ZoneList());
}

void WindZones::Remove(WindZone& zone) {
    zone.RemoveFromList();
}

Vector3f WindZones::SumWind(const AABB& bounds, int32_t mode) {
    Vector3f sum(0, 0, 0);
    ListElement& head = ZoneList();
    for (ListElement* at = head.GetNext(); at != &head; at = at->GetNext()) {
        const WindZone& zone = static_cast<const WindZone&>(*at);
        if (zone.mode != mode) {
            continue;
        }
        Vector3f direction;
        if (mode == kWindZoneSpherical) {
            const Vector3f position =
                zone.transform != nullptr ? zone.transform->ComputeWorldPosition() : Vector3f(0, 0, 0);
            const float radiusSquared = zone.radius * zone.radius;
            if (!(1.0f - SqrDistanceToBox(position, bounds) / radiusSquared > 0.0f)) {
                continue;
            }
            const Vector3f target(bounds.m_Center.x, bounds.m_Center.y + bounds.m_Extent.y * 0.5f, bounds.m_Center.z);
            direction = SafeNormalize(target - position);
        } else {
            const Vector3f forward(0, 0, 1);
            direction =
                SafeNormalize(zone.transform != nullptr ? zone.transform->TransformDirection(forward) : forward);
        }
        sum = sum + direction * zone.strength;
    }
    return sum;
}

// --- Random

void ResetWindRandom() {
    uint32_t s = 0;
    for (uint32_t& word : gRandom) {
        word = s;
        s = s * 1812433253u + 1u;
    }
    gRandomReady = true;
}

float DrawWindRandom() {
    if (!gRandomReady) {
        ResetWindRandom();
    }
    uint32_t t = gRandom[0] ^ (gRandom[0] << 11);
    gRandom[0] = gRandom[1];
    gRandom[1] = gRandom[2];
    gRandom[2] = gRandom[3];
    gRandom[3] = gRandom[3] ^ (gRandom[3] >> 19) ^ (t ^ (t >> 8));
    return float(gRandom[3] & 0x7FFFFF) / 8388607.0f;
}

// --- One wind

TreeWind::TreeWind(const TreeWindParameters* parameters) : m_Parameters(parameters) {
    ResetOutput();
}

const TreeWindParameters& TreeWind::Parameters() const {
    static const TreeWindParameters kCalm;
    return m_Parameters != nullptr ? *m_Parameters : kCalm;
}

void TreeWind::ResetOutput() {
    for (Vector4f& value : m_Output) {
        value = Vector4f(0, 0, 0, 0);
    }
    // The unit scales a shader multiplies by.
    m_Output[kWindBranchAnchor] = Vector4f(0, 1, 0, 1);
    m_Output[kWindAnimation] = Vector4f(1, 1, 0, 0);
}

void TreeWind::SetDirectionAndStrength(const Vector3f& direction, float strength) {
    const TreeWindParameters& p = Parameters();
    const double start = std::max(m_LastUpdate, 0.0);
    if (direction != m_DirectionTarget) {
        m_DirectionStartValue = m_Direction;
        m_DirectionStart = start;
        m_DirectionMid = SafeNormalize((m_Direction + direction) * 0.5f);
        m_DirectionTarget = direction;
        const float l = 1.0f - (Dot(m_Direction, direction) + 1.0f) * 0.5f;
        m_DirectionEnd = start + double(p.directionResponse * (l + 0.5f * (1.0f - l)));
    }
    if (strength != m_StrengthTarget) {
        m_StrengthStartValue = m_Strength;
        m_StrengthStart = start;
        const float f = std::fabs(strength - m_Strength);
        m_StrengthEnd = start + double(p.strengthResponse * (f + 0.5f * (1.0f - f)));
        m_StrengthTarget = strength;
    }
}

void TreeWind::UpdateGust(double t, double dt) {
    const TreeWindParameters& p = Parameters();
    const bool rising = t < m_GustRiseEnd;
    const bool falling = t >= m_GustFallStart && m_GustEnd > m_GustFallStart && t < m_GustEnd;
    if (!rising && !falling) {
        const float r = DrawWindRandom();
        if ((1.0 - r) * dt < double(p.gustFrequency) * dt * 0.01) {
            m_GustStart = t;
            m_GustStartStrength = m_Gust;
            m_GustTarget = std::min(Lerp(p.gustStrengthMin, p.gustStrengthMax, DrawWindRandom()), 1.0f - m_Strength);
            const float a = std::fabs(m_GustTarget - m_Strength);
            const float q = p.strengthResponse;
            const float duration = q * a + q * 0.5f * (1.0f - a);
            const float riseOrFall = m_GustTarget > m_Gust ? p.gustRise : p.gustFall;
            m_GustRiseEnd = t + double(riseOrFall * Lerp(duration, 2.0f * duration, DrawWindRandom()));
            m_GustFallStart = m_GustRiseEnd + double(Lerp(p.gustDurationMin, p.gustDurationMax, DrawWindRandom()));
            m_GustEnd = m_GustFallStart + double(p.gustFall * Lerp(2.0f * duration, 3.0f * duration, DrawWindRandom()));
        }
    }
    if (t < m_GustRiseEnd && m_GustRiseEnd > m_GustStart) {
        const double g = (t - m_GustStart) / (m_GustRiseEnd - m_GustStart);
        m_Gust = Lerp(m_GustStartStrength, m_GustTarget, Sigmoid(g));
    } else if (t >= m_GustFallStart && m_GustEnd > m_GustFallStart) {
        double g = std::min((t - m_GustFallStart) / (m_GustEnd - m_GustFallStart), 1.0);
        g = g / 2.0 + double(Sigmoid(g)) / 2.0;
        m_Gust = m_GustTarget * float(1.0 - g);
    }
    m_Gust = std::clamp(m_Gust, 0.0f, 1.0f);
}

void TreeWind::Advance(bool enabled, double time) {
    const double dt = m_LastUpdate < 0.0 ? 0.0 : time - m_LastUpdate;
    m_LastUpdate = time;
    if (!enabled) {
        ResetOutput();
        return;
    }
    const TreeWindParameters& p = Parameters();
    if (m_Gusting) {
        UpdateGust(time, dt);
    }
    // Direction: eased through the mid-point.
    {
        const double span = m_DirectionEnd - m_DirectionStart;
        const float u = span == 0.0 ? 1.0f : Clamp01((time - m_DirectionStart) / span);
        const float v = u * 0.5f + Smoothstep(u) * 0.5f;
        const Vector3f d = v < 0.5f ? m_DirectionStartValue + (m_DirectionMid - m_DirectionStartValue) * (2.0f * v)
                                    : m_DirectionMid + (m_DirectionTarget - m_DirectionMid) * (2.0f * (v - 0.5f));
        m_Direction = SafeNormalize(d);
    }
    {
        const double span = m_StrengthEnd - m_StrengthStart;
        const float u = span == 0.0 ? 0.0f : Clamp01((time - m_StrengthStart) / span);
        m_Strength = m_StrengthStartValue + (m_StrengthTarget - m_StrengthStartValue) * Smoothstep(u);
    }
    const float w = std::clamp(m_Strength + m_Gust, 0.0f, 1.0f);
    m_GlobalOffset[0] += float(dt) * p.globalSpeed * m_Direction.x * w;
    m_GlobalOffset[1] += float(dt) * p.globalSpeed * m_Direction.y * w;

    int32_t i = std::clamp(int32_t(std::floor(9.0f * w)), 0, 9);
    int32_t j = i + 1;
    float fraction = 9.0f * w - float(i);
    if (i >= 9 || j > 9) {
        i = j = 9;
        fraction = 0.0f;
    }
    auto sample = [&](const float table[10]) { return Lerp(table[i], table[j], fraction); };
    for (int32_t k = 0; k < 10; ++k) {
        m_OscillatorIncrement[k] = float(dt) * sample(p.oscillators[k]);
        m_OscillatorPhase[k] += m_OscillatorIncrement[k];
    }
    auto frequency = [&](int32_t curve) {
        const float value = sample(p.frequencyCurves[curve]);
        return value < 1.1920929e-7f ? 0.0f : 10.0f * p.frequencyScale / value;
    };
    const Vector3f anchorDirection(m_Direction.x, m_Direction.y + p.anchorOffset, m_Direction.z);
    const Vector3f anchor =
        p.anchorPosition + SafeNormalize(anchorDirection) * (p.anchorDistance * p.anchorDistanceScale);
    const Vector3f anchorUnit = SafeNormalize(anchor);

    m_Output[kWindVector] = Vector4f(m_Direction.x, m_Direction.y, m_Direction.z, w);
    m_Output[kWindGlobal] = Vector4f(m_GlobalOffset[0], m_GlobalOffset[1], w, frequency(0));
    m_Output[kWindBranch] = Vector4f(m_OscillatorPhase[0], m_OscillatorPhase[1], w, frequency(1));
    m_Output[kWindBranchTwitch] = Vector4f(m_OscillatorPhase[2], w, 0, 0);
    m_Output[kWindBranchWhip] = Vector4f(m_OscillatorPhase[3], w, 0, 0);
    m_Output[kWindBranchAnchor] = Vector4f(anchorUnit.x, anchorUnit.y, anchorUnit.z, Magnitude(anchor));
    m_Output[kWindBranchAdherences] = Vector4f(w, w, 0, 0);
    m_Output[kWindTurbulences] = Vector4f(m_OscillatorPhase[4], w, 0, 0);
    m_Output[kWindLeaf1Ripple] = Vector4f(m_OscillatorPhase[5], w, 0, 0);
    m_Output[kWindLeaf1Tumble] = Vector4f(m_OscillatorPhase[6], w, 0, 0);
    m_Output[kWindLeaf1Twitch] = Vector4f(m_OscillatorPhase[7], w, 0, 0);
    m_Output[kWindLeaf2Ripple] = Vector4f(m_OscillatorPhase[8], w, 0, 0);
    m_Output[kWindLeaf2Tumble] = Vector4f(m_OscillatorPhase[9], w, 0, 0);
    m_Output[kWindLeaf2Twitch] = Vector4f(m_OscillatorIncrement[9], w, 0, 0);
    m_Output[kWindFrondRipple] = Vector4f(m_OscillatorIncrement[0], w, 0, 0);
    m_Output[kWindAnimation] = Vector4f(1, 1, w, 0);
}

void TreeWind::UpdateAll(double time) {
    EnsureRegistry();
    gRegistry->UpdateAll(time);
}

// --- Registry

int32_t TreeWindRegistry::AddTreeWind(const TreeWindParameters* parameters) {
    m_TreeWinds.push_back(Entry{TreeWind(parameters), false});
    return int32_t(m_TreeWinds.size()) - 1;
}

TreeWindRegistry::LocalWind* TreeWindRegistry::AddLocalWind(const TreeWindParameters* parameters, const AABB& bounds) {
    void* block =
        gLocalWindPool != nullptr ? gLocalWindPool->Allocate() : ENGINE_MALLOC(kMemTerrain, sizeof(LocalWind));
    auto* wind = new (block) LocalWind{TreeWind(parameters), bounds, false};
    m_LocalWinds.push_back(wind);
    return wind;
}

void TreeWindRegistry::RemoveLocalWind(LocalWind* wind) {
    auto found = std::find(m_LocalWinds.begin(), m_LocalWinds.end(), wind);
    if (found == m_LocalWinds.end()) {
        return;
    }
    std::copy(found + 1, m_LocalWinds.end(), found);
    m_LocalWinds.pop_back();
    wind->~LocalWind();
    if (gLocalWindPool != nullptr) {
        gLocalWindPool->Deallocate(wind);
    } else {
        ENGINE_FREE(kMemTerrain, wind);
    }
}

void TreeWindRegistry::Clear() {
    while (!m_LocalWinds.empty()) {
        RemoveLocalWind(m_LocalWinds.back());
    }
    m_TreeWinds.clear();
}

void TreeWindRegistry::UpdateAll(double time) {
    if (m_DirectionalStamp != time) {
        m_DirectionalWind = WindZones::SumWind(AABB(), kWindZoneDirectional);
        m_DirectionalStamp = time;
    }
    auto step = [time](TreeWind& wind, const Vector3f& vector) {
        const float length = Magnitude(vector);
        if (length <= 1e-6f) {
            wind.SetDirectionAndStrength(wind.GetTargetDirection(), 0.0f);
        } else {
            wind.SetDirectionAndStrength(vector / length, length);
        }
        wind.Advance(wind.enabled, time);
    };
    for (Entry& entry : m_TreeWinds) {
        if (entry.used) {
            step(entry.wind, m_DirectionalWind);
            entry.used = false;
        } else {
            entry.wind.SetTime(time);
        }
    }
    for (LocalWind* local : m_LocalWinds) {
        if (local->used) {
            step(local->wind, m_DirectionalWind + WindZones::SumWind(local->bounds, kWindZoneSpherical));
            local->used = false;
        }
    }
    m_LastUpdate = time;
}

TreeWindRegistry* GetTreeWindRegistry() {
    return gRegistry;
}

const TreeWindShaderProperties& GetTreeWindShaderProperties() {
    return gProperties;
}
