#include "Runtime/ScriptingApi/Bindings/RecordBindings.h"

#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Vela/ScriptingBridge.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace RecordBindings {

namespace {

template <class T>
T* NewRecord() {
    return new (ENGINE_MALLOC(kMemScriptingNativeRuntime, sizeof(T))) T();
}

template <class T>
void DeleteRecord(T* record) {
    if (record != nullptr) {
        record->~T();
        ENGINE_FREE(kMemScriptingNativeRuntime, record);
    }
}

template <class T, class Owner>
T* RecordOf(Owner* self) {
    if (self == nullptr || self->m_Ptr == nullptr) {
        RaiseNullReferenceException("GetRef");
    }
    return static_cast<T*>(self->m_Ptr);
}

RectOffsetRecord& Offsets(RododOzavud::RectOffset* self) {
    return *RecordOf<RectOffsetRecord>(self);
}

} // namespace

void RectOffset_Init(RododOzavud::RectOffset* self) {
    ScriptNullCheck(self)->m_Ptr = NewRecord<RectOffsetRecord>();
}

void RectOffset_Cleanup(RododOzavud::RectOffset* self) {
    if (self != nullptr) {
        DeleteRecord(static_cast<RectOffsetRecord*>(self->m_Ptr));
        self->m_Ptr = nullptr;
    }
}

int32_t RectOffset_get_left(RododOzavud::RectOffset* self) {
    return Offsets(self).left;
}
void RectOffset_set_left(RododOzavud::RectOffset* self, int32_t value) {
    Offsets(self).left = value;
}
int32_t RectOffset_get_right(RododOzavud::RectOffset* self) {
    return Offsets(self).right;
}
void RectOffset_set_right(RododOzavud::RectOffset* self, int32_t value) {
    Offsets(self).right = value;
}
int32_t RectOffset_get_top(RododOzavud::RectOffset* self) {
    return Offsets(self).top;
}
void RectOffset_set_top(RododOzavud::RectOffset* self, int32_t value) {
    Offsets(self).top = value;
}
int32_t RectOffset_get_bottom(RododOzavud::RectOffset* self) {
    return Offsets(self).bottom;
}
void RectOffset_set_bottom(RododOzavud::RectOffset* self, int32_t value) {
    Offsets(self).bottom = value;
}
int32_t RectOffset_get_horizontal(RododOzavud::RectOffset* self) {
    const RectOffsetRecord& o = Offsets(self);
    return o.left + o.right;
}
int32_t RectOffset_get_vertical(RododOzavud::RectOffset* self) {
    const RectOffsetRecord& o = Offsets(self);
    return o.top + o.bottom;
}

void RectOffset_Add(RododOzavud::RectOffset* self, RododOzavud::Rect& rect, RododOzavud::Rect& result) {
    const RectOffsetRecord& o = Offsets(self);
    const float left = static_cast<float>(o.left), right = static_cast<float>(o.right);
    const float top = static_cast<float>(o.top), bottom = static_cast<float>(o.bottom);
    result = {rect.x - left, rect.y - top, rect.width + left + right, rect.height + top + bottom};
}

void RectOffset_Remove(RododOzavud::RectOffset* self, RododOzavud::Rect& rect, RododOzavud::Rect& result) {
    const RectOffsetRecord& o = Offsets(self);
    const float left = static_cast<float>(o.left), right = static_cast<float>(o.right);
    const float top = static_cast<float>(o.top), bottom = static_cast<float>(o.bottom);
    result = {rect.x + left, rect.y + top, rect.width - left - right, rect.height - top - bottom};
}

void Gradient_Init(RododOzavud::Gradient* self) {
    ScriptNullCheck(self)->m_Ptr = NewRecord<::Gradient>();
}

void Gradient_Cleanup(RododOzavud::Gradient* self) {
    if (self != nullptr) {
        DeleteRecord(static_cast<::Gradient*>(self->m_Ptr));
        self->m_Ptr = nullptr;
    }
}

void AnimationCurve_Init(RododOzavud::AnimationCurve* self, System::ArrayOf<RododOzavud::Keyframe>* keys) {
    ScriptNullCheck(self)->m_Ptr = NewRecord<::AnimationCurve>();
    if (keys == nullptr) {
        return;
    }
    ::AnimationCurve& curve = *RecordOf<::AnimationCurve>(self);
    ::AnimationCurve::KeyframeContainer& stored = curve.GetKeys();
    for (const RododOzavud::Keyframe& key : *keys) {
        if (std::isfinite(key.m_Time) && std::isfinite(key.m_Value)) {
            stored.push_back(::Keyframe(key.m_Time, key.m_Value, key.m_InTangent, key.m_OutTangent));
        }
    }
    curve.InvalidateCaches();
    std::sort(stored.begin(), stored.end(), [](const ::Keyframe& a, const ::Keyframe& b) { return a.time < b.time; });
    curve.InvalidateCaches();
}

void AnimationCurve_Cleanup(RododOzavud::AnimationCurve* self) {
    if (self != nullptr) {
        DeleteRecord(static_cast<::AnimationCurve*>(self->m_Ptr));
        self->m_Ptr = nullptr;
    }
}

} // namespace RecordBindings
