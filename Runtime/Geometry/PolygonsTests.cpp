#include "Runtime/Geometry/Polygons.h"
#include "Runtime/Math/MathTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(Polygons, ClipKeepsTheInsideAndCollectsCapPoints) {
    const Vector3f square[4] = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
    const Plane keepRight{1, 0, 0, 0};
    Vector3f out[8];
    Vector3f caps[8];
    int outCount = -1;
    int capCount = 1; // running: new points are appended after what is there
    ASSERT_TRUE(ClipPolygonByPlane(4, square, keepRight, out, outCount, caps, capCount));
    ASSERT_EQ(outCount, 4);
    EXPECT_EQ(capCount, 3);
    EXPECT_TRUE(NearVector(out[0], {0, -1, 0}));
    EXPECT_EQ(out[1], square[1]);
    EXPECT_EQ(out[2], square[2]);
    EXPECT_TRUE(NearVector(out[3], {0, 1, 0}));
    EXPECT_TRUE(NearVector(caps[1], {0, -1, 0}));
    EXPECT_TRUE(NearVector(caps[2], {0, 1, 0}));

    const Vector3f triangle[3] = {{-3, 0, 0}, {-2, 1, 0}, {-2, -1, 0}};
    capCount = 0;
    EXPECT_FALSE(ClipPolygonByPlane(3, triangle, keepRight, out, outCount, caps, capCount));
    EXPECT_EQ(outCount, 0);
    EXPECT_EQ(capCount, 0);
    outCount = 5;
    EXPECT_FALSE(ClipPolygonByPlane(2, square, keepRight, out, outCount, caps, capCount));
    EXPECT_EQ(outCount, 0);
    // Wholly inside: unchanged, starting from the second vertex.
    ASSERT_TRUE(ClipPolygonByPlane(3, triangle, Plane{-1, 0, 0, 0}, out, outCount, caps, capCount));
    EXPECT_EQ(outCount, 3);
    EXPECT_EQ(out[0], triangle[1]);
    EXPECT_EQ(capCount, 0);
}

