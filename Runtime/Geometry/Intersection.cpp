#include "Runtime/Geometry/Intersection.h"

#include <cmath>

bool SegmentPlaneIntersection(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& out) {
    const Vector3f q = p1 - p0;
    const Vector3f n = plane.GetNormal();
    const float den = Dot(n, q);
    if (std::fabs(den) <= 1e-6f) {
        return false;
    }
    const float t = (-Dot(n, p0) - plane.d) / den;
    if (t < 0.0f || t > 1.0f) {
        return false;
    }
    out = p0 + q * t;
    return true;
}

bool RayPlaneIntersection(const Ray& ray, const Plane& plane, float& t) {
    const Vector3f n = plane.GetNormal();
    const float den = Dot(n, ray.m_Direction);
    if (std::fabs(den) <= 1e-6f) {
        return false;
    }
    t = (-Dot(n, ray.m_Origin) - plane.d) / den;
    return t > 0.0f;
}

bool RayTriangleIntersection(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t) {
    const Vector3f e = b - a;
    const Vector3f f = c - a;
    const Vector3f p = Cross(ray.m_Direction, f);
    const float det = Dot(e, p);
    if (std::fabs(det) < 1e-6f) {
        return false;
    }
    const Vector3f o = ray.m_Origin - a;
    const float u = Dot(o, p) / det;
    if (u < 0.0f || u > 1.0f) {
        return false;
    }
    const Vector3f q = Cross(o, e);
    const float v = Dot(ray.m_Direction, q) / det;
    if (v < 0.0f || u + v > 1.0f) {
        return false;
    }
    const float hit = Dot(f, q) / det;
    if (hit < 0.0f) {
        return false;
    }
    t = hit;
    return true;
}

bool RayTriangleIntersection(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c) {
    float t;
    return RayTriangleIntersection(ray, a, b, c, t);
}

float TriangleArea(const Vector3f& p, const Vector3f& q, const Vector3f& r) {
    return Magnitude(Cross(q - p, r - p)) * 0.5f;
}
