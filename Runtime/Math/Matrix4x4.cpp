#include "Runtime/Math/Matrix4x4.h"

#include "Runtime/Math/SimdInternal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>

Matrix4x4f& Matrix4x4f::SetIdentity() {
    *this = Matrix4x4f();
    return *this;
}

Matrix4x4f& Matrix4x4f::SetFromMatrix3x3(const Matrix3x3f& m) {
    SetIdentity();
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            Get(r, c) = m.Get(r, c);
        }
    }
    return *this;
}

float Matrix4x4f::GetDeterminant() const {
    double m[16];
    for (int i = 0; i < 16; ++i) {
        m[i] = m_Data[i];
    }
    auto e = [&](int r, int c) { return m[c * 4 + r]; };
    // 2x2 minors of rows 2 and 3, then the expansion along rows 0 and 1: the same 24 terms, in doubles.
    const double s0 = e(2, 0) * e(3, 1) - e(2, 1) * e(3, 0);
    const double s1 = e(2, 0) * e(3, 2) - e(2, 2) * e(3, 0);
    const double s2 = e(2, 0) * e(3, 3) - e(2, 3) * e(3, 0);
    const double s3 = e(2, 1) * e(3, 2) - e(2, 2) * e(3, 1);
    const double s4 = e(2, 1) * e(3, 3) - e(2, 3) * e(3, 1);
    const double s5 = e(2, 2) * e(3, 3) - e(2, 3) * e(3, 2);
    const double c0 = e(0, 0) * e(1, 1) - e(0, 1) * e(1, 0);
    const double c1 = e(0, 0) * e(1, 2) - e(0, 2) * e(1, 0);
    const double c2 = e(0, 0) * e(1, 3) - e(0, 3) * e(1, 0);
    const double c3 = e(0, 1) * e(1, 2) - e(0, 2) * e(1, 1);
    const double c4 = e(0, 1) * e(1, 3) - e(0, 3) * e(1, 1);
    const double c5 = e(0, 2) * e(1, 3) - e(0, 3) * e(1, 2);
    return static_cast<float>(c0 * s5 - c1 * s4 + c2 * s3 + c3 * s2 - c4 * s1 + c5 * s0);
}

Matrix4x4f& Matrix4x4f::MultiplyInPlace(const Matrix4x4f& other) {
    Matrix4x4f temp;
    MultiplyMatrices4x4(*this, other, temp);
    *this = temp;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z) {
    return SetPositionAndBasis(Vector3f(), x, y, z);
}

