#include "Runtime/ScriptingApi/ScriptSide/NativeRecords.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptInternalCalls.h"

namespace RododOzavud {

// RectOffset ----------------------------------------------------------------------------------------------

void RectOffset::Construct() {
    SCRIPT_INTERNAL_CALL(RectOffset, Init)(this);
}

void RectOffset::Finalize() {
    if (m_SourceStyle == nullptr) {
        SCRIPT_INTERNAL_CALL(RectOffset, Cleanup)(this);
    }
    System::Object::Finalize();
}

int32_t RectOffset::get_left() {
    return SCRIPT_INTERNAL_CALL(RectOffset, get_left)(this);
}
void RectOffset::set_left(int32_t value) {
    SCRIPT_INTERNAL_CALL(RectOffset, set_left)(this, value);
}
int32_t RectOffset::get_right() {
    return SCRIPT_INTERNAL_CALL(RectOffset, get_right)(this);
}
void RectOffset::set_right(int32_t value) {
    SCRIPT_INTERNAL_CALL(RectOffset, set_right)(this, value);
}
int32_t RectOffset::get_top() {
    return SCRIPT_INTERNAL_CALL(RectOffset, get_top)(this);
}
void RectOffset::set_top(int32_t value) {
    SCRIPT_INTERNAL_CALL(RectOffset, set_top)(this, value);
}
int32_t RectOffset::get_bottom() {
    return SCRIPT_INTERNAL_CALL(RectOffset, get_bottom)(this);
}
void RectOffset::set_bottom(int32_t value) {
    SCRIPT_INTERNAL_CALL(RectOffset, set_bottom)(this, value);
}
int32_t RectOffset::get_horizontal() {
    return SCRIPT_INTERNAL_CALL(RectOffset, get_horizontal)(this);
}
int32_t RectOffset::get_vertical() {
    return SCRIPT_INTERNAL_CALL(RectOffset, get_vertical)(this);
}

Rect RectOffset::Add(Rect rect) {
    Rect result;
    SCRIPT_INTERNAL_CALL(RectOffset, INTERNAL_CALL_Add)(this, rect, result);
    return result;
}

Rect RectOffset::Remove(Rect rect) {
    Rect result;
    SCRIPT_INTERNAL_CALL(RectOffset, INTERNAL_CALL_Remove)(this, rect, result);
    return result;
}

System::String* RectOffset::ToString() {
    auto* args = System::ArrayOf<System::Object*>::New(4);
    (*args)[0] = System::Box<int32_t>::New(get_left());
    (*args)[1] = System::Box<int32_t>::New(get_right());
    (*args)[2] = System::Box<int32_t>::New(get_top());
    (*args)[3] = System::Box<int32_t>::New(get_bottom());
    return FormatScriptText(System::String::NewUtf8("RectOffset (l:{0} r:{1} t:{2} b:{3})"), args);
}

// Gradient, AnimationCurve --------------------------------------------------------------------------------

void Gradient::Construct() {
    SCRIPT_INTERNAL_CALL(Gradient, Init)(this);
}

void Gradient::Finalize() {
    SCRIPT_INTERNAL_CALL(Gradient, Cleanup)(this);
    System::Object::Finalize();
}

void AnimationCurve::Construct() {
    SCRIPT_INTERNAL_CALL(AnimationCurve, Init)(this, nullptr);
}

void AnimationCurve::Construct(System::ArrayOf<Keyframe>* keys) {
    SCRIPT_INTERNAL_CALL(AnimationCurve, Init)(this, keys);
}

void AnimationCurve::Finalize() {
    SCRIPT_INTERNAL_CALL(AnimationCurve, Cleanup)(this);
    System::Object::Finalize();
}

// Hit records ---------------------------------------------------------------------------------------------

namespace {

Component* AttachedBody(Component* collider, ScriptInternalCall& call) {
    if (!Object::op_Implicit(collider)) {
        return nullptr;
    }
    return call.Get<Component* (*)(Component*)>()(collider);
}

Transform* HitTransform(Component* collider, Component* body) {
    if (Object::op_Implicit(body)) {
        return body->get_transform();
    }
    return Object::op_Implicit(collider) ? collider->get_transform() : nullptr;
}

} // namespace

Component* AttachedRigidbody(Component* collider) {
    // The physics bindings register these calls; until then they raise the missing-method error.
    static ScriptInternalCall s_Call("RododOzavud.Collider::get_attachedRigidbody()");
    return AttachedBody(collider, s_Call);
}

Component* AttachedRigidbody2D(Component* collider) {
    static ScriptInternalCall s_Call("RododOzavud.Collider2D::get_attachedRigidbody()");
    return AttachedBody(collider, s_Call);
}

Transform* RaycastHit::get_transform() const {
    return HitTransform(m_Collider, get_rigidbody());
}

Transform* RaycastHit2D::get_transform() const {
    return HitTransform(m_Collider, get_rigidbody());
}

// Registration --------------------------------------------------------------------------------------------

void RegisterNativeRecordClasses(ScriptImage* engine) {
    constexpr uint16_t kOverride = ScriptMethodFlags::kPublic | ScriptMethodFlags::kVirtual;
    ScriptClassBuilder<RectOffset>(engine, "RododOzavud", "RectOffset")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(RectOffset, m_Ptr), ScriptFieldFlags::kPrivate)
        .Field("m_SourceStyle", SCRIPT_FIELD(RectOffset, m_SourceStyle), ScriptFieldFlags::kPrivate)
        .Method<static_cast<void (RectOffset::*)()>(&RectOffset::Construct)>(".ctor")
        .Method<static_cast<void (RectOffset::*)(System::Object*, void*)>(&RectOffset::Construct)>(".ctor")
        .Method<&RectOffset::get_left>("get_left")
        .Method<&RectOffset::set_left>("set_left")
        .Method<&RectOffset::get_right>("get_right")
        .Method<&RectOffset::set_right>("set_right")
        .Method<&RectOffset::get_top>("get_top")
        .Method<&RectOffset::set_top>("set_top")
        .Method<&RectOffset::get_bottom>("get_bottom")
        .Method<&RectOffset::set_bottom>("set_bottom")
        .Method<&RectOffset::get_horizontal>("get_horizontal")
        .Method<&RectOffset::get_vertical>("get_vertical")
        .Method<&RectOffset::Add>("Add")
        .Method<&RectOffset::Remove>("Remove")
        .Method<&RectOffset::ToString>("ToString", kOverride);
    ScriptClassBuilder<Gradient>(engine, "RododOzavud", "Gradient")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(Gradient, m_Ptr), ScriptFieldFlags::kPrivate)
        .Method<&Gradient::Construct>(".ctor");
    ScriptClassBuilder<AnimationCurve>(engine, "RododOzavud", "AnimationCurve")
        .Flags(ScriptClassFlags::kSealed)
        .Field("m_Ptr", SCRIPT_FIELD(AnimationCurve, m_Ptr), ScriptFieldFlags::kPrivate)
        .Method<static_cast<void (AnimationCurve::*)()>(&AnimationCurve::Construct)>(".ctor")
        .Method<static_cast<void (AnimationCurve::*)(System::ArrayOf<Keyframe>*)>(&AnimationCurve::Construct)>(".ctor");
    ScriptClassBuilder<RaycastHit>(engine, "RododOzavud", "RaycastHit")
        .Field("m_Point", SCRIPT_FIELD(RaycastHit, m_Point), ScriptFieldFlags::kPrivate)
        .Field("m_Normal", SCRIPT_FIELD(RaycastHit, m_Normal), ScriptFieldFlags::kPrivate)
        .Field("m_FaceID", SCRIPT_FIELD(RaycastHit, m_FaceID), ScriptFieldFlags::kPrivate)
        .Field("m_Distance", SCRIPT_FIELD(RaycastHit, m_Distance), ScriptFieldFlags::kPrivate)
        .Field("m_UV", SCRIPT_FIELD(RaycastHit, m_UV), ScriptFieldFlags::kPrivate)
        .Field("m_Collider", SCRIPT_FIELD(RaycastHit, m_Collider), ScriptFieldFlags::kPrivate)
        .Method<&RaycastHit::get_point>("get_point")
        .Method<&RaycastHit::get_normal>("get_normal")
        .Method<&RaycastHit::get_distance>("get_distance")
        .Method<&RaycastHit::get_collider>("get_collider")
        .Method<&RaycastHit::get_rigidbody>("get_rigidbody")
        .Method<&RaycastHit::get_transform>("get_transform");
    ScriptClassBuilder<RaycastHit2D>(engine, "RododOzavud", "RaycastHit2D")
        .Field("m_Centroid", SCRIPT_FIELD(RaycastHit2D, m_Centroid), ScriptFieldFlags::kPrivate)
        .Field("m_Point", SCRIPT_FIELD(RaycastHit2D, m_Point), ScriptFieldFlags::kPrivate)
        .Field("m_Normal", SCRIPT_FIELD(RaycastHit2D, m_Normal), ScriptFieldFlags::kPrivate)
        .Field("m_Distance", SCRIPT_FIELD(RaycastHit2D, m_Distance), ScriptFieldFlags::kPrivate)
        .Field("m_Fraction", SCRIPT_FIELD(RaycastHit2D, m_Fraction), ScriptFieldFlags::kPrivate)
        .Field("m_Collider", SCRIPT_FIELD(RaycastHit2D, m_Collider), ScriptFieldFlags::kPrivate)
        .Method<&RaycastHit2D::get_point>("get_point")
        .Method<&RaycastHit2D::get_normal>("get_normal")
        .Method<&RaycastHit2D::get_fraction>("get_fraction")
        .Method<&RaycastHit2D::get_collider>("get_collider")
        .Method<&RaycastHit2D::get_rigidbody>("get_rigidbody")
        .Method<&RaycastHit2D::get_transform>("get_transform");
}

} // namespace RododOzavud
