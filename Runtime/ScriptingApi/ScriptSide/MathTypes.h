#pragma once

// The script side's vector, quaternion and matrix value types. Their layouts are the engine's own
// records (Vector2f, Vector3f, Vector4f, Quaternionf, Matrix4x4f), so values cross the boundary as
// memberwise copies. The arithmetic is done here in single precision, in the order of additions written;
// only the rotation constructors and conversions go to the engine.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

#include <bit>
#include <cstddef>
#include <cstdint>

class ScriptImage;

namespace RododOzavud {

namespace MathConstants {
// One unit in the last place below the single-precision value nearest 1e-10.
inline constexpr float kEqualityTolerance = 9.99999944e-11f;
inline constexpr float kNormalizeThreshold = 1e-05f;
inline constexpr float kQuaternionInequality = 0.999999f;
inline constexpr float kDegreesToRadians = 0.017453292f;
inline constexpr float kRadiansToDegrees = 57.29578f;
} // namespace MathConstants

// A float's hash is its bit pattern; Equals counts two not-a-numbers as equal and +0 as -0.
inline int32_t ScriptFloatHash(float value) {
    return std::bit_cast<int32_t>(value);
}
inline bool ScriptFloatEquals(float a, float b) {
    return (a != a && b != b) || a == b;
}
// t clamped to [0, 1]; not a number passes through, so a blend by it gives not a number.
inline float ScriptClampUnit(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}
// The value a boxed object holds when it is a T; null otherwise.
template <class T>
const T* UnboxedValueAs(System::Object* object) {
    if (object == nullptr || object->GetClass() != ScriptClassOf<T>()) {
        return nullptr;
    }
    return static_cast<const T*>(System::Unbox(object));
}
inline int32_t ShiftLeft(int32_t value, int bits) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) << bits);
}

// The hash of four floats: hash(a) XOR (hash(b) << 2) XOR (hash(c) >> 2) XOR (hash(d) >> 1).
inline int32_t ScriptHash4(float a, float b, float c, float d) {
    return ScriptFloatHash(a) ^ ShiftLeft(ScriptFloatHash(b), 2) ^ (ScriptFloatHash(c) >> 2) ^
           (ScriptFloatHash(d) >> 1);
}
// Float equality of the four fields of two records, the other one held in a box of T.
template <class T>
bool ScriptEquals4(const T& self, System::Object* other, float T::*a, float T::*b, float T::*c, float T::*d) {
    const T* that = UnboxedValueAs<T>(other);
    return that != nullptr && ScriptFloatEquals(self.*a, that->*a) && ScriptFloatEquals(self.*b, that->*b) &&
           ScriptFloatEquals(self.*c, that->*c) && ScriptFloatEquals(self.*d, that->*d);
}
// The component `index` of a vector with the given fields; the index error outside them.
template <class T, size_t N>
float& ScriptComponent(T& vector, int32_t index, float T::*const (&fields)[N], const char* message) {
    if (index < 0 || static_cast<size_t>(index) >= N) {
        ScriptThrow<System::IndexOutOfRangeException>(message);
    }
    return vector.*fields[index];
}

// The value an internal call answers through its out reference.
template <class V, class Self, class Call>
V ReadThroughCall(Self* self, Call call) {
    V value;
    call(self, value);
    return value;
}

struct Vector3;

struct Vector2 {
    float x = 0.0f;
    float y = 0.0f;

