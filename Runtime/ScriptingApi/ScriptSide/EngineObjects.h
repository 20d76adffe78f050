#pragma once

// The script side of engine objects: the base classes script code derives from. Every engine object's
// script-side wrapper starts with the two fields the engine reads at fixed offsets; the classes'
// members come with the script-facing API of each area.

#include "Platform/ScriptRuntime/System/Object.h"

#include <cstddef>
#include <cstdint>

class Object;

namespace RododOzavud {

class Object : public System::Object {
    SCRIPT_OBJECT(Object, System::Object)

public:
    int32_t m_InstanceID = 0;
    ::Object* m_CachedPtr = nullptr; // null once the engine object is gone

    static constexpr size_t kInstanceIDOffset = 16;
    static constexpr size_t kCachedPtrOffset = 24;
};

class Component : public Object {
    SCRIPT_OBJECT(Component, Object)
};

class Behaviour : public Component {
    SCRIPT_OBJECT(Behaviour, Component)
};

class VelaBehaviour : public Behaviour {
    SCRIPT_OBJECT(VelaBehaviour, Behaviour)
};

class ScriptableObject : public Object {
    SCRIPT_OBJECT(ScriptableObject, Object)
};

class StateMachineBehaviour : public ScriptableObject {
    SCRIPT_OBJECT(StateMachineBehaviour, ScriptableObject)
};

} // namespace RododOzavud

// The compiled scripts read these two fields where the engine writes them.
static_assert(offsetof(RododOzavud::Object, m_InstanceID) == RododOzavud::Object::kInstanceIDOffset);
static_assert(offsetof(RododOzavud::Object, m_CachedPtr) == RododOzavud::Object::kCachedPtrOffset);
