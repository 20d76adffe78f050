#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ObjectTransfer.h"

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <algorithm>
#include <cmath>

namespace {

RectTransformHooks gHooks{};

bool Approximately(float a, float b) {
    const float larger = std::max(std::fabs(a), std::fabs(b));
    return std::fabs(a - b) < std::max(8e-5f, 1e-6f * larger);
}

void HandleTransformChanged(Object* receiver, int32_t, MessageData& data) {
    static_cast<RectTransform*>(receiver)->OnTransformChanged(data.GetInt());
}

} // namespace

void SetRectTransformHooks(const RectTransformHooks& hooks) {
    gHooks = hooks;
}

const RectTransformHooks& GetRectTransformHooks() {
    return gHooks;
}

RectTransform* AsRectTransform(Transform* transform) {
    return transform != nullptr && transform->IsDerivedFromClassID(RectTransform::kClassID)
               ? static_cast<RectTransform*>(transform)
               : nullptr;
}

void RectTransform::RegisterMessages() {
    RegisterMessageHandler(kClassID, kOnTransformChanged, &HandleTransformChanged, MessageIdentifier::kIntParameter);
}

RectTransform::RectTransform(MemoryLabel label, ObjectCreationMode mode) : Transform(label, mode) {
    SetHandlesTransformChanged(true);
}

void RectTransform::AfterLoad(AwakeFromLoadMode mode) {
    Transform::AfterLoad(mode);
    UpdateRectAndNotify();
    SendReapplyDrivenProperties();
}

void RectTransform::Reset() {
    Transform::Reset();
    m_AnchorMin = {0.5f, 0.5f};
    m_AnchorMax = {0.5f, 0.5f};
    m_AnchoredPosition = {0, 0};
    m_SizeDelta = {100, 100};
    m_Pivot = {0.5f, 0.5f};
}

void RectTransform::SupportedMessagesDidChange(uint32_t) {
    SetHandlesTransformChanged(true);
}

void RectTransform::Deactivate(int32_t kind) {
    if (kind == 1) {
        MessageData none;
        SendMessageToHierarchy(kOnRectTransformRemoved, none);
    }
    SendReapplyDrivenProperties();
}

RectTransform::Rect RectTransform::ComputeRectInParent() {
    Rect parent;
    if (RectTransform* father = AsRectTransform(GetParent())) {
        parent = father->GetRect();
    }
    const float minX = parent.x + parent.width * m_AnchorMin.x;
    const float minY = parent.y + parent.height * m_AnchorMin.y;
    const float maxX = parent.x + parent.width * m_AnchorMax.x;
    const float maxY = parent.y + parent.height * m_AnchorMax.y;
    Rect r;
    r.x = minX + m_AnchoredPosition.x - m_SizeDelta.x * m_Pivot.x;
    r.y = minY + m_AnchoredPosition.y - m_SizeDelta.y * m_Pivot.y;
    r.width = maxX - minX + m_SizeDelta.x;
    r.height = maxY - minY + m_SizeDelta.y;
    return r;
}

RectTransform::Rect RectTransform::GetRect() {
    if (m_Rect == Rect{}) {
        UpdateRect();
    }
    return m_Rect;
}

int32_t RectTransform::UpdateRect() {
    const Rect r = ComputeRectInParent();
    const Vector3f& current = GetLocalPosition();
    const Vector3f p{r.x + r.width * m_Pivot.x, r.y + r.height * m_Pivot.y, current.z};
    int32_t bits = 0;
    if (!(p == current)) {
        // Set by the engine: the handler below leaves the anchored position alone.
        SetLocalPositionWithoutNotify(p);
        NotifyChange(kPositionChanged | kChangedByEngine);
        bits |= kLocalPositionChanged;
    }
    const Rect local{r.x - p.x, r.y - p.y, r.width, r.height};
    if (!(local == m_Rect)) {
        m_Rect = local;
        bits |= kRectChanged;
    }
    return bits;
}

namespace {

void UpdateChildRects(Transform& transform) {
    for (size_t i = 0; i < transform.GetChildrenCount(); ++i) {
        RectTransform* child = AsRectTransform(&transform.GetChild(i));
        if (child == nullptr) {
            continue;
        }
        if ((child->UpdateRect() & RectTransform::kRectChanged) != 0) {
            // Deepest changes are announced first.
            UpdateChildRects(*child);
            MessageData none;
            child->SendMessageToGameObject(kOnRectTransformDimensionsChange, none);
        }
    }
}

} // namespace

