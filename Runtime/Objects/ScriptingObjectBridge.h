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
