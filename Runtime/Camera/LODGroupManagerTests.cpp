#include "Runtime/Camera/LODGroupManager.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

// A group whose reference point is at the origin, with levels ending at the given metric distances.
LODGroupRecord Group(std::initializer_list<float> ends, uint32_t fade = kLODFadeNone) {
    LODGroupRecord record;
    record.cullDistance = 1000.0f;
    for (float end : ends) {
        record.levelEndDistances[record.levelCount] = end;
        record.levelFades[record.levelCount] = fade;
        ++record.levelCount;
    }
    return record;
}

// An orthographic camera: its metric is 2 * size / bias whatever its distance.
LODParameters Orthographic(float size) {
    LODParameters parameters;
    parameters.orthographic = true;
    parameters.orthographicSize = size;
    return parameters;
}

TEST(LODGroupManager, RendererFadesOfTwoActiveLevelsStayOffTheMidpointAndEnds) {
    const uint8_t masks[2] = {0, 0b11};
    struct Case {
        float groupFade;
        float lowerLevel;
        float otherLevel;
    };
    for (const Case& c : {Case{0.25f, 0.25f, 0.75f}, Case{0.5f, 0.4999f, 0.4999f}, Case{0.0f, 0.0001f, 0.9999f},
                          Case{1.0f, 0.9999f, 0.0001f}}) {
        const float fades[2] = {0.0f, c.groupFade};
        const LODGroupResults results{masks, fades, 2};
        EXPECT_FLOAT_EQ(LODGroupManager::ComputeLODFade(1, 0b01, results), c.lowerLevel) << c.groupFade;
        EXPECT_FLOAT_EQ(LODGroupManager::ComputeLODFade(1, 0b10, results), c.otherLevel) << c.groupFade;
        // A renderer in both levels, in no level or in group 0 does not fade.
        EXPECT_EQ(LODGroupManager::ComputeLODFade(1, 0b11, results), 0.0f);
        EXPECT_EQ(LODGroupManager::ComputeLODFade(1, 0, results), 0.0f);
        EXPECT_EQ(LODGroupManager::ComputeLODFade(0, 0b01, results), 0.0f);
    }
    const uint8_t single[2] = {0, 0b1};
    const float percentage[2] = {0.0f, 0.3f};
    EXPECT_FLOAT_EQ(LODGroupManager::ComputeLODFade(1, 0b1, {single, percentage, 2}), -0.3f);
}

TEST(LODGroupManager, LevelChoiceFollowsTheMetricAndTheQualityLimits) {
    LODGroupManager manager;
    const uint32_t group = manager.AddGroup(Group({1.0f, 3.0f}));
    struct Case {
        float size;
        int32_t maximumLevel;
        uint8_t mask;
    };
    // Metric 2 * size: 0.8 chooses level 0, 2 level 1, 4 nothing; maximum level 1 skips level 0; 2 culls.
    for (const Case& c :
         {Case{0.4f, 0, 0b01}, Case{1.0f, 0, 0b10}, Case{2.0f, 0, 0}, Case{0.4f, 1, 0b10}, Case{0.4f, 2, 0}}) {
        manager.SetMaximumLODLevel(c.maximumLevel);
        const LODGroupResults results = manager.Evaluate(Orthographic(c.size), 1, 0.0f, 0.0);
        ASSERT_EQ(results.count, 2u);
        EXPECT_EQ(results.masks[0], 0);
        EXPECT_EQ(results.masks[group], c.mask) << c.size << " " << c.maximumLevel;
        manager.RemoveCamera(1);
    }
    // A forced mask is used as it is; the lower bias of a perspective camera scales the distance.
    manager.SetMaximumLODLevel(0);
    manager.GetGroup(group).forcedLevelMask = 0b10;
    EXPECT_EQ(manager.Evaluate(Orthographic(0.4f), 2, 0.0f, 0.0).masks[group], 0b10);
}

