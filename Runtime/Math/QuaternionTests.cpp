#include "Runtime/Math/Quaternion.h"

#include "Runtime/Math/MathTestUtilities.h"
#include "Runtime/Math/Matrix3x3.h"

#include <gtest/gtest.h>

namespace {

constexpr float kPi = 3.14159265f;

TEST(QuaternionToEuler, NegativeAngleWrapsIntoTheFullTurn) {
    const Vector3f angles = QuaternionToEuler(AxisAngle({1, 0, 0}, -10.0f * kPi / 180.0f), kOrderXYZ);
    EXPECT_NEAR(angles.x, 6.1086f, 1e-4f);
    EXPECT_NEAR(angles.y, 0.0f, 1e-6f);
    EXPECT_NEAR(angles.z, 0.0f, 1e-6f);
}

TEST(QuaternionToEuler, IdentityGivesZeroForEveryOrder) {
    for (RotationOrder order = 0; order < kRotationOrderCount; ++order) {
        EXPECT_EQ(QuaternionToEuler(Quaternionf::Identity(), order), Vector3f(0, 0, 0)) << "order " << order;
    }
}

TEST(EulerToQuaternion, RoundTripsForEveryOrderAwayFromGimbalLock) {
    // Every angle lies within (-pi/2, pi/2), so any of them may be the middle one.
    const Vector3f cases[] = {{0.3f, 0.5f, 0.7f}, {1.2f, 0.1f, -1.4f}, {-0.4f, 0.9f, -1.3f}, {1.4f, -1.1f, 0.2f}};
    for (RotationOrder order = 0; order < kRotationOrderCount; ++order) {
        for (const Vector3f& angles : cases) {
            const Vector3f back = QuaternionToEuler(EulerToQuaternion(angles, order), order);
            for (int i = 0; i < 3; ++i) {
                const float wrapped = angles[i] < 0.0f ? angles[i] + 2.0f * kPi : angles[i];
                EXPECT_NEAR(back[i], wrapped, 1e-4f) << "order " << order << " axis " << i;
            }
        }
    }
}

TEST(EulerToQuaternion, AppliesTheAxesInTheOrderGiven) {
    const Vector3f angles(0.3f, -0.8f, 1.1f);
    const Quaternionf qx = AxisAngle({1, 0, 0}, angles.x);
    const Quaternionf qy = AxisAngle({0, 1, 0}, angles.y);
    const Quaternionf qz = AxisAngle({0, 0, 1}, angles.z);
    // Rightmost is applied first.
    const Quaternionf expected[kRotationOrderCount] = {qz * qy * qx, qy * qz * qx, qx * qz * qy,
                                                       qz * qx * qy, qy * qx * qz, qx * qy * qz};
    for (RotationOrder order = 0; order < kRotationOrderCount; ++order) {
        EXPECT_TRUE(SameRotation(EulerToQuaternion(angles, order), expected[order])) << "order " << order;
    }
    // A positive angle about Z turns +X towards +Y.
    Matrix3x3f m;
    QuaternionToMatrix(AxisAngle({0, 0, 1}, kPi / 2), m);
    EXPECT_TRUE(NearVector(m.MultiplyVector3({1, 0, 0}), {0, 1, 0}));
}

TEST(EulerToMatrix, MatchesTheQuaternionOfOrderZXY) {
    const Vector3f angles(0.4f, 1.3f, -2.1f);
    Matrix3x3f fromEuler;
    EulerToMatrix(angles, fromEuler);
    Matrix3x3f fromQuaternion;
    QuaternionToMatrix(EulerToQuaternion(angles, kOrderZXY), fromQuaternion);
    for (int i = 0; i < 9; ++i) {
        EXPECT_NEAR(fromEuler.m_Data[i], fromQuaternion.m_Data[i], 1e-5f) << i;
    }
}

TEST(QuaternionToEuler, GimbalLockZeroesTheFirstAxisAndKeepsTheRotation) {
    // Axis indices of the first-applied and middle rotation per order.
    const int firstAxis[kRotationOrderCount] = {0, 0, 1, 1, 2, 2};
    const int middleAxis[kRotationOrderCount] = {1, 2, 2, 0, 0, 1};
    for (RotationOrder order = 0; order < kRotationOrderCount; ++order) {
        for (float middle : {kPi / 2, -kPi / 2}) {
            Vector3f angles(0.3f, 0.3f, 0.3f);
            angles[firstAxis[order]] = 0.4f;
            angles[middleAxis[order]] = middle;
            const Quaternionf q = EulerToQuaternion(angles, order);
            const Vector3f back = QuaternionToEuler(q, order);
            EXPECT_EQ(back[firstAxis[order]], 0.0f) << "order " << order;
            // asin near 1 loses about half the digits of the middle angle.
            EXPECT_TRUE(SameRotation(EulerToQuaternion(back, order), q, 1e-3f)) << "order " << order;
        }
    }
}

TEST(Slerp, TakesTheShortArcAndBlendsCloseRotations) {
    const Quaternionf a = AxisAngle({0, 0, 1}, 0.0f);
    const Quaternionf b = AxisAngle({0, 0, 1}, kPi / 2);
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.5f), AxisAngle({0, 0, 1}, kPi / 4)));
    EXPECT_TRUE(SameRotation(Slerp(a, b, 0.25f), AxisAngle({0, 0, 1}, kPi / 8)));
    // -b is the same rotation; the result must not go the long way round.
    const Quaternionf shortArc = Slerp(a, -b, 0.5f);
    EXPECT_TRUE(SameRotation(shortArc, AxisAngle({0, 0, 1}, kPi / 4)));
    EXPECT_GT(Dot(shortArc, a), 0.0f);

    const Quaternionf q = AxisAngle({1, 2, 3}, 0.7f);
    for (float t : {0.0f, 0.3f, 1.0f}) {
        EXPECT_TRUE(SameRotation(Slerp(q, -q, t), q)) << t;
    }

    const Quaternionf near = AxisAngle({0, 0, 1}, 0.2f);
    const Quaternionf lerped = Normalize(a + (near - a) * 0.5f);
    EXPECT_EQ(Slerp(a, near, 0.5f), lerped);
}

