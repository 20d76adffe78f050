#pragma once

// Polygon clipping, frustum corners and light volumes of the light and shadow code.
//
// Frustum corners are eight points: the near face, then the far face, each in the clip-space order
// (-x,-y), (+x,-y), (+x,+y), (-x,+y).

#include "Runtime/Geometry/AABB.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// Polygons packed one after the other: counts[i] vertices for polygon i (at most 255 each).
struct PolygonSet {
    const uint8_t* counts = nullptr;
    int polygonCount = 0;
    const Vector3f* vertices = nullptr;
};

// Keeps the part of the polygon on the non-negative side. out must hold 2 * count vertices; each new
// crossing point is also appended to caps (capCount is a running count, caps must hold count more).
// False, with outCount 0, for fewer than 3 vertices or when nothing survives.
bool ClipPolygonByPlane(int count, const Vector3f* vertices, const Plane& plane, Vector3f* out, int& outCount,
                        Vector3f* caps, int& capCount);
// Widens bounds by every clipped vertex projected through clip (divided by w; (0, 0, 0) when |w| is
// tiny); x and y end limited to [-1, 1].
void ClippedPolygonsScreenBounds(const PolygonSet& polygons, const Plane& plane, const Matrix4x4f& clip,
                                 MinMaxBox& bounds);
// The apex, then the base corners (-,-), (+,-), (+,+), (-,+) along columns 0 and 1 of the light matrix.
void SpotPyramidCorners(const Matrix4x4f& light, float range, float cotangentHalfAngle, Vector3f corners[5]);
// The clip cube's corners taken back through a clip-to-world matrix.
void FrustumCornersFromClipInverse(const Matrix4x4f& clipToWorld, Vector3f corners[8]);
// The slice between the fractions nearFraction and farFraction of the way from near to far face.
void FrustumSliceCorners(const Vector3f corners[8], float nearFraction, float farFraction, Vector3f out[8]);
// A sphere around corners 0, 3, 5 and 7.
void FrustumBoundingSphere(const Vector3f corners[8], Vector3f& center, float& radius);
// False for four coplanar points, which have no such sphere: then the centre is their mean and the
// radius reaches the farthest of them.
bool SphereThroughFourPoints(const Vector3f points[4], Vector3f& center, float& radius);
// The part of the frustum inside the scene bounds, and for each of its points where the way towards the
// light (against lightDirection) leaves the bounds, appended to out.
void ClipFrustumToBoxAndExtrude(const Vector3f corners[8], const Vector3f& lightDirection, const MinMaxBox& scene,
                                dynamic_array<Vector3f>& out);