TEST(LODGroupManager, CrossFadeZonesAndPositionFades) {
    LODGroupManager manager;
    const uint32_t zone = manager.AddGroup(Group({2.0f, 10.0f}, std::bit_cast<uint32_t>(1.0f)));
    const uint32_t position = manager.AddGroup(Group({2.0f, 10.0f}, kLODFadePercentage));
    // Metric 1.5: half a unit before level 0 ends, inside the 1-unit zone.
    const LODGroupResults results = manager.Evaluate(Orthographic(0.75f), 1, 0.0f, 0.0);
    EXPECT_EQ(results.masks[zone], 0b11);
    EXPECT_FLOAT_EQ(results.fades[zone], 0.5f);
    EXPECT_EQ(results.masks[position], 0b01);
    EXPECT_FLOAT_EQ(results.fades[position], 0.75f);
}

TEST(LODGroupManager, AnimatedFadeRunsOverFadeTimeAfterALevelSwitch) {
    LODGroupManager manager;
    const uint32_t group = manager.AddGroup(Group({1.0f, 3.0f}, kLODFadeAnimatedBoth));
    double now = 0.0;
    EXPECT_EQ(manager.Evaluate(Orthographic(0.4f), 1, 0.1f, now).masks[group], 0b01);
    // Coarser now: both levels active, the detailed one fading out by 0.1 / 0.5 each update.
    now += 0.1;
    LODGroupResults results = manager.Evaluate(Orthographic(1.0f), 1, 0.1f, now);
    EXPECT_EQ(results.masks[group], 0b11);
    EXPECT_FLOAT_EQ(results.fades[group], 1.0f);
    now += 0.1;
    results = manager.Evaluate(Orthographic(1.0f), 1, 0.1f, now);
    EXPECT_FLOAT_EQ(results.fades[group], 0.8f);
    // Evaluated again within a millisecond: unchanged.
    results = manager.Evaluate(Orthographic(1.0f), 1, 0.1f, now + 0.0005);
    EXPECT_FLOAT_EQ(results.fades[group], 0.8f);
    for (int32_t i = 0; i < 5; ++i) {
        now += 0.1;
        results = manager.Evaluate(Orthographic(1.0f), 1, 0.1f, now);
    }
    EXPECT_EQ(results.masks[group], 0b10);
    EXPECT_EQ(results.fades[group], 0.0f);
}

TEST(LODGroupManager, CameraDataExpiresAfterFadeTimeOrWithTheCamera) {
    LODGroupManager manager;
    manager.AddGroup(Group({1.0f}));
    manager.Evaluate(Orthographic(0.4f), 1, 0.0f, 0.0);
    manager.Evaluate(Orthographic(0.4f), 2, 0.0f, 0.4);
    manager.ExpireCameras(0.5);
    EXPECT_EQ(manager.GetCameraDataCount(), 2u);
    manager.ExpireCameras(0.6);
    EXPECT_EQ(manager.FindCameraData(1), nullptr);
    ASSERT_NE(manager.FindCameraData(2), nullptr);
    manager.RemoveCamera(2);
    EXPECT_EQ(manager.GetCameraDataCount(), 0u);
}

TEST(LODGroup, RendererInfoAndRemoval) {
    LODGroup group(3);
    group.AddRenderer(0, 11);
    group.AddRenderer(1, 12);
    group.AddRenderer(2, 11);
    const LODGroup::RendererLODInfo info = LODGroup::GetRendererLODInfo(group, 11);
    EXPECT_EQ(info.groupIndex, 3u);
    EXPECT_EQ(info.levelMask, 0b101u);
    LODGroup::RemoveRenderer(group, 11);
    EXPECT_EQ(LODGroup::GetRendererLODInfo(group, 11).levelMask, 0u);
    EXPECT_EQ(LODGroup::GetRendererLODInfo(group, 12).levelMask, 0b10u);
}

} // namespace
