#pragma once

// The polygon tessellator's interface as the sprite outline generator calls it: contours of 2D points
// in, triangles over one shared vertex list out. Triangles only (never fans or strips); intersections
// of contours become new vertices. Built over GLU's tessellator.

typedef float TESSreal;
typedef int TESSindex;
typedef struct TESStesselator TESStesselator;
typedef struct TESSalloc TESSalloc; // the default allocator is the only one

enum TessWindingRule {
    TESS_WINDING_ODD = 0,
    TESS_WINDING_NONZERO = 1,
    TESS_WINDING_POSITIVE = 2,
    TESS_WINDING_NEGATIVE = 3,
    TESS_WINDING_ABS_GEQ_TWO = 4,
};

enum TessElementType {
    TESS_POLYGONS = 0,
};

// Null allocator: the default. Null when no tessellator can be made.
TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);
// `size` 2: (x, y) pairs of floats, `stride` bytes apart.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);
// Polygon size 3 and vertex size 2 are the only ones served; normal may be null. 1 on success, 0 when
// the contours could not be tessellated (nothing is then returned).
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);
int tessGetVertexCount(TESStesselator* tess);
// vertexSize floats per vertex.
const TESSreal* tessGetVertices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
// polySize vertex indices per element.
const TESSindex* tessGetElements(TESStesselator* tess);
