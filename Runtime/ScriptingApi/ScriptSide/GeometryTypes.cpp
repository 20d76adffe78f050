#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <cmath>

namespace RododOzavud {

namespace {

System::String* FormatBoxed(const char* format, std::initializer_list<System::Object*> values) {
    auto* args = System::ArrayOf<System::Object*>::New(static_cast<int64_t>(values.size()));
    int64_t i = 0;
    for (System::Object* value : values) {
        (*args)[i++] = value;
    }
    return FormatScriptText(System::String::NewUtf8(format), args);
}

uint8_t ToByte(float channel) {
    const float clamped = channel < 0.0f ? 0.0f : (channel > 1.0f ? 1.0f : channel);
    return static_cast<uint8_t>(static_cast<int32_t>(clamped * 255.0f) & 0xFF);
}

} // namespace

// Rect ----------------------------------------------------------------------------------------------------

void Rect::set_xMin(float value) {
    const float oldMax = width + x;
    x = value;
    width = oldMax - x;
}

void Rect::set_yMin(float value) {
    const float oldMax = height + y;
    y = value;
    height = oldMax - y;
}

Rect Rect::OrderMinMax(Rect r) {
    if (r.x > r.x + r.width) {
        const float max = r.x + r.width;
        r.width = r.x - max;
        r.x = max;
    }
    if (r.y > r.y + r.height) {
        const float max = r.y + r.height;
        r.height = r.y - max;
        r.y = max;
    }
    return r;
}

bool Rect::Overlaps(Rect other, bool allowInverse) const {
    if (!allowInverse) {
        return Overlaps(other);
    }
    return OrderMinMax(*this).Overlaps(OrderMinMax(other));
}

bool Rect::Equals(System::Object* other) const {
    return ScriptEquals4(*this, other, &Rect::x, &Rect::y, &Rect::width, &Rect::height);
}

System::String* Rect::ToString() const {
    const float components[] = {x, y, width, height};
    return FormatComponents("(x:{0:F2}, y:{1:F2}, width:{2:F2}, height:{3:F2})", components, 4);
}

// Bounds, Ray ---------------------------------------------------------------------------------------------

void Bounds::SetMinMax(Vector3 min, Vector3 max) {
    m_Extents = Vector3::op_Multiply(Vector3::op_Subtraction(max, min), 0.5f);
    m_Center = Vector3::op_Addition(min, m_Extents);
}

bool Bounds::Equals(System::Object* other) const {
    const Bounds* that = UnboxedValueAs<Bounds>(other);
    return that != nullptr && m_Center.Equals(System::Box<Vector3>::New(that->m_Center)) &&
           m_Extents.Equals(System::Box<Vector3>::New(that->m_Extents));
}

System::String* Bounds::ToString() const {
    return FormatBoxed("Center: {0}, Extents: {1}",
                       {System::Box<Vector3>::New(m_Center), System::Box<Vector3>::New(m_Extents)});
}

System::String* Ray::ToString() const {
    return FormatBoxed("Origin: {0}, Dir: {1}",
                       {System::Box<Vector3>::New(m_Origin), System::Box<Vector3>::New(m_Direction)});
}

bool Plane::Raycast(Ray ray, float& enter) const {
    const float d = Vector3::Dot(ray.m_Direction, m_Normal);
    const float o = Vector3::Dot(ray.m_Origin, m_Normal);
    // Approximately(d, 0): the relative term is always below |d|, so only the absolute floor counts.
    if (std::fabs(d) < 8.0f * 1.17549435e-38f) {
        enter = 0.0f;
        return false;
    }
    enter = (-o - m_Distance) / d;
    return enter > 0.0f;
}

// Colours -------------------------------------------------------------------------------------------------

Color Color::Lerp(Color a, Color b, float t) {
    t = ScriptClampUnit(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

bool Color::Equals(System::Object* other) const {
    return ScriptEquals4(*this, other, &Color::r, &Color::g, &Color::b, &Color::a);
}

System::String* Color::ToString() const {
    const float components[] = {r, g, b, a};
    return FormatComponents("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})", components, 4);
}

Color Color::op_Implicit_from_Color32(Color32 c) {
    return {static_cast<float>(c.r) / 255.0f, static_cast<float>(c.g) / 255.0f, static_cast<float>(c.b) / 255.0f,
            static_cast<float>(c.a) / 255.0f};
}

System::String* Color::ToHexRGBA(Color colour) {
    const Color32 c = Color32::op_Implicit_from_Color(colour);
    return FormatBoxed("{0:X2}{1:X2}{2:X2}{3:X2}", {System::Box<uint8_t>::New(c.r), System::Box<uint8_t>::New(c.g),
                                                    System::Box<uint8_t>::New(c.b), System::Box<uint8_t>::New(c.a)});
}

Color32 Color32::op_Implicit_from_Color(Color colour) {
    return {ToByte(colour.r), ToByte(colour.g), ToByte(colour.b), ToByte(colour.a)};
}

System::String* Color32::ToString() const {
    return FormatBoxed("RGBA({0}, {1}, {2}, {3})", {System::Box<uint8_t>::New(r), System::Box<uint8_t>::New(g),
                                                    System::Box<uint8_t>::New(b), System::Box<uint8_t>::New(a)});
}

// Hash128, LayerMask, Random ------------------------------------------------------------------------------

System::String* Hash128::ToString() const {
    return SCRIPT_INTERNAL_CALL(Hash128, Internal_Hash128ToString)(m_u32_0, m_u32_1, m_u32_2, m_u32_3);
}

bool Hash128::Equals(System::Object* other) const {
    const Hash128* that = UnboxedValueAs<Hash128>(other);
    return that != nullptr && op_Equality(*this, *that);
}

int32_t LayerMask::NameToLayer(System::String* name) {
    return SCRIPT_INTERNAL_CALL(LayerMask, NameToLayer)(name);
}

float Random::get_value() {
    return SCRIPT_INTERNAL_CALL(Random, get_value)();
}

float Random::Range(float min, float max) {
    return SCRIPT_INTERNAL_CALL(Random, Range)(min, max);
}

int32_t Random::Range(int32_t min, int32_t max) {
    return SCRIPT_INTERNAL_CALL(Random, RandomRangeInt)(min, max);
}

// Registration --------------------------------------------------------------------------------------------

namespace {
constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
constexpr uint16_t kOverride = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;
} // namespace

void RegisterGeometryTypeClasses(ScriptImage* engine) {
    ScriptClassBuilder<Rect>(engine, "RododOzavud", "Rect")
        .Field("m_XMin", SCRIPT_FIELD(Rect, x), ScriptFieldFlags::kPrivate)
        .Field("m_YMin", SCRIPT_FIELD(Rect, y), ScriptFieldFlags::kPrivate)
        .Field("m_Width", SCRIPT_FIELD(Rect, width), ScriptFieldFlags::kPrivate)
        .Field("m_Height", SCRIPT_FIELD(Rect, height), ScriptFieldFlags::kPrivate)
        .Method<static_cast<void (Rect::*)(float, float, float, float)>(&Rect::Construct)>(".ctor")
        .Method<static_cast<void (Rect::*)(Vector2, Vector2)>(&Rect::Construct)>(".ctor")
        .Method<static_cast<void (Rect::*)(Rect)>(&Rect::Construct)>(".ctor")
        .Method<&Rect::get_x>("get_x")
        .Method<&Rect::set_x>("set_x")
        .Method<&Rect::get_y>("get_y")
        .Method<&Rect::set_y>("set_y")
        .Method<&Rect::get_width>("get_width")
        .Method<&Rect::set_width>("set_width")
        .Method<&Rect::get_height>("get_height")
        .Method<&Rect::set_height>("set_height")
        .Method<&Rect::get_position>("get_position")
        .Method<&Rect::set_position>("set_position")
        .Method<&Rect::get_size>("get_size")
        .Method<&Rect::get_center>("get_center")
        .Method<&Rect::get_min>("get_min")
        .Method<&Rect::get_max>("get_max")
        .Method<&Rect::get_xMin>("get_xMin")
        .Method<&Rect::get_yMin>("get_yMin")
        .Method<&Rect::get_xMax>("get_xMax")
        .Method<&Rect::get_yMax>("get_yMax")
        .Method<&Rect::set_xMin>("set_xMin")
        .Method<&Rect::set_yMin>("set_yMin")
        .Method<&Rect::set_xMax>("set_xMax")
        .Method<&Rect::set_yMax>("set_yMax")
        .Method<static_cast<bool (Rect::*)(Vector2) const>(&Rect::Contains)>("Contains")
        .Method<static_cast<bool (Rect::*)(Vector3) const>(&Rect::Contains)>("Contains")
        .Method<static_cast<bool (Rect::*)(Rect) const>(&Rect::Overlaps)>("Overlaps")
        .Method<static_cast<bool (Rect::*)(Rect, bool) const>(&Rect::Overlaps)>("Overlaps")
        .Method<&Rect::OrderMinMax>("OrderMinMax", kStatic)
        .Method<&Rect::op_Equality>("op_Equality", kStatic)
        .Method<&Rect::op_Inequality>("op_Inequality", kStatic)
        .Method<&Rect::GetHashCode>("GetHashCode", kOverride)
        .Method<&Rect::Equals>("Equals", kOverride)
        .Method<&Rect::ToString>("ToString", kOverride);
    ScriptClassBuilder<Bounds>(engine, "RododOzavud", "Bounds")
        .Field("m_Center", SCRIPT_FIELD(Bounds, m_Center), ScriptFieldFlags::kPrivate)
        .Field("m_Extents", SCRIPT_FIELD(Bounds, m_Extents), ScriptFieldFlags::kPrivate)
        .Method<&Bounds::Construct>(".ctor")
        .Method<&Bounds::get_center>("get_center")
        .Method<&Bounds::set_center>("set_center")
        .Method<&Bounds::get_extents>("get_extents")
        .Method<&Bounds::set_extents>("set_extents")
        .Method<&Bounds::get_size>("get_size")
        .Method<&Bounds::set_size>("set_size")
        .Method<&Bounds::get_min>("get_min")
        .Method<&Bounds::get_max>("get_max")
        .Method<&Bounds::SetMinMax>("SetMinMax")
        .Method<&Bounds::Encapsulate>("Encapsulate")
        .Method<&Bounds::op_Equality>("op_Equality", kStatic)
        .Method<&Bounds::op_Inequality>("op_Inequality", kStatic)
        .Method<&Bounds::GetHashCode>("GetHashCode", kOverride)
        .Method<&Bounds::Equals>("Equals", kOverride)
        .Method<&Bounds::ToString>("ToString", kOverride);
    ScriptClassBuilder<Ray>(engine, "RododOzavud", "Ray")
        .Field("m_Origin", SCRIPT_FIELD(Ray, m_Origin), ScriptFieldFlags::kPrivate)
        .Field("m_Direction", SCRIPT_FIELD(Ray, m_Direction), ScriptFieldFlags::kPrivate)
        .Method<&Ray::Construct>(".ctor")
        .Method<&Ray::get_origin>("get_origin")
        .Method<&Ray::get_direction>("get_direction")
        .Method<&Ray::GetPoint>("GetPoint")
        .Method<&Ray::ToString>("ToString", kOverride);
    ScriptClassBuilder<Plane>(engine, "RododOzavud", "Plane")
        .Field("m_Normal", SCRIPT_FIELD(Plane, m_Normal), ScriptFieldFlags::kPrivate)
        .Field("m_Distance", SCRIPT_FIELD(Plane, m_Distance), ScriptFieldFlags::kPrivate)
        .Method<&Plane::Construct>(".ctor")
        .Method<&Plane::get_normal>("get_normal")
        .Method<&Plane::get_distance>("get_distance")
        .Method<&Plane::Raycast>("Raycast");
    ScriptClassBuilder<Keyframe>(engine, "RododOzavud", "Keyframe")
        .Field("m_Time", SCRIPT_FIELD(Keyframe, m_Time), ScriptFieldFlags::kPrivate)
        .Field("m_Value", SCRIPT_FIELD(Keyframe, m_Value), ScriptFieldFlags::kPrivate)
        .Field("m_InTangent", SCRIPT_FIELD(Keyframe, m_InTangent), ScriptFieldFlags::kPrivate)
        .Field("m_OutTangent", SCRIPT_FIELD(Keyframe, m_OutTangent), ScriptFieldFlags::kPrivate)
        .Method<static_cast<void (Keyframe::*)(float, float)>(&Keyframe::Construct)>(".ctor")
        .Method<static_cast<void (Keyframe::*)(float, float, float, float)>(&Keyframe::Construct)>(".ctor")
        .Method<&Keyframe::get_time>("get_time")
        .Method<&Keyframe::set_time>("set_time")
        .Method<&Keyframe::get_value>("get_value")
        .Method<&Keyframe::set_value>("set_value")
        .Method<&Keyframe::get_inTangent>("get_inTangent")
        .Method<&Keyframe::set_inTangent>("set_inTangent")
        .Method<&Keyframe::get_outTangent>("get_outTangent")
        .Method<&Keyframe::set_outTangent>("set_outTangent")
        .Method<&Keyframe::get_tangentMode>("get_tangentMode")
        .Method<&Keyframe::set_tangentMode>("set_tangentMode");
    ScriptClassBuilder<Color>(engine, "RododOzavud", "Color")
        .Field("r", SCRIPT_FIELD(Color, r))
        .Field("g", SCRIPT_FIELD(Color, g))
        .Field("b", SCRIPT_FIELD(Color, b))
        .Field("a", SCRIPT_FIELD(Color, a))
        .Method<static_cast<void (Color::*)(float, float, float, float)>(&Color::Construct)>(".ctor")
        .Method<static_cast<void (Color::*)(float, float, float)>(&Color::Construct)>(".ctor")
        .Method<&Color::get_red>("get_red", kStatic)
        .Method<&Color::get_white>("get_white", kStatic)
        .Method<&Color::get_black>("get_black", kStatic)
        .Method<&Color::get_grey>("get_grey", kStatic)
        .Method<&Color::get_clear>("get_clear", kStatic)
        .Method<&Color::Lerp>("Lerp", kStatic)
        .Method<&Color::op_Multiply>("op_Multiply", kStatic)
        .Method<&Color::op_Equality>("op_Equality", kStatic)
        .Method<&Color::op_Inequality>("op_Inequality", kStatic)
        .Method<&Color::op_Implicit_to_Vector4>("op_Implicit", kStatic)
        .Method<&Color::op_Implicit_from_Vector4>("op_Implicit", kStatic)
        .Method<&Color::op_Implicit_from_Color32>("op_Implicit", kStatic)
        .Method<&Color::ToHexRGBA>("ToHexRGBA", kStatic)
        .Method<&Color::GetHashCode>("GetHashCode", kOverride)
        .Method<&Color::Equals>("Equals", kOverride)
        .Method<&Color::ToString>("ToString", kOverride);
    ScriptClassBuilder<Color32>(engine, "RododOzavud", "Color32")
        .Field("r", SCRIPT_FIELD(Color32, r))
        .Field("g", SCRIPT_FIELD(Color32, g))
        .Field("b", SCRIPT_FIELD(Color32, b))
        .Field("a", SCRIPT_FIELD(Color32, a))
        .Method<&Color32::Construct>(".ctor")
        .Method<&Color32::op_Implicit_from_Color>("op_Implicit", kStatic)
        .Method<&Color32::ToString>("ToString", kOverride);
    ScriptClassBuilder<Hash128>(engine, "RododOzavud", "Hash128")
        .Field("m_u32_0", SCRIPT_FIELD(Hash128, m_u32_0), ScriptFieldFlags::kPrivate)
        .Field("m_u32_1", SCRIPT_FIELD(Hash128, m_u32_1), ScriptFieldFlags::kPrivate)
        .Field("m_u32_2", SCRIPT_FIELD(Hash128, m_u32_2), ScriptFieldFlags::kPrivate)
        .Field("m_u32_3", SCRIPT_FIELD(Hash128, m_u32_3), ScriptFieldFlags::kPrivate)
        .Method<&Hash128::Construct>(".ctor")
        .Method<&Hash128::op_Equality>("op_Equality", kStatic)
        .Method<&Hash128::GetHashCode>("GetHashCode", kOverride)
        .Method<&Hash128::Equals>("Equals", kOverride)
        .Method<&Hash128::ToString>("ToString", kOverride);
    ScriptClassBuilder<LayerMask>(engine, "RododOzavud", "LayerMask")
        .Field("m_Mask", SCRIPT_FIELD(LayerMask, m_Mask), ScriptFieldFlags::kPrivate)
        .Method<&LayerMask::NameToLayer>("NameToLayer", kStatic)
        .Method<&LayerMask::op_Implicit_to_Int32>("op_Implicit", kStatic)
        .Method<&LayerMask::op_Implicit_from_Int32>("op_Implicit", kStatic);
    ScriptClassBuilder<Random>(engine, "RododOzavud", "Random")
        .Flags(ScriptClassFlags::kSealed)
        .Method<&Random::get_value>("get_value", kStatic)
        .Method<static_cast<float (*)(float, float)>(&Random::Range)>("Range", kStatic)
        .Method<static_cast<int32_t (*)(int32_t, int32_t)>(&Random::Range)>("Range", kStatic);
}

} // namespace RododOzavud
