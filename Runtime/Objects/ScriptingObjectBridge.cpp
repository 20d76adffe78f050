#include "Runtime/Objects/ScriptingObjectBridge.h"

namespace {
ScriptingObjectBridge gBridge{};
}

void SetScriptingObjectBridge(const ScriptingObjectBridge& bridge) {
    gBridge = bridge;
}

const ScriptingObjectBridge& GetScriptingObjectBridge() {
    return gBridge;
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

int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object) {
    return object != nullptr && gBridge.getInstanceID != nullptr ? gBridge.getInstanceID(object) : 0;
}

bool SendMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument) {
    return gBridge.sendMessageToScriptComponents != nullptr &&
           gBridge.sendMessageToScriptComponents(gameObject, methodName, argument);
}

ScriptingObjectPtr ScriptingBoxInt32(int32_t value) {
    return gBridge.boxInt32 != nullptr ? gBridge.boxInt32(value) : nullptr;
}

ScriptingObjectPtr ScriptingBoxFloat(float value) {
    return gBridge.boxFloat != nullptr ? gBridge.boxFloat(value) : nullptr;
}

ScriptingObjectPtr ScriptingStringNewFromUtf8(const char* bytes, size_t length) {
    return gBridge.stringNewFromUtf8 != nullptr ? gBridge.stringNewFromUtf8(bytes, length) : nullptr;
}

ScriptingObjectPtr ScriptingObjectArrayNew(size_t length) {
    return gBridge.objectArrayNew != nullptr ? gBridge.objectArrayNew(length) : nullptr;
}

void ScriptingArraySetObjectElement(ScriptingObjectPtr array, size_t index, ScriptingObjectPtr element) {
    if (array != nullptr && gBridge.arraySetObjectElement != nullptr) {
        gBridge.arraySetObjectElement(array, index, element);
    }
}

bool IsScriptingLivenessAvailable() {
    return gBridge.livenessBegin != nullptr;
}

ScriptingClassPtr ScriptingEngineObjectClass() {
    return gBridge.engineObjectClass != nullptr ? gBridge.engineObjectClass() : nullptr;
}

void* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t capacity, ScriptingLivenessReport report, void* userData,
                             ScriptingWorldCallback worldStopped, ScriptingWorldCallback worldStarted) {
    return gBridge.livenessBegin != nullptr
               ? gBridge.livenessBegin(filter, capacity, report, userData, worldStopped, worldStarted)
               : nullptr;
}

void ScriptingLivenessFromRoot(ScriptingObjectPtr root, void* state) {
    if (state != nullptr && root != nullptr && gBridge.livenessFromRoot != nullptr) {
        gBridge.livenessFromRoot(root, state);
    }
}

void ScriptingLivenessFromStatics(void* state) {
    if (state != nullptr && gBridge.livenessFromStatics != nullptr) {
        gBridge.livenessFromStatics(state);
    }
}

void ScriptingLivenessEnd(void* state) {
    if (state != nullptr && gBridge.livenessEnd != nullptr) {
        gBridge.livenessEnd(state);
    }
}

int32_t GetScriptComponentScriptInstanceID(Component& component) {
    return gBridge.scriptOfComponent != nullptr ? gBridge.scriptOfComponent(component) : 0;
}

ScriptingObjectPtr GetScriptComponentInstance(Component& component) {
    return gBridge.instanceOfComponent != nullptr ? gBridge.instanceOfComponent(component) : nullptr;
}

void GetScriptComponentCoroutineEnumerators(Component& component, dynamic_array<ScriptingObjectPtr>& out) {
    if (gBridge.coroutineEnumerators != nullptr) {
        gBridge.coroutineEnumerators(component, out);
    }
}

void NotifyScriptComponentUnload(Component& component) {
    if (gBridge.unloadComponent != nullptr) {
        gBridge.unloadComponent(component);
    }
}

void ShutdownScripting() {
    if (gBridge.shutdownScripting != nullptr) {
        gBridge.shutdownScripting();
    }
}

void ReleaseQueuedScriptCoroutines() {
    if (gBridge.releaseQueuedCoroutines != nullptr) {
        gBridge.releaseQueuedCoroutines();
    }
}

void ScriptingRaiseInvalidOperationException(const char* message) {
    if (gBridge.raiseInvalidOperation != nullptr) {
        gBridge.raiseInvalidOperation(message);
    }
}

void ScriptingSendMouseEvents(int32_t mouseUsed) {
    if (gBridge.sendMouseEvents != nullptr) {
        gBridge.sendMouseEvents(mouseUsed);
    }
}