Matrix4x4f& Matrix4x4f::SetBasisTransposed(const Vector3f& x, const Vector3f& y, const Vector3f& z) {
    SetIdentity();
    const Vector3f* rows[3] = {&x, &y, &z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            Get(r, c) = (*rows[r])[c];
        }
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPositionAndBasis(const Vector3f& position, const Vector3f& x, const Vector3f& y,
                                            const Vector3f& z) {
    const Vector3f* columns[4] = {&x, &y, &z, &position};
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            Get(r, c) = (*columns[c])[r];
        }
        Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetScale(const Vector3f& scale) {
    SetIdentity();
    m_Data[0] = scale.x;
    m_Data[5] = scale.y;
    m_Data[10] = scale.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::ScaleAxes(const Vector3f& s) {
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 4; ++r) {
            Get(r, c) *= s[c];
        }
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::Translate(const Vector3f& v) {
    for (int r = 0; r < 4; ++r) {
        Get(r, 3) = Get(r, 3) + (Get(r, 0) * v.x + Get(r, 1) * v.y + Get(r, 2) * v.z);
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslate(const Vector3f& v) {
    SetIdentity();
    m_Data[12] = v.x;
    m_Data[13] = v.y;
    m_Data[14] = v.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::Transpose() {
    for (int r = 0; r < 4; ++r) {
        for (int c = r + 1; c < 4; ++c) {
            std::swap(Get(r, c), Get(c, r));
        }
    }
    return *this;
}

static void ClearMatrix(Matrix4x4f& m) {
    for (float& f : m.m_Data) {
        f = 0.0f;
    }
}

Matrix4x4f& Matrix4x4f::SetFrustum(float left, float right, float top, float bottom, float nearPlane, float farPlane) {
    ClearMatrix(*this);
    Get(0, 0) = 2.0f * nearPlane / (right - left);
    Get(0, 2) = (right + left) / (right - left);
    Get(1, 1) = 2.0f * nearPlane / (top - bottom);
    Get(1, 2) = (top + bottom) / (top - bottom);
    Get(2, 2) = -(nearPlane + farPlane) / (farPlane - nearPlane);
    Get(2, 3) = -2.0f * farPlane * nearPlane / (farPlane - nearPlane);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspective(float fovY, float aspect, float nearPlane, float farPlane) {
    const float halfAngle = ((fovY * 0.5f) / 360.0f) * 2.0f * 3.1415927f;
    const float cotangent = std::cos(halfAngle) / std::sin(halfAngle);
    SetPerspectiveCotan(cotangent, nearPlane, farPlane);
    Get(0, 0) = cotangent / aspect;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetPerspectiveCotan(float cotangent, float nearPlane, float farPlane) {
    ClearMatrix(*this);
    Get(0, 0) = cotangent;
    Get(1, 1) = cotangent;
    Get(2, 2) = (nearPlane + farPlane) / (nearPlane - farPlane);
    Get(2, 3) = 2.0f * nearPlane * farPlane / (nearPlane - farPlane);
    Get(3, 2) = -1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetOrtho(float left, float right, float bottom, float top, float nearPlane, float farPlane) {
    ClearMatrix(*this);
    Get(0, 0) = 2.0f / (right - left);
    Get(1, 1) = 2.0f / (top - bottom);
    Get(2, 2) = -2.0f / (farPlane - nearPlane);
    Get(0, 3) = -(left + right) / (right - left);
    Get(1, 3) = -(bottom + top) / (top - bottom);
    Get(2, 3) = -(nearPlane + farPlane) / (farPlane - nearPlane);
    Get(3, 3) = 1.0f;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTranslationRotation(const Vector3f& position, const Quaternionf& rotation) {
    QuaternionToMatrix(rotation, *this);
    m_Data[12] = position.x;
    m_Data[13] = position.y;
    m_Data[14] = position.z;
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRS(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale) {
    SetTranslationRotation(position, rotation);
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            Get(r, c) *= scale[c];
        }
    }
    return *this;
}

Matrix4x4f& Matrix4x4f::SetTRInverse(const Vector3f& position, const Quaternionf& rotation) {
    QuaternionToMatrix(Conjugate(rotation), *this);
    return Translate(-position);
}

void MultiplyMatrices4x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) {
    // Everything is loaded before the first store, which is what lets out alias a or b.
    const Columns4 ca = LoadColumns(a.m_Data);
    const Columns4 cb = LoadColumns(b.m_Data);
    Columns4 result;
    for (int j = 0; j < 4; ++j) {
        result.c[j] = MultiplyColumn(ca, cb.c[j]);
    }
    StoreColumns(out.m_Data, result);
}

void MultiplyMatrices3x4(const Matrix4x4f& a, const Matrix4x4f& b, Matrix4x4f& out) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 3; ++r) {
            float sum = a.Get(r, 0) * b.Get(0, c) + a.Get(r, 1) * b.Get(1, c) + a.Get(r, 2) * b.Get(2, c);
            if (c == 3) {
                sum += a.Get(r, 3);
            }
            out.Get(r, c) = sum;
        }
        out.Get(3, c) = c == 3 ? 1.0f : 0.0f;
    }
}

int ClassifyMatrixScale(const Matrix4x4f& m, float tolerance) {
    float lengths[3];
    for (int c = 0; c < 3; ++c) {
        lengths[c] = Magnitude(Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)));
    }
    const float minLength = std::min({lengths[0], lengths[1], lengths[2]});
    const float maxLength = std::max({lengths[0], lengths[1], lengths[2]});
    if (double(minLength) >= 1.0 - double(tolerance) && double(maxLength) <= 1.0 + double(tolerance)) {
        return 0;
    }
    if (minLength != 0.0f && maxLength / minLength < 1.0f + tolerance) {
        return 1;
    }
    return 2;
}

// Gauss-Jordan elimination with partial pivoting on [M | I]. Rows are swapped by pointer, the right
// halves are only updated where the pivot row has a non-zero entry, and the result is written last so
// that in and out may be the same matrix.
bool InvertMatrix4x4Full(const Matrix4x4f& in, Matrix4x4f& out) {
    float rows[4][8];
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            rows[r][c] = in.Get(r, c);
            rows[r][4 + c] = r == c ? 1.0f : 0.0f;
        }
    }
    float* r0 = rows[0];
    float* r1 = rows[1];
    float* r2 = rows[2];
    float* r3 = rows[3];
    auto singular = [&out]() {
        ClearMatrix(out);
        return false;
    };
    // Subtracts (row[column] / pivot[column]) * pivot from row, for the columns after column.
    auto eliminate = [](const float* pivot, float* row, int column) {
        const float factor = row[column] / pivot[column];
        for (int c = column + 1; c < 4; ++c) {
            row[c] -= factor * pivot[c];
        }
        for (int c = 4; c < 8; ++c) {
            if (pivot[c] != 0.0f) {
                row[c] -= factor * pivot[c];
            }
        }
    };

    if (std::fabs(r3[0]) > std::fabs(r2[0])) {
        std::swap(r3, r2);
    }
    if (std::fabs(r2[0]) > std::fabs(r1[0])) {
        std::swap(r2, r1);
    }
    if (std::fabs(r1[0]) > std::fabs(r0[0])) {
        std::swap(r1, r0);
    }
    if (r0[0] == 0.0f) {
        return singular();
    }
    eliminate(r0, r1, 0);
    eliminate(r0, r2, 0);
    eliminate(r0, r3, 0);

    if (std::fabs(r3[1]) > std::fabs(r2[1])) {
        std::swap(r3, r2);
    }
    if (std::fabs(r2[1]) > std::fabs(r1[1])) {
        std::swap(r2, r1);
    }
    if (r1[1] == 0.0f) {
        return singular();
    }
    eliminate(r1, r2, 1);
    eliminate(r1, r3, 1);

    if (std::fabs(r3[2]) > std::fabs(r2[2])) {
        std::swap(r3, r2);
    }
    if (r2[2] == 0.0f) {
        return singular();
    }
    {
        const float factor = r3[2] / r2[2];
        for (int c = 3; c < 8; ++c) {
            r3[c] -= factor * r2[c];
        }
    }
    if (r3[3] == 0.0f) {
        return singular();
    }

    // Back substitution on the right halves.
    auto scale = [](float* row, float s) {
        for (int c = 4; c < 8; ++c) {
            row[c] *= s;
        }
    };
    auto subtract = [](float* row, float factor, const float* other) {
        for (int c = 4; c < 8; ++c) {
            row[c] -= factor * other[c];
        }
    };
    scale(r3, 1.0f / r3[3]);
    subtract(r2, r2[3], r3);
    scale(r2, 1.0f / r2[2]);
    subtract(r1, r1[3], r3);
    subtract(r0, r0[3], r3);
    subtract(r1, r1[2], r2);
    scale(r1, 1.0f / r1[1]);
    subtract(r0, r0[2], r2);
    subtract(r0, r0[1], r1);
    scale(r0, 1.0f / r0[0]);

    const float* result[4] = {r0, r1, r2, r3};
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            out.Get(r, c) = result[r][4 + c];
        }
    }
    return true;
}

