#include "Runtime/Math/Matrix3x3.h"

#include "Runtime/Math/Matrix4x4.h"

#include <cmath>
#include <utility>

Matrix3x3f Matrix3x3f::FromMatrix4x4(const Matrix4x4f& m) {
    Matrix3x3f r;
    for (int c = 0; c < 3; ++c) {
        for (int row = 0; row < 3; ++row) {
            r.Get(row, c) = m.Get(row, c);
        }
    }
    return r;
}

Matrix3x3f& Matrix3x3f::SetIdentity() {
    *this = Matrix3x3f();
    return *this;
}

Matrix3x3f& Matrix3x3f::SetBasis(const Vector3f& x, const Vector3f& y, const Vector3f& z) {
    const Vector3f* axes[3] = {&x, &y, &z};
    for (int c = 0; c < 3; ++c) {
        for (int r = 0; r < 3; ++r) {
            Get(r, c) = (*axes[c])[r];
        }
    }
    return *this;
}

Matrix3x3f& Matrix3x3f::SetScale(const Vector3f& scale) {
    for (float& f : m_Data) {
        f = 0.0f;
    }
    m_Data[0] = scale.x;
    m_Data[4] = scale.y;
    m_Data[8] = scale.z;
    return *this;
}

Matrix3x3f& Matrix3x3f::Transpose() {
    std::swap(m_Data[1], m_Data[3]);
    std::swap(m_Data[2], m_Data[6]);
    std::swap(m_Data[5], m_Data[7]);
    return *this;
}

bool Matrix3x3f::Invert() {
    Matrix4x4f m;
    m.SetFromMatrix3x3(*this);
    const bool ok = InvertMatrix4x4Full(m, m);
    *this = FromMatrix4x4(m);
    return ok;
}

bool Matrix3x3f::InvertTranspose() {
    const bool ok = Invert();
    Transpose();
    return ok;
}

// Moeller and Hughes, "Efficiently building a matrix to rotate one vector to another".
Matrix3x3f& Matrix3x3f::SetFromToRotation(const Vector3f& from, const Vector3f& to) {
    const float e = Dot(from, to);
    if (double(e) > 0.999999) {
        return SetIdentity();
    }
    if (double(e) < -0.999999) {
        // Nearly opposite: turn half way round an axis perpendicular to from.
        Vector3f u(0.0f, from.z, -from.y);
        if (double(u.y) * u.y + double(u.z) * u.z < 1e-6) {
            u = Vector3f(-from.z, 0.0f, from.x);
        }
        u = Normalize(u);
        const Vector3f w = Cross(u, from);
        for (int c = 0; c < 3; ++c) {
            for (int r = 0; r < 3; ++r) {
                Get(r, c) = w[r] * w[c] - from[r] * from[c] - u[r] * u[c];
            }
        }
        return *this;
    }
    const Vector3f v = Cross(from, to);
    const float h = (1.0f - e) / Dot(v, v);
    const float hvx = h * v.x;
    const float hvz = h * v.z;
    const float hvxy = hvx * v.y;
    const float hvxz = hvx * v.z;
    const float hvyz = hvz * v.y;
    Get(0, 0) = e + hvx * v.x;
    Get(0, 1) = hvxy - v.z;
    Get(0, 2) = hvxz + v.y;
    Get(1, 0) = hvxy + v.z;
    Get(1, 1) = e + h * v.y * v.y;
    Get(1, 2) = hvyz - v.x;
    Get(2, 0) = hvxz - v.y;
    Get(2, 1) = hvyz + v.x;
    Get(2, 2) = e + hvz * v.z;
    return *this;
}

void EulerToMatrix(const Vector3f& v, Matrix3x3f& m) {
    const float cx = std::cos(v.x), sx = std::sin(v.x);
    const float cy = std::cos(v.y), sy = std::sin(v.y);
    const float cz = std::cos(v.z), sz = std::sin(v.z);
    m.Get(0, 0) = cy * cz + sx * sy * sz;
    m.Get(0, 1) = cz * sx * sy - cy * sz;
    m.Get(0, 2) = cx * sy;
    m.Get(1, 0) = cx * sz;
    m.Get(1, 1) = cx * cz;
    m.Get(1, 2) = -sx;
    m.Get(2, 0) = -cz * sy + cy * sx * sz;
    m.Get(2, 1) = cy * cz * sx + sy * sz;
    m.Get(2, 2) = cx * cy;
}

bool LookRotationToMatrix(const Vector3f& view, const Vector3f& up, Matrix3x3f& out) {
    const float viewLength = Magnitude(view);
    if (viewLength < 1e-5f) {
        out.SetIdentity();
        return false;
    }
    const Vector3f z = view / viewLength;
    Vector3f x = Cross(up, z);
    const float xLength = Magnitude(x);
    if (xLength < 1e-5f) {
        out.SetIdentity();
        return false;
    }
    x = x / xLength;
    const Vector3f y = Cross(z, x);
    if (std::fabs(SqrMagnitude(y) - 1.0f) > 1e-6f) {
        return false;
    }
    out.SetBasis(x, y, z);
    return true;
}

void QuaternionToMatrix(const Quaternionf& q, Matrix3x3f& m) {
    const float x = q.x * 2.0f, y = q.y * 2.0f, z = q.z * 2.0f;
    const float xx = q.x * x, yy = q.y * y, zz = q.z * z;
    const float xy = q.x * y, xz = q.x * z, yz = q.y * z;
    const float wx = q.w * x, wy = q.w * y, wz = q.w * z;
    m.Get(0, 0) = 1.0f - (yy + zz);
    m.Get(1, 0) = xy + wz;
    m.Get(2, 0) = xz - wy;
    m.Get(0, 1) = xy - wz;
    m.Get(1, 1) = 1.0f - (xx + zz);
    m.Get(2, 1) = yz + wx;
    m.Get(0, 2) = xz + wy;
    m.Get(1, 2) = yz - wx;
    m.Get(2, 2) = 1.0f - (xx + yy);
}

// Shoemake: take the square root of the largest of w and the diagonal-derived components, so the
// divisor is never small.
void MatrixToQuaternion(const Matrix3x3f& m, Quaternionf& q) {
    const float trace = m.Get(0, 0) + m.Get(1, 1) + m.Get(2, 2);
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f);
        q.w = s * 0.5f;
        s = 0.5f / s;
        q.x = (m.Get(2, 1) - m.Get(1, 2)) * s;
        q.y = (m.Get(0, 2) - m.Get(2, 0)) * s;
        q.z = (m.Get(1, 0) - m.Get(0, 1)) * s;
    } else {
        static const int kNext[3] = {1, 2, 0};
        int i = 0;
        if (m.Get(1, 1) > m.Get(0, 0)) {
            i = 1;
        }
        if (m.Get(2, 2) > m.Get(i, i)) {
            i = 2;
        }
        const int j = kNext[i];
        const int k = kNext[j];
        float s = std::sqrt(m.Get(i, i) - m.Get(j, j) - m.Get(k, k) + 1.0f);
        q[i] = s * 0.5f;
        s = 0.5f / s;
        q.w = (m.Get(k, j) - m.Get(j, k)) * s;
        q[j] = (m.Get(j, i) + m.Get(i, j)) * s;
        q[k] = (m.Get(k, i) + m.Get(i, k)) * s;
    }
    q = Normalize(q);
}
