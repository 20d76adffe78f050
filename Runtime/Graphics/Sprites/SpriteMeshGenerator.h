#pragma once

#include "Runtime/Graphics/Sprites/Sprite.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

class Texture2D;

// Tight sprite meshes: the alpha of the sprite's rectangle traced on a grid of pixel corners into
// outlines, each reduced to a few points that never cut into the opaque region, then triangulated.
// Coordinates are pixels of the sprite's whole-pixel rectangle, origin at its bottom-left corner, y up.

// The whole-pixel rectangle around rect in an image of width x height; false when it starts left of or
// below the image or reaches more than one pixel past it.
struct SpritePixelRect {
    int32_t left = 0, bottom = 0, right = 0, top = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return top - bottom; }
};
bool GetSpritePixelRect(int32_t imageWidth, int32_t imageHeight, const Rectf& rect, SpritePixelRect& out);

// Replaces vertices and indices by the traced mesh (unchanged when nothing could be traced) and sets the
// tight rectangle and the UV transform. Nothing at all is written without a texture or for a rectangle
// outside it.
void GenerateSpriteOutlineMesh(Texture2D* texture, const Rectf& rect, const Vector2f& pivotOffset, uint32_t extrude,
                               bool isPolygon, float pixelsToUnits, dynamic_array<SpriteVertex>& vertices,
                               dynamic_array<uint16_t>& indices, Rectf& tightRect, Vector4f& uvTransform);

// One bit per pixel corner; corners outside read as clear and take no writes.
class CornerGrid {
public:
    // (width + 1) x (height + 1) corners of the pixels whose alpha is above 0, dilated by extrude
    // pixels (city-block distance, at least 1).
    void BuildFromAlpha(const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude);
    // City-block distance of every pixel to the nearest set one (width + height where none is).
    static void ComputeDistances(const dynamic_array<uint8_t>& mask, int32_t width, int32_t height,
                                 dynamic_array<int32_t>& distances);

    bool Get(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, bool value);
    void Toggle(int32_t x, int32_t y);
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    // The first set corner in index order (rows from the bottom, left to right); false when none is.
    bool FindFirstSet(int32_t& x, int32_t& y) const;

private:
    int32_t m_Width = 0, m_Height = 0;
    dynamic_array<uint64_t> m_Bits{kMemTempAlloc};
};

struct OutlinePoint {
    Vector2f position{0.0f, 0.0f};
    Vector2f normal{0.0f, 0.0f};
    int32_t convexity = 1;
    float accumulatedCost = 0.0f;
    float cost = 0.0f; // -1: may not be removed
    float pushDistance = 0.0f;
};

// One traced contour: an outer outline ('+', counter-clockwise) or a hole ('-', clockwise).
class OutlinePath {
public:
    enum : int32_t { kOuter = '+', kHole = '-' };

    // Reduces the traced corners to key points pushed one pixel outward, then takes the bounds.
    OutlinePath(const dynamic_array<Vector2f>& corners, int32_t width, int32_t height, int32_t sign, float area);

    void Simplify(float detail);
    void ClipToBounds();

    bool IsHole() const { return m_Sign == kHole; }
    float GetArea() const { return m_Area; }
    const dynamic_array<OutlinePoint>& GetPoints() const { return m_Points; }
    dynamic_array<OutlinePoint>& GetPoints() { return m_Points; }
    // min x, min y, max x, max y.
    const Vector4f& GetBounds() const { return m_Bounds; }

    // The steps, public for tests.
    void ReduceToKeyPoints(float offset);
    void ComputeBounds();
    void ComputeNormal(size_t index);
    void ComputeConvexity(size_t index);
    void ComputeReflexRemovalCost(size_t index);
    void ComputeConvexRemovalCost(size_t index);
    bool RemoveCheapestPoint();
    bool SegmentCrossesPath(const Vector2f& a, const Vector2f& b) const;

private:
    void SubdivideSpan(size_t from, size_t to, dynamic_array<OutlinePoint>& out) const;
    // prev' and next' of a convex point pushed by its push distance.
    void PushedNeighbours(size_t index, Vector2f& prev, Vector2f& next) const;
    size_t Wrap(int64_t index) const;

    dynamic_array<OutlinePoint> m_Points{kMemTempAlloc};
    int32_t m_Width, m_Height;
    int32_t m_Sign;
    float m_Area;
    Vector4f m_Bounds{0.0f, 0.0f, 0.0f, 0.0f};
    dynamic_array<OutlinePoint> m_KeyPoints{kMemTempAlloc};
    dynamic_array<int32_t> m_WorkList{kMemTempAlloc};
};

class SpriteOutlineGenerator {
public:
    // Traces, reduces and simplifies the outlines of width x height RGBA pixels (rows from the bottom).
    void TraceOutlines(const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude);
    // The paths' triangles over a shared vertex list; nothing (false) without a path.
    bool Triangulate(bool round, dynamic_array<Vector2f>& vertices, dynamic_array<uint16_t>& indices) const;
    // Over the paths' bounds; false without a path.
    bool GetBounds(Rectf& out) const;
    const std::vector<OutlinePath>& GetPaths() const { return m_Paths; }

private:
    // The next contour of the working grid with its sign and area; false when none is left.
    bool TraceNextContour(dynamic_array<Vector2f>& points, int32_t& sign, float& area);
    bool FindNextCorner(int32_t x, int32_t y, int32_t prevX, int32_t prevY, int32_t& nextX, int32_t& nextY) const;
    void ToggleContourInterior(const dynamic_array<Vector2f>& points);
    float ComputeAutomaticDetail(float totalArea) const;

    CornerGrid m_Reference;
    CornerGrid m_Working;
    std::vector<OutlinePath> m_Paths;
    int32_t m_Width = 0, m_Height = 0;
};
