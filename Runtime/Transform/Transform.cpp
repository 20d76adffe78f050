#include "Runtime/Transform/Transform.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/TransformInternal.h"

#include <cmath>
#include <cstring>

using namespace TransformMath;

namespace {

SceneRootHooks gSceneHooks{};
int gFindDepth = 0;

constexpr int kMaxFindDepth = 2000;

bool NotFinite(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof(bits));
    return (bits & 0x7F800000u) == 0x7F800000u;
}

void SendToGameObject(Transform& transform, const MessageIdentifier& message, MessageData& data) {
    if (GameObject* gameObject = transform.GetGameObjectPtr()) {
        SendMessageToGameObject(*gameObject, message, data);
    }
}

void LeaveRootList(Transform& transform) {
    if (gSceneHooks.unlinkSceneRoot != nullptr) {
        gSceneHooks.unlinkSceneRoot(transform);
    }
}

void JoinRootList(RuntimeScene* scene, Transform& transform) {
    if (scene != nullptr && gSceneHooks.linkSceneRoot != nullptr) {
        gSceneHooks.linkSceneRoot(scene, transform);
    }
}

} // namespace

void SetSceneRootHooks(const SceneRootHooks& hooks) {
    gSceneHooks = hooks;
}

Transform::Transform(MemoryLabel label, ObjectCreationMode mode)
    : Component(label, mode), m_LocalRotation(Quaternionf::Identity()), m_LocalPosition{0, 0, 0}, m_LocalScale{1, 1, 1},
      m_Children(label), m_SelfReference(this) {}

Transform::~Transform() = default;

void Transform::CleanupBeforeDestroy() {
    if (m_Father == nullptr) {
        LeaveRootList(*this);
    }
}

void Transform::Reset() {
    m_LocalRotation = Quaternionf::Identity();
    m_LocalPosition = {0, 0, 0};
    m_LocalScale = {1, 1, 1};
    RecomputeScaleType();
    m_WorldCacheValid = false;
    m_HasChanged = true;
    if (GetGameObjectPtr() != nullptr) {
        NotifyChange(kTRSChanged);
    }
}

uint32_t Transform::GetSupportedMessages() {
    GameObject* gameObject = GetGameObjectPtr();
    return gameObject != nullptr && gameObject->WillHandleMessage(kOnTransformChanged) ? kSupportsTransformChanged : 0;
}

void Transform::SupportedMessagesDidChange(uint32_t mask) {
    m_HandlesTransformChanged = (mask & kSupportsTransformChanged) != 0;
}

void Transform::AfterLoad(AwakeFromLoadMode mode) {
    Component::AfterLoad(mode);
    if (mode == kDefaultAwakeFromLoad) {
        InvalidateHierarchy();
        RecomputeScaleType();
        NotifyChange(kTRSChanged | kChangedByEngine);
    }
    if (!IsInRootList() && m_Father == nullptr && !IsPersistent() && gSceneHooks.lastSceneOrCurrent != nullptr) {
        JoinRootList(gSceneHooks.lastSceneOrCurrent(), *this);
    }
}

template <class TransferFunction>
void Transform::Transfer(TransferFunction& transfer) {
    // The pose fields' meta flags, with the node flag of their types.
    constexpr uint32_t kPoseMeta = 0x800 | 0x200000;
    Component::Transfer(transfer);
    transfer.Transfer(m_LocalRotation, "m_LocalRotation", kPoseMeta);
    transfer.Transfer(m_LocalPosition, "m_LocalPosition", kPoseMeta);
    transfer.Transfer(m_LocalScale, "m_LocalScale", kPoseMeta);
    if ((transfer.GetFlags() & TransferFlags::CloneObject) == 0) {
        transfer.Transfer(m_Children, "m_Children", kStrongObjectLinkMeta);
        transfer.Transfer(m_Father, "m_Father", kObjectLinkMeta);
    }
    if constexpr (TransferFunction::kIsReading) {
        RecomputeScaleType();
    }
}

IMPLEMENT_OBJECT_TRANSFER(Transform)