bool InvertMatrix4x4Affine(const Matrix4x4f& in, Matrix4x4f& out) {
    auto m = [&in](int r, int c) { return in.Get(r, c); };
    // The three positive and the three negative terms are summed apart and added at the end.
    const float positive = m(0, 0) * m(1, 1) * m(2, 2) + m(1, 0) * m(2, 1) * m(0, 2) + m(2, 0) * m(0, 1) * m(1, 2);
    const float negative = -m(2, 0) * m(1, 1) * m(0, 2) - m(1, 0) * m(0, 1) * m(2, 2) - m(0, 0) * m(2, 1) * m(1, 2);
    const float det = positive + negative;
    if (double(det) * double(det) < 1e-25) {
        ClearMatrix(out);
        return false;
    }
    const float invDet = 1.0f / det;
    Matrix4x4f r;
    r.Get(0, 0) = (m(1, 1) * m(2, 2) - m(2, 1) * m(1, 2)) * invDet;
    r.Get(1, 0) = -(m(1, 0) * m(2, 2) - m(2, 0) * m(1, 2)) * invDet;
    r.Get(2, 0) = (m(1, 0) * m(2, 1) - m(2, 0) * m(1, 1)) * invDet;
    r.Get(0, 1) = -(m(0, 1) * m(2, 2) - m(2, 1) * m(0, 2)) * invDet;
    r.Get(1, 1) = (m(0, 0) * m(2, 2) - m(2, 0) * m(0, 2)) * invDet;
    r.Get(2, 1) = -(m(0, 0) * m(2, 1) - m(2, 0) * m(0, 1)) * invDet;
    r.Get(0, 2) = (m(0, 1) * m(1, 2) - m(1, 1) * m(0, 2)) * invDet;
    r.Get(1, 2) = -(m(0, 0) * m(1, 2) - m(1, 0) * m(0, 2)) * invDet;
    r.Get(2, 2) = (m(0, 0) * m(1, 1) - m(1, 0) * m(0, 1)) * invDet;
    const Vector3f t = -r.MultiplyVector3(in.GetPosition());
    r.Get(0, 3) = t.x;
    r.Get(1, 3) = t.y;
    r.Get(2, 3) = t.z;
    r.Get(3, 0) = 0.0f;
    r.Get(3, 1) = 0.0f;
    r.Get(3, 2) = 0.0f;
    r.Get(3, 3) = 1.0f;
    out = r;
    return true;
}