TEST(Polygons, FrustumCornersSlicesAndSpheres) {
    Vector3f corners[8];
    FrustumCornersFromClipInverse(Matrix4x4f(), corners);
    const Vector3f cube[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                              {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(corners[k], cube[k]) << k;
    }

    // A real frustum: corners taken back through the inverse projection lie on the near and far planes.
    Matrix4x4f projection, inverse;
    projection.SetPerspective(90, 2, 1, 10);
    ASSERT_TRUE(InvertMatrix4x4Full(projection, inverse));
    FrustumCornersFromClipInverse(inverse, corners);
    EXPECT_TRUE(NearVector(corners[0], {-2, -1, -1}, 1e-4f));
    EXPECT_TRUE(NearVector(corners[6], {20, 10, -10}, 1e-3f));

    Vector3f slice[8];
    FrustumSliceCorners(corners, 0.5f, 1.0f, slice);
    EXPECT_TRUE(NearVector(slice[0], (corners[0] + corners[4]) * 0.5f));
    EXPECT_TRUE(NearVector(slice[7], corners[7]));

    Vector3f center;
    float radius = 0;
    FrustumBoundingSphere(corners, center, radius);
    for (const Vector3f& c : corners) {
        EXPECT_LE(Magnitude(c - center), radius * 1.0001f);
    }

    const Vector3f onSphere[4] = {{3, 0, 0}, {1, 2, 0}, {1, 0, 2}, {-1, 0, 0}};
    ASSERT_TRUE(SphereThroughFourPoints(onSphere, center, radius));
    EXPECT_TRUE(NearVector(center, {1, 0, 0}, 1e-5f));
    EXPECT_NEAR(radius, 2.0f, 1e-5f);
    const Vector3f flat[4] = {{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}};
    EXPECT_FALSE(SphereThroughFourPoints(flat, center, radius)) << "coplanar points have no sphere";
    EXPECT_TRUE(NearVector(center, {1, 1, 0}));
    EXPECT_NEAR(radius, std::sqrt(2.0f), 1e-5f);
}

TEST(Polygons, ScreenBoundsOfClippedLightVolumes) {
    // A spot pyramid pointing down -z from the origin, drawn in a unit orthographic view.
    Matrix4x4f light;
    light.SetBasis({1, 0, 0}, {0, 1, 0}, {0, 0, -1});
    Vector3f pyramid[5];
    SpotPyramidCorners(light, 4, 2, pyramid);
    EXPECT_EQ(pyramid[0], Vector3f(0, 0, 0));
    EXPECT_TRUE(NearVector(pyramid[1], {-2, -2, -4}));
    EXPECT_TRUE(NearVector(pyramid[3], {2, 2, -4}));

    // One quad (the base) and four side triangles.
    const uint8_t counts[5] = {4, 3, 3, 3, 3};
    const Vector3f vertices[16] = {pyramid[1], pyramid[2], pyramid[3], pyramid[4], pyramid[0], pyramid[1],
                                   pyramid[2], pyramid[0], pyramid[2], pyramid[3], pyramid[0], pyramid[3],
                                   pyramid[4], pyramid[0], pyramid[4], pyramid[1]};
    Matrix4x4f view;
    view.SetScale({0.25f, 0.25f, 1});
    MinMaxBox bounds = MinMaxBox::Inverted();
    // Keep z <= -2: the far half of the pyramid.
    ClippedPolygonsScreenBounds({counts, 5, vertices}, Plane{0, 0, -1, -2}, view, bounds);
    EXPECT_TRUE(NearVector(bounds.m_Min, {-0.5f, -0.5f, -4}));
    EXPECT_TRUE(NearVector(bounds.m_Max, {0.5f, 0.5f, -2}));

    view.SetScale({1, 1, 1});
    bounds = MinMaxBox::Inverted();
    ClippedPolygonsScreenBounds({counts, 5, vertices}, Plane{0, 0, -1, 0}, view, bounds);
    EXPECT_EQ(bounds.m_Min.x, -1.0f) << "x and y are limited to the screen";
    EXPECT_EQ(bounds.m_Max.y, 1.0f);
    EXPECT_FLOAT_EQ(bounds.m_Min.z, -4.0f) << "z is not";
}

TEST(Polygons, FrustumClippedToTheSceneAndExtrudedTowardsTheLight) {
    const Vector3f frustum[8] = {{-1, -1, -1}, {1, -1, -1}, {1, 1, -1}, {-1, 1, -1},
                                 {-1, -1, 1},  {1, -1, 1},  {1, 1, 1},  {-1, 1, 1}};
    const MinMaxBox scene({0, 0, 0}, {2, 2, 2});
    const Vector3f lightDirection(0, -1, 0); // light above: points extrude up to y = 2
    dynamic_array<Vector3f> out;
    out.push_back({9, 9, 9});
    ClipFrustumToBoxAndExtrude(frustum, lightDirection, scene, out);
    ASSERT_GT(out.size(), 1u);
    EXPECT_EQ(out[0], Vector3f(9, 9, 9)) << "appends";
    ASSERT_EQ((out.size() - 1) % 2, 0u);
    for (size_t i = 1; i < out.size(); i += 2) {
        const Vector3f& v = out[i];
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_GE(v[axis], -1e-5f);
            EXPECT_LE(v[axis], 1.0f + 1e-5f);
        }
        EXPECT_TRUE(NearVector(out[i + 1], {v.x, 2, v.z}));
    }

    const MinMaxBox elsewhere({5, 5, 5}, {6, 6, 6});
    dynamic_array<Vector3f> none;
    ClipFrustumToBoxAndExtrude(frustum, lightDirection, elsewhere, none);
    EXPECT_TRUE(none.empty());
}
