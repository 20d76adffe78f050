#pragma once

#include "Runtime/Math/Vector3.h"

#include <cstdint>

struct Quaternionf {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quaternionf() = default;
    constexpr Quaternionf(float inX, float inY, float inZ, float inW) : x(inX), y(inY), z(inZ), w(inW) {}

    static constexpr Quaternionf Identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    friend constexpr bool operator==(const Quaternionf&, const Quaternionf&) = default;

    // Stored as "Quaternionf": x, y, z, w floats, its memory bytes.
    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "Quaternionf"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
    constexpr Quaternionf operator+(const Quaternionf& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Quaternionf operator-(const Quaternionf& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Quaternionf operator-() const { return {-x, -y, -z, -w}; }
    constexpr Quaternionf operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr Quaternionf operator/(float s) const { return {x / s, y / s, z / s, w / s}; }

    // Hamilton product: (a * b) applies b first.
    constexpr Quaternionf operator*(const Quaternionf& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y - x * b.z + y * b.w + z * b.x,
                w * b.z + x * b.y - y * b.x + z * b.w, w * b.w - x * b.x - y * b.y - z * b.z};
    }
};

constexpr float Dot(const Quaternionf& a, const Quaternionf& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

constexpr Quaternionf Conjugate(const Quaternionf& q) {
    return {-q.x, -q.y, -q.z, q.w};
}

inline float Magnitude(const Quaternionf& q) {
    return std::sqrt(Dot(q, q));
}

inline Quaternionf Normalize(const Quaternionf& q) {
    return q / Magnitude(q);
}

// The order in which the three rotations of an Euler triple are applied (first, second, third):
// 0 XYZ, 1 XZY, 2 YZX, 3 YXZ, 4 ZXY (the engine's default, used by EulerToMatrix), 5 ZYX.
using RotationOrder = int32_t;

enum : RotationOrder {
    kOrderXYZ = 0,
    kOrderXZY = 1,
    kOrderYZX = 2,
    kOrderYXZ = 3,
    kOrderZXY = 4,
    kOrderZYX = 5,
    kRotationOrderCount = 6,
    kOrderDefault = kOrderZXY,
};

// Angles in radians. An order outside 0..5 is taken as the default order 4.
Quaternionf EulerToQuaternion(const Vector3f& angles, RotationOrder order);

// Angles in radians, each wrapped into [-0.0001, 2*pi - 0.0001]. At gimbal lock (the middle axis at
// +-90 degrees) the first-applied angle is 0 and the last-applied one carries the whole twist.
Vector3f QuaternionToEuler(const Quaternionf& q, RotationOrder order);

// Shortest-arc interpolation; falls back to a normalised linear blend when q1 and q2 are close.
Quaternionf Slerp(const Quaternionf& q1, const Quaternionf& q2, float t);

// Rotation looking along view with up as a hint; false (and out untouched) when view is too short, up is
// parallel to it or the basis comes out non-orthonormal.
bool LookRotation(const Vector3f& view, const Vector3f& up, Quaternionf& out);

// Rotation taking the direction of from to the direction of to; identity when either is shorter than 1e-5.
Quaternionf FromToRotation(const Vector3f& from, const Vector3f& to);
