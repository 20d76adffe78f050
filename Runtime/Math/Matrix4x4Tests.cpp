#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/MathTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

Matrix4x4f FromRows(const float (&rows)[4][4]) {
    Matrix4x4f m;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            m.Get(r, c) = rows[r][c];
        }
    }
    return m;
}

Matrix4x4f Product(const Matrix4x4f& a, const Matrix4x4f& b) {
    Matrix4x4f out;
    MultiplyMatrices4x4(a, b, out);
    return out;
}

Matrix4x4f SampleTRS() {
    Matrix4x4f m;
    m.SetTRS({1, -2, 3}, AxisAngle({1, 2, -1}, 0.8f), {2, 0.5f, 3});
    return m;
}

TEST(InvertMatrix4x4Full, PermutationInvertsToItsTranspose) {
    const Matrix4x4f p = FromRows({{0, 1, 0, 0}, {0, 0, 0, 1}, {1, 0, 0, 0}, {0, 0, 1, 0}});
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Full(p, inverse));
    Matrix4x4f transposed = p;
    transposed.Transpose();
    EXPECT_TRUE(NearMatrix(inverse, transposed, 0.0f));
}

TEST(InvertMatrix4x4Full, InvertsInPlaceAndNeedsPivoting) {
    // A zero leading entry forces a row exchange.
    const Matrix4x4f m = FromRows({{0, 2, 1, 4}, {3, 1, 0, -1}, {1, 0, 5, 2}, {2, -3, 1, 1}});
    Matrix4x4f inverse = m;
    ASSERT_TRUE(InvertMatrix4x4Full(inverse, inverse));
    EXPECT_TRUE(NearMatrix(Product(m, inverse), Matrix4x4f(), 1e-5f));
    EXPECT_TRUE(NearMatrix(Product(inverse, m), Matrix4x4f(), 1e-5f));
}

TEST(InvertMatrix4x4Full, SingularMatrixGivesFalseAndZeros) {
    const Matrix4x4f cases[] = {
        FromRows({{0, 1, 2, 3}, {0, 4, 5, 6}, {0, 7, 8, 9}, {0, 1, 1, 1}}), // zero first column
        FromRows({{1, 2, 3, 4}, {2, 4, 6, 8}, {0, 1, 0, 0}, {0, 0, 1, 0}}), // two dependent rows
    };
    for (const Matrix4x4f& m : cases) {
        Matrix4x4f out = SampleTRS();
        EXPECT_FALSE(InvertMatrix4x4Full(m, out));
        for (float f : out.m_Data) {
            EXPECT_EQ(f, 0.0f);
        }
    }
    Matrix3x3f m3;
    m3.SetScale({1, 0, 1});
    EXPECT_FALSE(m3.Invert());
    for (float f : m3.m_Data) {
        EXPECT_EQ(f, 0.0f);
    }
}

TEST(InvertMatrix4x4Affine, InvertsTRSAndIgnoresTheBottomRow) {
    const Matrix4x4f m = SampleTRS();
    Matrix4x4f inverse;
    ASSERT_TRUE(InvertMatrix4x4Affine(m, inverse));
    EXPECT_TRUE(NearMatrix(Product(m, inverse), Matrix4x4f(), 1e-5f));

    Matrix4x4f projection;
    projection.SetPerspective(60, 1.5f, 0.3f, 100);
    Matrix4x4f asAffine = projection;
    asAffine.Get(3, 2) = 0.0f;
    asAffine.Get(3, 3) = 1.0f;
    Matrix4x4f fromProjection, fromAffine;
    ASSERT_TRUE(InvertMatrix4x4Affine(projection, fromProjection));
    ASSERT_TRUE(InvertMatrix4x4Affine(asAffine, fromAffine));
    EXPECT_TRUE(NearMatrix(fromProjection, fromAffine, 0.0f));

    Matrix4x4f flat;
    flat.SetScale({1, 1e-13f, 1});
    EXPECT_FALSE(InvertMatrix4x4Affine(flat, inverse));
    EXPECT_EQ(inverse.m_Data[0], 0.0f);
    EXPECT_EQ(inverse.m_Data[15], 0.0f);
}

