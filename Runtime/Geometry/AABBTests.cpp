#include "Runtime/Geometry/AABB.h"
#include "Runtime/Math/MathTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(AABB, OverlapDistanceAndContainmentTable) {
    const AABB unit({0, 0, 0}, {1, 1, 1});
    const AABB touching({2, 0, 0}, {1, 1, 1});
    const AABB apart({2.01f, 0, 0}, {1, 1, 1});
    EXPECT_FALSE(BoxesOverlapStrict(unit, touching));
    EXPECT_TRUE(BoxesOverlap(unit, touching));
    EXPECT_FALSE(BoxesOverlap(unit, apart));
    EXPECT_TRUE(BoxesOverlapStrict(unit, AABB({1.5f, 0.5f, -0.5f}, {1, 1, 1})));

    struct Case {
        Vector3f point;
        float sqrDistance;
    };
    for (const Case& c : {Case{{0.5f, -0.5f, 0.9f}, 0.0f}, Case{{4, 0, 0}, 9.0f}, Case{{0, -4, 0}, 9.0f},
                          Case{{2, 2, 0}, 2.0f}, Case{{-2, 3, -4}, 1 + 4 + 9.0f}}) {
        EXPECT_FLOAT_EQ(SqrDistanceToBox(c.point, unit), c.sqrDistance) << c.point.x << " " << c.point.y;
    }

    EXPECT_TRUE(BoxContainedIn(AABB({0.5f, 0, 0}, {0.5f, 1, 1}), unit)); // shares faces
    EXPECT_FALSE(BoxContainedIn(AABB({0.5f, 0, 0}, {0.6f, 1, 1}), unit));

    const MinMaxBox a({0, 0, 0}, {2, 2, 2});
    const MinMaxBox b({1, -1, 2}, {3, 1, 5}); // touches a's max-z face
    MinMaxBox clipped({9, 9, 9}, {9, 9, 9});
    ASSERT_TRUE(ClipMinMaxBoxes(a, b, clipped));
    EXPECT_EQ(clipped, MinMaxBox({1, 0, 2}, {2, 1, 2}));
    const MinMaxBox far({3, 0, 0}, {4, 1, 1});
    EXPECT_FALSE(MinMaxBoxesOverlap(a, far));
    EXPECT_FALSE(ClipMinMaxBoxes(a, far, clipped));
    EXPECT_EQ(clipped, MinMaxBox({1, 0, 2}, {2, 1, 2})) << "a failed clip leaves the output alone";
}

TEST(AABB, CornerOrders) {
    Vector3f corners[8];
    ComputeAABBCorners(AABB({1, 2, 3}, {1, 2, 3}), corners);
    EXPECT_EQ(corners[0], Vector3f(0, 0, 0));
    EXPECT_EQ(corners[1], Vector3f(2, 0, 0));
    EXPECT_EQ(corners[2], Vector3f(0, 4, 0));
    EXPECT_EQ(corners[5], Vector3f(2, 0, 6));
    EXPECT_EQ(corners[7], Vector3f(2, 4, 6));

    ComputeMinMaxCorners(MinMaxBox({0, 0, 0}, {2, 4, 6}), corners);
    EXPECT_EQ(corners[2], Vector3f(2, 4, 0));
    EXPECT_EQ(corners[3], Vector3f(0, 4, 0));
    EXPECT_EQ(corners[4], Vector3f(0, 0, 6));
    EXPECT_EQ(corners[6], Vector3f(2, 4, 6));
}

TEST(AABB, TransformsAgreeOnRotatedAndScaledBoxes) {
    const AABB box({1, 2, 3}, {1, 2, 0.5f});
    Matrix4x4f rotated;
    rotated.SetTRS({5, -1, 2}, AxisAngle({0, 0, 1}, float(M_PI / 4)), {1, 1, 1});
    AABB affine, viaCorners;
    TransformBoxAffine(box, rotated, affine);
    TransformBoxViaCorners(box, rotated, viaCorners);
    EXPECT_TRUE(NearVector(affine.m_Center, viaCorners.m_Center, 1e-5f));
    EXPECT_TRUE(NearVector(affine.m_Extent, viaCorners.m_Extent, 1e-5f));
    // 45 degrees about z: both x and y extents become (1 + 2) / sqrt(2).
    EXPECT_TRUE(NearVector(affine.m_Extent, {3 / std::sqrt(2.0f), 3 / std::sqrt(2.0f), 0.5f}, 1e-5f));

    Matrix4x4f scaled;
    scaled.SetTRS({0, 0, 0}, AxisAngle({1, 1, 0}, 0.7f), {2, -3, 1});
    TransformBoxAffine(box, scaled, affine);
    TransformBoxViaCorners(box, scaled, viaCorners);
    EXPECT_TRUE(NearVector(affine.m_Center, viaCorners.m_Center, 1e-4f));
    EXPECT_TRUE(NearVector(affine.m_Extent, viaCorners.m_Extent, 1e-4f));
    EXPECT_GE(affine.m_Extent.x, 0.0f) << "negative scale still gives non-negative extents";

    MinMaxBox minMax;
    TransformMinMaxViaCorners(MinMaxBox(box.GetMin(), box.GetMax()), scaled, minMax);
    EXPECT_TRUE(NearVector(minMax.m_Min, viaCorners.GetMin(), 1e-4f));
    EXPECT_TRUE(NearVector(minMax.m_Max, viaCorners.GetMax(), 1e-4f));
}

TEST(AABB, PoseTransformAndItsInverse) {
    const AABB box({1, 0, 0}, {1, 0.5f, 0.25f});
    const Quaternionf rotation = AxisAngle({0, 1, 0}, float(M_PI / 2));
    const Vector3f position(0, 10, 0);
    AABB world;
    TransformBoxByPose(box, position, rotation, world);
    // A quarter turn about y takes +x to -z.
    EXPECT_TRUE(NearVector(world.m_Center, {0, 10, -1}));
    EXPECT_TRUE(NearVector(world.m_Extent, {0.25f, 0.5f, 1}));

    Matrix4x4f m;
    m.SetTranslationRotation(position, rotation);
    AABB viaMatrix;
    TransformBoxAffine(box, m, viaMatrix);
    EXPECT_TRUE(NearVector(world.m_Center, viaMatrix.m_Center));

    AABB back;
    InverseTransformBoxByPose(world, position, rotation, back);
    EXPECT_TRUE(NearVector(back.m_Center, box.m_Center));
    EXPECT_TRUE(NearVector(back.m_Extent, box.m_Extent));
}
