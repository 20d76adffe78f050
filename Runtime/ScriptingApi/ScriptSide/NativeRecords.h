#pragma once

// Script classes that own an engine record (RectOffset, Gradient, AnimationCurve) and the physics hit
// records. The records are made and freed by their internal calls; the script object only keeps the
// pointer.

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"

namespace RododOzavud {

class RectOffset final : public System::Object {
    SCRIPT_OBJECT(RectOffset, System::Object)
    SCRIPT_FINALIZABLE

public:
    void* m_Ptr = nullptr;
    // The GUI style the record belongs to; null when this object owns it.
    System::Object* m_SourceStyle = nullptr;

    // A record of its own, four zeros.
    void Construct();
    // A record that belongs to an owner: nothing is allocated, nothing freed.
    void Construct(System::Object* owner, void* record) {
        m_SourceStyle = owner;
        m_Ptr = record;
    }
    void Finalize() override;

    int32_t get_left();
    void set_left(int32_t value);
    int32_t get_right();
    void set_right(int32_t value);
    int32_t get_top();
    void set_top(int32_t value);
    int32_t get_bottom();
    void set_bottom(int32_t value);
    int32_t get_horizontal();
    int32_t get_vertical();
    Rect Add(Rect rect);
    Rect Remove(Rect rect);
    System::String* ToString() override;
};

// The smallest classes that own their engine records; the rest of their members are the animation
// scripting's.
class Gradient final : public System::Object {
    SCRIPT_OBJECT(Gradient, System::Object)
    SCRIPT_FINALIZABLE

public:
    void* m_Ptr = nullptr;

    void Construct();
    void Finalize() override;
};

class AnimationCurve final : public System::Object {
    SCRIPT_OBJECT(AnimationCurve, System::Object)
    SCRIPT_FINALIZABLE

public:
    void* m_Ptr = nullptr;

    void Construct();
    void Construct(System::ArrayOf<Keyframe>* keys);
    void Finalize() override;
};

// The collider's attached rigid body through the physics bindings' call: null for a dead collider.
Component* AttachedRigidbody(Component* collider);
Component* AttachedRigidbody2D(Component* collider);

struct RaycastHit {
    Vector3 m_Point;
    Vector3 m_Normal;
    uint32_t m_FaceID = 0;
    float m_Distance = 0.0f;
    Vector2 m_UV;
    Component* m_Collider = nullptr;

    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    float get_distance() const { return m_Distance; }
    Component* get_collider() const { return m_Collider; }
    Component* get_rigidbody() const { return AttachedRigidbody(m_Collider); }
    // The rigid body's transform, else the collider's, else null.
    Transform* get_transform() const;
};

struct RaycastHit2D {
    Vector2 m_Centroid;
    Vector2 m_Point;
    Vector2 m_Normal;
    float m_Distance = 0.0f;
    float m_Fraction = 0.0f;
    Component* m_Collider = nullptr;

    Vector2 get_point() const { return m_Point; }
    Vector2 get_normal() const { return m_Normal; }
    float get_fraction() const { return m_Fraction; }
    Component* get_collider() const { return m_Collider; }
    Component* get_rigidbody() const { return AttachedRigidbody2D(m_Collider); }
    Transform* get_transform() const;
};

void RegisterNativeRecordClasses(ScriptImage* engine);

} // namespace RododOzavud
