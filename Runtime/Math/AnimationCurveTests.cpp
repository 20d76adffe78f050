#include "Runtime/Math/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// WrapMode values of the script-facing API.
enum { kWrapOnce = 1, kWrapLoop = 2, kWrapPingPong = 4, kWrapDefault = 0 };

AnimationCurve LinearCurve() {
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0, 1, 1));
    curve.AddKey(Keyframe(1, 1, 1, 1));
    return curve;
}

// Keys with uneven spacing and slopes, so that every segment has its own cubic.
AnimationCurve BumpyCurve() {
    AnimationCurve curve;
    const float keys[][4] = {{-1, 2, 0, 0.5f}, {0, 1, -1, -1},   {0.5f, 3, 2, 2},
                             {2, -1, 0, 0},    {2.25f, 0, 4, 4}, {4, 1, -0.5f, 1}};
    for (const auto& k : keys) {
        curve.AddKey(Keyframe(k[0], k[1], k[2], k[3]));
    }
    return curve;
}

TEST(AnimationCurve, InfinityModesWrapTime) {
    struct Case {
        int wrapMode;
        float t;
        float expected;
    } cases[] = {
        {kWrapLoop, 2.5f, 0.5f},       {kWrapOnce, 2.5f, 1.0f},        {kWrapPingPong, 2.5f, 0.5f},
        {kWrapPingPong, 1.75f, 0.25f}, {kWrapDefault, 3.25f, 0.25f},   {kWrapLoop, -0.25f, 0.75f},
        {kWrapOnce, -3.0f, 0.0f},      {kWrapPingPong, -0.25f, 0.25f},
    };
    for (const Case& c : cases) {
        AnimationCurve curve = LinearCurve();
        curve.SetPreInfinity(c.wrapMode);
        curve.SetPostInfinity(c.wrapMode);
        EXPECT_NEAR(curve.Evaluate(c.t), c.expected, 1e-5f) << "mode " << c.wrapMode << " t " << c.t;
        EXPECT_NEAR(curve.EvaluateWithoutCache(c.t), c.expected, 1e-5f) << "mode " << c.wrapMode << " t " << c.t;
    }
    // Exactly at the last key a repeating curve has already started over; the uncached path, which only
    // wraps times beyond the last key, still gives the last key.
    AnimationCurve curve = LinearCurve();
    curve.SetPostInfinity(kWrapLoop);
    EXPECT_EQ(curve.Evaluate(1.0f), 0.0f);
    EXPECT_EQ(curve.EvaluateWithoutCache(1.0f), 1.0f);
}

TEST(AnimationCurve, WrapModesMapToInfinityModes) {
    const std::pair<int, int> cases[] = {{0, 3}, {1, 2}, {2, 1}, {3, 2}, {4, 0}, {8, 2}, {-1, 2}};
    for (const auto& [wrapMode, infinity] : cases) {
        EXPECT_EQ(WrapModeToCurveInfinity(wrapMode), infinity) << wrapMode;
    }
}

TEST(AnimationCurve, CachedEvaluationMatchesTheUncachedPath) {
    for (int wrapMode : {kWrapLoop, kWrapOnce, kWrapPingPong}) {
        AnimationCurve curve = BumpyCurve();
        curve.SetPreInfinity(wrapMode);
        curve.SetPostInfinity(wrapMode);
        const AnimationCurve reference = curve;
        // Forward, backward and jumping (never exactly at the last key, where the two paths differ), so that the
        // cache's neighbour search and the fallback both run.
        const float times[] = {-1,   -0.9f, -0.2f, 0.1f,  0.4f,  0.6f,  1.9f, 2.1f, 3.9f, 3.99f, 3.5f,  2.2f,
                               0.3f, -0.5f, 5.5f,  -2.5f, 12.0f, 0.45f, 2.0f, 0,    -1,   -7.3f, 9.75f, 2.24f};
        for (float t : times) {
            EXPECT_NEAR(curve.Evaluate(t), reference.EvaluateWithoutCache(t), 2e-5f)
                << "mode " << wrapMode << " t " << t;
        }
    }
}

TEST(AnimationCurve, SegmentsAreCubicHermite) {
    AnimationCurve curve;
    curve.AddKey(Keyframe(1, 2, 0, 3));
    curve.AddKey(Keyframe(3, -1, -2, 0));
    for (float t : {1.0f, 1.5f, 2.0f, 2.9f}) {
        const float dx = 2, u = (t - 1) / dx, m1 = 3 * dx, m2 = -2 * dx;
        const float expected = (2 * u * u * u - 3 * u * u + 1) * 2 + (u * u * u - 2 * u * u + u) * m1 +
                               (u * u * u - u * u) * m2 + (3 * u * u - 2 * u * u * u) * -1;
        EXPECT_NEAR(curve.Evaluate(t), expected, 1e-5f) << t;
        EXPECT_NEAR(curve.EvaluateClamp(t), expected, 1e-5f) << t;
    }
}