TEST(Matrix3x3, InvertTransposeTransformsNormals) {
    Matrix3x3f m = Matrix3x3f::FromMatrix4x4(SampleTRS());
    const Matrix3x3f original = m;
    ASSERT_TRUE(m.InvertTranspose());
    // A normal stays perpendicular to a tangent of its surface.
    const Vector3f tangent(1, 0, 0), normal(0, 1, 0);
    EXPECT_NEAR(Dot(original.MultiplyVector3(tangent), m.MultiplyVector3(normal)), 0.0f, 1e-5f);
}

TEST(MultiplyMatrices4x4, ComposesAndAllowsAliasing) {
    Matrix4x4f translate, scale;
    translate.SetTranslate({1, 2, 3});
    scale.SetScale({2, 2, 2});
    // Scale first, then translate.
    EXPECT_TRUE(NearVector(Product(translate, scale).MultiplyPoint3({1, 1, 1}), {3, 4, 5}));

    const Matrix4x4f a = SampleTRS();
    Matrix4x4f b;
    b.SetPerspective(70, 1, 1, 50);
    const Matrix4x4f expected = Product(a, b);
    Matrix4x4f aliasA = a;
    MultiplyMatrices4x4(aliasA, b, aliasA);
    EXPECT_TRUE(NearMatrix(aliasA, expected, 0.0f));
    Matrix4x4f aliasB = b;
    MultiplyMatrices4x4(a, aliasB, aliasB);
    EXPECT_TRUE(NearMatrix(aliasB, expected, 0.0f));
    Matrix4x4f inPlace = a;
    inPlace.MultiplyInPlace(b);
    EXPECT_TRUE(NearMatrix(inPlace, expected, 0.0f));

    Matrix4x4f c;
    c.SetTRS({-4, 0, 2}, AxisAngle({0, 1, 0}, 1.0f), {1, 1, 2});
    Matrix4x4f affine;
    MultiplyMatrices3x4(a, c, affine);
    EXPECT_TRUE(NearMatrix(affine, Product(a, c), 1e-5f));
}

TEST(Matrix4x4, TranslateAndScaleAxesPostMultiply) {
    const Matrix4x4f m = SampleTRS();
    Matrix4x4f translate, scale;
    translate.SetTranslate({3, -1, 2});
    scale.SetScale({2, 3, 4});
    Matrix4x4f translated = m;
    translated.Translate({3, -1, 2});
    EXPECT_TRUE(NearMatrix(translated, Product(m, translate), 1e-5f));
    Matrix4x4f scaled = m;
    scaled.ScaleAxes({2, 3, 4});
    EXPECT_TRUE(NearMatrix(scaled, Product(m, scale), 1e-5f));
}

TEST(Matrix4x4, TRSMatchesItsPartsAndTRInverseUndoesTR) {
    const Vector3f position(1, -2, 3);
    const Quaternionf rotation = AxisAngle({1, 2, -1}, 0.8f);
    Matrix4x4f t, r, s;
    t.SetTranslate(position);
    QuaternionToMatrix(rotation, r);
    s.SetScale({2, 0.5f, 3});
    EXPECT_TRUE(NearMatrix(SampleTRS(), Product(Product(t, r), s), 1e-5f));

    Matrix4x4f tr, inverse;
    tr.SetTranslationRotation(position, rotation);
    inverse.SetTRInverse(position, rotation);
    EXPECT_TRUE(NearMatrix(Product(inverse, tr), Matrix4x4f(), 1e-5f));
}

TEST(Matrix4x4, BasisAndTransposedBasisAreInverses) {
    Matrix3x3f rotation;
    EulerToMatrix({0.3f, 1.1f, -0.4f}, rotation);
    Vector3f axes[3];
    for (int c = 0; c < 3; ++c) {
        axes[c] = Vector3f(rotation.Get(0, c), rotation.Get(1, c), rotation.Get(2, c));
    }
    Matrix4x4f basis, transposed;
    basis.SetBasis(axes[0], axes[1], axes[2]);
    transposed.SetBasisTransposed(axes[0], axes[1], axes[2]);
    EXPECT_TRUE(NearMatrix(Product(transposed, basis), Matrix4x4f(), 1e-6f));
    Matrix4x4f placed;
    placed.SetPositionAndBasis({5, 6, 7}, axes[0], axes[1], axes[2]);
    EXPECT_TRUE(NearVector(placed.MultiplyPoint3({0, 0, 0}), {5, 6, 7}));
}

