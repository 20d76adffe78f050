#include "Runtime/ScriptingApi/ScriptSide/RectTransformApi.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptInternalCalls.h"
#include "Runtime/ScriptingApi/ScriptSide/DebugLogging.h"

namespace RododOzavud {

#define RECT_CALL(Method) SCRIPT_INTERNAL_CALL(RectTransform, Method)

RectTransform::ReapplyDrivenProperties* RectTransform::reapplyDrivenProperties = nullptr;
System::ArrayOf<Vector3>* RectTransformUtility::s_Corners = nullptr;
UIVertex UIVertex::simpleVert = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {255, 255, 255, 255},
                                 {0.0f, 0.0f},       {0.0f, 0.0f},        {1.0f, 0.0f, 0.0f, -1.0f}};

namespace {

Vector2 OneMinus(Vector2 v) {
    return Vector2::op_Subtraction(Vector2::get_one(), v);
}

bool IsLiveRectTransform(Object* object) {
    return object != nullptr && object->GetClass() == RectTransform::StaticClass() &&
           RododOzavud::Object::op_Implicit(object);
}

} // namespace

Rect RectTransform::get_rect() {
    return ReadThroughCall<Rect>(this, RECT_CALL(INTERNAL_get_rect));
}
#define RECT_TRANSFORM_FIELD(Name)                                                                                     \
    Vector2 RectTransform::get_##Name() {                                                                              \
        return ReadThroughCall<Vector2>(this, RECT_CALL(INTERNAL_get_##Name));                                         \
    }                                                                                                                  \
    void RectTransform::set_##Name(Vector2 value) {                                                                    \
        RECT_CALL(INTERNAL_set_##Name)(this, value);                                                                   \
    }
RECT_TRANSFORM_FIELD(anchorMin)
RECT_TRANSFORM_FIELD(anchorMax)
RECT_TRANSFORM_FIELD(anchoredPosition)
RECT_TRANSFORM_FIELD(sizeDelta)
RECT_TRANSFORM_FIELD(pivot)
#undef RECT_TRANSFORM_FIELD

Vector3 RectTransform::get_anchoredPosition3D() {
    const Vector2 p = get_anchoredPosition();
    return {p.x, p.y, get_localPosition().z};
}

void RectTransform::set_anchoredPosition3D(Vector3 value) {
    set_anchoredPosition({value.x, value.y});
    Vector3 local = get_localPosition();
    local.z = value.z;
    set_localPosition(local);
}

Vector2 RectTransform::get_offsetMin() {
    return Vector2::op_Subtraction(get_anchoredPosition(), Vector2::Scale(get_sizeDelta(), get_pivot()));
}

void RectTransform::set_offsetMin(Vector2 value) {
    const Vector2 change = Vector2::op_Subtraction(value, get_offsetMin());
    set_sizeDelta(Vector2::op_Subtraction(get_sizeDelta(), change));
    set_anchoredPosition(Vector2::op_Addition(get_anchoredPosition(), Vector2::Scale(change, OneMinus(get_pivot()))));
}

Vector2 RectTransform::get_offsetMax() {
    return Vector2::op_Addition(get_anchoredPosition(), Vector2::Scale(get_sizeDelta(), OneMinus(get_pivot())));
}

void RectTransform::set_offsetMax(Vector2 value) {
    const Vector2 change = Vector2::op_Subtraction(value, get_offsetMax());
    set_sizeDelta(Vector2::op_Addition(get_sizeDelta(), change));
    set_anchoredPosition(Vector2::op_Addition(get_anchoredPosition(), Vector2::Scale(change, get_pivot())));
}

void RectTransform::GetLocalCorners(System::ArrayOf<Vector3>* corners) {
    if (corners == nullptr || corners->GetLength() < 4) {
        Debug::LogError(System::String::NewUtf8("Calling GetLocalCorners with an array that is null or has less "
                                                "than 4 elements."));
        return;
    }
    const Rect r = get_rect();
    const float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    (*corners)[0] = {x0, y0, 0.0f};
    (*corners)[1] = {x0, y1, 0.0f};
    (*corners)[2] = {x1, y1, 0.0f};
    (*corners)[3] = {x1, y0, 0.0f};
}

void RectTransform::GetWorldCorners(System::ArrayOf<Vector3>* corners) {
    if (corners == nullptr || corners->GetLength() < 4) {
        Debug::LogError(System::String::NewUtf8("Calling GetWorldCorners with an array that is null or has less "
                                                "than 4 elements."));
        return;
    }
    GetLocalCorners(corners);
    for (int i = 0; i < 4; ++i) {
        (*corners)[i] = TransformPoint((*corners)[i]);
    }
}

void RectTransform::SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size) {
    const int32_t axis = edge == 2 || edge == 3 ? 1 : 0;
    const bool end = edge == 1 || edge == 2;
    const float anchor = end ? 1.0f : 0.0f;
    Vector2 anchorMin = get_anchorMin();
    anchorMin.set_Item(axis, anchor);
    set_anchorMin(anchorMin);
    Vector2 anchorMax = get_anchorMax();
    anchorMax.set_Item(axis, anchor);
    set_anchorMax(anchorMax);
    Vector2 sizeDelta = get_sizeDelta();
    sizeDelta.set_Item(axis, size);
    set_sizeDelta(sizeDelta);
    Vector2 position = get_anchoredPosition();
    const float pivot = get_pivot().get_Item(axis);
    position.set_Item(axis, end ? -inset - (1.0f - pivot) * size : pivot * size + inset);
    set_anchoredPosition(position);
}

