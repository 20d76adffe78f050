#include "Runtime/Geometry/Culling.h"

#include "Runtime/Math/SimdInternal.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

inline bool BoxOutsidePlane(const AABB& box, const Plane& p) {
    const Vector3f& m = box.m_Center;
    const Vector3f& e = box.m_Extent;
    const float distance = p.a * m.x + p.b * m.y + p.c * m.z + p.d;
    const float radius = std::fabs(p.a) * e.x + std::fabs(p.b) * e.y + std::fabs(p.c) * e.z;
    return distance + radius < 0.0f;
}

typedef int int4 __attribute__((vector_size(16)));

inline float4 Abs4(float4 v) {
    return std::bit_cast<float4>(std::bit_cast<int4>(v) & 0x7FFFFFFF);
}

inline bool AnyNegative(float4 v) {
    return (v[0] < 0.0f) | (v[1] < 0.0f) | (v[2] < 0.0f) | (v[3] < 0.0f);
}

} // namespace

bool BoxInsidePlanes(const AABB& box, const Plane* planes, int count) {
    for (int i = 0; i < count; ++i) {
        if (BoxOutsidePlane(box, planes[i])) {
            return false;
        }
    }
    return true;
}

bool BoxInsideSixPlanes(const AABB& box, const Plane planes[6]) {
    return BoxInsidePlanes(box, planes, 6);
}

bool BoxInsideMaskedPlanes(const AABB& box, const Plane* planes, uint32_t mask) {
    for (int k = 0; k < 32 && (uint64_t(1) << k) <= mask; ++k) {
        if ((mask & (1u << k)) && BoxOutsidePlane(box, planes[k])) {
            return false;
        }
    }
    return true;
}

int PackPlanesForSimd(const Plane* planes, int count, PackedPlanes4* out) {
    if (count <= 0) {
        return 0;
    }
    const int padded = (count + 3) & ~3;
    for (int i = 0; i < padded; ++i) {
        const Plane& p = planes[std::min(i, count - 1)];
        PackedPlanes4& group = out[i / 4];
        group.a[i % 4] = p.a;
        group.b[i % 4] = p.b;
        group.c[i % 4] = p.c;
        group.d[i % 4] = p.d;
    }
    return padded;
}

bool BoxInsidePackedPlanes(const AABB& box, const PackedPlanes4* planes, int count) {
    const float4 mx = Splat(box.m_Center.x), my = Splat(box.m_Center.y), mz = Splat(box.m_Center.z);
    const float4 ex = Splat(box.m_Extent.x), ey = Splat(box.m_Extent.y), ez = Splat(box.m_Extent.z);
    // Lanes outside any plane, gathered over the groups without a branch per group.
    int4 outside = {0, 0, 0, 0};
    for (int g = 0; g < count / 4; ++g) {
        const float4 a = Load4(planes[g].a), b = Load4(planes[g].b), c = Load4(planes[g].c);
        const float4 distance = a * mx + b * my + c * mz + Load4(planes[g].d);
        const float4 radius = Abs4(a) * ex + Abs4(b) * ey + Abs4(c) * ez;
        outside |= (distance + radius) < Splat(0.0f);
    }
    return (outside[0] | outside[1] | outside[2] | outside[3]) == 0;
}

bool SphereInsidePackedPlanes(const Sphere& sphere, const PackedPlanes4* planes, int count) {
    const float4 x = Splat(sphere.m_Center.x), y = Splat(sphere.m_Center.y), z = Splat(sphere.m_Center.z);
    const float4 radius = Splat(sphere.m_Radius);
    for (int g = 0; g < count / 4; ++g) {
        const float4 distance =
            Load4(planes[g].a) * x + Load4(planes[g].b) * y + Load4(planes[g].c) * z + Load4(planes[g].d);
        if (AnyNegative(distance + radius)) {
            return false;
        }
    }
    return true;
}

