#pragma once

#include "Runtime/Managers/GameManager.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"

#include <cstdint>
#include <vector>

// One graphics quality level. A fresh record holds the values of the "Fastest" level.
struct QualitySetting {
    EngineString name{"Fastest"};
    int32_t pixelLightCount = 0;
    int32_t shadows = 0;          // 0..2
    int32_t shadowResolution = 0; // 0..3
    int32_t shadowProjection = 1; // 0..1
    int32_t shadowCascades = 1;   // 1, 2 or 4
    float shadowDistance = 15.0f;
    float shadowNearPlaneOffset = 2.0f;
    float shadowCascade2Split = 0.33333334f;
    Vector3f shadowCascade4Split{0.06666667f, 0.2f, 0.46666667f};
    int32_t blendWeights = 1;        // 1, 2 or 4
    int32_t textureQuality = 1;      // 0..10, a mip-level limit
    int32_t anisotropicTextures = 0; // 0..2
    int32_t antiAliasing = 0;        // 0, 2, 4 or 8 samples
    int32_t vSyncCount = 0;          // 0..2
    bool softParticles = false;
    bool softVegetation = false;
    bool realtimeReflectionProbes = false;
    bool billboardsFaceCameraPosition = false;
    float lodBias = 0.3f;
    int32_t maximumLODLevel = 0; // 0..7
    int32_t particleRaycastBudget = 4;
    float reservedBudget = 512.0f;     // not stored and read by nothing; kept so the record keeps its size
    int32_t asyncUploadTimeSlice = 2;  // milliseconds
    int32_t asyncUploadBufferSize = 4; // MiB

    static const char* GetTypeString() { return "QualitySetting"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
    // Clamps every value into its valid range.
    void Validate();
};

// Where applied quality values go; each target may be null (its module is absent).
struct QualitySettingsTargets {
    void (*setAnisotropicFiltering)(int32_t mode);
    void (*setMasterTextureLimit)(int32_t limit, bool reloadTextures);
    // Present only while the render loop's LOD state exists.
    void (*setLODBias)(float bias);
    void (*setMaximumLODLevel)(int32_t level);
    // The screen manager re-applies its requested display settings.
    void (*reapplyDisplaySettings)();
};
void SetQualitySettingsTargets(const QualitySettingsTargets& targets);
// The targets installed so far (a module adds its own to them).
const QualitySettingsTargets& GetQualitySettingsTargets();

// The project's quality levels and the one in use. Manager table slot 11.
class QualitySettings : public GlobalGameManager {
public:
    static constexpr int32_t kClassID = kQualitySettingsClassID;
    static constexpr const char* kClassName = "QualitySettings";
    static constexpr const char* kPreferenceKey = "DirevGraphicsQuality";
    static constexpr int32_t kDefaultLevelCount = 6;

    using Levels = std::vector<QualitySetting, LabelAllocator<QualitySetting, kMemManager>>;

    QualitySettings(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    // The six default levels, "Fantastic" in use.
    void Reset() override;
    void CheckConsistency() override;
    // Selects the level last chosen (the preference), then applies it without display changes.
    void AfterLoad(AwakeFromLoadMode mode) override;
    DECLARE_OBJECT_TRANSFER()

    // "Fastest" ... "Fantastic".
    static Levels MakeDefaultLevels();

    // Index clamped into the levels; remembered in the preference.
    void SetCurrentIndex(int32_t index, bool applyExpensiveChanges);
    void ApplySettings(int32_t previousIndex, bool applyExpensiveChanges);
    void ApplyDisplaySettings();

    // Setters of the current level; only the vertical-sync one applies anything.
    void SetPixelLightCount(int32_t count);
    void SetShadowDistance(float distance);
    void SetVSyncCount(int32_t count);

    int32_t GetCurrentIndex() const { return m_CurrentQuality; }
    const QualitySetting& GetCurrent() const { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }
    const Levels& GetLevels() const { return m_QualitySettings; }
    Levels& GetLevelsForEditing() { return m_QualitySettings; }
    int32_t GetStrippedMaximumLODLevel() const { return m_StrippedMaximumLODLevel; }
    void SetStrippedMaximumLODLevel(int32_t level) { m_StrippedMaximumLODLevel = level; }

private:
    QualitySetting& Current() { return m_QualitySettings[static_cast<size_t>(m_CurrentQuality)]; }

    Levels m_QualitySettings;
    int32_t m_StrippedMaximumLODLevel = 0;
    int32_t m_CurrentQuality = 0; // within 0..count-1 once checked
};

// Manager table slot 11; null before the global managers are loaded.
QualitySettings* GetQualitySettings();
// Shadow distance of the current level.
float GetShadowDistance();
// The current level, or a default level without the manager or with no levels.
const QualitySetting& GetCurrentQualitySetting();