TEST(Matrix4x4, DeterminantOfScaleAndPermutation) {
    Matrix4x4f scaled;
    scaled.SetTRS({9, 9, 9}, AxisAngle({0, 0, 1}, 0.5f), {2, 3, 4});
    EXPECT_NEAR(scaled.GetDeterminant(), 24.0f, 1e-5f);
    // One swap of two rows: determinant -1.
    EXPECT_EQ(FromRows({{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}).GetDeterminant(), -1.0f);
}

// Clip-space depth of a view-space point at distance d in front of the camera.
float ClipDepth(const Matrix4x4f& m, float d) {
    const float z = m.Get(2, 2) * -d + m.Get(2, 3);
    const float w = m.Get(3, 2) * -d + m.Get(3, 3);
    return z / w;
}

TEST(Matrix4x4, ProjectionsMapNearToMinusOneAndFarToPlusOne) {
    Matrix4x4f perspective;
    perspective.SetPerspective(90, 2, 0.5f, 20);
    EXPECT_NEAR(ClipDepth(perspective, 0.5f), -1.0f, 1e-5f);
    EXPECT_NEAR(ClipDepth(perspective, 20), 1.0f, 1e-5f);
    EXPECT_NEAR(perspective.Get(1, 1), 1.0f, 1e-6f); // cot(45 degrees)
    EXPECT_NEAR(perspective.Get(0, 0), 0.5f, 1e-6f);

    Matrix4x4f frustum, cotan;
    frustum.SetFrustum(-1, 1, 1, -1, 0.3f, 40);
    cotan.SetPerspectiveCotan(0.3f, 0.3f, 40);
    EXPECT_TRUE(NearMatrix(frustum, cotan, 1e-6f));

    Matrix4x4f ortho;
    ortho.SetOrtho(-2, 6, -1, 3, 1, 9);
    EXPECT_TRUE(NearVector(ortho.MultiplyPoint3({-2, -1, -1}), {-1, -1, -1}));
    EXPECT_TRUE(NearVector(ortho.MultiplyPoint3({6, 3, -9}), {1, 1, 1}));
}

TEST(ClassifyMatrixScale, TellsNoneUniformAndNonUniform) {
    struct Case {
        Vector3f scale;
        int expected;
    } cases[] = {{{1, 1, 1}, 0}, {{1.00001f, 1, 0.99999f}, 0}, {{2, 2, 2}, 1}, {{1, 2, 1}, 2}, {{0, 0, 0}, 2},
                 {{1, 0, 1}, 2}};
    for (const Case& c : cases) {
        Matrix4x4f m;
        m.SetTRS({4, 5, 6}, AxisAngle({1, 1, 0}, 0.7f), c.scale);
        EXPECT_EQ(ClassifyMatrixScale(m, 1e-4f), c.expected) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    }
}

TEST(CompareApproximately, FailsOnNaN) {
    Matrix4x4f a, b;
    b.m_Data[5] = 1.0f + 1e-4f;
    EXPECT_TRUE(CompareApproximately(a, b, 1e-3f));
    EXPECT_FALSE(CompareApproximately(a, b, 1e-5f));
    b.m_Data[5] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(CompareApproximately(a, b, 1e9f));
}

TEST(TransformPointsStrided, HonoursStridesAndTranslation) {
    const Matrix4x4f m = SampleTRS();
    struct Vertex {
        Vector3f position;
        float pad[2];
    } vertices[3] = {{{1, 0, 0}, {7, 7}}, {{0, 2, 0}, {7, 7}}, {{-1, 1, 3}, {7, 7}}};
    Vector3f points[3], directions[3], directions3x3[3];
    TransformPointsStrided(m, vertices, sizeof(Vertex), points, sizeof(Vector3f), 3);
    TransformDirectionsStrided(m, vertices, sizeof(Vertex), directions, sizeof(Vector3f), 3);
    const Vector3f packed[3] = {vertices[0].position, vertices[1].position, vertices[2].position};
    TransformPoints3x3(m, packed, directions3x3, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(NearVector(points[i], m.MultiplyPoint3(vertices[i].position)));
        EXPECT_TRUE(NearVector(directions[i], m.MultiplyVector3(vertices[i].position)));
        EXPECT_EQ(directions3x3[i], directions[i]);
    }
    // Writing back at the input stride leaves the padding alone.
    TransformPointsStrided(m, vertices, sizeof(Vertex), vertices, sizeof(Vertex), 3);
    EXPECT_EQ(vertices[2].pad[1], 7.0f);
    EXPECT_TRUE(NearVector(vertices[0].position, points[0]));
}

} // namespace
