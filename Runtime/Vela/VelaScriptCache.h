#pragma once

// One shared, reference-counted record per script class: its kind and the methods the engine calls on
// it, looked up once by name with their parameters checked.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Runtime/Utilities/EngineString.h"

#include <atomic>
#include <cstdint>
#include <vector>

class Object;

// Script kinds: usable ones are 0 (derived from VelaBehaviour), 1 (from ScriptableObject) and 2.
enum : int32_t {
    kScriptKindBehaviour = 0,
    kScriptKindScriptableObject = 1,
    kScriptKindOtherValid = 2,
    kScriptKindNotInitialized = -1,
    kScriptKindNotDerived = -2,
    kScriptKindDoesNotExist = -3,
    kScriptKindAbstract = -4,
    kScriptKindInterface = -5,
    kScriptKindGeneric = -6,
    kScriptKindMissing = -7,
};
inline bool IsValidScriptKind(int32_t kind) {
    return kind == 0 || kind == 1 || kind == 2;
}

// Named method slots; engine message i has slot kScriptMessageSlotBase + i.
enum ScriptMethodSlot : int32_t {
    kSlotUpdate = 0,
    kSlotLateUpdate = 1,
    kSlotFixedUpdate = 2,
    kSlotAwake = 3,
    kSlotStart = 4,
    kSlotMain = 5,
    kSlotOnRenderObject = 6,
    kSlotOnEnable = 7,
    kSlotOnDisable = 8,
    kSlotOnDisableInternal = 9,
    kSlotCoroutineStart = 10,
    kSlotCoroutineMain = 11,
    kSlotOnRenderImage = 12,
    kSlotOnDrawGizmos = 13,
    kSlotOnGUI = 14,
    kSlotOnValidate = 15,
    kSlotOnSerializeNetworkView = 16,
    kSlotOnNetworkInstantiate = 17,
    kSlotOnDestroy = 18,
    kSlotOnAudioFilterRead = 19,
    kSlotOnDidApplyAnimationProperties = 20,
    kSlotFirstAnimation = 21,
    kNamedScriptMethodSlotCount = 28,
    kScriptMessageSlotBase = 28,
};

// A parameter checker of a named slot: the method when it is kept, null when the slot stays empty;
// it logs its own errors.
using ScriptMethodChecker = ScriptMethod* (*)(ScriptMethod* method, ScriptClass* klass, Object* behaviour);
// Sets a named slot's method name and checker (the animation module's slots 21-27, before any cache
// is built).
void RegisterScriptMessageSlot(int32_t slot, ScriptMethodChecker checker, const char* name);
// Receives every instance method marked RPC when a cache is built.
using RPCMethodCallback = void (*)(const char* methodName, ScriptMethod* method);
void SetRPCMethodCallback(RPCMethodCallback callback);

// Frees a class's serialization command table with its cache.
using SerializationCommandTableRelease = void (*)(void* table);
void SetSerializationCommandTableRelease(SerializationCommandTableRelease release);

struct VelaScriptCache {
    std::atomic<int32_t> refCount{1}; // 1 for the scripting manager's map
    ScriptClass* scriptClass = nullptr;
    std::vector<ScriptMethod*> methods;
    int32_t scriptKind = kScriptKindNotInitialized;
    uint32_t keyHash = 0;
    bool isStateMachineBehaviour = false;
    bool sharedBetweenAnimators = false;
    void* serializationCommands = nullptr;

    ScriptMethod* GetMethod(int32_t slot) const {
        return slot >= 0 && static_cast<size_t>(slot) < methods.size() ? methods[static_cast<size_t>(slot)] : nullptr;
    }

    // A new cache for the class (null: the script is missing), built for the behaviour (may be null).
    static VelaScriptCache* Build(const char* keyText, ScriptClass* klass, Object* behaviour);
    // Adds a reference; enters the cache in the manager's map when it has no entry for its hash.
    static void AddRef(VelaScriptCache* cache);
    // Drops a reference; the map's entry goes when it holds the last one, the cache at zero.
    static void Release(VelaScriptCache* cache);
};

// "Assembly:Namespace:Outer+Inner"; "ClassNotFound" for null.
EngineString GetScriptClassKeyText(const ScriptClass* klass);
uint32_t GetScriptClassKeyHash(std::string_view keyText);
// The live cache of the class, else a new one. The caller adds its own reference.
VelaScriptCache* GetOrCreateScriptCache(ScriptClass* klass, Object* behaviour);

// Text for an unusable kind; empty for the others. "Unknown" stands for an empty class name.
EngineString GetScriptKindErrorText(int32_t kind, const char* fullClassName);

// Whether each parameter's class is System.Object or the expected class is it or derives from it; with
// the wrong count or types the method is refused with an error. Forms for one to four classes.
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* const* expected, int count,
                                 Object* behaviour);
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, Object* behaviour);
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, ScriptClass* e2,
                                 Object* behaviour);
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, ScriptClass* e2,
                                 ScriptClass* e3, Object* behaviour);
bool CheckScriptMethodParameters(ScriptMethod* method, ScriptClass* klass, ScriptClass* e1, ScriptClass* e2,
                                 ScriptClass* e3, ScriptClass* e4, Object* behaviour);

// Log location of the cache's errors.
constexpr const char* kScriptCacheLogLocation = "Runtime/Vela/VelaScriptCache";
