#pragma once

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

#include <cmath>

// Small vector helpers the transform code shares.
namespace TransformMath {

inline Vector3f Scale(const Vector3f& a, const Vector3f& b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}

// q applied to v.
inline Vector3f Rotate(const Quaternionf& q, const Vector3f& v) {
    float x2 = q.x * 2.0f, y2 = q.y * 2.0f, z2 = q.z * 2.0f;
    float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1.0f - (yy + zz)) * v.x + (xy - wz) * v.y + (xz + wy) * v.z,
            (xy + wz) * v.x + (1.0f - (xx + zz)) * v.y + (yz - wx) * v.z,
            (xz - wy) * v.x + (yz + wx) * v.y + (1.0f - (xx + yy)) * v.z};
}

// Normalised; a length below 1e-5 gives the identity.
inline Quaternionf NormalizeSafe(const Quaternionf& q) {
    float length = Magnitude(q);
    return length < 1e-5f ? Quaternionf::Identity() : q / length;
}

// 1/s per axis, 0 where |s| <= 1e-5.
inline Vector3f InverseScale(const Vector3f& s) {
    auto inverse = [](float v) { return std::fabs(v) > 1e-5f ? 1.0f / v : 0.0f; };
    return {inverse(s.x), inverse(s.y), inverse(s.z)};
}

} // namespace TransformMath
