// Sprite outlines. The opaque pixels (dilated by the extrude) set the corners of a grid; contours are
// traced over the corners with an 8-neighbour walk, each contour's interior toggled off so that the next
// trace finds the next outline or a hole. Every contour is cut into runs of at most two neighbouring
// directions whose points are reduced by recursive subdivision (key points), pushed one pixel outward,
// then simplified by removing the point whose removal adds the least area without crossing the outline,
// down to a point count the automatic detail chooses. Outer outlines are clipped to their bounds and all
// outlines triangulated together under the non-zero winding rule.
#include "Runtime/Graphics/Sprites/SpriteMeshGenerator.h"

#include "Platform/Tess2/Tess2.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr float kAutomaticDetailFactor = 0.00040690103f;
constexpr int32_t kMaxExtrude = 32;

// Neighbours in the walk's cyclic order.
constexpr int32_t kNeighbours[8][2] = {{-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}};

// The entry of the walk's table for a direction (the neighbour after the one in that direction).
int32_t DirectionCode(float dx, float dy) {
    if (dx < 0) {
        return dy > 0 ? 0 : (dy == 0 ? 1 : 2);
    }
    if (dx > 0) {
        return dy < 0 ? 4 : (dy == 0 ? 5 : 6);
    }
    return dy < 0 ? 3 : 7;
}

Vector2f Sub(const Vector2f& a, const Vector2f& b) {
    return Vector2f(a.x - b.x, a.y - b.y);
}

// The right-hand unit normal of the edge a -> b; zero for an edge not longer than 0.00001.
Vector2f RightNormal(const Vector2f& a, const Vector2f& b) {
    const Vector2f d = Sub(b, a);
    const float length = std::sqrt(d.x * d.x + d.y * d.y);
    if (length <= 0.00001f) {
        return Vector2f(0.0f, 0.0f);
    }
    return Vector2f(d.y / length, -d.x / length);
}

// Differs by more than `units` representable floats.
bool DiffersByMoreThanUlps(float a, float b, int32_t units) {
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    if ((ia < 0) != (ib < 0)) {
        return a != b;
    }
    return std::llabs(int64_t(ia) - int64_t(ib)) > units;
}

// Distance of p to the segment a-b.
float DistanceToSegment(const Vector2f& p, const Vector2f& a, const Vector2f& b) {
    const Vector2f ab = Sub(b, a);
    const Vector2f ap = Sub(p, a);
    const float lengthSquared = ab.x * ab.x + ab.y * ab.y;
    float t = lengthSquared > 0.0f ? (ap.x * ab.x + ap.y * ab.y) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float dx = ap.x - t * ab.x;
    const float dy = ap.y - t * ab.y;
    return std::sqrt(dx * dx + dy * dy);
}

template <typename T>
void EraseAt(dynamic_array<T>& array, size_t index) {
    std::memmove(static_cast<void*>(array.data() + index), array.data() + index + 1,
                 (array.size() - index - 1) * sizeof(T));
    array.resize_uninitialized(array.size() - 1);
}

void RemoveCollinearPoints(dynamic_array<Vector2f>& points) {
    constexpr float kTolerance = 0.0001f;
    for (bool removed = true; removed;) {
        removed = false;
        for (size_t i = 1; i + 1 < points.size();) {
            if (DistanceToSegment(points[i], points[i - 1], points[i + 1]) <= kTolerance) {
                EraseAt(points, i);
                removed = true;
            } else {
                ++i;
            }
        }
    }
    if (points.size() >= 3 && DistanceToSegment(points[0], points.back(), points[1]) <= kTolerance) {
        EraseAt(points, 0);
    }
    if (points.size() >= 3 && DistanceToSegment(points.back(), points[points.size() - 2], points[0]) <= kTolerance) {
        points.pop_back();
    }
}

} // namespace

// --- Pixel rectangle ---

bool GetSpritePixelRect(int32_t imageWidth, int32_t imageHeight, const Rectf& rect, SpritePixelRect& out) {
    const double left = std::floor(double(rect.x));
    const double bottom = std::floor(double(rect.y));
    const double right = std::ceil(double(rect.x) + double(rect.width));
    const double top = std::ceil(double(rect.y) + double(rect.height));
    if (!(left >= 0) || !(bottom >= 0) || !(top <= double(imageHeight) + 1) || !(right <= double(imageWidth) + 1)) {
        return false;
    }
    out.left = int32_t(left);
    out.bottom = int32_t(bottom);
    out.right = std::min(int32_t(right), imageWidth);
    out.top = std::min(int32_t(top), imageHeight);
    return out.right >= out.left && out.top >= out.bottom;
}