TEST(AnimationCurve, ClampedCacheBeforeTheFirstKeyReachesBackThousandSeconds) {
    AnimationCurve curve = LinearCurve();
    EXPECT_EQ(curve.Evaluate(-5), 0.0f);
    EXPECT_EQ(curve.GetEvaluationCache().time, -1005.0f);
    EXPECT_EQ(curve.GetEvaluationCache().timeEnd, 0.0f);
    EXPECT_EQ(curve.EvaluateClamp(7), 1.0f);
    EXPECT_EQ(curve.GetClampCache().time, 1.0f);
    EXPECT_EQ(curve.GetClampCache().timeEnd, kInf);
    // Each evaluation kept to its own cache.
    EXPECT_EQ(curve.GetEvaluationCache().time, -1005.0f);

    curve.AddKey(Keyframe(2, 5));
    EXPECT_EQ(curve.GetEvaluationCache().time, kInf) << "changing keys invalidates";
    EXPECT_EQ(curve.GetClampCache().time, kInf);
}

TEST(AnimationCurve, InfiniteSlopeMakesTheSegmentConstant) {
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 4, 0, kInf));
    curve.AddKey(Keyframe(1, 8, 1, 1));
    curve.AddKey(Keyframe(2, 0, 1, 1));
    for (float t : {0.0f, 0.3f, 0.99f}) {
        EXPECT_EQ(curve.Evaluate(t), 4.0f);
        EXPECT_EQ(curve.EvaluateClamp(t), 4.0f);
        EXPECT_EQ(curve.EvaluateWithoutCache(t), 4.0f);
    }
    EXPECT_NE(curve.Evaluate(1.5f), 8.0f);

    // Vector3 curves step per component, quaternion curves as a whole.
    AnimationCurveVec3 vectors;
    vectors.AddKey(KeyframeTpl<Vector3f>(0, {0, 0, 0}, {0, 0, 0}, {kInf, 2, 2}));
    vectors.AddKey(KeyframeTpl<Vector3f>(1, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}));
    const Vector3f v = vectors.EvaluateClamp(0.5f);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_FLOAT_EQ(v.y, 0.75f);
    AnimationCurveQuat rotations;
    rotations.AddKey(KeyframeTpl<Quaternionf>(0, {0, 0, 0, 1}, {}, {0, 0, kInf, 0}));
    rotations.AddKey(KeyframeTpl<Quaternionf>(1, {1, 0, 0, 0}));
    EXPECT_EQ(rotations.EvaluateClamp(0.5f), Quaternionf(0, 0, 0, 1));
}

TEST(AnimationCurve, EdgeCountsOfKeys) {
    AnimationCurve empty;
    EXPECT_EQ(empty.Evaluate(1), 0.0f);
    EXPECT_EQ(empty.EvaluateWithoutCache(1), 0.0f);
    EXPECT_EQ(empty.GetRange(), std::make_pair(kInf, -kInf));
    AnimationCurve single;
    single.AddKey(Keyframe(3, 7));
    EXPECT_EQ(single.Evaluate(-100), 7.0f);
    EXPECT_EQ(single.EvaluateClamp(100), 7.0f);
    EXPECT_EQ(single.GetRange(), std::make_pair(3.0f, 3.0f));
    EXPECT_EQ(single.GetPreInfinityInternal(), kInfinityClamp);
    EXPECT_EQ(single.GetRotationOrder(), kOrderZXY);
}

TEST(AnimationCurve, AddKeyKeepsTimeOrderAndRefusesDuplicates) {
    AnimationCurve curve;
    EXPECT_EQ(curve.AddKey(Keyframe(2, 0)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(0, 0)), 0);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 0)), 1);
    EXPECT_EQ(curve.AddKey(Keyframe(3, 0)), 3);
    EXPECT_EQ(curve.AddKey(Keyframe(1, 9)), -1);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(curve.GetKey(i).time, float(i));
        EXPECT_EQ(curve.GetKey(i).value, 0.0f);
    }
    EXPECT_EQ(curve.GetKeys().label(), kMemDynamicArray);
}

TEST(AnimationCurve, RemoveInvalidKeysChecksTimeAndValueOnly) {
    AnimationCurveVec3 curve;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    curve.AddKey(KeyframeTpl<Vector3f>(0, {1, 1, 1}));
    curve.AddKey(KeyframeTpl<Vector3f>(1, {1, nan, 1}));
    curve.AddKey(KeyframeTpl<Vector3f>(2, {1, 1, 1}, {kInf, 0, 0}, {0, 0, 0}));
    curve.AddKey(KeyframeTpl<Vector3f>(kInf, {1, 1, 1}));
    curve.RemoveInvalidKeys();
    ASSERT_EQ(curve.GetKeyCount(), 2);
    EXPECT_EQ(curve.GetKey(0).time, 0.0f);
    EXPECT_EQ(curve.GetKey(1).time, 2.0f);
}

