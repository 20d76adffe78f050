#include "Runtime/Managers/QualitySettings.h"

#include "Platform/Shell/DeviceServices.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace TestSupport;

namespace {

struct Recorded {
    std::vector<int32_t> aniso;
    std::vector<float> lodBias;
    std::vector<int32_t> maxLOD;
    int displayApplies = 0;
};
Recorded gRecorded;

class QualitySettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gRecorded = Recorded();
        DeletePreference(QualitySettings::kPreferenceKey);
        SetQualitySettingsTargets({[](int32_t mode) { gRecorded.aniso.push_back(mode); }, nullptr,
                                   [](float bias) { gRecorded.lodBias.push_back(bias); },
                                   [](int32_t level) { gRecorded.maxLOD.push_back(level); },
                                   [] { ++gRecorded.displayApplies; }});
        settings = MakeManagerInSlot<QualitySettings>(kQualitySettings);
    }
    void TearDown() override {
        SetQualitySettingsTargets({});
        DeletePreference(QualitySettings::kPreferenceKey);
    }
    ObjectHandle<QualitySettings> settings;
};

// Old layouts: a level from before vertical-sync counts, and managers of versions 4, 3 and 2.
struct LevelV1 {
    EngineString name{"Old"};
    bool syncToVBL = true;
    int32_t pixelLightCount = 6;
    static const char* GetTypeString() { return "QualitySetting"; }
    template <class K>
    void Transfer(K& transfer) {
        transfer.SetVersion(1);
        transfer.Transfer(name, "name");
        transfer.Transfer(pixelLightCount, "pixelLightCount");
        transfer.Transfer(syncToVBL, "syncToVBL");
        transfer.Align();
    }
};
struct ManagerV4 {
    int32_t mobile = 1;
    std::vector<LevelV1> levels = std::vector<LevelV1>(6);
    template <class K>
    void Transfer(K& transfer) {
        transfer.SetVersion(4);
        transfer.Transfer(mobile, "m_DefaultMobileQuality");
        transfer.Transfer(levels, "m_QualitySettings");
    }
};
struct ManagerWithNamedLevels {
    int32_t version = 2;
    LevelV1 good;
    template <class K>
    void Transfer(K& transfer) {
        transfer.SetVersion(version);
        transfer.Transfer(good, "Good");
    }
};

} // namespace

TEST_F(QualitySettingsTest, AnEmptyListGetsTheGoodLevelAndTheStoredChoiceIsClamped) {
    settings->CheckConsistency();
    ASSERT_EQ(settings->GetLevels().size(), 1u);
    EXPECT_EQ(settings->GetCurrent().name, "Good");
    EXPECT_EQ(settings->GetCurrent().particleRaycastBudget, 256);
    EXPECT_EQ(settings->GetCurrentIndex(), 0);

    struct Case {
        int64_t stored;
        int32_t expected;
    };
    for (Case c : {Case{9, 3}, Case{-1, 0}, Case{2, 2}}) {
        settings->GetLevelsForEditing() = QualitySettings::MakeDefaultLevels();
        settings->GetLevelsForEditing().resize(4);
        WritePreferenceInteger(QualitySettings::kPreferenceKey, c.stored);
        settings->AfterLoad(kDidLoadFromDisk);
        EXPECT_EQ(settings->GetCurrentIndex(), c.expected) << c.stored;
    }
    // Applied once per load without display changes.
    EXPECT_EQ(gRecorded.aniso.size(), 3u);
    EXPECT_EQ(gRecorded.displayApplies, 0);
}

TEST_F(QualitySettingsTest, ConsistencyClampsEveryLevel) {
    QualitySetting level;
    level.shadowCascades = 3;
    level.blendWeights = 3;
    level.antiAliasing = 5;
    level.shadows = 9;
    level.textureQuality = -4;
    level.lodBias = NAN;
    level.maximumLODLevel = 12;
    level.shadowDistance = -1;
    settings->GetLevelsForEditing() = {level};
    settings->CheckConsistency();
    const QualitySetting& out = settings->GetCurrent();
    EXPECT_EQ(out.shadowCascades, 2);
    EXPECT_EQ(out.blendWeights, 2);
    EXPECT_EQ(out.antiAliasing, 4);
    EXPECT_EQ(out.shadows, 2);
    EXPECT_EQ(out.textureQuality, 0);
    EXPECT_EQ(out.lodBias, 0.0f);
    EXPECT_EQ(out.maximumLODLevel, 7);
    EXPECT_EQ(out.shadowDistance, 0.0f);
    for (auto [in, expected] : {std::pair{1, 0}, {2, 2}, {3, 2}, {7, 4}, {8, 8}, {-3, 0}}) {
        settings->GetLevelsForEditing()[0].antiAliasing = in;
        settings->CheckConsistency();
        EXPECT_EQ(settings->GetCurrent().antiAliasing, expected) << in;
    }
}