// --- Corner grid ---

bool CornerGrid::Get(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
        return false;
    }
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    return ((m_Bits[bit >> 6] >> (bit & 63)) & 1u) != 0;
}

void CornerGrid::Set(int32_t x, int32_t y, bool value) {
    if (x < 0 || y < 0 || x >= m_Width || y >= m_Height) {
        return;
    }
    const size_t bit = size_t(x) + size_t(y) * size_t(m_Width);
    const uint64_t mask = uint64_t(1) << (bit & 63);
    m_Bits[bit >> 6] = value ? (m_Bits[bit >> 6] | mask) : (m_Bits[bit >> 6] & ~mask);
}

void CornerGrid::Toggle(int32_t x, int32_t y) {
    Set(x, y, !Get(x, y));
}

bool CornerGrid::FindFirstSet(int32_t& x, int32_t& y) const {
    for (size_t word = 0; word < m_Bits.size(); ++word) {
        if (m_Bits[word] != 0) {
            const size_t bit = word * 64 + size_t(__builtin_ctzll(m_Bits[word]));
            x = int32_t(bit % size_t(m_Width));
            y = int32_t(bit / size_t(m_Width));
            return true;
        }
    }
    return false;
}

void CornerGrid::ComputeDistances(const dynamic_array<uint8_t>& mask, int32_t width, int32_t height,
                                  dynamic_array<int32_t>& distances) {
    distances.resize_uninitialized(size_t(width) * size_t(height));
    auto at = [width](int32_t x, int32_t y) { return size_t(x) + size_t(y) * size_t(width); };
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            int32_t& d = distances[at(x, y)];
            if (mask[at(x, y)] != 0) {
                d = 0;
                continue;
            }
            d = width + height;
            if (y > 0) {
                d = std::min(d, distances[at(x, y - 1)] + 1);
            }
            if (x > 0) {
                d = std::min(d, distances[at(x - 1, y)] + 1);
            }
        }
    }
    for (int32_t y = height - 1; y >= 0; --y) {
        for (int32_t x = width - 1; x >= 0; --x) {
            int32_t& d = distances[at(x, y)];
            if (y + 1 < height) {
                d = std::min(d, distances[at(x, y + 1)] + 1);
            }
            if (x + 1 < width) {
                d = std::min(d, distances[at(x + 1, y)] + 1);
            }
        }
    }
}

void CornerGrid::BuildFromAlpha(const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude) {
    m_Width = width + 1;
    m_Height = height + 1;
    m_Bits.clear();
    m_Bits.resize_initialized((size_t(m_Width) * size_t(m_Height) + 63) / 64, 0);
    const size_t count = size_t(width) * size_t(height);
    dynamic_array<uint8_t> mask(kMemTempAlloc);
    mask.resize_uninitialized(count);
    for (size_t i = 0; i < count; ++i) {
        mask[i] = pixels[i].a > 0 ? 1 : 0;
    }
    dynamic_array<int32_t> distances(kMemTempAlloc);
    ComputeDistances(mask, width, height, distances);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            if (distances[size_t(x) + size_t(y) * size_t(width)] <= extrude) {
                Set(x, y, true);
                Set(x + 1, y, true);
                Set(x, y + 1, true);
                Set(x + 1, y + 1, true);
            }
        }
    }
}

// --- Outline paths ---

OutlinePath::OutlinePath(const dynamic_array<Vector2f>& corners, int32_t width, int32_t height, int32_t sign,
                         float area)
    : m_Width(width), m_Height(height), m_Sign(sign), m_Area(area) {
    m_Points.reserve(corners.size());
    for (const Vector2f& corner : corners) {
        OutlinePoint point;
        point.position = corner;
        m_Points.push_back(point);
    }
    ReduceToKeyPoints(1.0f);
    ComputeBounds();
    m_KeyPoints = m_Points;
}

size_t OutlinePath::Wrap(int64_t index) const {
    const auto n = int64_t(m_Points.size());
    return size_t(((index % n) + n) % n);
}

