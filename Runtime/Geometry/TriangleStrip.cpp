#include "Runtime/Geometry/TriangleStrip.h"

namespace {

bool IsTriangle(const uint16_t* i) {
    return i[0] != i[1] && i[0] != i[2] && i[1] != i[2];
}

} // namespace

int32_t CountStripTriangles(const uint16_t* indices, int32_t count) {
    int32_t triangles = 0;
    for (int32_t k = 0; k + 2 < count; ++k) {
        triangles += IsTriangle(indices + k) ? 1 : 0;
    }
    return triangles;
}

void StripToTriangleList(const uint16_t* indices, int32_t count, uint16_t* out, int32_t) {
    for (int32_t k = 0; k + 2 < count; ++k) {
        const uint16_t* i = indices + k;
        if (!IsTriangle(i)) {
            continue;
        }
        bool odd = (k & 1) != 0;
        *out++ = odd ? i[1] : i[0];
        *out++ = odd ? i[0] : i[1];
        *out++ = i[2];
    }
}

float* GetClippingPolygonPoints(const ClippingPolygon& polygon) {
    return polygon.points;
}

int32_t GetClippingPolygonPointCount(const ClippingPolygon& polygon) {
    return polygon.pointCount;
}

int32_t* GetClippingPolygonExtra(const ClippingPolygon& polygon) {
    return polygon.extra;
}
