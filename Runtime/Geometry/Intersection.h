#pragma once

// Ray, segment and triangle tests of the canvas, physics queries and particle shapes.

#include "Runtime/Geometry/AABB.h"

// The point where the segment p0..p1 crosses the plane; false when parallel (|den| <= 1e-6) or the crossing
// lies outside the segment.
bool SegmentPlaneIntersection(const Vector3f& p0, const Vector3f& p1, const Plane& plane, Vector3f& out);
// Writes t unless the ray is parallel (false then); the answer is whether t is strictly ahead.
bool RayPlaneIntersection(const Ray& ray, const Plane& plane, float& t);
// Both-sided test; t is written only on a hit.
bool RayTriangleIntersection(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool RayTriangleIntersection(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
float TriangleArea(const Vector3f& p, const Vector3f& q, const Vector3f& r);
