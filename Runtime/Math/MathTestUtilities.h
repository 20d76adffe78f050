#pragma once

// Comparisons shared by the math tests.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"

#include <gtest/gtest.h>

inline testing::AssertionResult NearVector(const Vector3f& a, const Vector3f& b, float tolerance = 1e-5f) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(a[i] - b[i]) <= tolerance)) {
            return testing::AssertionFailure()
                   << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", " << b.z << ")";
        }
    }
    return testing::AssertionSuccess();
}

// The same rotation: q and -q are equal.
inline testing::AssertionResult SameRotation(const Quaternionf& a, const Quaternionf& b, float tolerance = 1e-5f) {
    const float sign = Dot(a, b) < 0.0f ? -1.0f : 1.0f;
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(a[i] - sign * b[i]) <= tolerance)) {
            return testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ", " << a.w << ") vs ("
                                               << b.x << ", " << b.y << ", " << b.z << ", " << b.w << ")";
        }
    }
    return testing::AssertionSuccess();
}

inline testing::AssertionResult NearMatrix(const Matrix4x4f& a, const Matrix4x4f& b, float tolerance = 1e-5f) {
    if (CompareApproximately(a, b, tolerance)) {
        return testing::AssertionSuccess();
    }
    auto failure = testing::AssertionFailure();
    for (int i = 0; i < 16; ++i) {
        failure << "[" << i << "] " << a[i] << " vs " << b[i] << "; ";
    }
    return failure;
}

inline Quaternionf AxisAngle(const Vector3f& axis, float radians) {
    const Vector3f a = Normalize(axis) * std::sin(radians * 0.5f);
    return {a.x, a.y, a.z, std::cos(radians * 0.5f)};
}
