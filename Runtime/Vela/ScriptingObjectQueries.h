#pragma once

// The engine side of the script-facing object creation, component and object queries and object
// destruction. Main thread; failures are logged and give null, except a component query without a type,
// which raises into the calling script.

#include <cstdint>

class GameObject;
class Object;
namespace System {
class Object;
class Array;
class Type;
} // namespace System

// Script asset instances: a new script component without game object, under a run-time identifier,
// answered as its script instance (null when none could be made).
System::Object* CreateScriptableObjectFromType(System::Type* type, bool awake);
System::Object* CreateScriptableObjectByName(const char* className);
// From the script-side constructor: an instance made with `new` gets its native object (with a warning).
void OnScriptableObjectConstructed(System::Object* instance);

// Kinds of a requested type.
enum ComponentTypeKind : int32_t {
    kComponentTypeEngineClass = 0,
    kComponentTypeScriptClass = 2,
    kComponentTypeInterface = 3,
};

// One component search.
struct ComponentQuery {
    GameObject* gameObject;
    System::Type* requestedType;
    System::Object* resultList; // the core library's List<T>, or null
    bool recursive;
    bool single;
    bool includeInactive;
    bool searchParents;
    bool typedArray; // the result array's element class is the requested class, else Component
};

// The engine class identifier (when kind 0) goes to classID.
ComponentTypeKind ClassifyComponentType(System::Type* type, int32_t& classID);
// A wrapper (single), a new script array, or null after filling the result list. A null requested type
// raises System.ArgumentException.
System::Object* QueryComponents(const ComponentQuery& query);
System::Object* GetComponentFastPath(GameObject& gameObject, System::Type* type);
System::Object* GetComponentByTypeName(GameObject& gameObject, const char* name);
// Mode 0 includes assets, 1 only scene objects active in the hierarchy (and script asset instances),
// 2 everything, hidden objects included.
System::Array* FindAllObjectsOfType(System::Type* type, int32_t mode);

// Object.Destroy: a delay of 0 or less disables behaviours at once; the object goes at the queued call.
void DestroyObjectDelayed(int32_t instanceID, float delay);
void DestroyObjectImmediate(Object* object);
void UnloadAssetObject(Object* object);