TEST(AnimationCurve, CopyRangeSplitsAtTheEndsAndShiftsToZero) {
    AnimationCurve source = LinearCurve();
    source.AddKey(Keyframe(2, 2, 1, 1));
    AnimationCurve copy;
    ASSERT_TRUE(source.CopyRange(copy, 0.5f, 1.5f));
    ASSERT_EQ(copy.GetKeyCount(), 3);
    const float times[] = {0, 0.5f, 1};
    const float values[] = {0.5f, 1, 1.5f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(copy.GetKey(i).time, times[i], 1e-6f);
        EXPECT_NEAR(copy.GetKey(i).value, values[i], 1e-5f);
        EXPECT_NEAR(copy.GetKey(i).outSlope, 1.0f, 1e-4f);
    }

    // A range past the last key is clamped to the keys; the shift still uses the requested start.
    ASSERT_TRUE(source.CopyRange(copy, 1.0f, 9.0f));
    ASSERT_EQ(copy.GetKeyCount(), 2);
    EXPECT_EQ(copy.GetKey(0).time, 0.0f);
    EXPECT_EQ(copy.GetKey(1).time, 1.0f);

    AnimationCurve untouched = LinearCurve();
    EXPECT_FALSE(source.CopyRange(untouched, 0.5f, 0.5005f));
    EXPECT_FALSE(AnimationCurve().CopyRange(untouched, 0, 1));
    EXPECT_EQ(untouched.GetKeyCount(), 2);
}

TEST(SplitKeyframe, LiesOnTheSegment) {
    const Keyframe lhs(0, 0, 0, 0), rhs(2, 4, 0, 0);
    const Keyframe mid = SplitKeyframe(lhs, rhs, 1.0f);
    EXPECT_EQ(mid.time, 1.0f);
    EXPECT_NEAR(mid.value, 2.0f, 1e-6f);
    EXPECT_NEAR(mid.inSlope, 3.0f, 1e-5f); // smoothstep over 2 s: 1.5 * 4 / 2
    EXPECT_EQ(mid.inSlope, mid.outSlope);

    const Keyframe beyond = SplitKeyframe(lhs, rhs, 3.0f);
    EXPECT_EQ(beyond.value, 4.0f);
    EXPECT_EQ(beyond.outSlope, 0.0f);

    const Keyframe stepped = SplitKeyframe(Keyframe(0, 1, 0, kInf), rhs, 1.0f);
    EXPECT_EQ(stepped.value, 1.0f);
    EXPECT_EQ(stepped.inSlope, kInf);

    // One stepped component keeps the whole quaternion at the left key, but only that slope is infinite.
    const KeyframeTpl<Quaternionf> q = SplitKeyframe(KeyframeTpl<Quaternionf>(0, {0, 0, 0, 1}, {}, {kInf, 0, 0, 0}),
                                                     KeyframeTpl<Quaternionf>(1, {0, 1, 0, 0}), 0.5f);
    EXPECT_EQ(q.value, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(q.outSlope.x, kInf);
    EXPECT_NE(q.outSlope.y, kInf);
}

TEST(AnimationCurve, SmoothTangentsAndLoopKey) {
    AnimationCurve curve;
    curve.AddKey(Keyframe(0, 0));
    curve.AddKey(Keyframe(1, 2));
    curve.AddKey(Keyframe(3, 0));
    curve.SmoothTangents(1, 0);
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope, 0.5f * 2 + 0.5f * -1);
    curve.SmoothTangents(1, 1);
    EXPECT_FLOAT_EQ(curve.GetKey(1).outSlope, 2.0f);

    curve.AddLoopKey(4);
    ASSERT_EQ(curve.GetKeyCount(), 4);
    EXPECT_EQ(curve.GetKey(3).value, 0.0f);
    // The first key takes its previous neighbour from the end: (0 - 0) / (0 - 3) and (2 - 0) / 1.
    EXPECT_FLOAT_EQ(curve.GetKey(0).outSlope, 1.0f);
    // The last takes its next neighbour from the start: key 1, with the time difference as it is.
    EXPECT_FLOAT_EQ(curve.GetKey(3).inSlope, 0.5f * 0 + 0.5f * (2.0f / -3.0f));
}

TEST(AnimationCurve, QuaternionContinuityFlipsTheLastKey) {
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeTpl<Quaternionf>(0, {0, 0, 0, 1}));
    curve.AddKey(KeyframeTpl<Quaternionf>(1, {0, 0, -0.5f, -0.8660254f}));
    curve.EnsureQuaternionContinuityAtEnd();
    EXPECT_EQ(curve.GetKey(1).value, Quaternionf(0, 0, 0.5f, 0.8660254f));
    EXPECT_FLOAT_EQ(curve.GetKey(1).inSlope.z, 0.25f); // half of the slope of the previous segment
}

} // namespace
