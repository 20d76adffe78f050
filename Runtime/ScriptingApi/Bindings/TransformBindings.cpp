#include "Runtime/ScriptingApi/Bindings/TransformBindings.h"

#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <cstring>

namespace TransformBindings {

namespace {

using RododOzavud::Matrix4x4;
using RododOzavud::Quaternion;
using RododOzavud::Vector3;

::Transform& Native(RododOzavud::Transform* self) {
    return *ScriptingObjectToNative<::Transform>(self);
}

// A parent argument: null or destroyed means no parent.
::Transform* ParentArgument(RododOzavud::Transform* parent) {
    return static_cast<::Transform*>(ScriptingWrapperNative(parent));
}

RododOzavud::Transform* Wrapper(::Transform* transform) {
    return ScriptingWrapperOf<RododOzavud::Transform>(transform);
}

void ToScript(const Matrix4x4f& m, Matrix4x4& out) {
    std::memcpy(out.m, m.m_Data, sizeof(out.m));
}

} // namespace

void get_position(RododOzavud::Transform* self, Vector3& a1) {
    a1 = Vector3::FromEngine(Native(self).ComputeWorldPosition());
}
void set_position(RododOzavud::Transform* self, Vector3& a1) {
    Native(self).SetWorldPosition(a1.ToEngine());
}
void get_localPosition(RododOzavud::Transform* self, Vector3& a1) {
    a1 = Vector3::FromEngine(Native(self).GetLocalPosition());
}
void set_localPosition(RododOzavud::Transform* self, Vector3& a1) {
    Native(self).SetLocalPosition(a1.ToEngine());
}
void GetLocalEulerAngles(RododOzavud::Transform* self, RododOzavud::RotationOrder a1, Vector3& a2) {
    a2 = Vector3::FromEngine(Native(self).GetLocalEulerAngles(a1));
}
void SetLocalEulerAngles(RododOzavud::Transform* self, Vector3& a1, RododOzavud::RotationOrder a2) {
    Native(self).SetLocalEulerAngles(a1.ToEngine(), a2);
}
void get_localEulerAngles(RododOzavud::Transform* self, Vector3& a1) {
    a1 = Vector3::FromEngine(Native(self).GetLocalEulerAngles(kOrderZXY));
}
void set_localEulerAngles(RododOzavud::Transform* self, Vector3& a1) {
    Native(self).SetLocalEulerAngles(a1.ToEngine(), kOrderZXY);
}
void get_rotation(RododOzavud::Transform* self, Quaternion& a1) {
    a1 = Quaternion::FromEngine(Native(self).ComputeWorldRotation());
}
void set_rotation(RododOzavud::Transform* self, Quaternion& a1) {
    Native(self).SetWorldRotation(a1.ToEngine());
}
void get_localRotation(RododOzavud::Transform* self, Quaternion& a1) {
    a1 = Quaternion::FromEngine(Native(self).GetLocalRotation());
}
void set_localRotation(RododOzavud::Transform* self, Quaternion& a1) {
    Native(self).SetLocalRotation(a1.ToEngine());
}
void get_localScale(RododOzavud::Transform* self, Vector3& a1) {
    a1 = Vector3::FromEngine(Native(self).GetLocalScale());
}
void set_localScale(RododOzavud::Transform* self, Vector3& a1) {
    Native(self).SetLocalScale(a1.ToEngine());
}

RododOzavud::Transform* get_parentInternal(RododOzavud::Transform* self) {
    return Wrapper(Native(self).GetParent());
}
void set_parentInternal(RododOzavud::Transform* self, RododOzavud::Transform* a1) {
    Native(self).SetParent(ParentArgument(a1), kWorldPositionStays);
}
void SetParent(RododOzavud::Transform* self, RododOzavud::Transform* a1, ScriptBool a2) {
    Native(self).SetParent(ParentArgument(a1), a2 != kScriptFalse ? kWorldPositionStays : 0);
}

void get_worldToLocalMatrix(RododOzavud::Transform* self, Matrix4x4& a1) {
    ToScript(Native(self).ComputeWorldToLocalMatrix(), a1);
}
void get_localToWorldMatrix(RododOzavud::Transform* self, Matrix4x4& a1) {
    ToScript(Native(self).GetLocalToWorldMatrixByValue(), a1);
}

void RotateAroundInternal(RododOzavud::Transform* self, Vector3& a1, float a2) {
    Native(self).RotateAround(a1.ToEngine(), a2);
}
void RotateAround(RododOzavud::Transform* self, Vector3& a1, float a2) {
    Native(self).RotateAround(a1.ToEngine(), a2);
}
void RotateAroundLocal(RododOzavud::Transform* self, Vector3& a1, float a2) {
    Native(self).RotateAroundLocal(a1.ToEngine(), a2);
}

void LookAt(RododOzavud::Transform* self, Vector3& a1, Vector3& a2) {
    ::Transform& transform = Native(self);
    const Vector3f direction = a1.ToEngine() - transform.ComputeWorldPosition();
    Quaternionf rotation = Quaternionf::Identity();
    if (!::LookRotation(direction, a2.ToEngine(), rotation)) {
        const float length = Magnitude(direction);
        // Looking at its own position changes nothing, and says nothing.
        if (!(length > 1e-05f)) {
            return;
        }
        rotation = ::FromToRotation(Vector3f(0.0f, 0.0f, 1.0f), direction / length);
    }
    transform.SetWorldRotation(rotation);
}

void TransformDirection(RododOzavud::Transform* self, Vector3& a1, Vector3& a2) {
    a2 = Vector3::FromEngine(Native(self).TransformDirection(a1.ToEngine()));
}
void InverseTransformDirection(RododOzavud::Transform* self, Vector3& a1, Vector3& a2) {
    a2 = Vector3::FromEngine(Native(self).InverseTransformDirection(a1.ToEngine()));
}
void TransformVector(RododOzavud::Transform* self, Vector3& a1, Vector3& a2) {
    a2 = Vector3::FromEngine(Native(self).TransformVector(a1.ToEngine()));
}
void InverseTransformVector(RododOzavud::Transform* self, Vector3& a1, Vector3& a2) {
    a2 = Vector3::FromEngine(Native(self).InverseTransformVector(a1.ToEngine()));
}
void TransformPoint(RododOzavud::Transform* self, Vector3& a1, Vector3& a2) {
    a2 = Vector3::FromEngine(Native(self).TransformPoint(a1.ToEngine()));
}
void InverseTransformPoint(RododOzavud::Transform* self, Vector3& a1, Vector3& a2) {
    a2 = Vector3::FromEngine(Native(self).InverseTransformPoint(a1.ToEngine()));
}

RododOzavud::Transform* get_root(RododOzavud::Transform* self) {
    return Wrapper(&Native(self).GetRoot());
}
int32_t get_childCount(RododOzavud::Transform* self) {
    return static_cast<int32_t>(Native(self).GetChildrenCount());
}
int32_t GetChildCount(RododOzavud::Transform* self) {
    return get_childCount(self);
}

void DetachChildren(RododOzavud::Transform* self) {
    ::Transform& transform = Native(self);
    while (transform.GetChildrenCount() != 0) {
        // A refused child stops the walk: the rest stay attached.
        if (!transform.GetChild(0).SetParent(nullptr, kWorldPositionStays)) {
            return;
        }
    }
}

void SetAsFirstSibling(RododOzavud::Transform* self) {
    Native(self).SetSiblingIndex(0, true);
}
void SetAsLastSibling(RododOzavud::Transform* self) {
    Native(self).SetSiblingIndex(2147483647, true);
}
void SetSiblingIndex(RododOzavud::Transform* self, int32_t a1) {
    Native(self).SetSiblingIndex(a1, true);
}
int32_t GetSiblingIndex(RododOzavud::Transform* self) {
    return Native(self).GetSiblingIndex();
}

RododOzavud::Transform* Find(RododOzavud::Transform* self, System::String* a1) {
    ::Transform& transform = Native(self);
    return Wrapper(transform.Find(ScriptingStringToCpp(a1).c_str(), false));
}

void get_lossyScale(RododOzavud::Transform* self, Vector3& a1) {
    a1 = Vector3::FromEngine(Native(self).ComputeLossyScale());
}

ScriptBool IsChildOf(RododOzavud::Transform* self, RododOzavud::Transform* a1) {
    ::Transform& transform = Native(self);
    return ToScriptBool(transform.IsChildOf(&Native(a1)));
}

ScriptBool get_hasChanged(RododOzavud::Transform* self) {
    return ToScriptBool(Native(self).GetHasChanged());
}
void set_hasChanged(RododOzavud::Transform* self, ScriptBool a1) {
    Native(self).SetHasChanged(a1 != kScriptFalse);
}

RododOzavud::Transform* GetChild(RododOzavud::Transform* self, int32_t a1) {
    ::Transform& transform = Native(self);
    if (a1 < 0 || static_cast<size_t>(a1) >= transform.GetChildrenCount()) {
        RaiseDirevException("Transform child out of bounds");
    }
    return Wrapper(&transform.GetChild(static_cast<size_t>(a1)));
}

} // namespace TransformBindings
