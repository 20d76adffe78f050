#include "Runtime/Geometry/Culling.h"
#include "Runtime/Math/MathTestUtilities.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// The six faces of the cube [-1, 1]^3, facing in.
const Plane kCube[6] = {{1, 0, 0, 1}, {-1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, 1, 1}, {0, 0, -1, 1}};

} // namespace

TEST(Culling, BoxesAgainstPlainMaskedAndPackedPlanes) {
    struct Case {
        AABB box;
        bool inside;
    };
    const Case cases[] = {
        {AABB({0, 0, 0}, {0.5f, 0.5f, 0.5f}), true},
        {AABB({-2, 0, 0}, {1, 1, 1}), true}, // touches the x = -1 plane from outside: distance + radius is 0
        {AABB({-2.01f, 0, 0}, {1, 1, 1}), false},
        {AABB({0, 0, 5}, {0, 0, 0}), false},
        {AABB({0, 0, 5}, {10, 10, 10}), true}, // larger than the cube
    };
    PackedPlanes4 packed[2];
    const int packedCount = PackPlanesForSimd(kCube, 6, packed);
    ASSERT_EQ(packedCount, 8);
    for (const Case& c : cases) {
        EXPECT_EQ(BoxInsidePlanes(c.box, kCube, 6), c.inside) << c.box.m_Center.x << " " << c.box.m_Center.z;
        EXPECT_EQ(BoxInsideSixPlanes(c.box, kCube), c.inside);
        EXPECT_EQ(BoxInsideMaskedPlanes(c.box, kCube, 0x3F), c.inside);
        EXPECT_EQ(BoxInsidePackedPlanes(c.box, packed, packedCount), c.inside);
        EXPECT_TRUE(BoxInsidePlanes(c.box, kCube, 0));
        EXPECT_TRUE(BoxInsideMaskedPlanes(c.box, kCube, 0));
    }
    // Only the x planes: the box beyond +z passes.
    EXPECT_TRUE(BoxInsideMaskedPlanes(cases[3].box, kCube, 0x3));
    EXPECT_TRUE(BoxInsideMaskedPlanes(cases[3].box, kCube, 0x10));
    EXPECT_FALSE(BoxInsideMaskedPlanes(cases[3].box, kCube, 0x21));

    // Lanes 2 and 3 of the second group repeat plane 5.
    for (int lane : {2, 3}) {
        EXPECT_EQ(packed[1].a[lane], kCube[5].a);
        EXPECT_EQ(packed[1].c[lane], kCube[5].c);
        EXPECT_EQ(packed[1].d[lane], kCube[5].d);
    }
    EXPECT_EQ(packed[0].b[2], kCube[2].b);
    EXPECT_EQ(PackPlanesForSimd(kCube, 0, packed), 0);
    EXPECT_EQ(PackPlanesForSimd(kCube, 4, packed), 4);
}

TEST(Culling, PackedAndPlainTestsAgreeOnRandomBoxes) {
    std::mt19937 engine(7);
    auto range = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(engine); };
    PackedPlanes4 packed[2];
    const int count = PackPlanesForSimd(kCube, 6, packed);
    int insideCount = 0;
    for (int i = 0; i < 2000; ++i) {
        const AABB box({range(-3, 3), range(-3, 3), range(-3, 3)}, {range(0, 1), range(0, 1), range(0, 1)});
        const bool inside = BoxInsidePlanes(box, kCube, 6);
        insideCount += inside;
        ASSERT_EQ(BoxInsidePackedPlanes(box, packed, count), inside) << i;
        const Sphere sphere{box.m_Center, box.m_Extent.x};
        bool sphereInside = true;
        for (const Plane& p : kCube) {
            sphereInside = sphereInside && p.SignedDistance(sphere.m_Center) >= -sphere.m_Radius;
        }
        ASSERT_EQ(SphereInsidePackedPlanes(sphere, packed, count), sphereInside) << i;
    }
    EXPECT_GT(insideCount, 100);
    EXPECT_LT(insideCount, 1900);
}

