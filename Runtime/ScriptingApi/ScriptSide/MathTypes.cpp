#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <cmath>

namespace RododOzavud {

System::String* FormatComponents(const char* format, const float* components, int count) {
    auto* args = System::ArrayOf<System::Object*>::New(count);
    for (int i = 0; i < count; ++i) {
        (*args)[i] = System::Box<float>::New(components[i]);
    }
    return FormatScriptText(System::String::NewUtf8(format), args);
}

// Vector2 -------------------------------------------------------------------------------------------------

namespace {
constexpr float Vector2::*kFieldsVector2[] = {&Vector2::x, &Vector2::y};
} // namespace

float Vector2::get_Item(int32_t index) const {
    return ScriptComponent(const_cast<Vector2&>(*this), index, kFieldsVector2, "Invalid Vector2 index!");
}

void Vector2::set_Item(int32_t index, float value) {
    ScriptComponent(*this, index, kFieldsVector2, "Invalid Vector2 index!") = value;
}

Vector2 Vector2::Lerp(Vector2 a, Vector2 b, float t) {
    t = ScriptClampUnit(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

float Vector2::get_magnitude() const {
    return std::sqrt(x * x + y * y);
}

void Vector2::Normalize() {
    const float m = get_magnitude();
    *this = m > MathConstants::kNormalizeThreshold ? op_Division(*this, m) : get_zero();
}

Vector2 Vector2::get_normalized() const {
    Vector2 copy = *this;
    copy.Normalize();
    return copy;
}

System::String* Vector2::ToString() const {
    const float components[] = {x, y};
    return FormatComponents("({0:F1}, {1:F1})", components, 2);
}

bool Vector2::Equals(System::Object* other) const {
    const Vector2* that = UnboxedValueAs<Vector2>(other);
    return that != nullptr && ScriptFloatEquals(x, that->x) && ScriptFloatEquals(y, that->y);
}

Vector2 Vector2::op_Implicit_from_Vector3(Vector3 v) {
    return {v.x, v.y};
}

Vector3 Vector2::op_Implicit_to_Vector3(Vector2 v) {
    return {v.x, v.y, 0.0f};
}

// Vector3 -------------------------------------------------------------------------------------------------

namespace {
constexpr float Vector3::*kFieldsVector3[] = {&Vector3::x, &Vector3::y, &Vector3::z};
} // namespace

float Vector3::get_Item(int32_t index) const {
    return ScriptComponent(const_cast<Vector3&>(*this), index, kFieldsVector3, "Invalid Vector3 index!");
}

void Vector3::set_Item(int32_t index, float value) {
    ScriptComponent(*this, index, kFieldsVector3, "Invalid Vector3 index!") = value;
}

Vector3 Vector3::Lerp(Vector3 a, Vector3 b, float t) {
    t = ScriptClampUnit(t);
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

float Vector3::Magnitude(Vector3 v) {
    return std::sqrt(SqrMagnitude(v));
}

Vector3 Vector3::Normalize(Vector3 v) {
    const float m = Magnitude(v);
    return m > MathConstants::kNormalizeThreshold ? op_Division(v, m) : get_zero();
}

float Vector3::Distance(Vector3 a, Vector3 b) {
    return Magnitude(op_Subtraction(a, b));
}

System::String* Vector3::ToString() const {
    const float components[] = {x, y, z};
    return FormatComponents("({0:F1}, {1:F1}, {2:F1})", components, 3);
}

bool Vector3::Equals(System::Object* other) const {
    const Vector3* that = UnboxedValueAs<Vector3>(other);
    return that != nullptr && ScriptFloatEquals(x, that->x) && ScriptFloatEquals(y, that->y) &&
           ScriptFloatEquals(z, that->z);
}

// Vector4 -------------------------------------------------------------------------------------------------

namespace {
constexpr float Vector4::*kFieldsVector4[] = {&Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w};
} // namespace

float Vector4::get_Item(int32_t index) const {
    return ScriptComponent(const_cast<Vector4&>(*this), index, kFieldsVector4, "Invalid Vector4 index!");
}

void Vector4::set_Item(int32_t index, float value) {
    ScriptComponent(*this, index, kFieldsVector4, "Invalid Vector4 index!") = value;
}

System::String* Vector4::ToString() const {
    const float components[] = {x, y, z, w};
    return FormatComponents("({0:F1}, {1:F1}, {2:F1}, {3:F1})", components, 4);
}

bool Vector4::Equals(System::Object* other) const {
    return ScriptEquals4(*this, other, &Vector4::x, &Vector4::y, &Vector4::z, &Vector4::w);
}

// Quaternion ----------------------------------------------------------------------------------------------

Quaternion Quaternion::AngleAxis(float angle, Vector3 axis) {
    Quaternion result;
    SCRIPT_INTERNAL_CALL(Quaternion, INTERNAL_CALL_AngleAxis)(angle, axis, result);
    return result;
}

Quaternion Quaternion::FromToRotation(Vector3 from, Vector3 to) {
    Quaternion result;
    SCRIPT_INTERNAL_CALL(Quaternion, INTERNAL_CALL_FromToRotation)(from, to, result);
    return result;
}

Quaternion Quaternion::LookRotation(Vector3 forward) {
    Vector3 up = Vector3::get_up();
    Quaternion result;
    SCRIPT_INTERNAL_CALL(Quaternion, INTERNAL_CALL_LookRotation)(forward, up, result);
    return result;
}

Quaternion Quaternion::Inverse(Quaternion q) {
    Quaternion result;
    SCRIPT_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Inverse)(q, result);
    return result;
}

Quaternion Quaternion::Euler(float x, float y, float z) {
    return Euler(Vector3{x, y, z});
}

Quaternion Quaternion::Euler(Vector3 euler) {
    Vector3 radians = Vector3::op_Multiply(euler, MathConstants::kDegreesToRadians);
    Quaternion result;
    SCRIPT_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Internal_FromEulerRad)(radians, result);
    return result;
}

Vector3 Quaternion::get_eulerAngles() const {
    Quaternion self = *this;
    Vector3 radians;
    SCRIPT_INTERNAL_CALL(Quaternion, INTERNAL_CALL_Internal_ToEulerRad)(self, radians);
    return Vector3::op_Multiply(radians, MathConstants::kRadiansToDegrees);
}

System::String* Quaternion::ToString() const {
    const float components[] = {x, y, z, w};
    return FormatComponents("({0:F1}, {1:F1}, {2:F1}, {3:F1})", components, 4);
}

bool Quaternion::Equals(System::Object* other) const {
    return ScriptEquals4(*this, other, &Quaternion::x, &Quaternion::y, &Quaternion::z, &Quaternion::w);
}

// Matrix4x4 -----------------------------------------------------------------------------------------------

Matrix4x4 Matrix4x4::Inverse(Matrix4x4 matrix) {
    Matrix4x4 result;
    SCRIPT_INTERNAL_CALL(Matrix4x4, INTERNAL_CALL_Inverse)(matrix, result);
    return result;
}

Matrix4x4 Matrix4x4::TRS(Vector3 position, Quaternion rotation, Vector3 scale) {
    Matrix4x4 result;
    SCRIPT_INTERNAL_CALL(Matrix4x4, INTERNAL_CALL_TRS)(position, rotation, scale, result);
    return result;
}

Matrix4x4 Matrix4x4::Ortho(float left, float right, float bottom, float top, float zNear, float zFar) {
    Matrix4x4 result;
    SCRIPT_INTERNAL_CALL(Matrix4x4, INTERNAL_CALL_Ortho)(left, right, bottom, top, zNear, zFar, result);
    return result;
}

} // namespace RododOzavud

// Registration --------------------------------------------------------------------------------------------

namespace RododOzavud {

namespace {

constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
constexpr uint16_t kOverride = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;

// The members every vector and quaternion has under the same names.
template <class T>
void AddObjectMembers(ScriptClassBuilder<T>& builder) {
    builder.template Method<&T::ToString>("ToString", kOverride)
        .template Method<&T::GetHashCode>("GetHashCode", kOverride)
        .template Method<&T::Equals>("Equals", kOverride);
}

} // namespace

void RegisterMathTypeClasses(ScriptImage* engine) {
    ScriptClassBuilder<Vector2> vector2(engine, "RododOzavud", "Vector2");
    vector2.Field("x", SCRIPT_FIELD(Vector2, x))
        .Field("y", SCRIPT_FIELD(Vector2, y))
        .Method<&Vector2::Construct>(".ctor")
        .Method<&Vector2::get_Item>("get_Item")
        .Method<&Vector2::set_Item>("set_Item")
        .Method<&Vector2::Lerp>("Lerp", kStatic)
        .Method<&Vector2::Scale>("Scale", kStatic)
        .Method<&Vector2::Normalize>("Normalize")
        .Method<&Vector2::get_normalized>("get_normalized")
        .Method<&Vector2::get_magnitude>("get_magnitude")
        .Method<&Vector2::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&Vector2::SqrMagnitude>("SqrMagnitude", kStatic)
        .Method<&Vector2::Dot>("Dot", kStatic)
        .Method<&Vector2::Distance>("Distance", kStatic)
        .Method<&Vector2::Max>("Max", kStatic)
        .Method<&Vector2::get_zero>("get_zero", kStatic)
        .Method<&Vector2::get_one>("get_one", kStatic)
        .Method<&Vector2::get_up>("get_up", kStatic)
        .Method<&Vector2::get_down>("get_down", kStatic)
        .Method<&Vector2::get_left>("get_left", kStatic)
        .Method<&Vector2::get_right>("get_right", kStatic)
        .Method<&Vector2::op_Addition>("op_Addition", kStatic)
        .Method<&Vector2::op_Subtraction>("op_Subtraction", kStatic)
        .Method<&Vector2::op_UnaryNegation>("op_UnaryNegation", kStatic)
        .Method<static_cast<Vector2 (*)(Vector2, float)>(&Vector2::op_Multiply)>("op_Multiply", kStatic)
        .Method<static_cast<Vector2 (*)(float, Vector2)>(&Vector2::op_Multiply)>("op_Multiply", kStatic)
        .Method<&Vector2::op_Division>("op_Division", kStatic)
        .Method<&Vector2::op_Equality>("op_Equality", kStatic)
        .Method<&Vector2::op_Inequality>("op_Inequality", kStatic)
        .Method<&Vector2::op_Implicit_from_Vector3>("op_Implicit", kStatic)
        .Method<&Vector2::op_Implicit_to_Vector3>("op_Implicit", kStatic);
    AddObjectMembers(vector2);

    ScriptClassBuilder<Vector3> vector3(engine, "RododOzavud", "Vector3");
    vector3.Field("x", SCRIPT_FIELD(Vector3, x))
        .Field("y", SCRIPT_FIELD(Vector3, y))
        .Field("z", SCRIPT_FIELD(Vector3, z))
        .Method<static_cast<void (Vector3::*)(float, float, float)>(&Vector3::Construct)>(".ctor")
        .Method<static_cast<void (Vector3::*)(float, float)>(&Vector3::Construct)>(".ctor")
        .Method<&Vector3::Set>("Set")
        .Method<&Vector3::get_Item>("get_Item")
        .Method<&Vector3::set_Item>("set_Item")
        .Method<&Vector3::Lerp>("Lerp", kStatic)
        .Method<static_cast<Vector3 (*)(Vector3)>(&Vector3::Normalize)>("Normalize", kStatic)
        .Method<static_cast<void (Vector3::*)()>(&Vector3::Normalize)>("Normalize")
        .Method<&Vector3::get_normalized>("get_normalized")
        .Method<&Vector3::Magnitude>("Magnitude", kStatic)
        .Method<&Vector3::get_magnitude>("get_magnitude")
        .Method<&Vector3::SqrMagnitude>("SqrMagnitude", kStatic)
        .Method<&Vector3::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&Vector3::Dot>("Dot", kStatic)
        .Method<&Vector3::Distance>("Distance", kStatic)
        .Method<&Vector3::Min>("Min", kStatic)
        .Method<&Vector3::Max>("Max", kStatic)
        .Method<&Vector3::get_zero>("get_zero", kStatic)
        .Method<&Vector3::get_one>("get_one", kStatic)
        .Method<&Vector3::get_right>("get_right", kStatic)
        .Method<&Vector3::get_left>("get_left", kStatic)
        .Method<&Vector3::get_up>("get_up", kStatic)
        .Method<&Vector3::get_down>("get_down", kStatic)
        .Method<&Vector3::get_forward>("get_forward", kStatic)
        .Method<&Vector3::get_back>("get_back", kStatic)
        .Method<&Vector3::op_Addition>("op_Addition", kStatic)
        .Method<&Vector3::op_Subtraction>("op_Subtraction", kStatic)
        .Method<&Vector3::op_UnaryNegation>("op_UnaryNegation", kStatic)
        .Method<static_cast<Vector3 (*)(Vector3, float)>(&Vector3::op_Multiply)>("op_Multiply", kStatic)
        .Method<static_cast<Vector3 (*)(float, Vector3)>(&Vector3::op_Multiply)>("op_Multiply", kStatic)
        .Method<&Vector3::op_Division>("op_Division", kStatic)
        .Method<&Vector3::op_Equality>("op_Equality", kStatic)
        .Method<&Vector3::op_Inequality>("op_Inequality", kStatic);
    AddObjectMembers(vector3);

    ScriptClassBuilder<Vector4> vector4(engine, "RododOzavud", "Vector4");
    vector4.Field("x", SCRIPT_FIELD(Vector4, x))
        .Field("y", SCRIPT_FIELD(Vector4, y))
        .Field("z", SCRIPT_FIELD(Vector4, z))
        .Field("w", SCRIPT_FIELD(Vector4, w))
        .Method<&Vector4::Construct>(".ctor")
        .Method<&Vector4::get_Item>("get_Item")
        .Method<&Vector4::set_Item>("set_Item")
        .Method<&Vector4::Dot>("Dot", kStatic)
        .Method<&Vector4::SqrMagnitude>("SqrMagnitude", kStatic)
        .Method<&Vector4::get_sqrMagnitude>("get_sqrMagnitude")
        .Method<&Vector4::op_Subtraction>("op_Subtraction", kStatic)
        .Method<&Vector4::op_Division>("op_Division", kStatic)
        .Method<&Vector4::op_Equality>("op_Equality", kStatic);
    AddObjectMembers(vector4);

    ScriptClassBuilder<Quaternion> quaternion(engine, "RododOzavud", "Quaternion");
    quaternion.Field("x", SCRIPT_FIELD(Quaternion, x))
        .Field("y", SCRIPT_FIELD(Quaternion, y))
        .Field("z", SCRIPT_FIELD(Quaternion, z))
        .Field("w", SCRIPT_FIELD(Quaternion, w))
        .Method<&Quaternion::Construct>(".ctor")
        .Method<&Quaternion::get_identity>("get_identity", kStatic)
        .Method<&Quaternion::Dot>("Dot", kStatic)
        .Method<static_cast<Quaternion (*)(Quaternion, Quaternion)>(&Quaternion::op_Multiply)>("op_Multiply", kStatic)
        .Method<static_cast<Vector3 (*)(Quaternion, Vector3)>(&Quaternion::op_Multiply)>("op_Multiply", kStatic)
        .Method<&Quaternion::op_Inequality>("op_Inequality", kStatic)
        .Method<&Quaternion::AngleAxis>("AngleAxis", kStatic)
        .Method<&Quaternion::FromToRotation>("FromToRotation", kStatic)
        .Method<&Quaternion::LookRotation>("LookRotation", kStatic)
        .Method<&Quaternion::Inverse>("Inverse", kStatic)
        .Method<static_cast<Quaternion (*)(float, float, float)>(&Quaternion::Euler)>("Euler", kStatic)
        .Method<static_cast<Quaternion (*)(Vector3)>(&Quaternion::Euler)>("Euler", kStatic)
        .Method<&Quaternion::get_eulerAngles>("get_eulerAngles");
    AddObjectMembers(quaternion);

    ScriptClassBuilder<Matrix4x4>(engine, "RododOzavud", "Matrix4x4")
        .Method<&Matrix4x4::Inverse>("Inverse", kStatic)
        .Method<&Matrix4x4::TRS>("TRS", kStatic)
        .Method<&Matrix4x4::Ortho>("Ortho", kStatic);
}

} // namespace RododOzavud
