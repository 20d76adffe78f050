#pragma once

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Transform/Transform.h"

namespace TestSupport {

// A run-time game object with a transform (or the given transform class), named, optionally under a
// parent, activated. Destroy with DestroyGameObjectTree.
Transform& MakeGameObject(const char* name, Transform* parent = nullptr, int32_t transformClassID = 4,
                          bool active = true);
// Destroys the game object of the transform, its components and every descendant.
void DestroyGameObjectTree(Transform& transform);

} // namespace TestSupport
