// What the transform layer installs at start-up: its built classes and the hierarchy that game objects
// ask of their transform components.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/TransformHierarchyHooks.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<Transform>(),
    BuiltClassOf<RectTransform>(&RectTransform::RegisterMessages),
};

Transform& AsTransform(Component& component) {
    return static_cast<Transform&>(component);
}

// A transform keeps its whole hierarchy alive, and a persistent one its game object as well.
void MarkTransformReferences(Object& object, bool persistent, GenericSlowGarbageCollector& collector) {
    Transform& transform = static_cast<Transform&>(object);
    if (persistent) {
        collector.MarkObject(transform.GetGameObjectPtr());
    }
    for (size_t i = 0, count = transform.GetChildrenCount(); i < count; ++i) {
        collector.MarkObject(&transform.GetChild(i));
    }
    collector.MarkObject(transform.GetParent());
}

Component* ParentOf(Component& transform) {
    return AsTransform(transform).GetParent();
}

size_t ChildCountOf(Component& transform) {
    return AsTransform(transform).GetChildrenCount();
}

Component* ChildOf(Component& transform, size_t index) {
    return &AsTransform(transform).GetChild(index);
}

// `into` takes the place of `from` in the hierarchy (and, when copying, its local pose); `from` is left bare.
void MergeTransform(Component& fromComponent, Component& intoComponent, bool copyPose) {
    Transform& from = AsTransform(fromComponent);
    Transform& into = AsTransform(intoComponent);
    if (Transform* parent = from.GetParent()) {
        auto& siblings = parent->GetChildrenInternal();
        size_t slot = parent->FindChildSlot(&from);
        if (into.GetParent() == nullptr && slot < siblings.size()) {
            siblings[slot] = &into;
            into.SetParentInternal(parent);
        } else {
            parent->RemoveChild(&from);
        }
    }
    auto& children = from.GetChildrenInternal();
    for (Transform* child : children) {
        if (into.FindChildSlot(child) == into.GetChildrenCount()) {
            into.GetChildrenInternal().push_back(child);
            child->SetParentInternal(&into);
        }
    }
    children = dynamic_array<Transform*>(children.label());
    from.SetParentInternal(nullptr);
    into.SetHandlesTransformChanged(from.HandlesTransformChanged());
    if (copyPose) {
        into.SetLocalPositionRotationScale(from.GetLocalPosition(), from.GetLocalRotation(), from.GetLocalScale());
        if (into.GetClassID() == RectTransform::kClassID) {
            const Vector3f& position = from.GetLocalPosition();
            static_cast<RectTransform&>(into).SetAnchoredPosition(Vector2f{position.x, position.y});
        }
        into.SetHasChanged(true);
        into.NotifyChange(kTRSChanged);
    }
}

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    SetTransformHierarchyHooks({&ParentOf, &ChildCountOf, &ChildOf, &MergeTransform});
    SetUnusedAssetFastPath(Transform::kClassID, &MarkTransformReferences);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Transform);
