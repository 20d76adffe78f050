#pragma once

#include "Runtime/Logging/Assert.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class RuntimeScene;

// Shape of a scale: 0x01 uniform but not 1, 0x02 non-uniform, 0x04 mirrored (odd number of negative
// factors); 0 no scale.
using TransformType = uint8_t;
enum : uint8_t {
    kNoScaleTransform = 0,
    kUniformScaleTransform = 0x01,
    kNonUniformScaleTransform = 0x02,
    kOddNegativeScaleTransform = 0x04,
};

// What changed; the argument of "OnTransformChanged".
using TransformChangeMask = int32_t;
enum : int32_t {
    kPositionChanged = 0x01,
    kRotationChanged = 0x02,
    kScaleChanged = 0x08,
    kParentChanged = 0x20,
    kChangedByEngine = 0x40,
    kSiblingOrderChanged = 0x80,
    kChangedByAncestor = 0x100,
    kTRSChanged = kPositionChanged | kRotationChanged | kScaleChanged,
};

// Reparenting option: keep the world pose instead of the local values.
enum : int32_t { kWorldPositionStays = 1 };

// A game object's place in the tree: local pose relative to the father, ordered children, a cached
// local-to-world matrix and the change announcements. Main thread only; the caches are written by the
// reading operations, so one hierarchy must not be computed on two threads at once.
class Transform : public Component {
public:
    static constexpr int32_t kClassID = kTransformClassID;
    static constexpr const char* kClassName = "Transform";
    // Supported-message bit: some component handles "OnTransformChanged".
    static constexpr uint32_t kSupportsTransformChanged = 8;
    // Matrix cache walk without recursion up to this many levels.
    static constexpr int kMaxCacheStack = 31;

    Transform(MemoryLabel label, ObjectCreationMode mode);
    ~Transform() override;

    void CleanupBeforeDestroy() override;
    void AfterLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    int32_t GetClassID() const override { return kClassID; }
    uint32_t GetSupportedMessages() override;
    void SupportedMessagesDidChange(uint32_t mask) override;

    // The local pose, then m_Children and m_Father (both left out of object copies); reading recomputes
    // the local type.
    DECLARE_OBJECT_TRANSFER()

