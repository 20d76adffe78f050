#pragma once

#include "Runtime/Objects/Object.h"

// The script-runtime calls of the object model, one engine function each. The scripting glue installs
// the runtime's forms; without them no wrapper exists and the calls do nothing.
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
void ScriptingObjectSetInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID);
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr wrapper, Object* object);

struct ScriptingObjectBridge {
    ScriptingGCHandle (*gcHandleNew)(ScriptingObjectPtr object);
    void (*gcHandleFree)(ScriptingGCHandle handle);
    void (*setInstanceID)(ScriptingObjectPtr wrapper, int32_t instanceID);
    void (*setCachedPtr)(ScriptingObjectPtr wrapper, Object* object);
};

// Any member may be null. The bridge is copied.
void SetScriptingObjectBridge(const ScriptingObjectBridge& bridge);

class Component;

// A script-side method; opaque to the engine.
using ScriptingMethodPtr = void*;

// The script runtime's part of network view state: a script component's "OnSerializeNetworkView"
// called with a script-side BitStream over the state packer. The scripting glue installs it; without
// it no script is called. Any member may be null. Main thread.
struct ScriptingNetworkStateBridge {
    // The script instance of a script component, null when it has none.
    ScriptingObjectPtr (*scriptInstance)(Component& behaviour);
    // The script's cached "OnSerializeNetworkView"; null when it has none or its parameters differ.
    ScriptingMethodPtr (*serializeNetworkViewMethod)(Component& behaviour);
    // A script-side BitStream made without running its constructor; null when the runtime throws.
    ScriptingObjectPtr (*newBitStream)();
    // Sets the BitStream's native field: the state packer its native functions use, or null.
    void (*setBitStreamPacker)(ScriptingObjectPtr bitStream, void* packer);
    // Calls method on target with the BitStream and the address of a NetworkMessageInfo, exception
    // logging on: a script exception is caught and logged without object context.
    void (*invokeSerializeNetworkView)(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                       ScriptingObjectPtr bitStream, void* messageInfo);
};

// The bridge is copied.
void SetScriptingNetworkStateBridge(const ScriptingNetworkStateBridge& bridge);
const ScriptingNetworkStateBridge& GetScriptingNetworkStateBridge();