TEST(MatrixToQuaternion, RoundTripsThroughEveryBranch) {
    // Small angles take the positive-trace branch; half turns about each axis take the three others.
    const Quaternionf cases[] = {AxisAngle({1, 2, 3}, 0.5f), AxisAngle({1, 0, 0}, kPi), AxisAngle({0, 1, 0}, kPi),
                                 AxisAngle({0, 0, 1}, kPi), AxisAngle({1, 1, 0}, 3.0f)};
    for (const Quaternionf& q : cases) {
        Matrix3x3f m;
        QuaternionToMatrix(q, m);
        Quaternionf back;
        MatrixToQuaternion(m, back);
        EXPECT_TRUE(SameRotation(back, q));
        EXPECT_NEAR(Magnitude(back), 1.0f, 1e-6f);
    }
}

TEST(LookRotation, BuildsTheBasisOrRefusesDegenerateInput) {
    Quaternionf q;
    EXPECT_TRUE(LookRotation({0, 0, 5}, {0, 1, 0}, q));
    EXPECT_TRUE(SameRotation(q, Quaternionf::Identity()));
    EXPECT_TRUE(LookRotation({1, 0, 0}, {0, 1, 0}, q));
    EXPECT_TRUE(SameRotation(q, AxisAngle({0, 1, 0}, kPi / 2)));

    const Quaternionf untouched(0.1f, 0.2f, 0.3f, 0.4f);
    for (const auto& [view, up] : {std::pair<Vector3f, Vector3f>{{0, 0, 0}, {0, 1, 0}}, {{0, 2, 0}, {0, 1, 0}}}) {
        q = untouched;
        EXPECT_FALSE(LookRotation(view, up, q));
        EXPECT_EQ(q, untouched);
        Matrix3x3f m;
        m.SetScale({2, 2, 2});
        EXPECT_FALSE(LookRotationToMatrix(view, up, m));
        EXPECT_EQ(m.m_Data[0], 1.0f) << "the matrix becomes the identity";
    }
}

TEST(FromToRotation, TurnsFromOntoTo) {
    const std::pair<Vector3f, Vector3f> cases[] = {
        {{1, 0, 0}, {0, 1, 0}},  {{0, 0, 3}, {1, 1, 0}}, {{1, 0, 0}, {-1, 0, 0}},
        {{0, 1, 0}, {0, -2, 0}}, {{1, 2, 3}, {1, 2, 3}}, {{0.3f, -0.2f, 0.9f}, {-0.3f, 0.2f, -0.9f}},
    };
    for (const auto& [from, to] : cases) {
        Matrix3x3f m;
        QuaternionToMatrix(FromToRotation(from, to), m);
        EXPECT_TRUE(NearVector(m.MultiplyVector3(Normalize(from)), Normalize(to), 1e-5f));
    }
    EXPECT_EQ(FromToRotation({0, 0, 0}, {1, 0, 0}), Quaternionf::Identity());
    EXPECT_EQ(FromToRotation({1, 0, 0}, {0, 1e-6f, 0}), Quaternionf::Identity());
}

} // namespace