TEST(Culling, PointOutsideDistanceTakesTheNearestPlaneBehind) {
    const Plane planes[3] = {{0, 1, 0, 0}, {1, 0, 0, -4}, {0, 0, 1, 10}};
    EXPECT_FLOAT_EQ(PointOutsideDistance({3, -5, 0}, planes, 3), 1.0f); // 5 below one, 1 below another
    EXPECT_EQ(PointOutsideDistance({5, 1, 0}, planes, 3), 0.0f);
    EXPECT_EQ(PointOutsideDistance({3, -5, 0}, planes, 0), 0.0f);
}

TEST(Culling, SpheresAgainstTransformedBoxesOnEachPath) {
    const AABB local({0, 0, 0}, {1, 1, 1});
    struct Case {
        const char* what;
        Matrix4x4f matrix;
        int kind;
        Sphere sphere;
        bool touches;
    };
    Matrix4x4f moved;
    moved.SetTranslate({10, 0, 0});
    Matrix4x4f uniform;
    uniform.SetTRS({10, 0, 0}, AxisAngle({0, 0, 1}, 0.3f), {2, 2, 2});
    Matrix4x4f stretched;
    stretched.SetTRS({10, 0, 0}, Quaternionf::Identity(), {2, 1, 1});
    Matrix4x4f skewed;
    skewed.SetPositionAndBasis({10, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 0, 1});
    const Vector3f rotatedX(std::cos(0.3f), std::sin(0.3f), 0);
    const Case cases[] = {
        {"unscaled, 1.5 away", moved, 0, {{12.5f, 0, 0}, 1.0f}, false},
        {"unscaled, 0.5 away", moved, 0, {{11.5f, 0, 0}, 1.0f}, true},
        {"uniform, 1 away", uniform, 1, {Vector3f(10, 0, 0) + rotatedX * 3.0f, 1.1f}, true},
        {"uniform, 1 away, small", uniform, 1, {Vector3f(10, 0, 0) + rotatedX * 3.0f, 0.9f}, false},
        {"stretched, 1 away", stretched, 2, {{13, 0, 0}, 1.1f}, true},
        {"stretched, 1 away, small", stretched, 2, {{13, 0, 0}, 0.9f}, false},
        {"stretched, centre inside", stretched, 2, {{10, 0, 0}, 0.1f}, true},
        {"skewed, 2 beyond the top face", skewed, 2, {{11, 3, 0}, 2.1f}, true},
        {"skewed, 2 beyond the top face, small", skewed, 2, {{11, 3, 0}, 1.9f}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SphereTouchesTransformedBox(local, c.matrix, c.kind, c.sphere), c.touches) << c.what;
    }
    EXPECT_TRUE(SphereTouchesBox(local, {{1.5f, 0, 0}, 0.6f}));
    EXPECT_FALSE(SphereTouchesBox(local, {{1.5f, 0, 0}, 0.5f})) << "touching is not enough";
}

TEST(Culling, FrustumPlanesOfAProjectionKeepWhatTheCameraSees) {
    Matrix4x4f projection;
    projection.SetPerspective(60, 1, 1, 100);
    Plane planes[6];
    ExtractFrustumPlanes(projection, planes);
    for (const Plane& p : planes) {
        EXPECT_NEAR(Magnitude(p.GetNormal()), 1.0f, 1e-5f);
    }
    // The camera looks down -z: near at z = -1, far at z = -100.
    EXPECT_NEAR(planes[4].SignedDistance({0, 0, -1}), 0.0f, 1e-4f);
    EXPECT_NEAR(planes[5].SignedDistance({0, 0, -100}), 0.0f, 1e-2f);
    EXPECT_TRUE(BoxInsideSixPlanes(AABB({0, 0, -50}, {1, 1, 1}), planes));
    EXPECT_FALSE(BoxInsideSixPlanes(AABB({0, 0, 5}, {1, 1, 1}), planes));
    EXPECT_FALSE(BoxInsideSixPlanes(AABB({60, 0, -50}, {1, 1, 1}), planes)) << "outside the right plane";
    EXPECT_GT(planes[0].a, 0.0f) << "left plane faces +x";
    EXPECT_LT(planes[3].b, 0.0f) << "top plane faces -y";
}
