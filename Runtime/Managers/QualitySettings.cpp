#include "Runtime/Managers/QualitySettings.h"

#include "Platform/Shell/DeviceServices.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include <algorithm>

namespace {

// Field flag of every stored quality value.
constexpr uint32_t kQualityField = 0x800;

QualitySettingsTargets gTargets = {};

constexpr const char* kLevelNames[QualitySettings::kDefaultLevelCount] = {"Fastest", "Fast",      "Simple",
                                                                          "Good",    "Beautiful", "Fantastic"};

int32_t ClampInt(int32_t value, int32_t low, int32_t high) {
    return std::min(std::max(value, low), high);
}

// 1, 2 or 4: 3 falls back to 2.
int32_t ClampPowerOfTwoUpTo4(int32_t value) {
    value = ClampInt(value, 1, 4);
    return value == 3 ? 2 : value;
}

} // namespace

void SetQualitySettingsTargets(const QualitySettingsTargets& targets) {
    gTargets = targets;
}

const QualitySettingsTargets& GetQualitySettingsTargets() {
    return gTargets;
}

template <class TransferFunction>
void QualitySetting::Transfer(TransferFunction& transfer) {
    transfer.SetVersion(2);
    transfer.Transfer(name, "name", kQualityField);
    transfer.Transfer(pixelLightCount, "pixelLightCount", kQualityField);
    transfer.Transfer(shadows, "shadows", kQualityField);
    transfer.Transfer(shadowResolution, "shadowResolution", kQualityField);
    transfer.Transfer(shadowProjection, "shadowProjection", kQualityField);
    transfer.Transfer(shadowCascades, "shadowCascades", kQualityField);
    transfer.Transfer(shadowDistance, "shadowDistance", kQualityField);
    transfer.Transfer(shadowNearPlaneOffset, "shadowNearPlaneOffset", kQualityField);
    transfer.Transfer(shadowCascade2Split, "shadowCascade2Split", kQualityField);
    transfer.Transfer(shadowCascade4Split, "shadowCascade4Split", kQualityField);
    transfer.Transfer(blendWeights, "blendWeights", kQualityField);
    transfer.Transfer(textureQuality, "textureQuality", kQualityField);
    transfer.Transfer(anisotropicTextures, "anisotropicTextures", kQualityField);
    transfer.Transfer(antiAliasing, "antiAliasing", kQualityField);
    transfer.Transfer(softParticles, "softParticles", kQualityField);
    transfer.Transfer(softVegetation, "softVegetation", kQualityField | 0x1);
    transfer.Transfer(realtimeReflectionProbes, "realtimeReflectionProbes", kQualityField);
    transfer.Transfer(billboardsFaceCameraPosition, "billboardsFaceCameraPosition", kQualityField);
    transfer.Align();
    if (transfer.IsVersionAtMost(1)) {
        bool syncToVBL = vSyncCount != 0;
        transfer.Transfer(syncToVBL, "syncToVBL");
        vSyncCount = syncToVBL ? 1 : 0;
    } else {
        transfer.Transfer(vSyncCount, "vSyncCount", kQualityField);
    }
    transfer.Transfer(lodBias, "lodBias", kQualityField);
    transfer.Transfer(maximumLODLevel, "maximumLODLevel", kQualityField);
    transfer.Transfer(particleRaycastBudget, "particleRaycastBudget", kQualityField);
    transfer.Transfer(asyncUploadTimeSlice, "asyncUploadTimeSlice", kQualityField);
    transfer.Transfer(asyncUploadBufferSize, "asyncUploadBufferSize", kQualityField);
    transfer.Align();
}

void QualitySetting::Validate() {
    pixelLightCount = std::max(pixelLightCount, 0);
    shadows = ClampInt(shadows, 0, 2);
    shadowResolution = ClampInt(shadowResolution, 0, 3);
    shadowProjection = ClampInt(shadowProjection, 0, 1);
    shadowCascades = ClampPowerOfTwoUpTo4(shadowCascades);
    shadowDistance = std::max(shadowDistance, 0.0f);
    shadowNearPlaneOffset = std::max(shadowNearPlaneOffset, 0.0f);
    blendWeights = ClampPowerOfTwoUpTo4(blendWeights);
    textureQuality = ClampInt(textureQuality, 0, 10);
    anisotropicTextures = ClampInt(anisotropicTextures, 0, 2);
    antiAliasing = antiAliasing >= 8 ? 8 : antiAliasing >= 4 ? 4 : antiAliasing >= 2 ? 2 : 0;
    vSyncCount = ClampInt(vSyncCount, 0, 2);
    if (!(lodBias > 0.0f)) {
        lodBias = 0.0f;
    }
    maximumLODLevel = ClampInt(maximumLODLevel, 0, 7);
}

