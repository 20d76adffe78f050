#pragma once

// The script side of RectTransform and of RectTransformUtility.

#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"

namespace RododOzavud {

class RectTransform final : public Transform {
    SCRIPT_OBJECT(RectTransform, Transform)

public:
    // Asked to apply a driven rect transform's values again.
    class ReapplyDrivenProperties final : public System::TypedDelegate<ReapplyDrivenProperties, void(RectTransform*)> {
        SCRIPT_OBJECT(ReapplyDrivenProperties, System::MulticastDelegate)

    public:
        ReapplyDrivenProperties() = default;
    };

    static ReapplyDrivenProperties* reapplyDrivenProperties;

    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);

    Vector3 get_anchoredPosition3D();
    void set_anchoredPosition3D(Vector3 value);
    Vector2 get_offsetMin();
    void set_offsetMin(Vector2 value);
    Vector2 get_offsetMax();
    void set_offsetMax(Vector2 value);
    // A null or short array is reported and left alone.
    void GetLocalCorners(System::ArrayOf<Vector3>* corners);
    void GetWorldCorners(System::ArrayOf<Vector3>* corners);
    // Edges 0 left, 1 right, 2 top, 3 bottom.
    void SetInsetAndSizeFromParentEdge(int32_t edge, float inset, float size);
    void SetSizeWithCurrentAnchors(int32_t axis, float size);
    // The parent's rect size when the parent is a live rect transform, else (0, 0).
    Vector2 GetParentSize();

    static void add_reapplyDrivenProperties(System::Delegate* handler);
    static void remove_reapplyDrivenProperties(System::Delegate* handler);
    // The engine's entry: the handlers in order, when there are any.
    static void SendReapplyDrivenProperties(RectTransform* driven);
};

class RectTransformUtility final : public System::Object {
    SCRIPT_OBJECT(RectTransformUtility, System::Object)

public:
    // Without a camera: from (x, y, -100) along (0, 0, 1).
    static Ray ScreenPointToRay(Component* camera, Vector2 screenPoint);
    static bool ScreenPointToWorldPointInRectangle(RectTransform* rect, Vector2 screenPoint, Component* camera,
                                                   Vector3& worldPoint);
    static bool ScreenPointToLocalPointInRectangle(RectTransform* rect, Vector2 screenPoint, Component* camera,
                                                   Vector2& localPoint);
    static Vector2 WorldToScreenPoint(Component* camera, Vector3 worldPoint);
    static void FlipLayoutOnAxis(RectTransform* rect, int32_t axis, bool keepPositioning, bool recursive);
    static void FlipLayoutAxes(RectTransform* rect, bool keepPositioning, bool recursive);
    static Vector2 GetTransposed(Vector2 v) { return {v.y, v.x}; }
    static bool RectangleContainsScreenPoint(RectTransform* rect, Vector2 screenPoint, Component* camera);
    static Vector2 PixelAdjustPoint(Vector2 point, Transform* elementTransform, Component* canvas);
    static Rect PixelAdjustRect(RectTransform* rectTransform, Component* canvas);

    // Created with the class.
    static System::ArrayOf<Vector3>* s_Corners;
};

// The vertex record of the canvas and text code.
struct UIVertex {
    Vector3 position;
    Vector3 normal;
    Color32 color;
    Vector2 uv0;
    Vector2 uv1;
    Vector4 tangent;

    // White, normal (0, 0, -1), tangent (1, 0, 0, -1), everything else zero.
    static UIVertex simpleVert;
};
static_assert(sizeof(UIVertex) == 60);

void RegisterRectTransformClasses(ScriptImage* engine);

} // namespace RododOzavud