float PointOutsideDistance(const Vector3f& point, const Plane* planes, int count) {
    bool behindAny = false;
    float largest = 0.0f;
    for (int i = 0; i < count; ++i) {
        const float distance = planes[i].SignedDistance(point);
        if (distance < 0.0f && (!behindAny || distance > largest)) {
            largest = distance;
            behindAny = true;
        }
    }
    return behindAny ? -largest : 0.0f;
}

bool SphereTouchesBox(const AABB& box, const Sphere& sphere) {
    return SqrDistanceToBox(sphere.m_Center, box) < sphere.m_Radius * sphere.m_Radius;
}

bool SphereTouchesTransformedBox(const AABB& localBox, const Matrix4x4f& m, int transformKind, const Sphere& sphere) {
    const Vector3f columns[3] = {{m[0], m[1], m[2]}, {m[4], m[5], m[6]}, {m[8], m[9], m[10]}};
    if ((transformKind & 2) == 0) {
        // Rotation and at most a uniform scale: take the sphere into the box's space.
        const float s = transformKind != 0 ? 1.0f / Magnitude(columns[0]) : 1.0f;
        const Vector3f offset = sphere.m_Center - m.GetPosition();
        Sphere local;
        for (int k = 0; k < 3; ++k) {
            local.m_Center[k] = s * s * Dot(columns[k], offset);
        }
        local.m_Radius = s * sphere.m_Radius;
        return SphereTouchesBox(localBox, local);
    }

    const Vector3f d = sphere.m_Center - m.MultiplyPoint3(localBox.m_Center);
    const float r2 = sphere.m_Radius * sphere.m_Radius;
    if (SqrMagnitude(d) < r2) {
        return true;
    }
    Vector3f axes[3];
    float lengths[3];
    for (int k = 0; k < 3; ++k) {
        lengths[k] = Magnitude(columns[k]);
        axes[k] = lengths[k] > 0.0f ? columns[k] / lengths[k] : Vector3f(0.0f, 0.0f, 0.0f);
    }
    float h = 0.0f;
    for (int k = 0; k < 3; ++k) {
        h = std::max(h, std::fabs(Dot(axes[k], axes[(k + 1) % 3])));
    }
    if (h <= 1e-4f) {
        float sum = 0.0f;
        for (int k = 0; k < 3; ++k) {
            const float s = std::max(0.0f, std::fabs(Dot(d, axes[k])) - localBox.m_Extent[k] * lengths[k]);
            sum += s * s;
        }
        return sum < r2;
    }

    // Skewed axes: measure along the face normals, the columns of the transposed inverse.
    Matrix4x4f unitAxes;
    unitAxes.SetBasis(axes[0], axes[1], axes[2]);
    Matrix4x4f inverse;
    InvertMatrix4x4Affine(unitAxes, inverse);
    float largest = 0.0f;
    for (int k = 0; k < 3; ++k) {
        Vector3f normal(inverse.Get(k, 0), inverse.Get(k, 1), inverse.Get(k, 2));
        const float length = Magnitude(normal);
        normal = length > 1e-5f ? normal / length : Vector3f(0.0f, 0.0f, 0.0f);
        const float s =
            std::max(0.0f, std::fabs(Dot(d, normal)) - std::fabs(localBox.m_Extent[k] * Dot(columns[k], normal)));
        largest = std::max(largest, s);
    }
    return largest < sphere.m_Radius;
}

void ExtractFrustumPlanes(const Matrix4x4f& m, Plane planes[6]) {
    auto row = [&](int r) { return Plane{m.Get(r, 0), m.Get(r, 1), m.Get(r, 2), m.Get(r, 3)}; };
    const Plane w = row(3);
    for (int axis = 0; axis < 3; ++axis) {
        const Plane r = row(axis);
        planes[axis * 2] = {w.a + r.a, w.b + r.b, w.c + r.c, w.d + r.d};
        planes[axis * 2 + 1] = {w.a - r.a, w.b - r.b, w.c - r.c, w.d - r.d};
    }
    for (int i = 0; i < 6; ++i) {
        Plane& p = planes[i];
        const float length = Magnitude(p.GetNormal());
        if (length > 0.0f) {
            p = {p.a / length, p.b / length, p.c / length, p.d / length};
        }
    }
}