void Transform::CheckConsistency() {
    Component::CheckConsistency();
    for (float* value :
         {&m_LocalRotation.x, &m_LocalRotation.y, &m_LocalRotation.z, &m_LocalRotation.w, &m_LocalPosition.x,
          &m_LocalPosition.y, &m_LocalPosition.z, &m_LocalScale.x, &m_LocalScale.y, &m_LocalScale.z}) {
        if (NotFinite(*value)) {
            *value = 0.0f;
        }
    }
    m_LocalRotation = NormalizeSafe(m_LocalRotation);
    if (m_Father != nullptr && m_Father->FindChildSlot(this) == m_Father->GetChildrenCount()) {
        m_Father->m_Children.push_back(this);
    }
    for (size_t i = 0; i < m_Children.size();) {
        Transform* child = m_Children[i];
        if (child == nullptr) {
            ReportError("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            std::memmove(m_Children.data() + i, m_Children.data() + i + 1,
                         (m_Children.size() - i - 1) * sizeof(Transform*));
            m_Children.pop_back();
            continue;
        }
        if (child->m_Father != this) {
            std::memmove(m_Children.data() + i, m_Children.data() + i + 1,
                         (m_Children.size() - i - 1) * sizeof(Transform*));
            m_Children.pop_back();
            ReportError("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        bool removed = false;
        for (size_t j = i + 1; j < m_Children.size();) {
            if (m_Children[j] == child) {
                std::memmove(m_Children.data() + j, m_Children.data() + j + 1,
                             (m_Children.size() - j - 1) * sizeof(Transform*));
                m_Children.pop_back();
                removed = true;
            } else {
                ++j;
            }
        }
        if (removed) {
            ReportError("CheckConsistency: Transform child is linked multiple times to parent; removed extraneous "
                        "links from parent",
                        child->GetInstanceID());
        }
        ++i;
    }
}

void Transform::RecomputeScaleType() {
    const Vector3f& s = m_LocalScale;
    constexpr float kEpsilon = 1e-4f;
    if (std::fabs(s.x - s.y) > kEpsilon || std::fabs(s.y - s.z) > kEpsilon) {
        m_LocalType = kNonUniformScaleTransform | (s.x * s.y * s.z < 0.0f ? kOddNegativeScaleTransform : 0);
    } else if (std::fabs(s.x - 1.0f) <= kEpsilon) {
        m_LocalType = kNoScaleTransform;
    } else {
        // A uniform negative scale is recorded as non-uniform and mirrored.
        m_LocalType = s.x < 0.0f ? (kNonUniformScaleTransform | kOddNegativeScaleTransform) : kUniformScaleTransform;
    }
}

void Transform::SetLocalPosition(const Vector3f& position) {
    if (!(position == m_LocalPosition)) {
        m_LocalPosition = position;
        NotifyChange(kPositionChanged);
    }
}

void Transform::SetLocalRotation(const Quaternionf& rotation) {
    StoreLocalRotation(NormalizeSafe(rotation));
}

void Transform::StoreLocalRotation(const Quaternionf& rotation) {
    if (!(rotation == m_LocalRotation)) {
        m_LocalRotation = rotation;
        NotifyChange(kRotationChanged);
    }
}

void Transform::SetLocalScale(const Vector3f& scale) {
    if (!(scale == m_LocalScale)) {
        m_LocalScale = scale;
        RecomputeScaleType();
        NotifyChange(kTRSChanged);
    }
}

void Transform::SetLocalPositionRotationScale(const Vector3f& position, const Quaternionf& rotation,
                                              const Vector3f& scale) {
    Quaternionf normalized = NormalizeSafe(rotation);
    if (position == m_LocalPosition && normalized == m_LocalRotation && scale == m_LocalScale) {
        return;
    }
    m_LocalRotation = normalized;
    m_LocalPosition = position;
    if (scale == m_LocalScale) {
        RecomputeScaleType();
        NotifyChange(kPositionChanged | kRotationChanged);
    } else {
        m_LocalScale = scale;
        RecomputeScaleType();
        NotifyChange(kTRSChanged);
    }
}

void Transform::SetLocalEulerAngles(const Vector3f& degrees, RotationOrder order) {
    constexpr float kDegToRad = 0.017453294f;
    SetLocalRotation(EulerToQuaternion(degrees * kDegToRad, order));
}

Vector3f Transform::GetLocalEulerAngles(RotationOrder order) const {
    Vector3f angles = QuaternionToEuler(NormalizeSafe(m_LocalRotation), order);
    for (int axis = 0; axis < 3; ++axis) {
        if (angles[axis] < -0.0001f) {
            angles[axis] += 6.2831855f;
        } else if (angles[axis] > 6.2830853f) {
            angles[axis] -= 6.2831855f;
        }
    }
    return angles * 57.295776f;
}

void Transform::CopyLocalPose(const Transform& other) {
    m_LocalRotation = other.m_LocalRotation;
    m_LocalPosition = other.m_LocalPosition;
    m_LocalScale = other.m_LocalScale;
    m_LocalType = other.m_LocalType;
}

void Transform::SetLocalPositionDeferred(const Vector3f& position) {
    if (SqrMagnitude(position - m_LocalPosition) > 1e-5f * 1e-5f) {
        m_LocalPosition = position;
        m_PendingChanges |= kPositionChanged;
    }
}

void Transform::SetLocalRotationDeferred(const Quaternionf& rotation) {
    Quaternionf d = rotation - m_LocalRotation;
    Quaternionf s = rotation + m_LocalRotation;
    // The negated quaternion is the same rotation and is not stored.
    if (Dot(d, d) > 1e-5f * 1e-5f && Dot(s, s) > 1e-5f * 1e-5f) {
        m_LocalRotation = rotation;
        m_PendingChanges |= kRotationChanged;
    }
}

void Transform::SetLocalScaleDeferred(const Vector3f& scale) {
    if (SqrMagnitude(scale - m_LocalScale) > 1e-5f * 1e-5f) {
        m_LocalScale = scale;
        RecomputeScaleType();
        m_PendingChanges |= kScaleChanged;
    }
}

void Transform::FlushDeferredChanges() {
    if (m_PendingChanges != 0) {
        NotifyChange(m_PendingChanges);
        return;
    }
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->FlushDeferredChanges();
    }
}

void Transform::NotifyChange(TransformChangeMask mask) {
    TransformChangeMask pending = m_PendingChanges;
    m_PendingChanges = 0;
    TransformChangeMask combined = mask | pending;
    if (pending != 0) {
        combined &= ~kChangedByAncestor;
    }
    TransformChangeMask childMask = mask | pending | kPositionChanged | kChangedByAncestor;
    m_WorldCacheValid = false;
    m_HasChanged = true;
    GameObject* gameObject = GetGameObjectPtr();
    if ((m_HandlesTransformChanged || (combined & kParentChanged)) && gameObject != nullptr) {
        if (m_HandlesTransformChanged) {
            MessageData data = MessageData::FromInt(combined);
            ::SendMessageToGameObject(*gameObject, kOnTransformChanged, data);
        }
        if (combined & (kParentChanged | kSiblingOrderChanged)) {
            gameObject->ReevaluateActivation();
            MessageData none;
            ::SendMessageToGameObject(*gameObject, kOnTransformParentChanged, none);
        }
    }
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->NotifyChange(childMask);
    }
}

