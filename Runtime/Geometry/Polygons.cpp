#include "Runtime/Geometry/Polygons.h"

#include "Runtime/Geometry/Intersection.h"
#include "Runtime/Math/Vector4.h"

#include <algorithm>
#include <cmath>

bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, Vector3f* out, int& outCount,
                        Vector3f* caps, int& capCount) {
    outCount = 0;
    if (count <= 2) {
        return false;
    }
    bool previousOutside = plane.SignedDistance(vertices[0]) < 0.0f;
    for (int k = 0; k < count; ++k) {
        const Vector3f& from = vertices[k];
        const Vector3f& to = vertices[(k + 1) % count];
        const bool fromOutside = previousOutside;
        const bool toOutside = plane.SignedDistance(to) < 0.0f;
        previousOutside = toOutside;
        if (fromOutside != toOutside) {
            Vector3f crossing;
            if (SegmentPlaneIntersection(from, to, plane, crossing)) {
                out[outCount++] = crossing;
                caps[capCount++] = crossing;
            }
        }
        if (!toOutside) {
            out[outCount++] = to;
        }
    }
    return outCount > 0;
}

namespace {

// Clip space to screen: divided by w, or the origin when w is too small to divide by.
Vector3f Project(const Matrix4x4f& m, const Vector3f& p) {
    const Vector3f v = m.MultiplyPoint3(p);
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (std::fabs(w) > 1e-7f) {
        return v / w;
    }
    return {0.0f, 0.0f, 0.0f};
}

} // namespace

void ClippedPolygonsScreenBounds(const PolygonSet& polygons, const Plane& plane, const Matrix4x4f& clip,
                                 MinMaxBox& bounds) {
    Vector3f clipped[2 * 255];
    Vector3f caps[255];
    const Vector3f* polygon = polygons.vertices;
    for (int i = 0; i < polygons.polygonCount; ++i) {
        const int count = polygons.counts[i];
        int clippedCount = 0;
        int capCount = 0;
        ClipPolygonByPlane(count, polygon, plane, clipped, clippedCount, caps, capCount);
        for (int k = 0; k < clippedCount; ++k) {
            bounds.Encapsulate(Project(clip, clipped[k]));
        }
        polygon += count;
    }
    bounds.m_Min.x = std::max(bounds.m_Min.x, -1.0f);
    bounds.m_Min.y = std::max(bounds.m_Min.y, -1.0f);
    bounds.m_Max.x = std::min(bounds.m_Max.x, 1.0f);
    bounds.m_Max.y = std::min(bounds.m_Max.y, 1.0f);
}

void SpotPyramidCorners(const Matrix4x4f& light, float range, float cotangentHalfAngle, Vector3f corners[5]) {
    const Vector3f apex = light.GetPosition();
    const Vector3f right(light[0], light[1], light[2]);
    const Vector3f up(light[4], light[5], light[6]);
    const Vector3f forward(light[8], light[9], light[10]);
    const float half = range / cotangentHalfAngle;
    const Vector3f base = apex + forward * range;
    corners[0] = apex;
    corners[1] = base - right * half - up * half;
    corners[2] = base + right * half - up * half;
    corners[3] = base + right * half + up * half;
    corners[4] = base - right * half + up * half;
}

void FrustumCornersFromClipInverse(const Matrix4x4f& clipToWorld, Vector3f corners[8]) {
    static const float kSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    for (int face = 0; face < 2; ++face) {
        for (int k = 0; k < 4; ++k) {
            const Vector3f clip(kSigns[k][0], kSigns[k][1], face == 0 ? -1.0f : 1.0f);
            corners[face * 4 + k] = Project(clipToWorld, clip);
        }
    }
}

void FrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]) {
    for (int k = 0; k < 4; ++k) {
        const Vector3f nearCorner = corners[k];
        const Vector3f along = corners[k + 4] - nearCorner;
        out[k] = nearCorner + along * nearFraction;
        out[k + 4] = nearCorner + along * farFraction;
    }
}

namespace {

bool SphereHolds(const Vector3f& center, float sqrRadius, const Vector3f& p) {
    return SqrMagnitude(p - center) <= sqrRadius;
}

} // namespace

void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius) {
    const int diameters[2][2] = {{5, 7}, {0, 3}};
    const int others[2][2] = {{0, 3}, {5, 7}};
    for (int i = 0; i < 2; ++i) {
        const Vector3f& a = corners[diameters[i][0]];
        const Vector3f& b = corners[diameters[i][1]];
        const Vector3f c = (a + b) * 0.5f;
        const float sqrRadius = SqrMagnitude(b - a) * 0.25f;
        if (SphereHolds(c, sqrRadius, corners[others[i][0]]) && SphereHolds(c, sqrRadius, corners[others[i][1]])) {
            center = c;
            radius = std::sqrt(sqrRadius);
            return;
        }
    }
    const Vector3f points[4] = {corners[0], corners[3], corners[5], corners[7]};
    SphereThroughFourPoints(points, center, radius);
}

