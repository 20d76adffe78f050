#include "Platform/Tess2/Tess2.h"

#include <GL/glu.h>

#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

struct TESStesselator {
    GLUtesselator* glu = nullptr;
    std::vector<std::vector<double>> contours; // x, y, 0 per point, kept until the end of a tessellation
    std::vector<TESSreal> vertices;            // input points, then the points intersections made
    std::vector<TESSindex> elements;
    std::vector<TESSindex> pending; // the current triangle
    bool failed = false;
};

namespace {

using Callback = void(GLAPIENTRY*)();

void GLAPIENTRY OnBegin(GLenum, void*) {}
void GLAPIENTRY OnEnd(void*) {}
// Set only so that GLU hands out independent triangles.
void GLAPIENTRY OnEdgeFlag(GLboolean, void*) {}

void GLAPIENTRY OnVertex(void* vertex, void* data) {
    auto* tess = static_cast<TESStesselator*>(data);
    tess->pending.push_back(static_cast<TESSindex>(reinterpret_cast<intptr_t>(vertex)));
    if (tess->pending.size() == 3) {
        tess->elements.insert(tess->elements.end(), tess->pending.begin(), tess->pending.end());
        tess->pending.clear();
    }
}

void GLAPIENTRY OnCombine(GLdouble coords[3], void* [4], GLfloat[4], void** out, void* data) {
    auto* tess = static_cast<TESStesselator*>(data);
    const auto index = static_cast<intptr_t>(tess->vertices.size() / 2);
    tess->vertices.push_back(static_cast<TESSreal>(coords[0]));
    tess->vertices.push_back(static_cast<TESSreal>(coords[1]));
    *out = reinterpret_cast<void*>(index);
}

void GLAPIENTRY OnError(GLenum, void* data) {
    static_cast<TESStesselator*>(data)->failed = true;
}

GLdouble WindingOf(int rule) {
    switch (rule) {
        case TESS_WINDING_NONZERO:
            return GLU_TESS_WINDING_NONZERO;
        case TESS_WINDING_POSITIVE:
            return GLU_TESS_WINDING_POSITIVE;
        case TESS_WINDING_NEGATIVE:
            return GLU_TESS_WINDING_NEGATIVE;
        case TESS_WINDING_ABS_GEQ_TWO:
            return GLU_TESS_WINDING_ABS_GEQ_TWO;
        default:
            return GLU_TESS_WINDING_ODD;
    }
}

} // namespace

TESStesselator* tessNewTess(TESSalloc*) {
    auto* tess = new (std::nothrow) TESStesselator();
    if (tess == nullptr) {
        return nullptr;
    }
    tess->glu = gluNewTess();
    if (tess->glu == nullptr) {
        delete tess;
        return nullptr;
    }
    gluTessCallback(tess->glu, GLU_TESS_BEGIN_DATA, reinterpret_cast<Callback>(&OnBegin));
    gluTessCallback(tess->glu, GLU_TESS_END_DATA, reinterpret_cast<Callback>(&OnEnd));
    gluTessCallback(tess->glu, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<Callback>(&OnEdgeFlag));
    gluTessCallback(tess->glu, GLU_TESS_VERTEX_DATA, reinterpret_cast<Callback>(&OnVertex));
    gluTessCallback(tess->glu, GLU_TESS_COMBINE_DATA, reinterpret_cast<Callback>(&OnCombine));
    gluTessCallback(tess->glu, GLU_TESS_ERROR_DATA, reinterpret_cast<Callback>(&OnError));
    // All contours lie in the z = 0 plane.
    gluTessNormal(tess->glu, 0.0, 0.0, 1.0);
    return tess;
}

void tessDeleteTess(TESStesselator* tess) {
    if (tess != nullptr) {
        gluDeleteTess(tess->glu);
        delete tess;
    }
}

void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count) {
    if (tess == nullptr || pointer == nullptr || count <= 0 || size < 2) {
        return;
    }
    std::vector<double>& contour = tess->contours.emplace_back();
    contour.reserve(size_t(count) * 3);
    const auto* bytes = static_cast<const unsigned char*>(pointer);
    for (int i = 0; i < count; ++i) {
        float point[2];
        std::memcpy(point, bytes + size_t(i) * size_t(stride), sizeof(point));
        contour.push_back(point[0]);
        contour.push_back(point[1]);
        contour.push_back(0.0);
    }
}

int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal*) {
    if (tess == nullptr || elementType != TESS_POLYGONS || polySize != 3 || vertexSize != 2) {
        return 0;
    }
    tess->vertices.clear();
    tess->elements.clear();
    tess->pending.clear();
    tess->failed = false;
    for (const std::vector<double>& contour : tess->contours) {
        for (size_t i = 0; i < contour.size(); i += 3) {
            tess->vertices.push_back(static_cast<TESSreal>(contour[i]));
            tess->vertices.push_back(static_cast<TESSreal>(contour[i + 1]));
        }
    }
    gluTessProperty(tess->glu, GLU_TESS_WINDING_RULE, WindingOf(windingRule));
    gluTessBeginPolygon(tess->glu, tess);
    intptr_t index = 0;
    for (std::vector<double>& contour : tess->contours) {
        gluTessBeginContour(tess->glu);
        for (size_t i = 0; i < contour.size(); i += 3, ++index) {
            gluTessVertex(tess->glu, &contour[i], reinterpret_cast<void*>(index));
        }
        gluTessEndContour(tess->glu);
    }
    gluTessEndPolygon(tess->glu);
    tess->contours.clear();
    if (tess->failed) {
        tess->vertices.clear();
        tess->elements.clear();
        return 0;
    }
    return 1;
}

int tessGetVertexCount(TESStesselator* tess) {
    return tess != nullptr ? static_cast<int>(tess->vertices.size() / 2) : 0;
}

const TESSreal* tessGetVertices(TESStesselator* tess) {
    return tess != nullptr && !tess->vertices.empty() ? tess->vertices.data() : nullptr;
}

int tessGetElementCount(TESStesselator* tess) {
    return tess != nullptr ? static_cast<int>(tess->elements.size() / 3) : 0;
}

const TESSindex* tessGetElements(TESStesselator* tess) {
    return tess != nullptr && !tess->elements.empty() ? tess->elements.data() : nullptr;
}