void Transform::InvalidateHierarchy() {
    m_WorldCacheValid = false;
    m_HasChanged = true;
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->InvalidateHierarchy();
    }
}

void Transform::SendBeforeParentChange() {
    MessageData none;
    SendMessageToHierarchy(kOnBeforeTransformParentChanged, none);
}

void Transform::SendMessageToHierarchy(const MessageIdentifier& message, MessageData& data) {
    SendToGameObject(*this, message, data);
    for (size_t i = 0; i < m_Children.size(); ++i) {
        m_Children[i]->SendMessageToHierarchy(message, data);
    }
}

size_t Transform::FindChildSlot(const Transform* child) const {
    for (size_t i = 0; i < m_Children.size(); ++i) {
        if (m_Children[i] == child) {
            return i;
        }
    }
    return m_Children.size();
}

void Transform::RemoveChild(const Transform* child) {
    size_t slot = FindChildSlot(child);
    if (slot == m_Children.size()) {
        return;
    }
    std::memmove(m_Children.data() + slot, m_Children.data() + slot + 1,
                 (m_Children.size() - slot - 1) * sizeof(Transform*));
    m_Children.pop_back();
}

Transform& Transform::GetRoot() {
    Transform* walk = this;
    while (walk->m_Father != nullptr) {
        walk = walk->m_Father;
    }
    return *walk;
}

