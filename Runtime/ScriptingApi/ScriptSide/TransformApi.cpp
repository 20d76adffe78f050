// The script side of Transform: the wrappers of its internal calls and the moves built on them.
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/RectTransformApi.h"

namespace RododOzavud {

#define TRANSFORM_CALL(Method) SCRIPT_INTERNAL_CALL(Transform, Method)

Vector3 Transform::get_position() {
    return ReadThroughCall<Vector3>(this, TRANSFORM_CALL(INTERNAL_get_position));
}
void Transform::set_position(Vector3 value) {
    TRANSFORM_CALL(INTERNAL_set_position)(this, value);
}
Vector3 Transform::get_localPosition() {
    return ReadThroughCall<Vector3>(this, TRANSFORM_CALL(INTERNAL_get_localPosition));
}
void Transform::set_localPosition(Vector3 value) {
    TRANSFORM_CALL(INTERNAL_set_localPosition)(this, value);
}
Vector3 Transform::GetLocalEulerAngles(RotationOrder order) {
    Vector3 value;
    TRANSFORM_CALL(INTERNAL_CALL_GetLocalEulerAngles)(this, order, value);
    return value;
}
void Transform::SetLocalEulerAngles(Vector3 euler, RotationOrder order) {
    TRANSFORM_CALL(INTERNAL_CALL_SetLocalEulerAngles)(this, euler, order);
}
Vector3 Transform::get_localEulerAngles() {
    return ReadThroughCall<Vector3>(this, TRANSFORM_CALL(INTERNAL_get_localEulerAngles));
}
void Transform::set_localEulerAngles(Vector3 value) {
    TRANSFORM_CALL(INTERNAL_set_localEulerAngles)(this, value);
}
Quaternion Transform::get_rotation() {
    return ReadThroughCall<Quaternion>(this, TRANSFORM_CALL(INTERNAL_get_rotation));
}
void Transform::set_rotation(Quaternion value) {
    TRANSFORM_CALL(INTERNAL_set_rotation)(this, value);
}
Quaternion Transform::get_localRotation() {
    return ReadThroughCall<Quaternion>(this, TRANSFORM_CALL(INTERNAL_get_localRotation));
}
void Transform::set_localRotation(Quaternion value) {
    TRANSFORM_CALL(INTERNAL_set_localRotation)(this, value);
}
Vector3 Transform::get_localScale() {
    return ReadThroughCall<Vector3>(this, TRANSFORM_CALL(INTERNAL_get_localScale));
}
void Transform::set_localScale(Vector3 value) {
    TRANSFORM_CALL(INTERNAL_set_localScale)(this, value);
}
Vector3 Transform::get_lossyScale() {
    return ReadThroughCall<Vector3>(this, TRANSFORM_CALL(INTERNAL_get_lossyScale));
}
Matrix4x4 Transform::get_worldToLocalMatrix() {
    return ReadThroughCall<Matrix4x4>(this, TRANSFORM_CALL(INTERNAL_get_worldToLocalMatrix));
}
Matrix4x4 Transform::get_localToWorldMatrix() {
    return ReadThroughCall<Matrix4x4>(this, TRANSFORM_CALL(INTERNAL_get_localToWorldMatrix));
}

Transform* Transform::get_parent() {
    return TRANSFORM_CALL(get_parentInternal)(this);
}

void Transform::set_parent(Transform* value) {
    if (GetClass() == RectTransform::StaticClass()) {
        Debug::LogWarning(System::String::NewUtf8("Parent of RectTransform is being set with parent property. Consider "
                                                  "using the SetParent method instead, with the worldPositionStays "
                                                  "argument set to false. This will retain local orientation and "
                                                  "scale rather than world orientation and scale, which can prevent "
                                                  "common UI scaling issues."),
                          this);
    }
    TRANSFORM_CALL(set_parentInternal)(this, value);
}

void Transform::SetParent(Transform* parent, bool worldPositionStays) {
    TRANSFORM_CALL(SetParent)(this, parent, ToScriptBool(worldPositionStays));
}
Transform* Transform::get_root() {
    return TRANSFORM_CALL(get_root)(this);
}
int32_t Transform::get_childCount() {
    return TRANSFORM_CALL(get_childCount)(this);
}
int32_t Transform::GetChildCount() {
    return TRANSFORM_CALL(GetChildCount)(this);
}
Transform* Transform::GetChild(int32_t index) {
    return TRANSFORM_CALL(GetChild)(this, index);
}
void Transform::DetachChildren() {
    TRANSFORM_CALL(DetachChildren)(this);
}
void Transform::SetAsFirstSibling() {
    TRANSFORM_CALL(SetAsFirstSibling)(this);
}
void Transform::SetAsLastSibling() {
    TRANSFORM_CALL(SetAsLastSibling)(this);
}
void Transform::SetSiblingIndex(int32_t index) {
    TRANSFORM_CALL(SetSiblingIndex)(this, index);
}
int32_t Transform::GetSiblingIndex() {
    return TRANSFORM_CALL(GetSiblingIndex)(this);
}
Transform* Transform::Find(System::String* name) {
    return TRANSFORM_CALL(Find)(this, name);
}
bool Transform::IsChildOf(Transform* parent) {
    return TRANSFORM_CALL(IsChildOf)(this, parent) != kScriptFalse;
}
bool Transform::get_hasChanged() {
    return TRANSFORM_CALL(get_hasChanged)(this) != kScriptFalse;
}
void Transform::set_hasChanged(bool value) {
    TRANSFORM_CALL(set_hasChanged)(this, ToScriptBool(value));
}

Transform::Enumerator* Transform::GetEnumerator() {
    auto* enumerator = new Enumerator();
    enumerator->Construct(this);
    return enumerator;
}

bool Transform::Enumerator::MoveNext() {
    currentIndex = currentIndex + 1;
    return currentIndex < outer->get_childCount();
}

#define TRANSFORM_CONVERSION(Name)                                                                                     \
    Vector3 Transform::Name(Vector3 value) {                                                                           \
        Vector3 result;                                                                                                \
        TRANSFORM_CALL(INTERNAL_CALL_##Name)(this, value, result);                                                     \
        return result;                                                                                                 \
    }
TRANSFORM_CONVERSION(TransformDirection)
TRANSFORM_CONVERSION(InverseTransformDirection)
TRANSFORM_CONVERSION(TransformVector)
TRANSFORM_CONVERSION(InverseTransformVector)
TRANSFORM_CONVERSION(TransformPoint)
TRANSFORM_CONVERSION(InverseTransformPoint)
#undef TRANSFORM_CONVERSION

void Transform::Translate(Vector3 translation, Space relativeTo) {
    const Vector3 position = get_position();
    if (relativeTo == kSpaceWorld) {
        set_position(Vector3::op_Addition(position, translation));
    } else {
        set_position(Vector3::op_Addition(position, TransformDirection(translation)));
    }
}

void Transform::Translate(Vector3 translation, Transform* relativeTo) {
    const Vector3 position = get_position();
    if (Object::op_Implicit(relativeTo)) {
        set_position(Vector3::op_Addition(position, relativeTo->TransformDirection(translation)));
    } else {
        set_position(Vector3::op_Addition(position, translation));
    }
}

void Transform::Rotate(Vector3 eulerAngles, Space relativeTo) {
    const Quaternion q = Quaternion::Euler(eulerAngles);
    if (relativeTo == kSpaceSelf) {
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), q));
    } else {
        const Quaternion inWorld =
            Quaternion::op_Multiply(Quaternion::op_Multiply(Quaternion::Inverse(get_rotation()), q), get_rotation());
        set_rotation(Quaternion::op_Multiply(get_rotation(), inWorld));
    }
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    Vector3 worldAxis = relativeTo == kSpaceSelf ? TransformDirection(axis) : axis;
    TRANSFORM_CALL(INTERNAL_CALL_RotateAroundInternal)(this, worldAxis, angle * MathConstants::kDegreesToRadians);
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float angle) {
    Vector3 position = get_position();
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    position = Vector3::op_Addition(point, Quaternion::op_Multiply(q, Vector3::op_Subtraction(position, point)));
    set_position(position);
    TRANSFORM_CALL(INTERNAL_CALL_RotateAroundInternal)(this, axis, angle * MathConstants::kDegreesToRadians);
}

