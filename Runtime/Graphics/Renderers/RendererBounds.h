#pragma once

// A game object's bounds as its first renderer sees them.

#include "Runtime/Geometry/AABB.h"

class GameObject;

// The first renderer's world bounds (refreshed when stale); false, with a zero box, when the game object
// has no renderer or the bounds have no extent.
bool GetRendererWorldBounds(const GameObject& gameObject, AABB& out);
// The first renderer's local bounds in the space of the game object's transform; false, with a zero box,
// when there is no renderer or the local bounds have no extent.
bool GetRendererBoundsInLocalSpace(const GameObject& gameObject, AABB& out);