QualitySettings::QualitySettings(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {}

QualitySettings::Levels QualitySettings::MakeDefaultLevels() {
    struct Row {
        int32_t pixelLights, shadows, shadowResolution, cascades;
        float shadowDistance;
        int32_t blendWeights, textureQuality, aniso, antiAliasing, vSync;
        bool softParticles, rich;
        float lodBias;
        int32_t raycastBudget;
    };
    // "rich" covers soft vegetation, realtime reflection probes and camera-facing billboards.
    static constexpr Row kRows[kDefaultLevelCount] = {
        {0, 0, 0, 1, 15, 1, 1, 0, 0, 0, false, false, 0.3f, 4},
        {0, 0, 0, 1, 20, 2, 0, 0, 0, 0, false, false, 0.4f, 16},
        {1, 1, 0, 1, 20, 2, 0, 1, 0, 0, false, false, 0.7f, 64},
        {2, 2, 1, 2, 40, 2, 0, 1, 0, 1, false, true, 1.0f, 256},
        {3, 2, 2, 2, 70, 4, 0, 2, 2, 1, true, true, 1.5f, 1024},
        {4, 2, 2, 4, 150, 4, 0, 2, 2, 1, true, true, 2.0f, 4096},
    };
    Levels levels(kDefaultLevelCount);
    for (int i = 0; i < kDefaultLevelCount; ++i) {
        const Row& row = kRows[i];
        QualitySetting& level = levels[static_cast<size_t>(i)];
        level.name = kLevelNames[i];
        level.pixelLightCount = row.pixelLights;
        level.shadows = row.shadows;
        level.shadowResolution = row.shadowResolution;
        level.shadowCascades = row.cascades;
        level.shadowDistance = row.shadowDistance;
        level.blendWeights = row.blendWeights;
        level.textureQuality = row.textureQuality;
        level.anisotropicTextures = row.aniso;
        level.antiAliasing = row.antiAliasing;
        level.vSyncCount = row.vSync;
        level.softParticles = row.softParticles;
        level.softVegetation = row.rich;
        level.realtimeReflectionProbes = row.rich;
        level.billboardsFaceCameraPosition = row.rich;
        level.lodBias = row.lodBias;
        level.particleRaycastBudget = row.raycastBudget;
    }
    return levels;
}

void QualitySettings::Reset() {
    m_QualitySettings = MakeDefaultLevels();
    m_CurrentQuality = kDefaultLevelCount - 1;
}

void QualitySettings::CheckConsistency() {
    if (m_QualitySettings.empty()) {
        m_QualitySettings.push_back(MakeDefaultLevels()[3]);
    }
    for (QualitySetting& level : m_QualitySettings) {
        level.Validate();
    }
    m_CurrentQuality = ClampInt(m_CurrentQuality, 0, static_cast<int32_t>(m_QualitySettings.size()) - 1);
}

template <class TransferFunction>
void QualitySettings::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(5);
    if (transfer.IsVersionAtMost(4)) {
        // Older files kept a default level per platform; the mobile one is the player's.
        int32_t standalone = 3;
        int32_t webPlayer = 3;
        int32_t mobile = 2;
        int32_t editor = 3;
        transfer.Transfer(standalone, "m_DefaultStandaloneQuality");
        transfer.Transfer(webPlayer, "m_DefaultWebPlayerQuality");
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(editor, "m_EditorQuality");
        if (transfer.IsVersionAtMost(3)) {
            Levels levels = MakeDefaultLevels();
            for (int i = 0; i < kDefaultLevelCount; ++i) {
                transfer.Transfer(levels[static_cast<size_t>(i)], kLevelNames[i]);
            }
            if (transfer.IsVersionAtMost(2)) {
                for (QualitySetting& level : levels) {
                    level.shadowProjection = 0;
                }
            }
            m_QualitySettings = std::move(levels);
        } else {
            transfer.Transfer(m_QualitySettings, "m_QualitySettings", kQualityField);
            if (m_QualitySettings.size() == kDefaultLevelCount) {
                for (int i = 0; i < kDefaultLevelCount; ++i) {
                    m_QualitySettings[static_cast<size_t>(i)].name = kLevelNames[i];
                }
            }
        }
        m_CurrentQuality = mobile;
    } else {
        transfer.Transfer(m_CurrentQuality, "m_CurrentQuality", kQualityField);
        transfer.Transfer(m_QualitySettings, "m_QualitySettings", kQualityField);
    }
    transfer.Transfer(m_StrippedMaximumLODLevel, "m_StrippedMaximumLODLevel");
}
IMPLEMENT_OBJECT_TRANSFER(QualitySettings)