bool SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius) {
    // Rows i of a 4x4 matrix, each row given as four values.
    auto determinant = [&](auto row) {
        Matrix4x4f m;
        for (int i = 0; i < 4; ++i) {
            const Vector4f r = row(points[i]);
            for (int c = 0; c < 4; ++c) {
                m.Get(i, c) = r[c];
            }
        }
        return m.GetDeterminant();
    };
    const float a = determinant([](const Vector3f& p) { return Vector4f(p.x, p.y, p.z, 1.0f); });
    if (a == 0.0f) {
        center = (points[0] + points[1] + points[2] + points[3]) * 0.25f;
        float sqrRadius = 0.0f;
        for (int i = 0; i < 4; ++i) {
            sqrRadius = std::max(sqrRadius, SqrMagnitude(points[i] - center));
        }
        radius = std::sqrt(sqrRadius);
        return false;
    }
    const float dx = determinant([](const Vector3f& p) { return Vector4f(SqrMagnitude(p), p.y, p.z, 1.0f); });
    const float dy = determinant([](const Vector3f& p) { return Vector4f(p.x, SqrMagnitude(p), p.z, 1.0f); });
    const float dz = determinant([](const Vector3f& p) { return Vector4f(p.x, p.y, SqrMagnitude(p), 1.0f); });
    const float c = determinant([](const Vector3f& p) { return Vector4f(SqrMagnitude(p), p.x, p.y, p.z); });
    center = {float(double(dx) * 0.5 / a), float(double(dy) * 0.5 / a), float(double(dz) * 0.5 / a)};
    radius = std::sqrt(std::max(0.0f, SqrMagnitude(center) - c / a));
    return true;
}

namespace {

// A polygon set with room for the frustum's six faces and the caps the six box planes add.
struct ScratchPolygons {
    static constexpr int kMaxPolygons = 16;
    static constexpr int kMaxVertices = 1024;
    uint8_t counts[kMaxPolygons];
    Vector3f vertices[kMaxVertices];
    int polygonCount = 0;
    int vertexCount = 0;

    bool HasRoom(int vertices) const { return polygonCount < kMaxPolygons && vertexCount + vertices <= kMaxVertices; }
    void Clear() { polygonCount = vertexCount = 0; }
};

// The interval of the ray v - t * direction inside the box; false when it misses.
bool ExitTowardsLight(const Vector3f& v, const Vector3f& direction, const MinMaxBox& box, float& tExit) {
    float tMin = -1e30f;
    float tMax = 1e30f;
    for (int axis = 0; axis < 3; ++axis) {
        const float step = -direction[axis];
        if (std::fabs(step) <= 1e-10f) {
            if (v[axis] < box.m_Min[axis] || v[axis] > box.m_Max[axis]) {
                return false;
            }
            continue;
        }
        float t0 = (box.m_Min[axis] - v[axis]) / step;
        float t1 = (box.m_Max[axis] - v[axis]) / step;
        if (t0 > t1) {
            std::swap(t0, t1);
        }
        tMin = std::max(tMin, t0);
        tMax = std::min(tMax, t1);
    }
    if (tMin > tMax) {
        return false;
    }
    // The surviving vertex lies in the box, so the exit point is ahead; an interval wholly behind the
    // vertex falls back to its entry.
    tExit = tMax >= 0.0f ? tMax : tMin;
    return tMax >= 0.0f || tMin >= 0.0f;
}

} // namespace

void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxBox& scene,
                                dynamic_array<Vector3f>& out) {
    static const int kFaces[6][4] = {{0, 1, 2, 3}, {7, 6, 5, 4}, {0, 3, 7, 4},
                                     {1, 5, 6, 2}, {4, 5, 1, 0}, {6, 7, 3, 2}};
    ScratchPolygons sets[2];
    ScratchPolygons* from = &sets[0];
    ScratchPolygons* to = &sets[1];
    for (const auto& face : kFaces) {
        from->counts[from->polygonCount++] = 4;
        for (int index : face) {
            from->vertices[from->vertexCount++] = corners[index];
        }
    }
    const MinMaxBox& b = scene;
    const Plane planes[6] = {{0, 1, 0, -b.m_Min.y}, {0, -1, 0, b.m_Max.y}, {1, 0, 0, -b.m_Min.x},
                             {-1, 0, 0, b.m_Max.x}, {0, 0, 1, -b.m_Min.z}, {0, 0, -1, b.m_Max.z}};
    Vector3f caps[ScratchPolygons::kMaxVertices];
    for (int p = 0; p < 6; ++p) {
        to->Clear();
        int capCount = 0;
        const Vector3f* polygon = from->vertices;
        for (int i = 0; i < from->polygonCount; ++i) {
            const int count = from->counts[i];
            int clippedCount = 0;
            // Clipping adds at most one vertex per crossing; a polygon that could overflow the scratch is
            // dropped rather than written past it.
            if (to->HasRoom(2 * count) && capCount + count <= ScratchPolygons::kMaxVertices &&
                ClipPolygonByPlane(count, polygon, planes[p], to->vertices + to->vertexCount, clippedCount, caps,
                                   capCount)) {
                to->counts[to->polygonCount++] = uint8_t(std::min(clippedCount, 255));
                to->vertexCount += std::min(clippedCount, 255);
            }
            polygon += count;
        }
        if (p < 5 && capCount > 0 && capCount <= 255 && to->HasRoom(capCount)) {
            to->counts[to->polygonCount++] = uint8_t(capCount);
            std::copy(caps, caps + capCount, to->vertices + to->vertexCount);
            to->vertexCount += capCount;
        }
        std::swap(from, to);
    }
    if (from->polygonCount == 0) {
        return;
    }
    out.reserve(out.size() + 2 * size_t(from->vertexCount));
    for (int k = 0; k < from->vertexCount; ++k) {
        const Vector3f& v = from->vertices[k];
        out.push_back(v);
        float t;
        if (ExitTowardsLight(v, lightDirection, scene, t)) {
            out.push_back(v - lightDirection * t);
        }
    }
}
