#include "Runtime/Graphics/TreeWind.h"

#include <gtest/gtest.h>

namespace {

// Zones registered for one test, removed at its end.
class TreeWindTest : public testing::Test {
protected:
    void TearDown() override {
        for (WindZone& zone : zones) {
            WindZones::Remove(zone);
        }
    }
    WindZone& AddZone(int32_t mode, float strength, float radius = 10.0f) {
        WindZone& zone = zones[used++];
        zone.mode = mode;
        zone.strength = strength;
        zone.radius = radius;
        WindZones::Add(zone);
        return zone;
    }

    WindZone zones[4];
    int used = 0;
};

TEST_F(TreeWindTest, WithoutZonesTheWindIsZeroAndNoStateChanges) {
    TreeWindRegistry registry;
    const int32_t index = registry.AddTreeWind(nullptr);
    TreeWind& wind = registry.GetTreeWind(index);
    for (double time : {0.0, 0.5, 3.0}) {
        registry.MarkTreeWindUsed(index);
        registry.UpdateAll(time);
        EXPECT_EQ(registry.GetDirectionalWind(), Vector3f(0, 0, 0));
        EXPECT_EQ(wind.GetDirection(), Vector3f(1, 0, 0));
        EXPECT_EQ(wind.GetStrength(), 0.0f);
        EXPECT_EQ(wind.GetGust(), 0.0f);
        EXPECT_EQ(wind.GetLastUpdateTime(), time);
    }
}

TEST_F(TreeWindTest, ASphericalZoneAffectsABoxOnlyInsideItsRadiusWithoutFallOff) {
    AddZone(kWindZoneSpherical, 2.0f, 10.0f); // at the origin
    struct Case {
        float x;
        bool affected;
    };
    // A box of half size 1 at x: its squared distance to the origin is (x - 1)^2.
    const Case cases[] = {{1.0f, true}, {5.0f, true}, {10.9f, true}, {11.0f, false}, {20.0f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        const Vector3f wind = WindZones::SumWind(AABB(Vector3f(c.x, 0, 0), Vector3f(1, 1, 1)), kWindZoneSpherical);
        if (c.affected) {
            // Towards (centre.x, centre.y + extent.y / 2, centre.z), at full strength wherever inside.
            const Vector3f expected = Normalize(Vector3f(c.x, 0.5f, 0)) * 2.0f;
            EXPECT_NEAR(wind.x, expected.x, 1e-5f);
            EXPECT_NEAR(wind.y, expected.y, 1e-5f);
            EXPECT_NEAR(Magnitude(wind), 2.0f, 1e-5f);
        } else {
            EXPECT_EQ(wind, Vector3f(0, 0, 0));
        }
        EXPECT_EQ(WindZones::SumWind(AABB(Vector3f(c.x, 0, 0), Vector3f(1, 1, 1)), kWindZoneDirectional),
                  Vector3f(0, 0, 0));
    }
}

TEST_F(TreeWindTest, DirectionalZonesDriveUsedWindsTowardsTheirStrength) {
    AddZone(kWindZoneDirectional, 0.25f);
    AddZone(kWindZoneDirectional, 0.5f);
    TreeWindParameters parameters;
    parameters.strengthResponse = 2.0f;
    parameters.directionResponse = 1.0f;
    TreeWindRegistry registry;
    const int32_t used = registry.AddTreeWind(&parameters);
    const int32_t idle = registry.AddTreeWind(&parameters);

    registry.MarkTreeWindUsed(used);
    registry.UpdateAll(0.0);
    EXPECT_EQ(registry.GetDirectionalWind(), Vector3f(0, 0, 0.75f));
    float last = registry.GetTreeWind(used).GetStrength();
    for (double time = 0.25; time <= 4.0; time += 0.25) {
        registry.MarkTreeWindUsed(used);
        registry.UpdateAll(time);
        const float strength = registry.GetTreeWind(used).GetStrength();
        EXPECT_GE(strength, last);
        last = strength;
    }
    const TreeWind& wind = registry.GetTreeWind(used);
    EXPECT_NEAR(wind.GetStrength(), 0.75f, 1e-6f);
    EXPECT_NEAR(wind.GetDirection().z, 1.0f, 1e-6f);
    EXPECT_NEAR(wind.GetOutput(kWindVector).w, 0.75f, 1e-6f);
    // The unused wind only followed the clock.
    EXPECT_EQ(registry.GetTreeWind(idle).GetStrength(), 0.0f);
    EXPECT_EQ(registry.GetTreeWind(idle).GetLastUpdateTime(), 4.0);
}

TEST_F(TreeWindTest, LocalWindsAddTheSphericalZonesAroundThem) {
    AddZone(kWindZoneDirectional, 0.5f);
    AddZone(kWindZoneSpherical, 1.0f, 5.0f);
    TreeWindRegistry registry;
    TreeWindRegistry::LocalWind* near = registry.AddLocalWind(nullptr, AABB(Vector3f(0, 2, 0), Vector3f(1, 1, 1)));
    TreeWindRegistry::LocalWind* far = registry.AddLocalWind(nullptr, AABB(Vector3f(0, 50, 0), Vector3f(1, 1, 1)));
    near->used = far->used = true;
    registry.UpdateAll(0.0);
    // The near wind's target is (0, 1, 0.5) normalised; the far one's only the directional (0, 0, 1).
    EXPECT_NEAR(near->wind.GetTargetDirection().y, 1.0f / std::sqrt(1.25f), 1e-5f);
    EXPECT_EQ(far->wind.GetTargetDirection(), Vector3f(0, 0, 1));
    registry.RemoveLocalWind(far);
}

TEST_F(TreeWindTest, ADisabledWindRestsItsOutputs) {
    TreeWindRegistry registry;
    TreeWind& wind = registry.GetTreeWind(registry.AddTreeWind(nullptr));
    AddZone(kWindZoneDirectional, 1.0f);
    wind.SetDirectionAndStrength(Vector3f(0, 0, 1), 1.0f);
    wind.Advance(true, 10.0);
    wind.Advance(true, 20.0);
    EXPECT_NE(wind.GetOutput(kWindVector).w, 0.0f);
    wind.Advance(false, 21.0);
    EXPECT_EQ(wind.GetOutput(kWindVector).w, 0.0f);
    EXPECT_EQ(wind.GetOutput(kWindBranchAnchor).w, 1.0f);
}

TEST(TreeWindRandom, DrawsStayInTheUnitRangeAndRepeatAfterAReset) {
    ResetWindRandom();
    float first[8];
    for (float& value : first) {
        value = DrawWindRandom();
        EXPECT_GE(value, 0.0f);
        EXPECT_LE(value, 1.0f);
    }
    ResetWindRandom();
    for (float value : first) {
        EXPECT_EQ(DrawWindRandom(), value);
    }
}

} // namespace
