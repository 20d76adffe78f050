#pragma once

#include "Runtime/Objects/Object.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Component;
class GameObject;

// A script-side class and method; opaque to the engine.
using ScriptingClassPtr = void*;
using ScriptingMethodPtr = void*;
// Receives reachable script objects of the liveness calculation's class, in batches.
using ScriptingLivenessReport = void (*)(ScriptingObjectPtr* objects, int32_t count, void* userData);
// Called when the calculation stops and restarts the script world.
using ScriptingWorldCallback = void (*)();

// The script-runtime calls of the object model, one engine function each. The scripting glue installs
// the runtime's forms; without them no wrapper exists and the calls do nothing (or answer null, 0, false).
ScriptingGCHandle ScriptingGCHandleNew(ScriptingObjectPtr object);
void ScriptingGCHandleFree(ScriptingGCHandle handle);
void ScriptingObjectSetInstanceID(ScriptingObjectPtr wrapper, int32_t instanceID);
void ScriptingObjectSetCachedPtr(ScriptingObjectPtr wrapper, Object* object);
// 0 for null and for objects that are not engine-object wrappers.
int32_t ScriptingObjectGetInstanceID(ScriptingObjectPtr object);

// Messages to script components: when the game object is active and has components, invokes the method
// on every script component with a script instance whose class has it (stopping when a call destroyed
// the game object). True when any component had the method; false without the glue.
bool SendMessageToScriptComponents(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);

// Boxing and script strings and arrays; null without the glue or when the runtime throws.
ScriptingObjectPtr ScriptingBoxInt32(int32_t value);
ScriptingObjectPtr ScriptingBoxFloat(float value);
ScriptingObjectPtr ScriptingStringNewFromUtf8(const char* bytes, size_t length);
// An array of `length` object references, all null.
ScriptingObjectPtr ScriptingObjectArrayNew(size_t length);
// index < the array's length.
void ScriptingArraySetObjectElement(ScriptingObjectPtr array, size_t index, ScriptingObjectPtr element);

// The liveness calculation over the script heap. Begin answers null without the glue; the other calls
// accept null and do nothing then.
bool IsScriptingLivenessAvailable();
// The script-side class of engine objects (the wrappers the calculation reports).
ScriptingClassPtr ScriptingEngineObjectClass();
void* ScriptingLivenessBegin(ScriptingClassPtr filter, int32_t capacity, ScriptingLivenessReport report, void* userData,
                             ScriptingWorldCallback worldStopped, ScriptingWorldCallback worldStarted);
void ScriptingLivenessFromRoot(ScriptingObjectPtr root, void* state);
void ScriptingLivenessFromStatics(void* state);
// Reports what is left and frees the state.
void ScriptingLivenessEnd(void* state);

// Script components (class 114). Without the glue: no script, no instance, no coroutines.
// Instance identifier of the component's script asset; 0 when none.
int32_t GetScriptComponentScriptInstanceID(Component& component);
ScriptingObjectPtr GetScriptComponentInstance(Component& component);
// Appends the enumerator of each running coroutine.
void GetScriptComponentCoroutineEnumerators(Component& component, dynamic_array<ScriptingObjectPtr>& out);
// Run before an unreferenced script component is deleted.
void NotifyScriptComponentUnload(Component& component);

struct ScriptingObjectBridge {
    ScriptingGCHandle (*gcHandleNew)(ScriptingObjectPtr object);
    void (*gcHandleFree)(ScriptingGCHandle handle);
    void (*setInstanceID)(ScriptingObjectPtr wrapper, int32_t instanceID);
    void (*setCachedPtr)(ScriptingObjectPtr wrapper, Object* object);
    int32_t (*getInstanceID)(ScriptingObjectPtr object);

    bool (*sendMessageToScriptComponents)(GameObject& gameObject, const char* methodName, ScriptingObjectPtr argument);
    ScriptingObjectPtr (*boxInt32)(int32_t value);
    ScriptingObjectPtr (*boxFloat)(float value);
    ScriptingObjectPtr (*stringNewFromUtf8)(const char* bytes, size_t length);
    ScriptingObjectPtr (*objectArrayNew)(size_t length);
    void (*arraySetObjectElement)(ScriptingObjectPtr array, size_t index, ScriptingObjectPtr element);

    ScriptingClassPtr (*engineObjectClass)();
    void* (*livenessBegin)(ScriptingClassPtr filter, int32_t capacity, ScriptingLivenessReport report, void* userData,
                           ScriptingWorldCallback worldStopped, ScriptingWorldCallback worldStarted);
    void (*livenessFromRoot)(ScriptingObjectPtr root, void* state);
    void (*livenessFromStatics)(void* state);
    void (*livenessEnd)(void* state);

    int32_t (*scriptOfComponent)(Component& component);
    ScriptingObjectPtr (*instanceOfComponent)(Component& component);
    void (*coroutineEnumerators)(Component& component, dynamic_array<ScriptingObjectPtr>& out);
    void (*unloadComponent)(Component& component);

    // Network view state: a script component's "OnSerializeNetworkView" called with a script-side
    // BitStream over the state packer (main thread).
    // The script's cached method; null when it has none or its parameters differ.
    ScriptingMethodPtr (*serializeNetworkViewMethod)(Component& behaviour);
    // A script-side BitStream made without running its constructor; null when the runtime throws.
    ScriptingObjectPtr (*newBitStream)();
    // Sets the BitStream's native field: the state packer its native functions use, or null.
    void (*setBitStreamPacker)(ScriptingObjectPtr bitStream, void* packer);
    // Calls method on target with the BitStream and the address of a NetworkMessageInfo, exception
    // logging on: a script exception is caught and logged without object context.
    void (*invokeSerializeNetworkView)(ScriptingMethodPtr method, ScriptingObjectPtr target,
                                       ScriptingObjectPtr bitStream, void* messageInfo);

    // Player: the script runtime's shutdown, and the mouse-event dispatch of the frame.
    void (*shutdownScripting)();
    void (*sendMouseEvents)(int32_t mouseUsed);
    // Player, once per frame: releases the coroutine records that script-side finalisers handed over.
    void (*releaseQueuedCoroutines)();
    // Raises the managed "InvalidOperationException" of namespace "System"; does not return.
    void (*raiseInvalidOperation)(const char* message);
};

// The player's script calls: shut the script runtime down; invoke "DoSendMouseEvents" of the script
// class "SendMouseEvents" with the argument. Nothing without the glue.
void ShutdownScripting();
void ScriptingSendMouseEvents(int32_t mouseUsed);
// Main thread, once per frame: the releases the script runtime's finaliser thread queued. Nothing
// without the glue.
void ReleaseQueuedScriptCoroutines();

// Raises the managed "InvalidOperationException" (namespace "System") with the message into the calling
// script code; returns only without the glue (the caller then reports the refusal itself).
void ScriptingRaiseInvalidOperationException(const char* message);

// Any member may be null. The bridge is copied.
void SetScriptingObjectBridge(const ScriptingObjectBridge& bridge);
const ScriptingObjectBridge& GetScriptingObjectBridge();