TEST_F(QualitySettingsTest, ChoosingALevelStoresItAndReappliesTheDisplayOnlyWhenNeeded) {
    settings->Reset();
    settings->SetStrippedMaximumLODLevel(2);
    settings->SetCurrentIndex(4, true); // Beautiful after Fantastic: same anti-aliasing and vertical sync
    EXPECT_EQ(ReadPreferenceInteger(QualitySettings::kPreferenceKey, -7), 4);
    EXPECT_EQ(gRecorded.displayApplies, 0);
    EXPECT_EQ(gRecorded.lodBias.back(), 1.5f);
    EXPECT_EQ(gRecorded.maxLOD.back(), 2);
    settings->SetCurrentIndex(40, true); // clamped to Fantastic
    EXPECT_EQ(settings->GetCurrentIndex(), 5);
    EXPECT_EQ(gRecorded.displayApplies, 0);
    settings->SetCurrentIndex(0, false);
    EXPECT_EQ(gRecorded.displayApplies, 0);
    settings->SetCurrentIndex(3, true); // Fastest -> Good: vertical sync changes
    EXPECT_EQ(gRecorded.displayApplies, 1);

    settings->SetVSyncCount(5);
    EXPECT_EQ(settings->GetCurrent().vSyncCount, 2);
    EXPECT_EQ(gRecorded.displayApplies, 2);
    settings->SetVSyncCount(2);
    EXPECT_EQ(gRecorded.displayApplies, 2);
    settings->SetShadowDistance(-5);
    EXPECT_EQ(GetShadowDistance(), 0.0f);
    settings->SetShadowDistance(NAN);
    EXPECT_TRUE(std::isnan(GetShadowDistance()));
}

TEST_F(QualitySettingsTest, WritesAndReadsBack) {
    settings->Reset();
    settings->GetLevelsForEditing()[2].vSyncCount = 2;
    settings->GetLevelsForEditing()[2].softVegetation = true;
    settings->SetStrippedMaximumLODLevel(1);
    auto binary = MakeObject<QualitySettings>();
    ASSERT_TRUE(CopyThroughStream(*settings, *binary));
    StoredData stored = StoreObject(*settings);
    auto tolerant = MakeObject<QualitySettings>();
    ASSERT_TRUE(ReadObjectTolerant(*tolerant, stored));
    for (QualitySettings* back : {binary.get(), tolerant.get()}) {
        ASSERT_EQ(back->GetLevels().size(), 6u);
        EXPECT_EQ(back->GetCurrentIndex(), 5);
        EXPECT_EQ(back->GetLevels()[5].name, "Fantastic");
        EXPECT_EQ(back->GetLevels()[5].shadowCascade4Split, Vector3f(0.06666667f, 0.2f, 0.46666667f));
        EXPECT_EQ(back->GetLevels()[4].lodBias, 1.5f);
        EXPECT_EQ(back->GetLevels()[2].vSyncCount, 2);
        EXPECT_TRUE(back->GetLevels()[2].softVegetation);
        EXPECT_EQ(back->GetStrippedMaximumLODLevel(), 1);
    }
    EXPECT_EQ(FindTypeTreeNode(stored.tree.Root(), "m_QualitySettings.Array.data.softVegetation").Node().metaFlags,
              0x801u);
    EXPECT_EQ(FindTypeTreeNode(stored.tree.Root(), "m_CurrentQuality").Node().metaFlags & 0x800u, 0x800u);
}

TEST_F(QualitySettingsTest, ReadsOlderLayouts) {
    ManagerV4 v4;
    v4.levels[3].syncToVBL = false;
    StoredData stored4 = StoreStructure(v4, "QualitySettings");
    ASSERT_TRUE(ReadObjectTolerant(*settings, stored4));
    ASSERT_EQ(settings->GetLevels().size(), 6u);
    EXPECT_EQ(settings->GetCurrentIndex(), 1); // the mobile default
    EXPECT_EQ(settings->GetLevels()[4].name, "Beautiful");
    EXPECT_EQ(settings->GetLevels()[0].vSyncCount, 1);
    EXPECT_EQ(settings->GetLevels()[3].vSyncCount, 0);
    EXPECT_EQ(settings->GetLevels()[0].pixelLightCount, 6);
    EXPECT_EQ(settings->GetLevels()[0].shadowDistance, 15.0f); // not stored: the "Fastest" value

    ManagerWithNamedLevels v2;
    StoredData stored2 = StoreStructure(v2, "QualitySettings");
    auto older = MakeObject<QualitySettings>();
    ASSERT_TRUE(ReadObjectTolerant(*older, stored2));
    ASSERT_EQ(older->GetLevels().size(), 6u);
    EXPECT_EQ(older->GetCurrentIndex(), 2); // no mobile default stored
    EXPECT_EQ(older->GetLevels()[3].name, "Old");
    EXPECT_EQ(older->GetLevels()[3].pixelLightCount, 6);
    EXPECT_EQ(older->GetLevels()[5].name, "Fantastic");
    EXPECT_EQ(older->GetLevels()[5].particleRaycastBudget, 4096);
    for (const QualitySetting& level : older->GetLevels()) {
        EXPECT_EQ(level.shadowProjection, 0);
    }

    // Version 3 already knew the projection: the defaults keep theirs.
    ManagerWithNamedLevels v3;
    v3.version = 3;
    StoredData stored3 = StoreStructure(v3, "QualitySettings");
    auto third = MakeObject<QualitySettings>();
    ASSERT_TRUE(ReadObjectTolerant(*third, stored3));
    ASSERT_EQ(third->GetLevels().size(), 6u);
    EXPECT_EQ(third->GetLevels()[3].name, "Old");
    for (const QualitySetting& level : third->GetLevels()) {
        EXPECT_EQ(level.shadowProjection, 1);
    }
}
