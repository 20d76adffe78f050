#pragma once

#include <cmath>

// Trivial, so that vertex arrays can be copied as bytes; Vector3f() is zero, a plain declaration is not.
struct Vector3f {
    float x;
    float y;
    float z;

    constexpr Vector3f() = default;
    constexpr Vector3f(float inX, float inY, float inZ) : x(inX), y(inY), z(inZ) {}

    // Component i (0..2) for code that loops over components.
    float& operator[](int i) { return (&x)[i]; }
    const float& operator[](int i) const { return (&x)[i]; }

    friend constexpr bool operator==(const Vector3f&, const Vector3f&) = default;

    // Stored as "Vector3f": three floats, its memory bytes.
    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "Vector3f"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
    constexpr Vector3f operator+(const Vector3f& o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3f operator-(const Vector3f& o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3f operator-() const { return {-x, -y, -z}; }
    constexpr Vector3f operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3f operator/(float s) const { return {x / s, y / s, z / s}; }
};

constexpr float Dot(const Vector3f& a, const Vector3f& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

constexpr Vector3f Cross(const Vector3f& a, const Vector3f& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float SqrMagnitude(const Vector3f& v) {
    return Dot(v, v);
}

inline float Magnitude(const Vector3f& v) {
    return std::sqrt(Dot(v, v));
}

// Plain normalisation; see NormalizeRobust for vectors that may be tiny or huge.
inline Vector3f Normalize(const Vector3f& v) {
    return v / Magnitude(v);
}

// Normalisation that neither overflows nor underflows: components of magnitude at most 1e-5 count as 0,
// the rest are scaled by the largest before squaring. factor / largest is one over the length; a zero
// vector gives (0, 1, 0) with factor 0 and largest 1.
Vector3f NormalizeRobust(const Vector3f& v, float& factor, float& largest);

// NormalizeRobust, with inverseLength = 1 / |v| (0 for a zero vector).
Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& inverseLength);
