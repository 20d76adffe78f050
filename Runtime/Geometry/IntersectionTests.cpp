#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/MathTestUtilities.h"

#include <gtest/gtest.h>

TEST(Intersection, RaysAndSegmentsAgainstPlanes) {
    const Plane ground{0, 1, 0, -2}; // y = 2
    float t = -1.0f;
    EXPECT_FALSE(RayPlaneIntersection({{0, 2, 0}, {0, 1, 0}}, ground, t)) << "starting on the plane";
    EXPECT_EQ(t, 0.0f);
    EXPECT_TRUE(RayPlaneIntersection({{0, 0, 0}, {0, 0.5f, 0}}, ground, t));
    EXPECT_FLOAT_EQ(t, 4.0f);
    EXPECT_FALSE(RayPlaneIntersection({{0, 5, 0}, {0, 1, 0}}, ground, t)) << "pointing away";
    EXPECT_FLOAT_EQ(t, -3.0f);
    t = 7.0f;
    EXPECT_FALSE(RayPlaneIntersection({{0, 0, 0}, {1, 0, 0}}, ground, t)) << "parallel";
    EXPECT_EQ(t, 7.0f);

    Vector3f hit(9, 9, 9);
    EXPECT_TRUE(SegmentPlaneIntersection({1, 0, 0}, {1, 4, 0}, ground, hit));
    EXPECT_TRUE(NearVector(hit, {1, 2, 0}));
    EXPECT_FALSE(SegmentPlaneIntersection({1, 0, 0}, {1, 1, 0}, ground, hit)) << "ends short of the plane";
    EXPECT_FALSE(SegmentPlaneIntersection({0, 0, 0}, {5, 0, 0}, ground, hit)) << "parallel";
    EXPECT_TRUE(NearVector(hit, {1, 2, 0}));
}

TEST(Intersection, RaysHitTrianglesFromBothSides) {
    const Vector3f a(0, 0, 0), b(2, 0, 0), c(0, 2, 0);
    struct Case {
        Ray ray;
        bool hits;
        float t;
    };
    const Case cases[] = {
        {{{0.5f, 0.5f, 3}, {0, 0, -1}}, true, 3.0f},
        {{{0.5f, 0.5f, -3}, {0, 0, 2}}, true, 1.5f}, // from the back
        {{{1.5f, 1.5f, 3}, {0, 0, -1}}, false, 0},   // beyond the hypotenuse
        {{{-0.1f, 0.5f, 3}, {0, 0, -1}}, false, 0},
        {{{0.5f, 0.5f, 3}, {0, 0, 1}}, false, 0}, // triangle behind the ray
        {{{0.5f, 0.5f, 3}, {1, 0, 0}}, false, 0}, // parallel
    };
    for (const Case& k : cases) {
        float t = -1.0f;
        EXPECT_EQ(RayTriangleIntersection(k.ray, a, b, c, t), k.hits) << k.ray.m_Origin.x << " " << k.ray.m_Origin.z;
        EXPECT_EQ(RayTriangleIntersection(k.ray, a, b, c), k.hits);
        if (k.hits) {
            EXPECT_FLOAT_EQ(t, k.t);
        } else {
            EXPECT_EQ(t, -1.0f) << "t is written only on a hit";
        }
    }
    EXPECT_FLOAT_EQ(TriangleArea(a, b, c), 2.0f);
    EXPECT_FLOAT_EQ(TriangleArea(a, b, Vector3f(4, 0, 0)), 0.0f);
}
