#pragma once

#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

// The engine halves of Transform: each turns the receiver into the engine transform first (the
// null-receiver error for a null or dead one).
namespace TransformBindings {

void get_position(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
void set_position(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
void get_localPosition(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
void set_localPosition(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
void GetLocalEulerAngles(RododOzavud::Transform* self, RododOzavud::RotationOrder a1, RododOzavud::Vector3& a2);
void SetLocalEulerAngles(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::RotationOrder a2);
void get_localEulerAngles(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
void set_localEulerAngles(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
void get_rotation(RododOzavud::Transform* self, RododOzavud::Quaternion& a1);
void set_rotation(RododOzavud::Transform* self, RododOzavud::Quaternion& a1);
void get_localRotation(RododOzavud::Transform* self, RododOzavud::Quaternion& a1);
void set_localRotation(RododOzavud::Transform* self, RododOzavud::Quaternion& a1);
void get_localScale(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
void set_localScale(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
RododOzavud::Transform* get_parentInternal(RododOzavud::Transform* self);
void set_parentInternal(RododOzavud::Transform* self, RododOzavud::Transform* a1);
void SetParent(RododOzavud::Transform* self, RododOzavud::Transform* a1, ScriptBool a2);
void get_worldToLocalMatrix(RododOzavud::Transform* self, RododOzavud::Matrix4x4& a1);
void get_localToWorldMatrix(RododOzavud::Transform* self, RododOzavud::Matrix4x4& a1);
void RotateAroundInternal(RododOzavud::Transform* self, RododOzavud::Vector3& a1, float a2);
void LookAt(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::Vector3& a2);
void TransformDirection(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::Vector3& a2);
void InverseTransformDirection(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::Vector3& a2);
void TransformVector(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::Vector3& a2);
void InverseTransformVector(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::Vector3& a2);
void TransformPoint(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::Vector3& a2);
void InverseTransformPoint(RododOzavud::Transform* self, RododOzavud::Vector3& a1, RododOzavud::Vector3& a2);
RododOzavud::Transform* get_root(RododOzavud::Transform* self);
int32_t get_childCount(RododOzavud::Transform* self);
void DetachChildren(RododOzavud::Transform* self);
void SetAsFirstSibling(RododOzavud::Transform* self);
void SetAsLastSibling(RododOzavud::Transform* self);
void SetSiblingIndex(RododOzavud::Transform* self, int32_t a1);
int32_t GetSiblingIndex(RododOzavud::Transform* self);
RododOzavud::Transform* Find(RododOzavud::Transform* self, System::String* a1);
void get_lossyScale(RododOzavud::Transform* self, RododOzavud::Vector3& a1);
ScriptBool IsChildOf(RododOzavud::Transform* self, RododOzavud::Transform* a1);
ScriptBool get_hasChanged(RododOzavud::Transform* self);
void set_hasChanged(RododOzavud::Transform* self, ScriptBool a1);
void RotateAround(RododOzavud::Transform* self, RododOzavud::Vector3& a1, float a2);
void RotateAroundLocal(RododOzavud::Transform* self, RododOzavud::Vector3& a1, float a2);
RododOzavud::Transform* GetChild(RododOzavud::Transform* self, int32_t a1);
int32_t GetChildCount(RododOzavud::Transform* self);

} // namespace TransformBindings