void OutlinePath::SubdivideSpan(size_t from, size_t to, dynamic_array<OutlinePoint>& out) const {
    const size_t n = m_Points.size();
    while (true) {
        if (to == from || to == (from + 1) % n) {
            out.push_back(m_Points[to]);
            return;
        }
        const Vector2f a = m_Points[from].position;
        const Vector2f b = m_Points[to].position;
        const double ka = double(a.y) - double(b.y);
        const double kb = double(b.x) - double(a.x);
        const double c = -(ka * double(a.x) + kb * double(a.y));
        double farthest = -1.0;
        size_t farthestIndex = from;
        for (size_t i = from;; i = (i + 1) % n) {
            const Vector2f p = m_Points[i].position;
            const double distance = std::fabs(ka * double(p.x) + kb * double(p.y) + c);
            if (distance > farthest) {
                farthest = distance;
                farthestIndex = i;
            }
            if (i == to) {
                break;
            }
        }
        if (farthest <= 0.5 * std::max(std::fabs(ka), std::fabs(kb))) {
            out.push_back(m_Points[to]);
            return;
        }
        SubdivideSpan(from, farthestIndex, out);
        from = farthestIndex;
    }
}

void OutlinePath::ReduceToKeyPoints(float offset) {
    const size_t n = m_Points.size();
    if (n < 3) {
        return;
    }
    dynamic_array<size_t> keys(kMemTempAlloc);
    keys.push_back(0);
    uint32_t seen = 0; // bit per direction code
    int32_t run = -1;
    for (size_t i = 0; i < n; ++i) {
        const Vector2f v = Sub(m_Points[i].position, m_Points[(i + 1) % n].position);
        if (v.x == 0.0f && v.y == 0.0f) {
            continue;
        }
        const int32_t code = DirectionCode(v.x, v.y);
        seen |= 1u << code;
        if (run < 0) {
            run = code;
        } else if ((code == run || code == (run + 1) % 8 || code == (run + 7) % 8) && __builtin_popcount(seen) < 3) {
            continue;
        } else {
            seen = 0;
            keys.push_back(i);
            run = -1;
        }
    }
    dynamic_array<OutlinePoint> kept(kMemTempAlloc);
    for (size_t m = 0; m < keys.size(); ++m) {
        SubdivideSpan(keys[m], keys[(m + 1) % keys.size()], kept);
    }
    m_Points = kept;
    for (size_t i = 0; i < m_Points.size(); ++i) {
        ComputeNormal(i);
    }
    for (OutlinePoint& point : m_Points) {
        point.position =
            Vector2f(point.position.x + offset * point.normal.x, point.position.y + offset * point.normal.y);
    }
}

void OutlinePath::ComputeBounds() {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (size_t i = 0; i < m_Points.size(); ++i) {
        const Vector2f& p = m_Points[i].position;
        minX = i == 0 ? p.x : std::min(minX, p.x);
        minY = i == 0 ? p.y : std::min(minY, p.y);
        maxX = i == 0 ? p.x : std::max(maxX, p.x);
        maxY = i == 0 ? p.y : std::max(maxY, p.y);
    }
    const float w = float(m_Width), h = float(m_Height);
    m_Bounds = Vector4f(std::clamp(minX, 0.0f, w), std::clamp(minY, 0.0f, h), std::clamp(maxX, 0.0f, w),
                        std::clamp(maxY, 0.0f, h));
}

void OutlinePath::ComputeNormal(size_t index) {
    const Vector2f& p = m_Points[index].position;
    const Vector2f& prev = m_Points[Wrap(int64_t(index) - 1)].position;
    const Vector2f& next = m_Points[Wrap(int64_t(index) + 1)].position;
    const Vector2f a = RightNormal(prev, p);
    const Vector2f b = RightNormal(p, next);
    const Vector2f sum(a.x + b.x, a.y + b.y);
    const float length = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    m_Points[index].normal = length > 0.00001f ? Vector2f(sum.x / length, sum.y / length) : Vector2f(0.0f, 0.0f);
}

void OutlinePath::ComputeConvexity(size_t index) {
    const Vector2f& p = m_Points[index].position;
    const Vector2f& prev = m_Points[Wrap(int64_t(index) - 1)].position;
    const Vector2f& next = m_Points[Wrap(int64_t(index) + 1)].position;
    const float dy = prev.y - next.y;
    const float dx = next.x - prev.x;
    const float v = dy * (p.x - prev.x) + dx * (p.y - prev.y);
    const bool reflex = v > 0 || (v == 0 && (dy == 0 ? dx < 0 : dy < 0));
    m_Points[index].convexity = reflex ? 1 : -1;
}