    void Construct(float newX, float newY) { x = newX, y = newY; }
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    static Vector2 Lerp(Vector2 a, Vector2 b, float t);
    static Vector2 Scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    void Normalize();
    Vector2 get_normalized() const;
    float get_magnitude() const;
    float get_sqrMagnitude() const { return x * x + y * y; }
    static float SqrMagnitude(Vector2 a) { return a.x * a.x + a.y * a.y; }
    static float Dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float Distance(Vector2 a, Vector2 b) { return op_Subtraction(a, b).get_magnitude(); }
    static Vector2 Max(Vector2 a, Vector2 b) { return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y}; }
    System::String* ToString() const;
    int32_t GetHashCode() const { return ScriptFloatHash(x) ^ ShiftLeft(ScriptFloatHash(y), 2); }
    bool Equals(System::Object* other) const;

    static Vector2 get_zero() { return {0.0f, 0.0f}; }
    static Vector2 get_one() { return {1.0f, 1.0f}; }
    static Vector2 get_up() { return {0.0f, 1.0f}; }
    static Vector2 get_down() { return {0.0f, -1.0f}; }
    static Vector2 get_left() { return {-1.0f, 0.0f}; }
    static Vector2 get_right() { return {1.0f, 0.0f}; }

    static Vector2 op_Addition(Vector2 a, Vector2 b) { return {a.x + b.x, a.y + b.y}; }
    static Vector2 op_Subtraction(Vector2 a, Vector2 b) { return {a.x - b.x, a.y - b.y}; }
    static Vector2 op_UnaryNegation(Vector2 a) { return {-a.x, -a.y}; }
    static Vector2 op_Multiply(Vector2 a, float d) { return {a.x * d, a.y * d}; }
    static Vector2 op_Multiply(float d, Vector2 a) { return {a.x * d, a.y * d}; }
    static Vector2 op_Division(Vector2 a, float d) { return {a.x / d, a.y / d}; }
    static bool op_Equality(Vector2 a, Vector2 b) {
        return SqrMagnitude(op_Subtraction(a, b)) < MathConstants::kEqualityTolerance;
    }
    static bool op_Inequality(Vector2 a, Vector2 b) {
        return SqrMagnitude(op_Subtraction(a, b)) >= MathConstants::kEqualityTolerance;
    }
    static Vector2 op_Implicit_from_Vector3(Vector3 v);
    static Vector3 op_Implicit_to_Vector3(Vector2 v);
};