bool Transform::IsChildOf(const Transform* candidate) const {
    for (const Transform* walk = this; walk != nullptr; walk = walk->m_Father) {
        if (walk == candidate) {
            return true;
        }
    }
    return false;
}

bool Transform::SetParent(Transform* parent, int32_t options) {
    if (parent == m_Father) {
        return true;
    }
    GameObject* own = GetGameObjectPtr();
    if ((own != nullptr && own->IsDestroying()) ||
        (parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().IsDestroying())) {
        return false;
    }
    bool oldActivating =
        m_Father != nullptr && m_Father->GetGameObjectPtr() != nullptr && m_Father->GetGameObject().IsActivating();
    bool newActivating =
        parent != nullptr && parent->GetGameObjectPtr() != nullptr && parent->GetGameObject().IsActivating();
    if (oldActivating || newActivating) {
        ReportError("Cannot change GameObject hierarchy while activating or deactivating the parent.", GetInstanceID());
        return false;
    }
    if (parent != nullptr && parent->IsChildOf(this)) {
        return false;
    }
    SendBeforeParentChange();
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldRotationAndScale;
    bool keepWorld = (options & kWorldPositionStays) != 0;
    // A rectangle transform keeps its size and pivot position across the move instead of its raw pose.
    RectTransform* rect = GetClassID() == RectTransform::kClassID ? static_cast<RectTransform*>(this) : nullptr;
    RectTransform::Rect savedRect;
    Vector3f savedRectPosition;
    if (rect != nullptr) {
        rect->CaptureWorldRect(savedRect, savedRectPosition);
    }
    if (keepWorld) {
        ComputeWorldPositionAndRotation(worldPosition, worldRotation);
        worldRotationAndScale = ComputeWorldRotationAndScale();
    }
    Transform* oldFather = m_Father;
    if (oldFather != nullptr) {
        oldFather->RemoveChild(this);
    }
    if (parent != nullptr) {
        parent->m_Children.push_back(this);
    }
    m_Father = parent;
    if (keepWorld) {
        SetWorldPositionAndRotationWithoutNotify(worldPosition, worldRotation);
        RestoreWorldScale(worldRotationAndScale);
        NotifyChange(kParentChanged);
    } else {
        NotifyChange(kParentChanged | kTRSChanged);
    }
    MessageData none;
    if (oldFather != nullptr) {
        SendToGameObject(*oldFather, kOnTransformChildrenChanged, none);
    }
    if (parent != nullptr) {
        SendToGameObject(*parent, kOnTransformChildrenChanged, none);
    }
    if (oldFather == nullptr) {
        LeaveRootList(*this);
    } else if (parent == nullptr && m_Father == nullptr && !IsPersistent() && gSceneHooks.currentScene != nullptr) {
        JoinRootList(gSceneHooks.currentScene(), *this);
    }
    InvalidateHierarchy();
    if (rect != nullptr && keepWorld) {
        rect->RestoreWorldRect(savedRect, savedRectPosition);
    }
    return true;
}

void Transform::SetSiblingIndex(int32_t index, bool notify) {
    if (m_Father == nullptr) {
        return;
    }
    auto& siblings = m_Father->m_Children;
    size_t count = siblings.size();
    auto wanted = static_cast<uint32_t>(index);
    if (wanted < count && siblings[wanted] == this) {
        return;
    }
    size_t target = wanted <= count - 1 ? wanted : count - 1;
    m_Father->RemoveChild(this);
    siblings.push_back(this);
    std::memmove(siblings.data() + target + 1, siblings.data() + target,
                 (siblings.size() - 1 - target) * sizeof(Transform*));
    siblings[target] = this;
    if (notify) {
        NotifyChange(kSiblingOrderChanged);
    }
}