void OutlinePath::ComputeReflexRemovalCost(size_t index) {
    OutlinePoint& point = m_Points[index];
    point.pushDistance = 0.0f;
    if (m_Points.size() < 3) {
        point.cost = -1.0f;
        return;
    }
    const Vector2f& p = point.position;
    const Vector2f& prev = m_Points[Wrap(int64_t(index) - 1)].position;
    const Vector2f& next = m_Points[Wrap(int64_t(index) + 1)].position;
    const float cost = (next.x - prev.x) * (p.y - prev.y) + (prev.y - next.y) * (p.x - prev.x);
    point.cost = cost < 0 ? -1.0f : cost;
}

void OutlinePath::ComputeConvexRemovalCost(size_t index) {
    OutlinePoint& point = m_Points[index];
    point.cost = -1.0f;
    point.pushDistance = 0.0f;
    if (m_Points.size() < 5) {
        return;
    }
    const Vector2f p = point.position;
    const OutlinePoint& prevPoint = m_Points[Wrap(int64_t(index) - 1)];
    const OutlinePoint& nextPoint = m_Points[Wrap(int64_t(index) + 1)];
    const Vector2f prev = prevPoint.position, next = nextPoint.position;
    const Vector2f prev2 = m_Points[Wrap(int64_t(index) - 2)].position;
    const Vector2f next2 = m_Points[Wrap(int64_t(index) + 2)].position;
    const Vector2f nP = prevPoint.normal, nN = nextPoint.normal;
    const float dot = nP.x * nN.x + nP.y * nN.y;
    if (!(dot > 0.0f) || !DiffersByMoreThanUlps(dot, 0.0f, 10) || !DiffersByMoreThanUlps(dot, 1.0f, 10)) {
        return;
    }
    const float F = nP.y * nN.x - nN.y * nP.x;
    const float Gc = nP.y * (prev.x - next.x) - (prev.y - next.y) * nP.x + (nN.x - nP.x) * (p.y - prev.y) -
                     (nN.y - nP.y) * (p.x - prev.x);
    const float Hc = (prev.x - next.x) * (p.y - prev.y) - (prev.y - next.y) * (p.x - prev.x);
    float J;
    if (std::fabs(F) < 0.00001f) {
        if (std::fabs(Gc) <= 0.00001f) {
            return;
        }
        J = Hc / Gc;
    } else {
        const float discriminant = Gc * Gc - 4.0f * F * Hc;
        if (discriminant < 0.0f) {
            return;
        }
        const float root = std::sqrt(discriminant);
        const float r1 = (Gc + root) * 0.5f / F;
        const float r2 = (Gc - root) * 0.5f / F;
        J = r1 > 0.0f && r2 > 0.0f ? std::min(r1, r2) : std::max(r1, r2);
    }
    if (!(J >= 0.0f)) {
        return;
    }
    const Vector2f prevPushed(prev.x + J * nP.x, prev.y + J * nP.y);
    const Vector2f nextPushed(next.x + J * nN.x, next.y + J * nN.y);
    const float cost = (next.y - p.y) * (nextPushed.x - p.x) - (p.x - next.x) * (p.y - nextPushed.y) +
                       (p.x - prevPushed.x) * (prev.y - prevPushed.y) - (prevPushed.x - prev.x) * (prevPushed.y - p.y) +
                       (prevPushed.x - prev2.x) * (prev.y - prev2.y) - (prev2.x - prev.x) * (prev2.y - prevPushed.y) +
                       (next.y - nextPushed.y) * (next2.x - nextPushed.x) -
                       (nextPushed.x - next.x) * (nextPushed.y - next2.y);
    point.cost = cost;
    point.pushDistance = J;
}

void OutlinePath::PushedNeighbours(size_t index, Vector2f& prev, Vector2f& next) const {
    const OutlinePoint& prevPoint = m_Points[Wrap(int64_t(index) - 1)];
    const OutlinePoint& nextPoint = m_Points[Wrap(int64_t(index) + 1)];
    const float J = m_Points[index].pushDistance;
    prev = Vector2f(prevPoint.position.x + J * prevPoint.normal.x, prevPoint.position.y + J * prevPoint.normal.y);
    next = Vector2f(nextPoint.position.x + J * nextPoint.normal.x, nextPoint.position.y + J * nextPoint.normal.y);
}

