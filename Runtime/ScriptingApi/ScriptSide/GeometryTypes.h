#pragma once

// The script side's rectangle, box, ray, colour, hash, layer-mask and random types. The value types are
// plain records computed here; the hash text, the layer lookup and the random draws go to the engine.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include <cstdint>
#include <utility>

namespace RododOzavud {

struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    void Construct(float newX, float newY, float newWidth, float newHeight) {
        x = newX, y = newY, width = newWidth, height = newHeight;
    }
    void Construct(Vector2 position, Vector2 size) { Construct(position.x, position.y, size.x, size.y); }
    void Construct(Rect source) { *this = source; }

    float get_x() const { return x; }
    void set_x(float value) { x = value; }
    float get_y() const { return y; }
    void set_y(float value) { y = value; }
    float get_width() const { return width; }
    void set_width(float value) { width = value; }
    float get_height() const { return height; }
    void set_height(float value) { height = value; }
    Vector2 get_position() const { return {x, y}; }
    void set_position(Vector2 value) { x = value.x, y = value.y; }
    Vector2 get_size() const { return {width, height}; }
    Vector2 get_center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vector2 get_min() const { return {x, y}; }
    Vector2 get_max() const { return {width + x, height + y}; }
    float get_xMin() const { return x; }
    float get_yMin() const { return y; }
    float get_xMax() const { return width + x; }
    float get_yMax() const { return height + y; }
    // The far edge stays where it was.
    void set_xMin(float value);
    void set_yMin(float value);
    void set_xMax(float value) { width = value - x; }
    void set_yMax(float value) { height = value - y; }

    bool Contains(Vector2 point) const {
        return point.x >= x && point.x < x + width && point.y >= y && point.y < y + height;
    }
    bool Contains(Vector3 point) const { return Contains(Vector2{point.x, point.y}); }
    bool Overlaps(Rect other) const {
        return other.width + other.x > x && other.x < x + width && other.height + other.y > y && other.y < y + height;
    }
    bool Overlaps(Rect other, bool allowInverse) const;
    static Rect OrderMinMax(Rect r);

    static bool op_Equality(Rect a, Rect b) {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
    static bool op_Inequality(Rect a, Rect b) { return !op_Equality(a, b); }
    int32_t GetHashCode() const { return ScriptHash4(x, width, y, height); }
    bool Equals(System::Object* other) const;
    System::String* ToString() const;
};

struct Bounds {
    Vector3 m_Center;
    Vector3 m_Extents;

    void Construct(Vector3 center, Vector3 size) {
        m_Center = center;
        m_Extents = Vector3::op_Multiply(size, 0.5f);
    }
    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const { return Vector3::op_Multiply(m_Extents, 2.0f); }
    void set_size(Vector3 value) { m_Extents = Vector3::op_Multiply(value, 0.5f); }
    Vector3 get_min() const { return Vector3::op_Subtraction(m_Center, m_Extents); }
    Vector3 get_max() const { return Vector3::op_Addition(m_Center, m_Extents); }
    void SetMinMax(Vector3 min, Vector3 max);
    void Encapsulate(Vector3 point) { SetMinMax(Vector3::Min(get_min(), point), Vector3::Max(get_max(), point)); }

    static bool op_Equality(Bounds a, Bounds b) {
        return Vector3::op_Equality(a.m_Center, b.m_Center) && Vector3::op_Equality(a.m_Extents, b.m_Extents);
    }
    static bool op_Inequality(Bounds a, Bounds b) { return !op_Equality(a, b); }
    int32_t GetHashCode() const { return m_Center.GetHashCode() ^ ShiftLeft(m_Extents.GetHashCode(), 2); }
    bool Equals(System::Object* other) const;
    System::String* ToString() const;
};

struct Ray {
    Vector3 m_Origin;
    Vector3 m_Direction;

    void Construct(Vector3 origin, Vector3 direction) {
        m_Origin = origin;
        m_Direction = direction.get_normalized();
    }
    Vector3 get_origin() const { return m_Origin; }
    Vector3 get_direction() const { return m_Direction; }
    Vector3 GetPoint(float distance) const {
        return Vector3::op_Addition(m_Origin, Vector3::op_Multiply(m_Direction, distance));
    }
    System::String* ToString() const;
};

// The points p with normal · p + distance = 0.
struct Plane {
    Vector3 m_Normal;
    float m_Distance = 0.0f;

    // The distance takes the normal as given, before it is normalised.
    void Construct(Vector3 inNormal, Vector3 inPoint) {
        m_Normal = Vector3::Normalize(inNormal);
        m_Distance = -Vector3::Dot(inNormal, inPoint);
    }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    // False with enter 0 for a ray parallel to the plane; otherwise enter is the distance along the ray and
    // the answer whether it is ahead (strictly).
    bool Raycast(Ray ray, float& enter) const;
};

// One key of an animation curve as scripts build it.
struct Keyframe {
    float m_Time = 0.0f;
    float m_Value = 0.0f;
    float m_InTangent = 0.0f;
    float m_OutTangent = 0.0f;

