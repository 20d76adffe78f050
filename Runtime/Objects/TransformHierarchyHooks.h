#pragma once

#include <cstddef>

class Component;
class GameObject;

// What game objects ask of the transform layer above them: the hierarchy their transform components
// form, and the merge of two transforms when a game object is repaired. The transform layer installs
// it at start-up; while it is empty no transform class exists, every game object stands alone and
// the transform repair is skipped.
struct TransformHierarchyHooks {
    Component* (*getParent)(Component& transform); // null at a root
    size_t (*getChildCount)(Component& transform);
    Component* (*getChild)(Component& transform, size_t index); // index below the count
    // `into` takes the place of `from` in the hierarchy and, when copying, its local pose; `from` is left
    // without parent and children.
    void (*merge)(Component& from, Component& into, bool copyPose);
};
void SetTransformHierarchyHooks(const TransformHierarchyHooks& hooks);
const TransformHierarchyHooks& GetTransformHierarchyHooks();

// Adds the missing transform of a game object being repaired, as adding a component does; installed by
// the game-object utilities. Null when the component could not be made.
using TransformProducer = Component* (*)(GameObject& gameObject);
void SetTransformProducer(TransformProducer producer);
TransformProducer GetTransformProducer();
