#include "Platform/Tess2/Tess2.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The area the triangles cover.
double CoveredArea(TESStesselator* tess) {
    const TESSreal* v = tessGetVertices(tess);
    const TESSindex* e = tessGetElements(tess);
    double area = 0;
    for (int t = 0; t < tessGetElementCount(tess); ++t) {
        const TESSreal* a = v + 2 * e[3 * t];
        const TESSreal* b = v + 2 * e[3 * t + 1];
        const TESSreal* c = v + 2 * e[3 * t + 2];
        area += std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0])) / 2;
    }
    return area;
}

} // namespace

TEST(Tess2, ContoursBecomeTrianglesOverOneVertexListUnderTheNonZeroRule) {
    TESStesselator* tess = tessNewTess(nullptr);
    ASSERT_NE(tess, nullptr);
    // A 10 x 10 square (counter-clockwise) with a 4 x 4 hole (clockwise).
    const float outer[8] = {0, 0, 10, 0, 10, 10, 0, 10};
    const float hole[8] = {3, 3, 3, 7, 7, 7, 7, 3};
    tessAddContour(tess, 2, outer, 8, 4);
    tessAddContour(tess, 2, hole, 8, 4);
    ASSERT_EQ(tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr), 1);
    EXPECT_EQ(tessGetVertexCount(tess), 8);
    EXPECT_NEAR(CoveredArea(tess), 100 - 16, 1e-4);

    // Two overlapping squares of one winding: their union, the crossings becoming new vertices.
    const float a[8] = {0, 0, 4, 0, 4, 4, 0, 4};
    const float b[8] = {2, 2, 6, 2, 6, 6, 2, 6};
    tessAddContour(tess, 2, a, 8, 4);
    tessAddContour(tess, 2, b, 8, 4);
    ASSERT_EQ(tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr), 1);
    EXPECT_EQ(tessGetVertexCount(tess), 10);
    EXPECT_NEAR(CoveredArea(tess), 16 + 16 - 4, 1e-4);

    // Only triangles of 2D vertices are served.
    tessAddContour(tess, 2, a, 8, 4);
    EXPECT_EQ(tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 4, 2, nullptr), 0);
    tessDeleteTess(tess);
}
