#include "Runtime/ScriptingApi/Bindings/MathBindings.h"

#include "Runtime/Logging/LogReporter.h"

#include <cmath>
#include <cstring>

namespace MathBindings {

namespace {

using RododOzavud::Matrix4x4;
using RododOzavud::Quaternion;
using RododOzavud::Vector3;

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.2831855f;
constexpr float kAngleAxisMinimumLength = 1e-06f;
constexpr float kLookRotationMinimumLength = 1e-05f;
constexpr int32_t kLookRotationMode = 4;
constexpr int32_t kLookRotationLine = 82;

Matrix4x4 FromEngine(const Matrix4x4f& m) {
    Matrix4x4 out;
    std::memcpy(out.m, m.m_Data, sizeof(out.m));
    return out;
}

float WrapAngle(float angle) {
    if (angle < -0.0001f) {
        return angle + kTwoPi;
    }
    if (angle > 6.2830853f) {
        return angle - kTwoPi;
    }
    return angle;
}

} // namespace

void AngleAxis(float angle, Vector3& axis, Quaternion& result) {
    const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
    if (!(length > kAngleAxisMinimumLength)) {
        result = Quaternion::get_identity();
        return;
    }
    const float half = angle / 360.0f * 2.0f * kPi * 0.5f;
    const float s = std::sin(half) / length;
    result = {axis.x * s, axis.y * s, axis.z * s, std::cos(half)};
}

void FromToRotation(Vector3& from, Vector3& to, Quaternion& result) {
    result = Quaternion::FromEngine(::FromToRotation(from.ToEngine(), to.ToEngine()));
}

void LookRotation(Vector3& forward, Vector3& up, Quaternion& result) {
    Quaternionf rotation = Quaternionf::Identity();
    if (!::LookRotation(forward.ToEngine(), up.ToEngine(), rotation)) {
        const float length = Vector3::Magnitude(forward);
        if (length > kLookRotationMinimumLength) {
            rotation = ::FromToRotation(Vector3f(0.0f, 0.0f, 1.0f), forward.ToEngine() / length);
        } else {
            ReportLogMessage("Look rotation viewing vector is zero", 0, "", kLookRotationLine, kLookRotationMode, 0, 0,
                             0);
        }
    }
    result = Quaternion::FromEngine(rotation);
}

void QuaternionInverse(Quaternion& rotation, Quaternion& result) {
    result = {-rotation.x, -rotation.y, -rotation.z, rotation.w};
}

void ToEulerRad(Quaternion& rotation, Vector3& euler) {
    Quaternionf q = rotation.ToEngine();
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    q = length < 1e-05f ? Quaternionf::Identity() : Quaternionf(q.x / length, q.y / length, q.z / length, q.w / length);
    const Vector3f angles = QuaternionToEuler(q, kOrderZXY);
    euler = {WrapAngle(angles.x), WrapAngle(angles.y), WrapAngle(angles.z)};
}

void FromEulerRad(Vector3& euler, Quaternion& result) {
    result = Quaternion::FromEngine(EulerToQuaternion(euler.ToEngine(), kOrderZXY));
}

void MatrixInverse(Matrix4x4& matrix, Matrix4x4& result) {
    Matrix4x4f copy;
    std::memcpy(copy.m_Data, matrix.m, sizeof(copy.m_Data));
    Matrix4x4f inverse;
    if (!InvertMatrix4x4Full(copy, inverse)) {
        result = Matrix4x4{};
        return;
    }
    result = FromEngine(inverse);
}

void TRS(Vector3& position, Quaternion& rotation, Vector3& scale, Matrix4x4& result) {
    Matrix4x4f m;
    QuaternionToMatrix(rotation.ToEngine(), m);
    const float scales[] = {scale.x, scale.y, scale.z};
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 4; ++row) {
            m.Get(row, column) *= scales[column];
        }
    }
    m[12] = position.x;
    m[13] = position.y;
    m[14] = position.z;
    result = FromEngine(m);
}

void Ortho(float left, float right, float bottom, float top, float zNear, float zFar, Matrix4x4& result) {
    result = Matrix4x4{};
    result.m[0] = 2.0f / (right - left);
    result.m[5] = 2.0f / (top - bottom);
    result.m[10] = -2.0f / (zFar - zNear);
    result.m[12] = -(left + right) / (right - left);
    result.m[13] = -(bottom + top) / (top - bottom);
    result.m[14] = -(zNear + zFar) / (zFar - zNear);
    result.m[15] = 1.0f;
}

} // namespace MathBindings