void RectTransform::SetSizeWithCurrentAnchors(int32_t axis, float size) {
    Vector2 sizeDelta = get_sizeDelta();
    const float span = get_anchorMax().get_Item(axis) - get_anchorMin().get_Item(axis);
    sizeDelta.set_Item(axis, size - GetParentSize().get_Item(axis) * span);
    set_sizeDelta(sizeDelta);
}

Vector2 RectTransform::GetParentSize() {
    Transform* parent = get_parent();
    if (!IsLiveRectTransform(parent)) {
        return Vector2::get_zero();
    }
    return static_cast<RectTransform*>(parent)->get_rect().get_size();
}

void RectTransform::add_reapplyDrivenProperties(System::Delegate* handler) {
    reapplyDrivenProperties =
        ScriptCast<ReapplyDrivenProperties>(System::Delegate::Combine(reapplyDrivenProperties, handler));
}

void RectTransform::remove_reapplyDrivenProperties(System::Delegate* handler) {
    reapplyDrivenProperties =
        ScriptCast<ReapplyDrivenProperties>(System::Delegate::Remove(reapplyDrivenProperties, handler));
}

void RectTransform::SendReapplyDrivenProperties(RectTransform* driven) {
    if (reapplyDrivenProperties != nullptr) {
        reapplyDrivenProperties->Invoke(driven);
    }
}

// RectTransformUtility ------------------------------------------------------------------------------------

namespace {

// The camera's halves are the camera bindings' rows, reached here by their lookup names; the canvas's come
// with its own bindings and raise the missing-method error until then.
ScriptInternalCall gCameraScreenPointToRay(
    "RododOzavud.Camera::INTERNAL_CALL_ScreenPointToRay(RododOzavud.Camera,RododOzavud.Vector3&,RododOzavud.Ray&)");
ScriptInternalCall gCameraWorldToScreenPoint("RododOzavud.Camera::INTERNAL_CALL_WorldToScreenPoint(RododOzavud."
                                             "Camera,RododOzavud.Vector3&,RododOzavud.Vector3&)");
ScriptInternalCall gRectangleContainsScreenPoint("RododOzavud.RectTransformUtility::INTERNAL_CALL_"
                                                 "RectangleContainsScreenPoint(RododOzavud.RectTransform,RododOzavud."
                                                 "Vector2&,RododOzavud.Camera)");
ScriptInternalCall gPixelAdjustPoint("RododOzavud.RectTransformUtility::INTERNAL_CALL_PixelAdjustPoint(RododOzavud."
                                     "Vector2&,RododOzavud.Transform,RododOzavud.Canvas,RododOzavud.Vector2&)");
ScriptInternalCall gPixelAdjustRect("RododOzavud.RectTransformUtility::INTERNAL_CALL_PixelAdjustRect(RododOzavud."
                                    "RectTransform,RododOzavud.Canvas,RododOzavud.Rect&)");

} // namespace

Ray RectTransformUtility::ScreenPointToRay(Component* camera, Vector2 screenPoint) {
    Ray ray;
    if (RododOzavud::Object::op_Implicit(camera)) {
        Vector3 point{screenPoint.x, screenPoint.y, 0.0f};
        gCameraScreenPointToRay.Get<void (*)(Component*, Vector3&, Ray&)>()(camera, point, ray);
        return ray;
    }
    ray.Construct({screenPoint.x, screenPoint.y, -100.0f}, Vector3::get_forward());
    return ray;
}

bool RectTransformUtility::ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Component* camera, Vector3& worldPoint) {
    worldPoint = Vector3::get_zero();
    const Ray ray = ScreenPointToRay(camera, screenPoint);
    Transform* transform = ScriptNullCheck(rect);
    Plane plane;
    plane.Construct(Quaternion::op_Multiply(transform->get_rotation(), Vector3::get_back()), transform->get_position());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter)) {
        return false;
    }
    worldPoint = ray.GetPoint(enter);
    return true;
}

