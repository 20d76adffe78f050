#pragma once

#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

// The engine halves of the quaternion and matrix value types: pure functions of their arguments.
namespace MathBindings {

void AngleAxis(float angle, RododOzavud::Vector3& axis, RododOzavud::Quaternion& result);
void FromToRotation(RododOzavud::Vector3& from, RododOzavud::Vector3& to, RododOzavud::Quaternion& result);
// Logs "Look rotation viewing vector is zero" when forward is too short to give any rotation.
void LookRotation(RododOzavud::Vector3& forward, RododOzavud::Vector3& up, RododOzavud::Quaternion& result);
// Conjugates: no division by the squared length.
void QuaternionInverse(RododOzavud::Quaternion& rotation, RododOzavud::Quaternion& result);
void ToEulerRad(RododOzavud::Quaternion& rotation, RododOzavud::Vector3& euler);
void FromEulerRad(RododOzavud::Vector3& euler, RododOzavud::Quaternion& result);

// A singular matrix gives the all-zero matrix.
void MatrixInverse(RododOzavud::Matrix4x4& matrix, RododOzavud::Matrix4x4& result);
void TRS(RododOzavud::Vector3& position, RododOzavud::Quaternion& rotation, RododOzavud::Vector3& scale,
         RododOzavud::Matrix4x4& result);
void Ortho(float left, float right, float bottom, float top, float zNear, float zFar, RododOzavud::Matrix4x4& result);

} // namespace MathBindings
