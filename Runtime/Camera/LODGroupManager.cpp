#include "Runtime/Camera/LODGroupManager.h"

#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

namespace {

LODGroupManager* gManager = nullptr;

void InstallQualityTargets() {
    QualitySettingsTargets targets = GetQualitySettingsTargets();
    targets.setLODBias = [](float bias) { GetLODGroupManager().SetLODBias(bias); };
    targets.setMaximumLODLevel = [](int32_t level) { GetLODGroupManager().SetMaximumLODLevel(level); };
    SetQualitySettingsTargets(targets);
}

void CreateManager(void*) {
    if (gManager == nullptr) {
        void* memory = EngineAllocate(sizeof(LODGroupManager), kMemRenderer, 16, "", __LINE__);
        gManager = new (memory) LODGroupManager();
        InstallQualityTargets();
    }
}

void DestroyManager(void*) {
    if (gManager != nullptr) {
        gManager->~LODGroupManager();
        EngineFree(gManager, kMemRenderer);
        gManager = nullptr;
    }
}

const StaticInitCallbackRegistrar gRegistrar(&CreateManager, &DestroyManager);

bool IsAnimated(uint32_t fade) {
    return fade == kLODFadeAnimatedToDetailed || fade == kLODFadeAnimatedBoth;
}

// The animated cross-fade towards `mask`, from the stored state of the group: a switch from the next
// more detailed level starts both at fade 1 (only for the both-ways pattern) and falls, a switch from the
// next coarser level starts both at 0 and rises; a finished or unknown state leaves the chosen level alone.
void AnimateFade(uint32_t setting, uint32_t mask, float step, uint8_t& storedMask, float& storedFade) {
    const uint32_t stored = storedMask;
    const uint32_t detailed = mask >> 1;
    const uint32_t coarser = mask << 1;
    uint32_t result = mask;
    float fade = 0.0f;
    if (detailed != 0 && stored == detailed && setting == kLODFadeAnimatedBoth) {
        result = mask | detailed;
        fade = 1.0f;
    } else if (stored == coarser) {
        result = mask | coarser;
    } else if (detailed != 0 && stored == (mask | detailed)) {
        fade = storedFade - step;
        result = fade > 0.0f ? stored : mask;
    } else if (stored == (mask | coarser)) {
        fade = storedFade + step;
        result = fade < 1.0f ? stored : mask;
    }
    if (result == mask) {
        fade = 0.0f;
    }
    storedMask = uint8_t(result);
    storedFade = fade;
}

} // namespace

LODGroupManager& GetLODGroupManager() {
    if (gManager == nullptr) {
        CreateManager(nullptr);
    }
    return *gManager;
}

LODGroupManager::LODGroupManager() {
    m_Groups.push_back(LODGroupRecord());
}

LODGroupManager::~LODGroupManager() {
    for (LODCameraData* data : m_CameraData) {
        data->~LODCameraData();
        EngineFree(data, kMemRenderer);
    }
}

uint32_t LODGroupManager::AddGroup(const LODGroupRecord& record) {
    m_Groups.push_back(record);
    for (LODCameraData* data : m_CameraData) {
        data->masks.push_back(0);
        data->fades.push_back(0.0f);
    }
    return uint32_t(m_Groups.size() - 1);
}

const LODCameraData* LODGroupManager::FindCameraData(int32_t cameraID) const {
    for (const LODCameraData* data : m_CameraData) {
        if (data->cameraID == cameraID) {
            return data;
        }
    }
    return nullptr;
}

LODGroupResults LODGroupManager::Evaluate(const LODParameters& parameters, int32_t cameraID, float timeStep,
                                          double realTime) {
    LODCameraData* data = const_cast<LODCameraData*>(FindCameraData(cameraID));
    bool update = false;
    if (data == nullptr) {
        void* memory = EngineAllocate(sizeof(LODCameraData), kMemRenderer, 16, "", __LINE__);
        data = new (memory) LODCameraData();
        data->cameraID = cameraID;
        m_CameraData.push_back(data);
        update = true;
    }
    if (data->masks.size() != m_Groups.size()) {
        data->masks.resize_initialized(m_Groups.size(), 0);
        data->fades.resize_initialized(m_Groups.size(), 0.0f);
        update = true;
    }
    if (update || realTime - data->lastUpdateTime > 0.001) {
        UpdateCamera(*data, parameters, timeStep);
        data->lastUpdateTime = realTime;
    }
    return {data->masks.data(), data->fades.data(), data->masks.size()};
}