int32_t Transform::GetSiblingIndex() const {
    return m_Father != nullptr ? static_cast<int32_t>(m_Father->FindChildSlot(this)) : 0;
}

void Transform::DetachForDestroy(bool notify) {
    if (m_Father == nullptr) {
        return;
    }
    bool tell = notify && GetGameObjectPtr() != nullptr;
    if (tell) {
        SendBeforeParentChange();
    }
    auto& siblings = m_Father->m_Children;
    if (!siblings.empty() && siblings.back() == this) {
        siblings.pop_back();
    } else {
        m_Father->RemoveChild(this);
    }
    if (tell) {
        NotifyChange(kParentChanged);
        MessageData none;
        SendToGameObject(*m_Father, kOnTransformChildrenChanged, none);
    }
}

EngineString Transform::GetPathRelativeTo(const Transform* ancestor) const {
    EngineString path;
    for (const Transform* walk = this; walk != nullptr && walk != ancestor; walk = walk->m_Father) {
        EngineString name(walk->GetName());
        if (!path.empty()) {
            name += "/";
            name += std::string_view(path.c_str(), path.size());
        }
        path = name;
    }
    return path;
}

Transform* Transform::Find(const char* path, bool onlyActive) {
    struct DepthGuard {
        DepthGuard() { ++gFindDepth; }
        ~DepthGuard() { --gFindDepth; }
    } guard;
    if (gFindDepth > kMaxFindDepth) {
        return nullptr;
    }
    if (*path == '\0') {
        return this;
    }
    if (path[0] == '.' && path[1] == '.' && (path[2] == '\0' || path[2] == '/')) {
        if (path[2] == '\0') {
            return m_Father;
        }
        return m_Father != nullptr ? m_Father->Find(path + 3, false) : nullptr;
    }
    if (path[0] == '/') {
        return FindActiveTransformByPath(path);
    }
    const char* slash = std::strchr(path, '/');
    size_t segment = slash != nullptr ? static_cast<size_t>(slash - path) : std::strlen(path);
    for (size_t i = 0; i < m_Children.size(); ++i) {
        Transform* child = m_Children[i];
        if (onlyActive && (child->GetGameObjectPtr() == nullptr || !child->GetGameObject().IsActiveInHierarchy())) {
            continue;
        }
        const char* name = child->GetName();
        if (std::strlen(name) != segment || std::memcmp(name, path, segment) != 0) {
            continue;
        }
        if (slash == nullptr) {
            return child;
        }
        if (Transform* found = child->Find(slash + 1, false)) {
            return found;
        }
    }
    return nullptr;
}

Transform* FindActiveTransformByPath(const char* path) {
    bool rootsOnly = path[0] == '/';
    if (rootsOnly) {
        ++path;
    }
    if (*path == '\0') {
        return nullptr;
    }
    for (int32_t list = 0; list < 2; ++list) {
        GameObject::ActiveLink& sentinel = GetActiveGameObjectList(list);
        for (GameObject::ActiveLink* link = sentinel.next; link != &sentinel; link = link->next) {
            GameObject& gameObject = *link->owner;
            const char* name = gameObject.GetName();
            size_t length = std::strlen(name);
            // Whole segments only: "Board/x" must not match a game object named "Bo".
            if (length == 0 || std::strncmp(name, path, length) != 0 || (path[length] != '\0' && path[length] != '/')) {
                continue;
            }
            Transform* transform = gameObject.GetTransformComponent();
            if (transform == nullptr || (rootsOnly && transform->GetParent() != nullptr)) {
                continue;
            }
            const char* rest = path + length;
            if (*rest == '/') {
                ++rest;
            }
            if (*rest == '\0') {
                return transform;
            }
            if (Transform* found = transform->Find(rest, true)) {
                return found;
            }
        }
    }
    return nullptr;
}
