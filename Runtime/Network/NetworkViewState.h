#pragma once

#include "Runtime/Network/NetworkStatePacker.h"
#include "Runtime/Network/NetworkTypes.h"

class Behaviour;
class Component;
class Transform;

// The state of a network view's observed component, packed into or unpacked from a state packer. The
// layouts (items in order, no count or tag on the wire):
//   Transform: local position (1e-5), local rotation (1e-4), local scale (1e-5);
//   Animation: per state, in the component's order: enabled, weight (0.01), time (0.01);
//   Rigidbody: position (1e-5), rotation (1e-4), velocity (1e-5), angular velocity (1e-5);
//   script: whatever its "OnSerializeNetworkView" packs through its BitStream.
// The writing operations answer whether the state differs from the previous one (the packer's changed
// flag); in reading mode the answer means nothing. Main thread.
//
// The sender of an update is not checked here: the networking manager must drop updates from peers
// that do not own the view.

// Writes the Transform state.
bool PackTransformState(Transform& transform, NetworkStatePacker& packer);
// Reads the Transform state and applies it; an equal pose changes nothing and announces nothing.
void UnpackTransformState(Transform& transform, NetworkStatePacker& packer);

// Packs the legacy Animation component's states through the registered animation-state provider;
// false with nothing packed when none is registered.
bool SerializeAnimationState(Component& animation, NetworkStatePacker& packer);

// Packs the rigidbody component the physics module answers for.
bool SerializeRigidbodyState(Component& rigidbody, NetworkStatePacker& packer);

// Calls the script's "OnSerializeNetworkView" (BitStream, message info) when the behaviour's game
// object is active in the hierarchy, it has a script instance and the script has the method. The
// BitStream holds the packer only during the call. info is the caller's for the duration of the call.
bool SerializeScriptState(Behaviour& behaviour, NetworkStatePacker& packer, NetworkMessageInfo& info);
