#include "Runtime/ScriptingApi/Bindings/RectTransformBindings.h"

#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Transform/RectTransform.h"

namespace RectTransformBindings {

namespace {

::RectTransform& Native(RododOzavud::RectTransform* self) {
    return *ScriptingObjectToNative<::RectTransform>(self);
}

RododOzavud::Vector2 ToScript(const Vector2f& v) {
    return {v.x, v.y};
}

Vector2f ToEngine(const RododOzavud::Vector2& v) {
    return {v.x, v.y};
}

} // namespace

void get_rect(RododOzavud::RectTransform* self, RododOzavud::Rect& value) {
    const ::RectTransform::Rect r = Native(self).GetRect();
    value = {r.x, r.y, r.width, r.height};
}

#define RECT_TRANSFORM_FIELD(Name, Getter, Setter)                                                                     \
    void get_##Name(RododOzavud::RectTransform* self, RododOzavud::Vector2& value) {                                   \
        value = ToScript(Native(self).Getter());                                                                       \
    }                                                                                                                  \
    void set_##Name(RododOzavud::RectTransform* self, RododOzavud::Vector2& value) {                                   \
        Native(self).Setter(ToEngine(value));                                                                          \
    }
RECT_TRANSFORM_FIELD(anchorMin, GetAnchorMin, SetAnchorMin)
RECT_TRANSFORM_FIELD(anchorMax, GetAnchorMax, SetAnchorMax)
RECT_TRANSFORM_FIELD(anchoredPosition, GetAnchoredPosition, SetAnchoredPosition)
RECT_TRANSFORM_FIELD(sizeDelta, GetSizeDelta, SetSizeDelta)
RECT_TRANSFORM_FIELD(pivot, GetPivot, SetPivot)
#undef RECT_TRANSFORM_FIELD

} // namespace RectTransformBindings
