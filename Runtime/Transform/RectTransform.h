#pragma once

#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Transform/Transform.h"

// The transform of user-interface objects: besides the local pose, an anchored layout rectangle (anchors
// as fractions of the parent's rectangle, an anchored position, a size delta and a pivot). It derives its
// rectangle and local position from the parent's rectangle, keeps both current when the parent changes,
// moves the anchored position when its local position is set directly, and tells its game object when
// its dimensions change. Main thread only.
class RectTransform : public Transform {
public:
    static constexpr int32_t kClassID = kRectTransformClassID;
    static constexpr const char* kClassName = "RectTransform";
    // UpdateRect result bits.
    enum : int32_t { kLocalPositionChanged = 1, kRectChanged = 2 };

    struct Rect {
        float x = 0, y = 0, width = 0, height = 0;
        friend bool operator==(const Rect&, const Rect&) = default;
    };

    RectTransform(MemoryLabel label, ObjectCreationMode mode);

    int32_t GetClassID() const override { return kClassID; }
    void AfterLoad(AwakeFromLoadMode mode) override;
    void Reset() override;
    // Fits the size (and pivot) to the sprite of a sprite renderer on the game object.
    void SmartReset() override { FitToSprite(); }
    void SupportedMessagesDidChange(uint32_t mask) override;
    // Kind 1: the transform itself is destroyed while active; its subtree is told.
    void Deactivate(int32_t kind) override;

    // Relative to the pivot, in the transform's own space; computed first while all zero.
    Rect GetRect();
    int32_t UpdateRect();
    void UpdateRectAndNotify();
    Rect ComputeRectInParent();

    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetAnchoredPosition() const { return m_AnchoredPosition; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    // Nothing for a value approximately equal to the stored one.
    void SetAnchorMin(const Vector2f& value);
    void SetAnchorMax(const Vector2f& value);
    void SetAnchoredPosition(const Vector2f& value);
    void SetSizeDelta(const Vector2f& value);
    void SetPivot(const Vector2f& value);

    void OnTransformChanged(int32_t mask);
    // Around a reparent that keeps the world pose.
    void CaptureWorldRect(Rect& rect, Vector3f& worldPosition);
    void RestoreWorldRect(const Rect& rect, const Vector3f& worldPosition);
    void SendReapplyDrivenProperties();

    // No driver is recorded: the getter answers null and the setters do nothing.
    Object* GetLayoutDriver() const { return nullptr; }
    void SetLayoutDriver(Object*) {}
    void SetDrivenMask(int32_t) {}

    DECLARE_OBJECT_TRANSFER()

    // Class initialisation: the "OnTransformChanged" handler.
    static void RegisterMessages();

private:
    void FitToSprite();
    void SetLayoutValue(Vector2f& stored, const Vector2f& value);

    Rect m_Rect;
    Vector2f m_AnchorMin{0.5f, 0.5f};
    Vector2f m_AnchorMax{0.5f, 0.5f};
    Vector2f m_AnchoredPosition{0, 0};
    Vector2f m_SizeDelta{100, 100};
    Vector2f m_Pivot{0.5f, 0.5f};
};

// The argument when it is a RectTransform (or derived), else null.
RectTransform* AsRectTransform(Transform* transform);

// What the rectangle transform asks of modules that are not its own. Any member may be null.
struct RectTransformHooks {
    // The sprite of a sprite renderer: size in units and the lower corner of its bounds. False without sprite.
    bool (*spriteOfRenderer)(Component& spriteRenderer, Vector2f& size, Vector2f& boundsMin);
    // The script method RectTransform.SendReapplyDrivenProperties, given the transform's wrapper. It does
    // nothing while the script manager is not in the manager table (the installer, above this layer,
    // checks the table).
    void (*sendReapplyDrivenProperties)(RectTransform& transform);
};
void SetRectTransformHooks(const RectTransformHooks& hooks);
const RectTransformHooks& GetRectTransformHooks();