void LODGroupManager::UpdateCamera(LODCameraData& data, const LODParameters& parameters, float timeStep) {
    const float size = parameters.orthographic ? parameters.orthographicSize
                                               : std::tan(parameters.fieldOfView * 0.5f * 3.14159265358979f / 180.0f);
    const float scale = 2.0f * size / m_LODBias;
    const int32_t maximum = m_MaximumLODLevel;
    const uint32_t firstMask = maximum >= 8 ? 128u : (1u << std::max(maximum, 0));
    const float step = m_FadeTime > 0.0f ? timeStep / m_FadeTime : 1.0f;
    data.masks[0] = 0;
    data.fades[0] = 0.0f;
    for (size_t g = 1; g < m_Groups.size(); ++g) {
        const LODGroupRecord& group = m_Groups[g];
        uint8_t& storedMask = data.masks[g];
        float& storedFade = data.fades[g];
        if (group.forcedLevelMask != 0) {
            storedMask = uint8_t(group.forcedLevelMask);
            storedFade = 0.0f;
            continue;
        }
        const float metric =
            parameters.orthographic ? scale : scale * Magnitude(parameters.cameraPosition - group.worldReferencePoint);
        const int32_t count = std::min(group.levelCount, kMaximumLODLevels);
        if (count <= maximum || group.cullDistance <= metric) {
            if (count > 0 && IsAnimated(group.levelFades[count - 1])) {
                AnimateFade(group.levelFades[count - 1], 1u << count, step, storedMask, storedFade);
            } else {
                storedMask = 0;
                storedFade = 0.0f;
            }
            continue;
        }
        int32_t level = std::max(maximum, 0);
        uint32_t mask = firstMask;
        while (level < count && !(group.levelEndDistances[level] > metric)) {
            ++level;
            mask <<= 1;
        }
        if (level >= count) {
            storedMask = 0;
            storedFade = 0.0f;
            continue;
        }
        const float end = group.levelEndDistances[level];
        const uint32_t setting = group.levelFades[level];
        const float width = std::bit_cast<float>(setting);
        if (IsAnimated(setting)) {
            AnimateFade(setting, mask, step, storedMask, storedFade);
        } else if (setting == kLODFadePercentage) {
            const float previous = level == 0 ? group.startDistance : group.levelEndDistances[level - 1];
            storedMask = uint8_t(mask);
            storedFade = end > previous ? (metric - previous) / (end - previous) : 0.0f;
        } else if (width > 0.0f && end - metric < width) {
            storedMask = uint8_t(mask | (mask << 1));
            storedFade = (end - metric) / width;
        } else {
            storedMask = uint8_t(mask);
            storedFade = 0.0f;
        }
    }
}

void LODGroupManager::ExpireCameras(double realTime) {
    for (size_t i = 0; i < m_CameraData.size();) {
        if (realTime - m_CameraData[i]->lastUpdateTime > double(m_FadeTime)) {
            m_CameraData[i]->~LODCameraData();
            EngineFree(m_CameraData[i], kMemRenderer);
            m_CameraData[i] = m_CameraData.back();
            m_CameraData.pop_back();
        } else {
            ++i;
        }
    }
}

void LODGroupManager::RemoveCamera(int32_t cameraID) {
    for (size_t i = 0; i < m_CameraData.size(); ++i) {
        if (m_CameraData[i]->cameraID == cameraID) {
            m_CameraData[i]->~LODCameraData();
            EngineFree(m_CameraData[i], kMemRenderer);
            m_CameraData[i] = m_CameraData.back();
            m_CameraData.pop_back();
            return;
        }
    }
}

float LODGroupManager::ComputeLODFade(uint32_t groupIndex, uint32_t rendererMask, const LODGroupResults& results) {
    if (rendererMask == 0 || groupIndex == 0 || groupIndex >= results.count) {
        return 0.0f;
    }
    const uint32_t active = results.masks[groupIndex];
    const float fade = results.fades[groupIndex];
    const int bits = std::popcount(active);
    if (bits == 1) {
        return fade >= 0.0f ? -fade : 0.0f;
    }
    if (bits != 2 || (rendererMask & active) == active) {
        return 0.0f;
    }
    const uint32_t lowest = active & (~active + 1u);
    const float value = (rendererMask & lowest) != 0 ? fade : 1.0f - fade;
    return value <= 0.5f ? std::clamp(value, 0.0001f, 0.4999f) : std::clamp(value, 0.5001f, 0.9999f);
}

void LODGroup::AddRenderer(int32_t level, int32_t rendererInstanceID) {
    const uint32_t bit = 1u << std::clamp(level, 0, kMaximumLODLevels - 1);
    for (size_t i = 0; i < m_Renderers.size(); ++i) {
        if (m_Renderers[i] == rendererInstanceID) {
            m_RendererMasks[i] |= bit;
            return;
        }
    }
    m_Renderers.push_back(rendererInstanceID);
    m_RendererMasks.push_back(bit);
}

LODGroup::RendererLODInfo LODGroup::GetRendererLODInfo(const LODGroup& group, int32_t rendererInstanceID) {
    RendererLODInfo info;
    info.groupIndex = group.m_GroupIndex;
    for (size_t i = 0; i < group.m_Renderers.size(); ++i) {
        if (group.m_Renderers[i] == rendererInstanceID) {
            info.levelMask |= group.m_RendererMasks[i];
        }
    }
    return info;
}

void LODGroup::RemoveRenderer(LODGroup& group, int32_t rendererInstanceID) {
    for (size_t i = 0; i < group.m_Renderers.size(); ++i) {
        if (group.m_Renderers[i] == rendererInstanceID) {
            group.m_Renderers[i] = group.m_Renderers.back();
            group.m_RendererMasks[i] = group.m_RendererMasks.back();
            group.m_Renderers.pop_back();
            group.m_RendererMasks.pop_back();
            return;
        }
    }
}