bool OutlinePath::SegmentCrossesPath(const Vector2f& a, const Vector2f& b) const {
    const size_t n = m_Points.size();
    const double dx = double(b.x) - double(a.x);
    const double dy = double(b.y) - double(a.y);
    for (size_t i = 0; i < n; ++i) {
        const Vector2f& c = m_Points[i].position;
        const Vector2f& d = m_Points[(i + 1) % n].position;
        if (c == a || c == b || d == a || d == b) {
            continue;
        }
        const double ex = double(d.x) - double(c.x);
        const double ey = double(d.y) - double(c.y);
        const double cross = dx * ey - dy * ex;
        if (std::fabs(cross) < 0.00001) {
            continue;
        }
        const double fx = double(c.x) - double(a.x);
        const double fy = double(c.y) - double(a.y);
        const double s = (fx * ey - fy * ex) / cross;
        const double t = (fx * dy - fy * dx) / cross;
        if (s >= 0.0 && s <= 1.0 && t >= 0.0 && t <= 1.0) {
            return true;
        }
    }
    return false;
}

bool OutlinePath::RemoveCheapestPoint() {
    const size_t n = m_Points.size();
    if (n < 5) {
        return false;
    }
    for (size_t attempt = 0; attempt < n; ++attempt) {
        int64_t candidate = -1;
        float best = 0.0f;
        for (size_t i = 0; i < n; ++i) {
            const OutlinePoint& point = m_Points[i];
            if (point.cost < 0.0f) {
                continue;
            }
            const float total = point.cost + point.accumulatedCost;
            if (candidate < 0 || total < best) {
                candidate = int64_t(i);
                best = total;
            }
        }
        if (candidate < 0) {
            return false;
        }
        const auto index = size_t(candidate);
        OutlinePoint& point = m_Points[index];
        const size_t prev2 = Wrap(candidate - 2), prev = Wrap(candidate - 1);
        const size_t next = Wrap(candidate + 1), next2 = Wrap(candidate + 2);
        if (point.convexity == -1) {
            Vector2f prevPushed, nextPushed;
            PushedNeighbours(index, prevPushed, nextPushed);
            if (SegmentCrossesPath(m_Points[prev2].position, prevPushed) ||
                SegmentCrossesPath(prevPushed, nextPushed) ||
                SegmentCrossesPath(nextPushed, m_Points[next2].position)) {
                point.cost = -1.0f;
                continue;
            }
            m_Points[prev].position = prevPushed;
            m_Points[next].position = nextPushed;
            for (size_t k : {prev2, prev, next, next2}) {
                m_WorkList.push_back(int32_t(k));
            }
        } else {
            if (SegmentCrossesPath(m_Points[prev].position, m_Points[next].position)) {
                point.cost = -1.0f;
                continue;
            }
            m_WorkList.push_back(int32_t(prev));
            m_WorkList.push_back(int32_t(next));
        }
        m_Points[prev].accumulatedCost += point.cost;
        m_Points[next].accumulatedCost += point.cost;
        EraseAt(m_Points, index);
        for (int32_t& k : m_WorkList) {
            k -= k > int32_t(index) ? 1 : 0;
        }
        return true;
    }
    return false;
}

void OutlinePath::Simplify(float detail) {
    m_Points = m_KeyPoints;
    m_WorkList.clear();
    const size_t n = m_Points.size();
    if (n >= 5) {
        const auto target = std::max<size_t>(5, size_t(float(n) * (1.0f - std::clamp(detail, 0.0f, 1.0f))));
        for (size_t i = 0; i < n; ++i) {
            m_WorkList.push_back(int32_t(i));
        }
        size_t before;
        bool removed;
        do {
            for (int32_t k : m_WorkList) {
                if (size_t(k) < m_Points.size()) {
                    ComputeNormal(size_t(k));
                    ComputeConvexity(size_t(k));
                }
            }
            for (int32_t k : m_WorkList) {
                if (size_t(k) < m_Points.size()) {
                    if (m_Points[size_t(k)].convexity == 1) {
                        ComputeReflexRemovalCost(size_t(k));
                    } else {
                        ComputeConvexRemovalCost(size_t(k));
                    }
                }
            }
            m_WorkList.clear();
            before = m_Points.size();
            removed = RemoveCheapestPoint();
        } while (before > target && removed);
    }
    if (!IsHole()) {
        ClipToBounds();
    }
}