bool RectTransformUtility::ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint,
                                                              Component* camera, Vector2& localPoint) {
    localPoint = Vector2::get_zero();
    Vector3 worldPoint;
    if (!ScreenPointToWorldPointInRectangle(rect, screenPoint, camera, worldPoint)) {
        return false;
    }
    const Vector3 local = rect->InverseTransformPoint(worldPoint);
    localPoint = {local.x, local.y};
    return true;
}

Vector2 RectTransformUtility::WorldToScreenPoint(Component* camera, Vector3 worldPoint) {
    if (!RododOzavud::Object::op_Implicit(camera)) {
        return {worldPoint.x, worldPoint.y};
    }
    Vector3 screen;
    gCameraWorldToScreenPoint.Get<void (*)(Component*, Vector3&, Vector3&)>()(camera, worldPoint, screen);
    return {screen.x, screen.y};
}

void RectTransformUtility::FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive) {
    if (!RododOzavud::Object::op_Implicit(rect)) {
        return;
    }
    if (recursive) {
        for (int32_t i = 0; i < rect->get_childCount(); ++i) {
            Transform* child = rect->GetChild(i);
            if (IsLiveRectTransform(child)) {
                FlipLayoutOnAxis(static_cast<RectTransform*>(child), axis, false, true);
            }
        }
    }
    Vector2 pivot = rect->get_pivot();
    pivot.set_Item(axis, 1.0f - pivot.get_Item(axis));
    rect->set_pivot(pivot);
    if (keepPositioning) {
        return;
    }
    Vector2 position = rect->get_anchoredPosition();
    position.set_Item(axis, -position.get_Item(axis));
    rect->set_anchoredPosition(position);
    Vector2 anchorMin = rect->get_anchorMin();
    Vector2 anchorMax = rect->get_anchorMax();
    const float a = anchorMin.get_Item(axis);
    const float b = anchorMax.get_Item(axis);
    anchorMin.set_Item(axis, 1.0f - b);
    anchorMax.set_Item(axis, 1.0f - a);
    rect->set_anchorMin(anchorMin);
    rect->set_anchorMax(anchorMax);
}

void RectTransformUtility::FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive) {
    if (!RododOzavud::Object::op_Implicit(rect)) {
        return;
    }
    if (recursive) {
        for (int32_t i = 0; i < rect->get_childCount(); ++i) {
            Transform* child = rect->GetChild(i);
            if (IsLiveRectTransform(child)) {
                FlipLayoutAxes(static_cast<RectTransform*>(child), false, true);
            }
        }
    }
    rect->set_pivot(GetTransposed(rect->get_pivot()));
    rect->set_sizeDelta(GetTransposed(rect->get_sizeDelta()));
    if (keepPositioning) {
        return;
    }
    rect->set_anchoredPosition(GetTransposed(rect->get_anchoredPosition()));
    rect->set_anchorMin(GetTransposed(rect->get_anchorMin()));
    rect->set_anchorMax(GetTransposed(rect->get_anchorMax()));
}

bool RectTransformUtility::RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Component* camera) {
    return gRectangleContainsScreenPoint.Get<ScriptBool (*)(RectTransform*, Vector2&, Component*)>()(
               rect, screenPoint, camera) != kScriptFalse;
}

Vector2 RectTransformUtility::PixelAdjustPoint(Vector2 point, Transform* elementTransform, Component* canvas) {
    Vector2 result;
    gPixelAdjustPoint.Get<void (*)(Vector2&, Transform*, Component*, Vector2&)>()(point, elementTransform, canvas,
                                                                                  result);
    return result;
}

Rect RectTransformUtility::PixelAdjustRect(RectTransform* rectTransform, Component* canvas) {
    Rect result;
    gPixelAdjustRect.Get<void (*)(RectTransform*, Component*, Rect&)>()(rectTransform, canvas, result);
    return result;
}

// Registration --------------------------------------------------------------------------------------------