void QualitySettings::AfterLoad(AwakeFromLoadMode) {
    CheckConsistency();
    int64_t stored = ReadPreferenceInteger(kPreferenceKey, m_CurrentQuality);
    int64_t last = static_cast<int64_t>(m_QualitySettings.size()) - 1;
    m_CurrentQuality = static_cast<int32_t>(stored < 0 ? 0 : std::min(stored, last));
    ApplySettings(-1, false);
}

void QualitySettings::SetCurrentIndex(int32_t index, bool applyExpensiveChanges) {
    int32_t previous = m_CurrentQuality;
    m_CurrentQuality = ClampInt(index, 0, static_cast<int32_t>(m_QualitySettings.size()) - 1);
    WritePreferenceInteger(kPreferenceKey, m_CurrentQuality);
    ApplySettings(previous, applyExpensiveChanges);
}

void QualitySettings::ApplySettings(int32_t previousIndex, bool applyExpensiveChanges) {
    if (m_QualitySettings.empty()) {
        return;
    }
    const QualitySetting& level = GetCurrent();
    if (gTargets.setAnisotropicFiltering != nullptr) {
        gTargets.setAnisotropicFiltering(level.anisotropicTextures);
    }
    if (gTargets.setMasterTextureLimit != nullptr) {
        gTargets.setMasterTextureLimit(level.textureQuality, true);
    }
    if (gTargets.setLODBias != nullptr) {
        gTargets.setLODBias(level.lodBias);
    }
    // The player always counts as playing, so the stripped levels are never offered.
    int32_t maxLOD = std::max(level.maximumLODLevel, m_StrippedMaximumLODLevel);
    if (gTargets.setMaximumLODLevel != nullptr) {
        gTargets.setMaximumLODLevel(maxLOD);
    }
    if (!applyExpensiveChanges) {
        return;
    }
    bool known = previousIndex >= 0 && static_cast<size_t>(previousIndex) < m_QualitySettings.size();
    const QualitySetting* previous = known ? &m_QualitySettings[static_cast<size_t>(previousIndex)] : nullptr;
    if (previous == nullptr || previous->antiAliasing != level.antiAliasing ||
        previous->vSyncCount != level.vSyncCount) {
        ApplyDisplaySettings();
    }
}

void QualitySettings::ApplyDisplaySettings() {
    // No optional display device is ever installed, so only the screen manager re-applies.
    if (gTargets.reapplyDisplaySettings != nullptr) {
        gTargets.reapplyDisplaySettings();
    }
}

void QualitySettings::SetPixelLightCount(int32_t count) {
    Current().pixelLightCount = count;
}

void QualitySettings::SetShadowDistance(float distance) {
    Current().shadowDistance = distance < 0.0f ? 0.0f : distance;
}

void QualitySettings::SetVSyncCount(int32_t count) {
    if (Current().vSyncCount == count) {
        return;
    }
    Current().vSyncCount = count;
    CheckConsistency();
    ApplyDisplaySettings();
}

QualitySettings* GetQualitySettings() {
    return static_cast<QualitySettings*>(GetManagerFromTable(kQualitySettings));
}

float GetShadowDistance() {
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr ? settings->GetCurrent().shadowDistance : 0.0f;
}

const QualitySetting& GetCurrentQualitySetting() {
    static const QualitySetting kDefaults;
    QualitySettings* settings = GetQualitySettings();
    return settings != nullptr && !settings->GetLevels().empty() ? settings->GetCurrent() : kDefaults;
}