struct Vector3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    void Construct(float newX, float newY, float newZ) { x = newX, y = newY, z = newZ; }
    void Construct(float newX, float newY) { x = newX, y = newY, z = 0.0f; }
    void Set(float newX, float newY, float newZ) { x = newX, y = newY, z = newZ; }
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    static Vector3 Lerp(Vector3 a, Vector3 b, float t);
    static Vector3 Normalize(Vector3 v);
    void Normalize() { *this = Normalize(*this); }
    Vector3 get_normalized() const { return Normalize(*this); }
    static float Magnitude(Vector3 v);
    float get_magnitude() const { return Magnitude(*this); }
    static float SqrMagnitude(Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
    float get_sqrMagnitude() const { return SqrMagnitude(*this); }
    static float Dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    static float Distance(Vector3 a, Vector3 b);
    static Vector3 Min(Vector3 a, Vector3 b) {
        return {a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z};
    }
    static Vector3 Max(Vector3 a, Vector3 b) {
        return {a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z};
    }
    System::String* ToString() const;
    int32_t GetHashCode() const {
        return ScriptFloatHash(x) ^ ShiftLeft(ScriptFloatHash(y), 2) ^ (ScriptFloatHash(z) >> 2);
    }
    bool Equals(System::Object* other) const;

    static Vector3 get_zero() { return {0.0f, 0.0f, 0.0f}; }
    static Vector3 get_one() { return {1.0f, 1.0f, 1.0f}; }
    static Vector3 get_right() { return {1.0f, 0.0f, 0.0f}; }
    static Vector3 get_left() { return {-1.0f, 0.0f, 0.0f}; }
    static Vector3 get_up() { return {0.0f, 1.0f, 0.0f}; }
    static Vector3 get_down() { return {0.0f, -1.0f, 0.0f}; }
    static Vector3 get_forward() { return {0.0f, 0.0f, 1.0f}; }
    static Vector3 get_back() { return {0.0f, 0.0f, -1.0f}; }

    static Vector3 op_Addition(Vector3 a, Vector3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    static Vector3 op_Subtraction(Vector3 a, Vector3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    static Vector3 op_UnaryNegation(Vector3 a) { return {-a.x, -a.y, -a.z}; }
    static Vector3 op_Multiply(Vector3 a, float d) { return {a.x * d, a.y * d, a.z * d}; }
    static Vector3 op_Multiply(float d, Vector3 a) { return {a.x * d, a.y * d, a.z * d}; }
    static Vector3 op_Division(Vector3 a, float d) { return {a.x / d, a.y / d, a.z / d}; }
    static bool op_Equality(Vector3 a, Vector3 b) {
        return SqrMagnitude(op_Subtraction(a, b)) < MathConstants::kEqualityTolerance;
    }
    static bool op_Inequality(Vector3 a, Vector3 b) {
        return SqrMagnitude(op_Subtraction(a, b)) >= MathConstants::kEqualityTolerance;
    }

    // The engine's record, bit for bit.
    Vector3f ToEngine() const { return {x, y, z}; }
    static Vector3 FromEngine(const Vector3f& v) { return {v.x, v.y, v.z}; }
};

struct Vector4 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    void Construct(float newX, float newY, float newZ, float newW) { x = newX, y = newY, z = newZ, w = newW; }
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    static float Dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static float SqrMagnitude(Vector4 v) { return Dot(v, v); }
    float get_sqrMagnitude() const { return Dot(*this, *this); }
    static Vector4 op_Subtraction(Vector4 a, Vector4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
    static Vector4 op_Division(Vector4 a, float d) { return {a.x / d, a.y / d, a.z / d, a.w / d}; }
    static bool op_Equality(Vector4 a, Vector4 b) {
        return SqrMagnitude(op_Subtraction(a, b)) < MathConstants::kEqualityTolerance;
    }
    System::String* ToString() const;
    int32_t GetHashCode() const { return ScriptHash4(x, y, z, w); }
    bool Equals(System::Object* other) const;
};

struct Quaternion {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 0.0f;

    void Construct(float newX, float newY, float newZ, float newW) { x = newX, y = newY, z = newZ, w = newW; }
    static Quaternion get_identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    static Quaternion op_Multiply(Quaternion a, Quaternion b);
    static Vector3 op_Multiply(Quaternion q, Vector3 p);
    static bool op_Inequality(Quaternion a, Quaternion b) { return Dot(a, b) <= MathConstants::kQuaternionInequality; }

    static Quaternion AngleAxis(float angle, Vector3 axis);
    static Quaternion FromToRotation(Vector3 from, Vector3 to);
    static Quaternion LookRotation(Vector3 forward);
    static Quaternion Inverse(Quaternion q);
    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    Vector3 get_eulerAngles() const;

    System::String* ToString() const;
    int32_t GetHashCode() const { return ScriptHash4(x, y, z, w); }
    bool Equals(System::Object* other) const;

    Quaternionf ToEngine() const { return Quaternionf(x, y, z, w); }
    static Quaternion FromEngine(const Quaternionf& q) { return {q.x, q.y, q.z, q.w}; }
};

// Inline: the hot arithmetic of every frame.
inline Quaternion Quaternion::op_Multiply(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y, a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x, a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Vector3 Quaternion::op_Multiply(Quaternion q, Vector3 p) {
    const float x2 = q.x + q.x, y2 = q.y + q.y, z2 = q.z + q.z;
    const float xx = q.x * x2, yy = q.y * y2, zz = q.z * z2;
    const float xy = q.x * y2, xz = q.x * z2, yz = q.y * z2;
    const float wx = q.w * x2, wy = q.w * y2, wz = q.w * z2;
    return {(1.0f - (yy + zz)) * p.x + (xy - wz) * p.y + (xz + wy) * p.z,
            (xy + wz) * p.x + (1.0f - (xx + zz)) * p.y + (yz - wx) * p.z,
            (xz - wy) * p.x + (yz + wx) * p.y + (1.0f - (xx + yy)) * p.z};
}

// Column-major: the element of row r and column c is at r + 4 * c.
struct Matrix4x4 {
    float m[16] = {};

    static Matrix4x4 Inverse(Matrix4x4 matrix);
    static Matrix4x4 TRS(Vector3 position, Quaternion rotation, Vector3 scale);
    static Matrix4x4 Ortho(float left, float right, float bottom, float top, float zNear, float zFar);
};

static_assert(sizeof(Vector2) == 8 && sizeof(Vector2) == sizeof(Vector2f));
static_assert(sizeof(Vector3) == 12 && sizeof(Vector3) == sizeof(Vector3f));
static_assert(sizeof(Vector4) == 16 && sizeof(Vector4) == sizeof(Vector4f));
static_assert(sizeof(Quaternion) == 16 && sizeof(Quaternion) == sizeof(Quaternionf));
static_assert(sizeof(Matrix4x4) == 64 && sizeof(Matrix4x4) == sizeof(Matrix4x4f));

// Registers the value types above in the engine's script assembly.
void RegisterMathTypeClasses(ScriptImage* engine);

// The text of a value type: FormatScriptText over the components as boxed floats.
System::String* FormatComponents(const char* format, const float* components, int count);

} // namespace RododOzavud
