#include "Runtime/Objects/ScriptingObjectBridge.h"

namespace {
ScriptingObjectBridge gBridge{};
}

void SetScriptingObjectBridge(const ScriptingObjectBridge& bridge) {
    gBridge = bridge;
}

ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object) {
    return gBridge.gcHandleNew != nullptr ? gBridge.gcHandleNew(object) : 0;
}

void ScriptingGCHandleFree(ScriptingGCHandle handle) {
    if (gBridge.gcHandleFree != nullptr) {
        gBridge.gcHandleFree(handle);
    }
}

void ScriptingObjectSetInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID) {
    if (gBridge.setInstanceID != nullptr) {
        gBridge.setInstanceID(wrapper, instanceID);
    }
}

void ScriptingObjectSetCachedPtr(ScriptingObjectPtr wrapper, Object* object) {
    if (gBridge.setCachedPtr != nullptr) {
        gBridge.setCachedPtr(wrapper, object);
    }
}

namespace {
ScriptingNetworkStateBridge gNetworkStateBridge{};
}

void SetScriptingNetworkStateBridge(const ScriptingNetworkStateBridge& bridge) {
    gNetworkStateBridge = bridge;
}

const ScriptingNetworkStateBridge& GetScriptingNetworkStateBridge() {
    return gNetworkStateBridge;
}