namespace {

// The point where the edge a-b meets the side (vertical: x = value, else y = value).
Vector2f IntersectSide(const Vector2f& a, const Vector2f& b, bool vertical, float value) {
    const double s = (double(b.y) - double(a.y)) / (double(b.x) - double(a.x));
    const double c = double(a.y) - double(a.x) * s;
    if (vertical) {
        return Vector2f(value, float(c + s * double(value)));
    }
    if (std::isinf(s) || std::isnan(s)) {
        return Vector2f(a.x, value);
    }
    return Vector2f(float((double(value) - c) / s), value);
}

// One Sutherland-Hodgman pass; side 0 x >= value, 1 x <= value, 2 y >= value, 3 y <= value.
void ClipAgainstSide(dynamic_array<OutlinePoint>& points, int32_t side, float value) {
    auto inside = [side, value](const Vector2f& p) {
        switch (side) {
            case 0:
                return p.x >= value;
            case 1:
                return p.x <= value;
            case 2:
                return p.y >= value;
            default:
                return p.y <= value;
        }
    };
    dynamic_array<OutlinePoint> out(kMemTempAlloc);
    const size_t n = points.size();
    for (size_t i = 0; i < n; ++i) {
        const OutlinePoint& from = points[i];
        const OutlinePoint& to = points[(i + 1) % n];
        const bool fromInside = inside(from.position);
        const bool toInside = inside(to.position);
        if (fromInside != toInside) {
            OutlinePoint crossing = to;
            crossing.position = IntersectSide(from.position, to.position, side < 2, value);
            out.push_back(crossing);
        }
        if (toInside) {
            out.push_back(to);
        }
    }
    points = out;
}

} // namespace

void OutlinePath::ClipToBounds() {
    ClipAgainstSide(m_Points, 0, m_Bounds.x);
    ClipAgainstSide(m_Points, 1, m_Bounds.z);
    ClipAgainstSide(m_Points, 2, m_Bounds.y);
    ClipAgainstSide(m_Points, 3, m_Bounds.w);
}

// --- Generator ---

bool SpriteOutlineGenerator::FindNextCorner(int32_t x, int32_t y, int32_t prevX, int32_t prevY, int32_t& nextX,
                                            int32_t& nextY) const {
    const int32_t first = DirectionCode(float(prevX - x), float(prevY - y));
    for (int32_t k = 0; k < 8; ++k) {
        const int32_t* n = kNeighbours[(first + k) % 8];
        if (m_Working.Get(x + n[0], y + n[1])) {
            nextX = x + n[0];
            nextY = y + n[1];
            return true;
        }
    }
    return false;
}

void SpriteOutlineGenerator::ToggleContourInterior(const dynamic_array<Vector2f>& points) {
    const size_t n = points.size();
    if (n == 0) {
        return;
    }
    const auto a0 = int32_t(points[0].x);
    auto b = int32_t(points[n - 1].y);
    size_t j = 0;
    while (j < n) {
        Vector2f c = points[j++];
        while (j < n && points[j].y == c.y) {
            if ((points[j].x > c.x && float(b) < c.y) || (points[j].x<c.x&& float(b)> c.y)) {
                c = points[j];
            }
            ++j;
        }
        const int32_t lo = std::min(int32_t(c.x), a0);
        const int32_t hi = std::max(int32_t(c.x), a0);
        const auto row = int32_t(c.y);
        for (int32_t x = lo; x < hi; ++x) {
            m_Working.Toggle(x, row);
        }
        if (j < n && b != row && int32_t(points[j].y) == b && lo < hi) {
            for (int32_t x = lo; x < hi; ++x) {
                m_Working.Toggle(x, row);
            }
        }
        b = row;
    }
}