void RectTransform::UpdateRectAndNotify() {
    if ((UpdateRect() & kRectChanged) == 0) {
        return;
    }
    UpdateChildRects(*this);
    MessageData none;
    SendMessageToGameObject(kOnRectTransformDimensionsChange, none);
}

void RectTransform::SetLayoutValue(Vector2f& stored, const Vector2f& value) {
    if (Approximately(stored.x, value.x) && Approximately(stored.y, value.y)) {
        return;
    }
    stored = value;
    UpdateRectAndNotify();
}

void RectTransform::SetAnchorMin(const Vector2f& value) {
    SetLayoutValue(m_AnchorMin, value);
}
void RectTransform::SetAnchorMax(const Vector2f& value) {
    SetLayoutValue(m_AnchorMax, value);
}
void RectTransform::SetAnchoredPosition(const Vector2f& value) {
    SetLayoutValue(m_AnchoredPosition, value);
}
void RectTransform::SetSizeDelta(const Vector2f& value) {
    SetLayoutValue(m_SizeDelta, value);
}
void RectTransform::SetPivot(const Vector2f& value) {
    SetLayoutValue(m_Pivot, value);
}

void RectTransform::OnTransformChanged(int32_t mask) {
    if ((mask & kParentChanged) != 0) {
        UpdateRectAndNotify();
        return;
    }
    if ((mask & (kChangedByEngine | kSiblingOrderChanged | kPositionChanged)) != kPositionChanged) {
        return;
    }
    const Rect r = ComputeRectInParent();
    const Vector3f& position = GetLocalPosition();
    Vector2f anchored = m_AnchoredPosition;
    anchored.x += position.x - (r.x + r.width * m_Pivot.x);
    anchored.y += position.y - (r.y + r.height * m_Pivot.y);
    SetAnchoredPosition(anchored);
}

void RectTransform::CaptureWorldRect(Rect& rect, Vector3f& worldPosition) {
    rect = GetRect();
    worldPosition = ComputeWorldPosition();
}

void RectTransform::RestoreWorldRect(const Rect& saved, const Vector3f& worldPosition) {
    UpdateRect();
    m_SizeDelta.x += saved.width - m_Rect.width;
    m_SizeDelta.y += saved.height - m_Rect.height;
    UpdateRect();
    const Vector3f moved = worldPosition - ComputeWorldPosition();
    const Matrix4x4f m =
        GetParent() != nullptr ? GetParent()->ComputeWorldToLocalMatrix() : ComputeWorldToLocalMatrix();
    m_AnchoredPosition.x += m.Get(0, 0) * moved.x + m.Get(0, 1) * moved.y + m.Get(0, 2) * moved.z;
    m_AnchoredPosition.y += m.Get(1, 0) * moved.x + m.Get(1, 1) * moved.y + m.Get(1, 2) * moved.z;
    UpdateRectAndNotify();
}

void RectTransform::SendReapplyDrivenProperties() {
    if (gHooks.sendReapplyDrivenProperties != nullptr) {
        gHooks.sendReapplyDrivenProperties(*this);
    }
}

void RectTransform::FitToSprite() {
    GameObject* gameObject = GetGameObjectPtr();
    Component* renderer = gameObject != nullptr ? gameObject->QueryComponentByClassID(kSpriteRendererClassID) : nullptr;
    if (renderer == nullptr) {
        return;
    }
    Vector2f size;
    Vector2f boundsMin;
    if (gHooks.spriteOfRenderer == nullptr || !gHooks.spriteOfRenderer(*renderer, size, boundsMin)) {
        SetSizeDelta({1, 1});
        return;
    }
    SetSizeDelta(size);
    if (size.x != 0 && size.y != 0) {
        SetPivot({-boundsMin.x / size.x, -boundsMin.y / size.y});
    }
}

template <class K>
void RectTransform::Transfer(K& transfer) {
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", 0x200000);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", 0x200000);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", 0x200000);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", 0x200000);
    transfer.Transfer(m_Pivot, "m_Pivot", 0x200000);
}

IMPLEMENT_OBJECT_TRANSFER(RectTransform)
