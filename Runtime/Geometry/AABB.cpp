#include "Runtime/Geometry/AABB.h"

#include "Runtime/Math/Matrix3x3.h"

#include <algorithm>
#include <cmath>
#include <limits>

const AABB AABB::zero{};

MinMaxBox MinMaxBox::Inverted() {
    constexpr float kInf = std::numeric_limits<float>::infinity();
    return {{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};
}

void MinMaxBox::Encapsulate(const Vector3f& p) {
    for (int i = 0; i < 3; ++i) {
        m_Min[i] = std::min(m_Min[i], p[i]);
        m_Max[i] = std::max(m_Max[i], p[i]);
    }
}

void ComputeAABBCorners(const AABB& box, Vector3f corners[8]) {
    const Vector3f lo = box.GetMin();
    const Vector3f hi = box.GetMax();
    for (int k = 0; k < 8; ++k) {
        corners[k] = {(k & 1) ? hi.x : lo.x, (k & 2) ? hi.y : lo.y, (k & 4) ? hi.z : lo.z};
    }
}

void ComputeMinMaxCorners(const MinMaxBox& box, Vector3f corners[8]) {
    const Vector3f& lo = box.m_Min;
    const Vector3f& hi = box.m_Max;
    for (int face = 0; face < 2; ++face) {
        const float z = face == 0 ? lo.z : hi.z;
        Vector3f* c = corners + face * 4;
        c[0] = {lo.x, lo.y, z};
        c[1] = {hi.x, lo.y, z};
        c[2] = {hi.x, hi.y, z};
        c[3] = {lo.x, hi.y, z};
    }
}

namespace {

// extent'(i) = sum over j of |R(i,j) * extent(j)|; R is read through get(row, column).
template <class Get>
Vector3f RotatedExtent(const Vector3f& extent, Get get) {
    Vector3f out;
    for (int i = 0; i < 3; ++i) {
        out[i] = std::fabs(get(i, 0) * extent.x) + std::fabs(get(i, 1) * extent.y) + std::fabs(get(i, 2) * extent.z);
    }
    return out;
}

MinMaxBox CornerBounds(const Vector3f corners[8], const Matrix4x4f& m) {
    MinMaxBox bounds = MinMaxBox::Inverted();
    for (int k = 0; k < 8; ++k) {
        bounds.Encapsulate(m.MultiplyPoint3(corners[k]));
    }
    return bounds;
}

} // namespace

void TransformBoxAffine(const AABB& box, const Matrix4x4f& m, AABB& out) {
    const Vector3f extent = RotatedExtent(box.m_Extent, [&](int r, int c) { return m.Get(r, c); });
    out.m_Center = m.MultiplyPoint3(box.m_Center);
    out.m_Extent = extent;
}

void TransformBoxViaCorners(const AABB& box, const Matrix4x4f& m, AABB& out) {
    Vector3f corners[8];
    ComputeAABBCorners(box, corners);
    const MinMaxBox bounds = CornerBounds(corners, m);
    out.m_Center = (bounds.m_Min + bounds.m_Max) * 0.5f;
    out.m_Extent = (bounds.m_Max - bounds.m_Min) * 0.5f;
}

void TransformMinMaxViaCorners(const MinMaxBox& box, const Matrix4x4f& m, MinMaxBox& out) {
    Vector3f corners[8];
    ComputeMinMaxCorners(box, corners);
    out = CornerBounds(corners, m);
}

void TransformBoxByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out) {
    Matrix3x3f r;
    QuaternionToMatrix(rotation, r);
    const Vector3f extent = RotatedExtent(box.m_Extent, [&](int row, int c) { return r.Get(row, c); });
    out.m_Center = r.MultiplyVector3(box.m_Center) + position;
    out.m_Extent = extent;
}

void InverseTransformBoxByPose(const AABB& box, const Vector3f& position, const Quaternionf& rotation, AABB& out) {
    Matrix3x3f r;
    QuaternionToMatrix(Conjugate(rotation), r);
    const Vector3f extent = RotatedExtent(box.m_Extent, [&](int row, int c) { return r.Get(row, c); });
    out.m_Center = r.MultiplyVector3(box.m_Center - position);
    out.m_Extent = extent;
}

float SqrDistanceToBox(const Vector3f& point, const AABB& box) {
    float sum = 0.0f;
    for (int i = 0; i < 3; ++i) {
        const float t = point[i] - box.m_Center[i];
        const float e = box.m_Extent[i];
        if (t < -e) {
            sum += (t + e) * (t + e);
        } else if (t > e) {
            sum += (t - e) * (t - e);
        }
    }
    return sum;
}

bool BoxesOverlapStrict(const AABB& a, const AABB& b) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) < a.m_Extent[i] + b.m_Extent[i])) {
            return false;
        }
    }
    return true;
}

bool BoxesOverlap(const AABB& a, const AABB& b) {
    for (int i = 0; i < 3; ++i) {
        if (!(std::fabs(a.m_Center[i] - b.m_Center[i]) <= a.m_Extent[i] + b.m_Extent[i])) {
            return false;
        }
    }
    return true;
}

bool MinMaxBoxesOverlap(const MinMaxBox& a, const MinMaxBox& b) {
    for (int i = 0; i < 3; ++i) {
        if (a.m_Min[i] > b.m_Max[i] || a.m_Max[i] < b.m_Min[i]) {
            return false;
        }
    }
    return true;
}

bool ClipMinMaxBoxes(const MinMaxBox& a, const MinMaxBox& b, MinMaxBox& out) {
    if (!MinMaxBoxesOverlap(a, b)) {
        return false;
    }
    for (int i = 0; i < 3; ++i) {
        out.m_Min[i] = std::max(a.m_Min[i], b.m_Min[i]);
        out.m_Max[i] = std::min(a.m_Max[i], b.m_Max[i]);
    }
    return true;
}

bool BoxContainedIn(const AABB& inner, const AABB& outer) {
    const Vector3f innerMin = inner.GetMin(), innerMax = inner.GetMax();
    const Vector3f outerMin = outer.GetMin(), outerMax = outer.GetMax();
    for (int i = 0; i < 3; ++i) {
        if (!(innerMin[i] >= outerMin[i] && innerMax[i] <= outerMax[i])) {
            return false;
        }
    }
    return true;
}