void RegisterRectTransformClasses(ScriptImage* engine) {
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    ScriptClass* rectTransform =
        ScriptClassBuilder<RectTransform>(engine, "RododOzavud", "RectTransform")
            .Flags(ScriptClassFlags::kSealed)
            .StaticField("reapplyDrivenProperties", &RectTransform::reapplyDrivenProperties, ScriptFieldFlags::kPrivate)
            .Method<&RectTransform::get_rect>("get_rect")
            .Method<&RectTransform::get_anchorMin>("get_anchorMin")
            .Method<&RectTransform::set_anchorMin>("set_anchorMin")
            .Method<&RectTransform::get_anchorMax>("get_anchorMax")
            .Method<&RectTransform::set_anchorMax>("set_anchorMax")
            .Method<&RectTransform::get_anchoredPosition>("get_anchoredPosition")
            .Method<&RectTransform::set_anchoredPosition>("set_anchoredPosition")
            .Method<&RectTransform::get_sizeDelta>("get_sizeDelta")
            .Method<&RectTransform::set_sizeDelta>("set_sizeDelta")
            .Method<&RectTransform::get_pivot>("get_pivot")
            .Method<&RectTransform::set_pivot>("set_pivot")
            .Method<&RectTransform::get_anchoredPosition3D>("get_anchoredPosition3D")
            .Method<&RectTransform::set_anchoredPosition3D>("set_anchoredPosition3D")
            .Method<&RectTransform::get_offsetMin>("get_offsetMin")
            .Method<&RectTransform::set_offsetMin>("set_offsetMin")
            .Method<&RectTransform::get_offsetMax>("get_offsetMax")
            .Method<&RectTransform::set_offsetMax>("set_offsetMax")
            .Method<&RectTransform::GetLocalCorners>("GetLocalCorners")
            .Method<&RectTransform::GetWorldCorners>("GetWorldCorners")
            .Method<&RectTransform::SetInsetAndSizeFromParentEdge>("SetInsetAndSizeFromParentEdge")
            .Method<&RectTransform::SetSizeWithCurrentAnchors>("SetSizeWithCurrentAnchors")
            .Method<&RectTransform::GetParentSize>("GetParentSize")
            .Method<&RectTransform::add_reapplyDrivenProperties>("add_reapplyDrivenProperties", kStatic)
            .Method<&RectTransform::remove_reapplyDrivenProperties>("remove_reapplyDrivenProperties", kStatic)
            .Method<&RectTransform::SendReapplyDrivenProperties>("SendReapplyDrivenProperties", kStatic)
            .Get();
    ScriptClassBuilder<RectTransform::ReapplyDrivenProperties>(engine, "RododOzavud", "ReapplyDrivenProperties")
        .DeclaredIn(rectTransform)
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<RectTransformUtility>(engine, "RododOzavud", "RectTransformUtility")
        .Flags(ScriptClassFlags::kSealed)
        .StaticField("s_Corners", &RectTransformUtility::s_Corners, ScriptFieldFlags::kPrivate)
        .Method<&RectTransformUtility::ScreenPointToRay>("ScreenPointToRay", kStatic)
        .Method<&RectTransformUtility::ScreenPointToWorldPointInRectangle>("ScreenPointToWorldPointInRectangle",
                                                                           kStatic)
        .Method<&RectTransformUtility::ScreenPointToLocalPointInRectangle>("ScreenPointToLocalPointInRectangle",
                                                                           kStatic)
        .Method<&RectTransformUtility::WorldToScreenPoint>("WorldToScreenPoint", kStatic)
        .Method<&RectTransformUtility::FlipLayoutOnAxis>("FlipLayoutOnAxis", kStatic)
        .Method<&RectTransformUtility::FlipLayoutAxes>("FlipLayoutAxes", kStatic)
        .Method<&RectTransformUtility::GetTransposed>("GetTransposed", kStatic)
        .Method<&RectTransformUtility::RectangleContainsScreenPoint>("RectangleContainsScreenPoint", kStatic)
        .Method<&RectTransformUtility::PixelAdjustPoint>("PixelAdjustPoint", kStatic)
        .Method<&RectTransformUtility::PixelAdjustRect>("PixelAdjustRect", kStatic);
    RectTransformUtility::s_Corners = System::ArrayOf<Vector3>::New(4);
    ScriptClassBuilder<DrivenRectTracker>(engine, "RododOzavud", "DrivenRectTracker")
        .Method<&DrivenRectTracker::Add>("Add")
        .Method<&DrivenRectTracker::Clear>("Clear");
    ScriptClassBuilder<UIVertex>(engine, "RododOzavud", "UIVertex")
        .Field("position", SCRIPT_FIELD(UIVertex, position))
        .Field("normal", SCRIPT_FIELD(UIVertex, normal))
        .Field("color", SCRIPT_FIELD(UIVertex, color))
        .Field("uv0", SCRIPT_FIELD(UIVertex, uv0))
        .Field("uv1", SCRIPT_FIELD(UIVertex, uv1))
        .Field("tangent", SCRIPT_FIELD(UIVertex, tangent))
        .StaticField("simpleVert", &UIVertex::simpleVert);
}

} // namespace RododOzavud
