#pragma once

#include <cstdint>

// Triangles of a 16-bit strip: positions k in 0..count-3 whose three indices all differ. Degenerate
// positions are skipped but still count for the winding parity.
int32_t CountStripTriangles(const uint16_t* indices, int32_t count);
// Writes 3 * CountStripTriangles indices: (i[k], i[k+1], i[k+2]) for even k, (i[k+1], i[k], i[k+2])
// for odd k. The last argument is accepted for the callers' sake and not used.
void StripToTriangleList(const uint16_t* indices, int32_t count, uint16_t* out, int32_t unused = 0);

// The clipping-polygon record of the light scissor computation, as its accessors hand it out.
struct ClippingPolygon {
    float* points = nullptr;
    int32_t pointCount = 0;
    int32_t* extra = nullptr;
};
float* GetClippingPolygonPoints(const ClippingPolygon& polygon);
int32_t GetClippingPolygonPointCount(const ClippingPolygon& polygon);
int32_t* GetClippingPolygonExtra(const ClippingPolygon& polygon);