bool SpriteOutlineGenerator::TraceNextContour(dynamic_array<Vector2f>& points, int32_t& sign, float& area) {
    // Every corner is visited at most once per contour; the bound keeps a walk that never returns to its
    // start from running forever.
    const size_t maxSteps = size_t(m_Working.GetWidth()) * size_t(m_Working.GetHeight()) + 1;
    while (true) {
        int32_t startX, startY;
        if (!m_Working.FindFirstSet(startX, startY)) {
            return false;
        }
        sign = m_Reference.Get(startX, startY) ? OutlinePath::kOuter : OutlinePath::kHole;
        points.clear();
        points.push_back(Vector2f(float(startX), float(startY)));
        int32_t x = startX, y = startY, prevX = startX - 1, prevY = startY;
        double signedArea = 0.0;
        for (size_t step = 0; step < maxSteps; ++step) {
            int32_t nextX, nextY;
            if (!FindNextCorner(x, y, prevX, prevY, nextX, nextY)) {
                break;
            }
            signedArea += (double(x) * nextY - double(y) * nextX) / 2.0;
            if (nextX == startX && nextY == startY) {
                break;
            }
            points.push_back(Vector2f(float(nextX), float(nextY)));
            prevX = x;
            prevY = y;
            x = nextX;
            y = nextY;
        }
        ToggleContourInterior(points);
        for (const Vector2f& p : points) {
            m_Working.Set(int32_t(p.x), int32_t(p.y), false);
        }
        if (std::fabs(signedArea) < 4.0) {
            continue;
        }
        if ((sign == OutlinePath::kOuter && signedArea < 0) || (sign == OutlinePath::kHole && signedArea > 0)) {
            std::reverse(points.begin(), points.end());
        }
        area = float(std::fabs(signedArea));
        return true;
    }
}

float SpriteOutlineGenerator::ComputeAutomaticDetail(float totalArea) const {
    float sum = 0.0f;
    for (const OutlinePath& path : m_Paths) {
        sum += path.IsHole() ? 2.0f : float(path.GetPoints().size()) - 2.0f;
    }
    if (!(sum > 0.0f)) {
        return 0.0f;
    }
    return std::clamp(1.0f - kAutomaticDetailFactor * totalArea / sum, 0.0f, 1.0f);
}

void SpriteOutlineGenerator::TraceOutlines(const ColorRGBA32* pixels, int32_t width, int32_t height, int32_t extrude) {
    m_Width = width;
    m_Height = height;
    m_Paths.clear();
    m_Reference.BuildFromAlpha(pixels, width, height, extrude);
    m_Working.BuildFromAlpha(pixels, width, height, extrude);
    const float holeLimit = float(width) * float(height) * 0.25f;
    float total = 0.0f;
    dynamic_array<Vector2f> corners(kMemTempAlloc);
    int32_t sign;
    float area;
    while (TraceNextContour(corners, sign, area)) {
        if (sign == OutlinePath::kHole) {
            if (area < holeLimit) {
                continue;
            }
            total -= area;
        } else {
            total += area;
        }
        m_Paths.emplace_back(corners, width, height, sign, area);
    }
    const float detail = ComputeAutomaticDetail(total);
    for (OutlinePath& path : m_Paths) {
        path.Simplify(detail);
        for (OutlinePoint& point : path.GetPoints()) {
            point.position = Vector2f(std::floor(point.position.x + 0.5f), std::floor(point.position.y + 0.5f));
        }
    }
}

bool SpriteOutlineGenerator::Triangulate(bool round, dynamic_array<Vector2f>& vertices,
                                         dynamic_array<uint16_t>& indices) const {
    if (m_Paths.empty()) {
        return false;
    }
    vertices.clear();
    indices.clear();
    TESStesselator* tess = tessNewTess(nullptr);
    if (tess == nullptr) {
        return false;
    }
    dynamic_array<Vector2f> contour(kMemTempAlloc);
    for (const OutlinePath& path : m_Paths) {
        contour.clear();
        for (const OutlinePoint& point : path.GetPoints()) {
            contour.push_back(point.position);
        }
        RemoveCollinearPoints(contour);
        if (!contour.empty()) {
            tessAddContour(tess, 2, contour.data(), int(sizeof(Vector2f)), int(contour.size()));
        }
    }
    if (tessTesselate(tess, TESS_WINDING_NONZERO, TESS_POLYGONS, 3, 2, nullptr) != 0) {
        const TESSreal* points = tessGetVertices(tess);
        const TESSindex* elements = tessGetElements(tess);
        const int count = tessGetElementCount(tess);
        for (int e = 0; e < count * 3; ++e) {
            const Vector2f p(points[2 * elements[e]], points[2 * elements[e] + 1]);
            size_t found = vertices.size();
            for (size_t v = 0; v < vertices.size(); ++v) {
                if (std::fabs(vertices[v].x - p.x) <= 0.00001f && std::fabs(vertices[v].y - p.y) <= 0.00001f) {
                    found = v;
                    break;
                }
            }
            if (found == vertices.size()) {
                // 16-bit indices: a mesh beyond them is not made.
                if (vertices.size() > 0xFFFF) {
                    vertices.clear();
                    indices.clear();
                    break;
                }
                vertices.push_back(p);
            }
            indices.push_back(uint16_t(found));
        }
    }
    tessDeleteTess(tess);
    if (round) {
        for (Vector2f& v : vertices) {
            v = Vector2f(std::floor(v.x + 0.5f), std::floor(v.y + 0.5f));
        }
    }
    return true;
}