void Transform::RotateAround(Vector3 axis, float angle) {
    TRANSFORM_CALL(INTERNAL_CALL_RotateAround)(this, axis, angle);
}

void Transform::RotateAroundLocal(Vector3 axis, float angle) {
    TRANSFORM_CALL(INTERNAL_CALL_RotateAroundLocal)(this, axis, angle);
}

void Transform::LookAt(Transform* target, Vector3 worldUp) {
    if (Object::op_Implicit(target)) {
        LookAt(target->get_position(), worldUp);
    }
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    TRANSFORM_CALL(INTERNAL_CALL_LookAt)(this, worldPosition, worldUp);
}

} // namespace RododOzavud

// Registration --------------------------------------------------------------------------------------------

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"

namespace RododOzavud {

void RegisterTransformClasses(ScriptImage* engine) {
    using Conversion = Vector3 (Transform::*)(Vector3);
    using Conversion3 = Vector3 (Transform::*)(float, float, float);
    ScriptClassBuilder<Space>(engine, "RododOzavud", "Space");
    ScriptClassBuilder<RotationOrder>(engine, "RododOzavud", "RotationOrder");
    ScriptClass* transform =
        ScriptClassBuilder<Transform>(engine, "RododOzavud", "Transform")
            .Method<&Transform::get_position>("get_position")
            .Method<&Transform::set_position>("set_position")
            .Method<&Transform::get_localPosition>("get_localPosition")
            .Method<&Transform::set_localPosition>("set_localPosition")
            .Method<&Transform::GetLocalEulerAngles>("GetLocalEulerAngles")
            .Method<&Transform::SetLocalEulerAngles>("SetLocalEulerAngles")
            .Method<&Transform::get_localEulerAngles>("get_localEulerAngles")
            .Method<&Transform::set_localEulerAngles>("set_localEulerAngles")
            .Method<&Transform::get_eulerAngles>("get_eulerAngles")
            .Method<&Transform::set_eulerAngles>("set_eulerAngles")
            .Method<&Transform::get_rotation>("get_rotation")
            .Method<&Transform::set_rotation>("set_rotation")
            .Method<&Transform::get_localRotation>("get_localRotation")
            .Method<&Transform::set_localRotation>("set_localRotation")
            .Method<&Transform::get_localScale>("get_localScale")
            .Method<&Transform::set_localScale>("set_localScale")
            .Method<&Transform::get_lossyScale>("get_lossyScale")
            .Method<&Transform::get_worldToLocalMatrix>("get_worldToLocalMatrix")
            .Method<&Transform::get_localToWorldMatrix>("get_localToWorldMatrix")
            .Method<&Transform::get_right>("get_right")
            .Method<&Transform::set_right>("set_right")
            .Method<&Transform::get_up>("get_up")
            .Method<&Transform::set_up>("set_up")
            .Method<&Transform::get_forward>("get_forward")
            .Method<&Transform::set_forward>("set_forward")
            .Method<&Transform::get_parent>("get_parent")
            .Method<&Transform::set_parent>("set_parent")
            .Method<static_cast<void (Transform::*)(Transform*)>(&Transform::SetParent)>("SetParent")
            .Method<static_cast<void (Transform::*)(Transform*, bool)>(&Transform::SetParent)>("SetParent")
            .Method<&Transform::get_root>("get_root")
            .Method<&Transform::get_childCount>("get_childCount")
            .Method<&Transform::GetChildCount>("GetChildCount")
            .Method<&Transform::GetChild>("GetChild")
            .Method<&Transform::DetachChildren>("DetachChildren")
            .Method<&Transform::SetAsFirstSibling>("SetAsFirstSibling")
            .Method<&Transform::SetAsLastSibling>("SetAsLastSibling")
            .Method<&Transform::SetSiblingIndex>("SetSiblingIndex")
            .Method<&Transform::GetSiblingIndex>("GetSiblingIndex")
            .Method<&Transform::Find>("Find")
            .Method<&Transform::FindNamedChild>("FindNamedChild")
            .Method<&Transform::IsChildOf>("IsChildOf")
            .Method<&Transform::get_hasChanged>("get_hasChanged")
            .Method<&Transform::set_hasChanged>("set_hasChanged")
            .Method<&Transform::GetEnumerator>("GetEnumerator")
            .Method<static_cast<Conversion>(&Transform::TransformDirection)>("TransformDirection")
            .Method<static_cast<Conversion3>(&Transform::TransformDirection)>("TransformDirection")
            .Method<static_cast<Conversion>(&Transform::InverseTransformDirection)>("InverseTransformDirection")
            .Method<static_cast<Conversion3>(&Transform::InverseTransformDirection)>("InverseTransformDirection")
            .Method<static_cast<Conversion>(&Transform::TransformVector)>("TransformVector")
            .Method<static_cast<Conversion3>(&Transform::TransformVector)>("TransformVector")
            .Method<static_cast<Conversion>(&Transform::InverseTransformVector)>("InverseTransformVector")
            .Method<static_cast<Conversion3>(&Transform::InverseTransformVector)>("InverseTransformVector")
            .Method<static_cast<Conversion>(&Transform::TransformPoint)>("TransformPoint")
            .Method<static_cast<Conversion3>(&Transform::TransformPoint)>("TransformPoint")
            .Method<static_cast<Conversion>(&Transform::InverseTransformPoint)>("InverseTransformPoint")
            .Method<static_cast<Conversion3>(&Transform::InverseTransformPoint)>("InverseTransformPoint")
            .Method<static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Translate)>("Translate")
            .Method<static_cast<void (Transform::*)(float, float, float, Space)>(&Transform::Translate)>("Translate")
            .Method<static_cast<void (Transform::*)(Vector3, Transform*)>(&Transform::Translate)>("Translate")
            .Method<static_cast<void (Transform::*)(float, float, float, Transform*)>(&Transform::Translate)>(
                "Translate")
            .Method<static_cast<void (Transform::*)(Vector3, Space)>(&Transform::Rotate)>("Rotate")
            .Method<static_cast<void (Transform::*)(float, float, float, Space)>(&Transform::Rotate)>("Rotate")
            .Method<static_cast<void (Transform::*)(Vector3, float, Space)>(&Transform::Rotate)>("Rotate")
            .Method<static_cast<void (Transform::*)(Vector3, Vector3, float)>(&Transform::RotateAround)>("RotateAround")
            .Method<static_cast<void (Transform::*)(Vector3, float)>(&Transform::RotateAround)>("RotateAround")
            .Method<&Transform::RotateAroundLocal>("RotateAroundLocal")
            .Method<static_cast<void (Transform::*)(Transform*)>(&Transform::LookAt)>("LookAt")
            .Method<static_cast<void (Transform::*)(Transform*, Vector3)>(&Transform::LookAt)>("LookAt")
            .Method<static_cast<void (Transform::*)(Vector3)>(&Transform::LookAt)>("LookAt")
            .Method<static_cast<void (Transform::*)(Vector3, Vector3)>(&Transform::LookAt)>("LookAt")
            .Get();
    ScriptClassBuilder<Transform::Enumerator>(engine, "RododOzavud", "Enumerator")
        .DeclaredIn(transform)
        .Flags(ScriptClassFlags::kSealed)
        .Field("outer", SCRIPT_FIELD(Transform::Enumerator, outer), ScriptFieldFlags::kPrivate)
        .Field("currentIndex", SCRIPT_FIELD(Transform::Enumerator, currentIndex), ScriptFieldFlags::kPrivate)
        .Method<&Transform::Enumerator::Construct>(".ctor")
        .Method<&Transform::Enumerator::get_Current>("get_Current")
        .Method<&Transform::Enumerator::MoveNext>("MoveNext")
        .Method<&Transform::Enumerator::Reset>("Reset");
}

} // namespace RododOzavud
