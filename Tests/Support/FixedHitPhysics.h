#pragma once

// A 3D ray-cast interface and a 2D physics module that answer every ray cast with one fixed collider
// (or nothing while it is null) and keep the last query. Installed for their lifetime.

#include "Runtime/Player/ModuleInterfaces.h"

#include <cstdint>

namespace TestSupport {

struct RaycastQuery {
    Vector3f origin{0.0f, 0.0f, 0.0f};
    Vector3f direction{0.0f, 0.0f, 0.0f};
    float distance = 0.0f;
    uint32_t layerMask = 0;
    int32_t triggerInteraction = -1;
};

class FixedHitRaycast : public IRaycast {
public:
    explicit FixedHitRaycast(Component* hit) : collider(hit) { SetRaycastInterface(this); }
    ~FixedHitRaycast() override { SetRaycastInterface(nullptr); }
    FixedHitRaycast(const FixedHitRaycast&) = delete;
    FixedHitRaycast& operator=(const FixedHitRaycast&) = delete;

    bool Raycast(const Vector3f&, const Vector3f&, float, uint32_t) const override { return collider != nullptr; }
    bool RaycastClosest(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask,
                        int32_t triggerInteraction, PhysicsRaycastHit& hit) const override {
        ++calls;
        last = {origin, direction, maxDistance, layerMask, triggerInteraction};
        hit.collider = collider;
        return collider != nullptr;
    }

    Component* collider;
    mutable int32_t calls = 0;
    mutable RaycastQuery last;
};

class FixedHitPhysics2D : public IPhysics2D {
public:
    explicit FixedHitPhysics2D(Component* hit) : collider(hit) { SetPhysics2DModule(this); }
    ~FixedHitPhysics2D() override { SetPhysics2DModule(nullptr); }
    FixedHitPhysics2D(const FixedHitPhysics2D&) = delete;
    FixedHitPhysics2D& operator=(const FixedHitPhysics2D&) = delete;

    ScriptingObjectPtr CreateCollision2DScriptObject(void*) override { return nullptr; }
    bool Raycast(const Vector3f& origin, const Vector3f& direction, float maxDistance, uint32_t layerMask,
                 PhysicsRaycastHit& hit) override {
        ++calls;
        last = {origin, direction, maxDistance, layerMask, -1};
        hit.collider = collider;
        return collider != nullptr;
    }

    Component* collider;
    int32_t calls = 0;
    RaycastQuery last;
};

} // namespace TestSupport