    // Local values; exact comparisons, a change is announced only when a value differs.
    const Vector3f& GetLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetLocalScale() const { return m_LocalScale; }
    void SetLocalPosition(const Vector3f& position);
    // Stores only; the caller announces the change.
    void SetLocalPositionWithoutNotify(const Vector3f& position) { m_LocalPosition = position; }
    // Normalised (near-zero length gives identity).
    void SetLocalRotation(const Quaternionf& rotation);
    void StoreLocalRotation(const Quaternionf& rotation);
    void SetLocalScale(const Vector3f& scale);
    void SetLocalPositionRotationScale(const Vector3f& position, const Quaternionf& rotation, const Vector3f& scale);
    // Degrees.
    void SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order);
    Vector3f GetLocalEulerAngles(RotationOrder order) const;
    // No announcement (cloning).
    void CopyLocalPose(const Transform& other);

    // Deferred setters for animation: pending bits until FlushDeferredChanges.
    void SetLocalPositionDeferred(const Vector3f& position);
    void SetLocalRotationDeferred(const Quaternionf& rotation);
    void SetLocalScaleDeferred(const Vector3f& scale);
    void FlushDeferredChanges();

    // Hierarchy.
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    // index < GetChildrenCount().
    Transform& GetChild(size_t index) const {
        VESPRIN_ASSERT(index < m_Children.size(), "child index %zu out of range (%zu children)", index,
                       m_Children.size());
        return *m_Children.data()[index];
    }
    dynamic_array<Transform*>& GetChildrenInternal() { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }
    bool SetParent(Transform* parent, int32_t options = 0);
    void SetSiblingIndex(int32_t index, bool notify);
    int32_t GetSiblingIndex() const;
    void DetachForDestroy(bool notify);
    size_t FindChildSlot(const Transform* child) const;
    void RemoveChild(const Transform* child);
    Transform& GetRoot();
    bool IsChildOf(const Transform* candidate) const;
    Transform* Find(const char* path, bool onlyActive);
    EngineString GetPathRelativeTo(const Transform* ancestor) const;

    // Notification.
    void NotifyChange(TransformChangeMask mask);
    void InvalidateHierarchy();
    void SendBeforeParentChange();
    void SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data);

    // World space.
    Vector3f ComputeWorldPosition() const;
    Quaternionf ComputeWorldRotation() const;
    void ComputeWorldPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    TransformType ComputeWorldPositionRotationAndType(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f ComputeWorldRotationAndScale() const;
    Matrix3x3f ComputeWorldScaleMatrix() const;
    Vector3f ComputeLossyScale() const;
    TransformType ComputeLocalToWorldMatrix(Matrix4x4f& out);
    Matrix4x4f GetLocalToWorldMatrixByValue();
    Matrix4x4f ComputeWorldToLocalMatrix() const;
    Matrix4x4f ComputeLocalToWorldNoScale() const;
    Matrix4x4f ComputeWorldToLocalNoScale() const;
    Vector3f TransformPoint(const Vector3f& point) const;
    Vector3f InverseTransformPoint(const Vector3f& point) const;
    Vector3f TransformDirection(const Vector3f& direction) const;
    Vector3f InverseTransformDirection(const Vector3f& direction) const;
    Vector3f TransformVector(const Vector3f& vector) const;
    Vector3f InverseTransformVector(const Vector3f& vector) const;
    void SetWorldPosition(const Vector3f& position);
    void SetWorldPositionWithoutNotify(const Vector3f& position);
    void SetWorldRotation(const Quaternionf& rotation);
    void SetWorldRotationUnnormalized(const Quaternionf& rotation);
    void SetWorldRotationWithoutNotify(const Quaternionf& rotation);
    void SetWorldPositionAndRotation(const Vector3f& position, const Quaternionf& rotation);
    void SetWorldPositionAndRotationWithoutNotify(const Vector3f& position, const Quaternionf& rotation);
    void RestoreWorldScale(const Matrix3x3f& worldRotationAndScale);
    void RotateAroundLocal(const Vector3f& axis, float radians);
    void RotateAroundLocalAxis(const Vector3f& unitAxis, float radians);
    void RotateAround(const Vector3f& worldAxis, float radians);

    // Translation·rotation·scale, scale ignored for local type 0; answers the local type.
    TransformType ComputeLocalMatrix(Matrix4x4f& out) const;
    static TransformType CombineTransformTypes(TransformType accumulated, const Transform& bottom);
    TransformType GetLocalType() const { return m_LocalType; }
    void RecomputeScaleType();

    bool GetHasChanged() const { return m_HasChanged; }
    void SetHasChanged(bool changed) { m_HasChanged = changed; }
    bool IsWorldCacheValid() const { return m_WorldCacheValid; }
    TransformChangeMask GetPendingChanges() const { return m_PendingChanges; }
    bool HandlesTransformChanged() const { return m_HandlesTransformChanged; }
    void SetHandlesTransformChanged(bool handles) { m_HandlesTransformChanged = handles; }

    // Scene root list membership (scene loading links these).
    struct RootLink {
        Transform* next = nullptr;
        Transform** previousNext = nullptr; // the link that points at this entry
    };
    RootLink& GetRootLinkInternal() { return m_RootLink; }
    bool IsInRootList() const { return m_RootLink.previousNext != nullptr; }
    RuntimeScene* GetSceneInternal() const { return m_Scene; }
    void SetSceneInternal(RuntimeScene* scene) { m_Scene = scene; }
    const Transform* GetSelfReference() const { return m_SelfReference; }

private:
    TransformType ComputeLocalToWorldMatrixDeep(Matrix4x4f& out);
    void NotifyChildren(TransformChangeMask mask);

    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    bool m_HandlesTransformChanged = false;
    Matrix4x4f m_CachedLocalToWorld;
    TransformType m_CachedWorldType = 0;
    bool m_WorldCacheValid = false;
    bool m_HasChanged = true;
    uint8_t m_PendingChanges = kPositionChanged | kRotationChanged | kScaleChanged;
    TransformType m_LocalType = 0;
    dynamic_array<Transform*> m_Children;
    Transform* m_Father = nullptr;
    RootLink m_RootLink;
    Transform* m_SelfReference;
    RuntimeScene* m_Scene = nullptr;
};

inline Transform* GameObject::GetTransformComponent() const {
    return static_cast<Transform*>(FindTransformComponent());
}

// A path from the active game objects; a leading "/" restricts the search to roots.
Transform* FindActiveTransformByPath(const char* path);

// Scene root lists; scene loading installs its forms. Without them transforms join no root list.
struct SceneRootHooks {
    // The scene manager's current scene (active, else last added); may be null.
    RuntimeScene* (*currentScene)();
    // The last scene of the scene list, else the current one; may be null.
    RuntimeScene* (*lastSceneOrCurrent)();
    void (*linkSceneRoot)(RuntimeScene* scene, Transform& transform);
    void (*unlinkSceneRoot)(Transform& transform);
};
void SetSceneRootHooks(const SceneRootHooks& hooks);
