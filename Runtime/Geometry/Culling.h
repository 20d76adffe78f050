#pragma once

// Plane and sphere tests of culling, lights and shadows. A box is outside a plane when its centre
// distance plus its projected radius (|a|*e.x + |b|*e.y + |c|*e.z) is negative; touching counts as inside.

#include "Runtime/Geometry/AABB.h"

// Four planes laid out for four-lane tests: the a of each, then their b, c and d.
struct PackedPlanes4 {
    float a[4];
    float b[4];
    float c[4];
    float d[4];
};

// False at the first plane (in order) the box is outside; true for a count of 0 or less.
bool BoxInsidePlanes(const AABB& box, const Plane* planes, int count);
bool BoxInsideSixPlanes(const AABB& box, const Plane planes[6]);
// Tests plane k only when bit 2^k of mask is set; mask 0 is true.
bool BoxInsideMaskedPlanes(const AABB& box, const Plane* planes, uint32_t mask);
// Writes (count + 3) / 4 groups; a missing plane of the last group repeats the last plane. Returns the
// count rounded up to a multiple of 4 (0 for no planes).
int PackPlanesForSimd(const Plane* planes, int count, PackedPlanes4* out);
// count is what PackPlanesForSimd returned.
bool BoxInsidePackedPlanes(const AABB& box, const PackedPlanes4* planes, int count);
bool SphereInsidePackedPlanes(const Sphere& sphere, const PackedPlanes4* planes, int count);
// How far the point lies outside the nearest plane it is behind: the negation of the least negative
// signed distance; 0 when it is behind none.
float PointOutsideDistance(const Vector3f& point, const Plane* planes, int count);
bool SphereTouchesBox(const AABB& box, const Sphere& sphere);
// A box in a renderer's local space against a world sphere. transformKind is the renderer's transform
// type: bit value 2 (non-uniform scale) takes the general test, another non-zero kind the uniform one.
bool SphereTouchesTransformedBox(const AABB& localBox, const Matrix4x4f& localToWorld, int transformKind,
                                 const Sphere& sphere);

// Left, right, bottom, top, near and far planes of a world-to-clip matrix, each with a unit normal.
void ExtractFrustumPlanes(const Matrix4x4f& worldToClip, Plane planes[6]);