bool SpriteOutlineGenerator::GetBounds(Rectf& out) const {
    if (m_Paths.empty()) {
        return false;
    }
    Vector4f b = m_Paths[0].GetBounds();
    for (const OutlinePath& path : m_Paths) {
        const Vector4f& p = path.GetBounds();
        b = Vector4f(std::min(b.x, p.x), std::min(b.y, p.y), std::max(b.z, p.z), std::max(b.w, p.w));
    }
    out = Rectf(b.x, b.y, b.z - b.x, b.w - b.y);
    return true;
}

// --- Driver ---

void GenerateSpriteOutlineMesh(Texture2D* texture, const Rectf& rect, const Vector2f& offset, uint32_t extrude,
                               bool isPolygon, float pixelsToUnits, dynamic_array<SpriteVertex>& vertices,
                               dynamic_array<uint16_t>& indices, Rectf& tightRect, Vector4f& uvTransform) {
    if (texture == nullptr) {
        return;
    }
    const int32_t imageWidth = texture->GetDataWidth();
    const int32_t imageHeight = texture->GetDataHeight();
    SpritePixelRect pixelRect;
    if (!GetSpritePixelRect(imageWidth, imageHeight, rect, pixelRect)) {
        return;
    }
    const int32_t w = pixelRect.Width();
    const int32_t h = pixelRect.Height();
    const float E = float(w) / 2.0f + offset.x - (rect.x - float(pixelRect.left));
    const float G = float(h) / 2.0f + offset.y - (rect.y - float(pixelRect.bottom));
    uvTransform = Vector4f(pixelsToUnits, E + rect.x, pixelsToUnits, G + rect.y);

    dynamic_array<ColorRGBA32> image(kMemTempAlloc);
    image.resize_uninitialized(size_t(imageWidth) * size_t(imageHeight));
    if (image.empty() || !texture->GetPixels32(0, image.data(), int32_t(image.size()))) {
        ReportError("Sprite outline generation failed - could not read texture pixel data. Did you forget to make "
                    "the texture readable?");
        return;
    }
    dynamic_array<ColorRGBA32> pixels(kMemTempAlloc);
    pixels.resize_uninitialized(size_t(w) * size_t(h));
    for (int32_t y = 0; y < h; ++y) {
        std::memcpy(pixels.data() + size_t(y) * size_t(w),
                    image.data() + size_t(pixelRect.bottom + y) * size_t(imageWidth) + size_t(pixelRect.left),
                    size_t(w) * sizeof(ColorRGBA32));
    }
    image = dynamic_array<ColorRGBA32>(kMemTempAlloc);

    const int32_t dilation = extrude == 0 ? 1 : int32_t(std::min<uint32_t>(extrude, kMaxExtrude));
    SpriteOutlineGenerator generator;
    generator.TraceOutlines(pixels.data(), w, h, dilation);
    dynamic_array<Vector2f> outline(kMemTempAlloc);
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    generator.Triangulate(!isPolygon, outline, triangles);
    if (!triangles.empty()) {
        vertices.clear();
        indices.clear();
        for (size_t i = triangles.size(); i-- > 0;) {
            indices.push_back(triangles[i]);
        }
        for (const Vector2f& v : outline) {
            SpriteVertex vertex;
            vertex.pos = Vector3f((v.x - E) / pixelsToUnits, (v.y - G) / pixelsToUnits, 0.0f);
            vertices.push_back(vertex);
        }
    }
    if (!generator.GetBounds(tightRect)) {
        tightRect = Rectf(0.0f, 0.0f, float(w), float(h));
    }
}