    void Construct(float time, float value) { m_Time = time, m_Value = value, m_InTangent = m_OutTangent = 0.0f; }
    void Construct(float time, float value, float inTangent, float outTangent) {
        m_Time = time, m_Value = value, m_InTangent = inTangent, m_OutTangent = outTangent;
    }
    float get_time() const { return m_Time; }
    void set_time(float value) { m_Time = value; }
    float get_value() const { return m_Value; }
    void set_value(float value) { m_Value = value; }
    float get_inTangent() const { return m_InTangent; }
    void set_inTangent(float value) { m_InTangent = value; }
    float get_outTangent() const { return m_OutTangent; }
    void set_outTangent(float value) { m_OutTangent = value; }
    // The player keeps no tangent mode.
    int32_t get_tangentMode() const { return 0; }
    void set_tangentMode(int32_t) {}
};

class RectTransform;
class Object;
// The layout components declare what they drive through it; the player keeps nothing.
struct DrivenRectTracker {
    int32_t m_Unused = 0;

    void Add(Object*, RectTransform*, int32_t) {}
    void Clear() {}
};

// A value method run on the value stored in a box (the value follows the object's header), for C++
// callers; script calls reach the same through the boxed entry every registered value method has.
template <auto Method, class T, class... A>
decltype(auto) CallOnBoxed(System::Object* boxed, A&&... arguments) {
    return (ScriptUnbox<T>(boxed).*Method)(std::forward<A>(arguments)...);
}

struct Color32;

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    void Construct(float newR, float newG, float newB, float newA) { r = newR, g = newG, b = newB, a = newA; }
    void Construct(float newR, float newG, float newB) { r = newR, g = newG, b = newB, a = 1.0f; }
    static Color get_red() { return {1.0f, 0.0f, 0.0f, 1.0f}; }
    static Color get_white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static Color get_black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static Color get_grey() { return {0.5f, 0.5f, 0.5f, 1.0f}; }
    static Color get_clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
    static Color Lerp(Color a, Color b, float t);
    static Color op_Multiply(Color colour, float f) { return {colour.r * f, colour.g * f, colour.b * f, colour.a * f}; }
    static bool op_Equality(Color a, Color b) {
        return Vector4::op_Equality(op_Implicit_to_Vector4(a), op_Implicit_to_Vector4(b));
    }
    static bool op_Inequality(Color a, Color b) { return !op_Equality(a, b); }
    int32_t GetHashCode() const { return op_Implicit_to_Vector4(*this).GetHashCode(); }
    bool Equals(System::Object* other) const;
    System::String* ToString() const;
    static Vector4 op_Implicit_to_Vector4(Color c) { return {c.r, c.g, c.b, c.a}; }
    static Color op_Implicit_from_Vector4(Vector4 v) { return {v.x, v.y, v.z, v.w}; }
    static Color op_Implicit_from_Color32(Color32 c);
    // Two hexadecimal digits per channel, r, g, b, a.
    static System::String* ToHexRGBA(Color colour);
};

struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;

    void Construct(uint8_t newR, uint8_t newG, uint8_t newB, uint8_t newA) { r = newR, g = newG, b = newB, a = newA; }
    // Clamped to [0, 1], scaled by 255 and truncated.
    static Color32 op_Implicit_from_Color(Color colour);
    System::String* ToString() const;
};

struct Hash128 {
    uint32_t m_u32_0 = 0;
    uint32_t m_u32_1 = 0;
    uint32_t m_u32_2 = 0;
    uint32_t m_u32_3 = 0;

    void Construct(uint32_t u0, uint32_t u1, uint32_t u2, uint32_t u3) {
        m_u32_0 = u0, m_u32_1 = u1, m_u32_2 = u2, m_u32_3 = u3;
    }
    System::String* ToString() const;
    static bool op_Equality(Hash128 a, Hash128 b) {
        return a.m_u32_0 == b.m_u32_0 && a.m_u32_1 == b.m_u32_1 && a.m_u32_2 == b.m_u32_2 && a.m_u32_3 == b.m_u32_3;
    }
    int32_t GetHashCode() const { return static_cast<int32_t>(m_u32_0 ^ m_u32_1 ^ m_u32_2 ^ m_u32_3); }
    bool Equals(System::Object* other) const;
};

struct LayerMask {
    int32_t m_Mask = 0;

    static int32_t NameToLayer(System::String* name);
    static int32_t op_Implicit_to_Int32(LayerMask mask) { return mask.m_Mask; }
    static LayerMask op_Implicit_from_Int32(int32_t value) { return {value}; }
};

class Random final : public System::Object {
    SCRIPT_OBJECT(Random, System::Object)

public:
    static float get_value();
    static float Range(float min, float max);
    static int32_t Range(int32_t min, int32_t max);
};

static_assert(sizeof(Rect) == 16);
static_assert(sizeof(Bounds) == 24);
static_assert(sizeof(Ray) == 24);
static_assert(sizeof(Color) == 16);
static_assert(sizeof(Color32) == 4);
static_assert(sizeof(Hash128) == 16);
static_assert(sizeof(LayerMask) == 4);
static_assert(sizeof(Plane) == 16);
static_assert(sizeof(Keyframe) == 16);

void RegisterGeometryTypeClasses(ScriptImage* engine);

} // namespace RododOzavud