bool CompareApproximately(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance) {
    for (int i = 0; i < 16; ++i) {
        // Written so that a NaN difference fails.
        if (!(std::fabs(a[i] - b[i]) <= tolerance)) {
            return false;
        }
    }
    return true;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix4x4f& out) {
    Matrix3x3f m;
    QuaternionToMatrix(q, m);
    out.SetFromMatrix3x3(m);
}

void MatrixToQuaternion(const Matrix4x4f& m, Quaternionf& out) {
    MatrixToQuaternion(Matrix3x3f::FromMatrix4x4(m), out);
}

void TransformPoints3x3(const Matrix4x4f& m, const Vector3f* in, Vector3f* out, int count) {
    for (int i = 0; i < count; ++i) {
        out[i] = m.MultiplyVector3(in[i]);
    }
}

template <bool IsPoint>
static void TransformStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                             int count) {
    const auto* src = static_cast<const uint8_t*>(in);
    auto* dst = static_cast<uint8_t*>(out);
    for (int i = 0; i < count; ++i, src += inStride, dst += outStride) {
        Vector3f v;
        std::memcpy(&v, src, sizeof(v));
        v = IsPoint ? m.MultiplyPoint3(v) : m.MultiplyVector3(v);
        std::memcpy(dst, &v, sizeof(v));
    }
}

void TransformDirectionsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                                int count) {
    TransformStrided<false>(m, in, inStride, out, outStride, count);
}

void TransformPointsStrided(const Matrix4x4f& m, const void* in, size_t inStride, void* out, size_t outStride,
                            int count) {
    TransformStrided<true>(m, in, inStride, out, outStride, count);
}
