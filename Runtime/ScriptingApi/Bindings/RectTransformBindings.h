#pragma once

#include "Runtime/ScriptingApi/ScriptSide/RectTransformApi.h"

// The engine halves of RectTransform's layout values; the setters update the layout.
namespace RectTransformBindings {

void get_rect(RododOzavud::RectTransform* self, RododOzavud::Rect& value);
void get_anchorMin(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void set_anchorMin(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void get_anchorMax(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void set_anchorMax(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void get_anchoredPosition(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void set_anchoredPosition(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void get_sizeDelta(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void set_sizeDelta(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void get_pivot(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);
void set_pivot(RododOzavud::RectTransform* self, RododOzavud::Vector2& value);

} // namespace RectTransformBindings
