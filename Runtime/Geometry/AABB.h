#pragma once

// Boxes, planes and spheres shared by renderers, culling, lights, shadows, particles, physics and the
// canvas. Everything here is a pure function of its arguments.

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// A box as centre and half sizes; the extents are expected to be non-negative.
struct AABB {
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    Vector3f m_Extent{0.0f, 0.0f, 0.0f};

    constexpr AABB() = default;
    constexpr AABB(const Vector3f& center, const Vector3f& extent) : m_Center(center), m_Extent(extent) {}

    Vector3f GetMin() const { return m_Center - m_Extent; }
    Vector3f GetMax() const { return m_Center + m_Extent; }

    friend constexpr bool operator==(const AABB&, const AABB&) = default;

    // Centre and extents all 0: the empty bounds value.
    static const AABB zero;

    // Stored as "AABB": "m_Center" then "m_Extent", each a "Vector3f" marked as a plain value record.
    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "AABB"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_Center, "m_Center", 0x200000);
        transfer.Transfer(m_Extent, "m_Extent", 0x200000);
    }
};

// A box as its two corners.
struct MinMaxBox {
    Vector3f m_Min{0.0f, 0.0f, 0.0f};
    Vector3f m_Max{0.0f, 0.0f, 0.0f};

    constexpr MinMaxBox() = default;
    constexpr MinMaxBox(const Vector3f& min, const Vector3f& max) : m_Min(min), m_Max(max) {}

    // min at +infinity and max at -infinity, ready to be widened point by point.
    static MinMaxBox Inverted();
    void Encapsulate(const Vector3f& p);

    friend constexpr bool operator==(const MinMaxBox&, const MinMaxBox&) = default;
};

// (a, b, c, d): the signed distance of p is a*p.x + b*p.y + c*p.z + d; the non-negative side is inside.
// The normal need not have unit length except where a function returns a distance.
struct Plane {
    float a = 0.0f;
    float b = 0.0f;
    float c = 0.0f;
    float d = 0.0f;

    Vector3f GetNormal() const { return {a, b, c}; }
    float SignedDistance(const Vector3f& p) const { return a * p.x + b * p.y + c * p.z + d; }
};

struct Sphere {
    Vector3f m_Center{0.0f, 0.0f, 0.0f};
    float m_Radius = 0.0f;
};

struct Ray {
    Vector3f m_Origin{0.0f, 0.0f, 0.0f};
    Vector3f m_Direction{0.0f, 0.0f, 1.0f};
};

// Boxes.

// x varies fastest, then y, then z: (-,-,-), (+,-,-), (-,+,-), (+,+,-), (-,-,+), ...
void ComputeAABBCorners(const AABB& box, Vector3f corners[8]);
// The frustum-corner order: the min-z face (min,min), (max,min), (max,max), (min,max), then the max-z face.
void ComputeMinMaxCorners(const MinMaxBox& box, Vector3f corners[8]);
// The centre transformed affinely; each extent the sum of |M(i,j) * extent(j)| over the 3x3 part.
void TransformBoxAffine(const AABB& box, const Matrix4x4f& m, AABB& out);
// The bounds of the eight transformed corners.
void TransformBoxViaCorners(const AABB& box, const Matrix4x4f& m, AABB& out);
void TransformMinMaxViaCorners(const MinMaxBox& box, const Matrix4x4f& m, MinMaxBox& out);
void TransformBoxByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// The inverse of TransformBoxByPose for the centre; the extents grow in the same way.
void InverseTransformBoxByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out);
// 0 inside the box.
float SqrDistanceToBox(const Vector3f& point, const AABB& box);
// Touching boxes do not overlap.
bool BoxesOverlapStrict(const AABB& a, const AABB& b);
// Touching boxes overlap.
bool BoxesOverlap(const AABB& a, const AABB& b);
bool MinMaxBoxesOverlap(const MinMaxBox& a, const MinMaxBox& b);
// The intersection; false with out untouched when the boxes do not overlap.
bool ClipMinMaxBoxes(const MinMaxBox& a, const MinMaxBox& b, MinMaxBox& out);
bool BoxContainedIn(const AABB& inner, const AABB& outer);
