#pragma once

#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ScriptComponentHooks.h"
#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <set>

// Component rules, built on first use: the classes a class needs on its game object first, the classes
// it cannot live beside, and the classes of which a game object may hold several.
const std::set<int32_t>& GetRequiredComponentClasses(int32_t classID);
const std::set<int32_t>& GetConflictingComponentClasses(int32_t classID);
// The exact class, not derived ones.
bool AllowsMultipleComponents(int32_t classID);
// The first component (list order) derived from a class the class conflicts with; null when none.
Component* FindConflictingComponent(const GameObject& gameObject, int32_t classID);

// Adding components. A refusal returns null, leaves the game object unchanged and writes its message
// into `error` when one is given (replacing its content); without `error` refusals are silent.
Component* AddComponentByClassName(GameObject& gameObject, const char* className, EngineString* error = nullptr);
// Produces the missing required components first; answers the component of the class.
Component* AddComponentWithDependencies(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                                        EngineString* error = nullptr);
// One component without rule checks except the single-Transform one.
Component* ProduceComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass, Object* script,
                            EngineString* error = nullptr);
// The script wrapper of the new component, or null (with a report).
ScriptingObjectPtr AddComponentWithScriptType(GameObject& gameObject, ScriptingObjectPtr type);

// A new active game object with the named components; names that cannot be added are reported and skipped.
GameObject* CreateGameObjectWithComponents(const char* name, std::initializer_list<const char*> components);
// Hide flags are set before naming; activates only when asked.
GameObject* CreateGameObjectWithHideFlags(const char* name, bool activate, uint32_t hideFlags,
                                          std::initializer_list<const char*> components);
// Named "New Game Object" when name is null; with a Transform.
GameObject* CreateDefaultGameObject(const char* name);

// Removing and destroying. Refusals are reported and leave the object alive.
bool CanRemoveComponent(Component& component, EngineString* error = nullptr);
void DestroyObjectChecked(Object* object, bool skipDependencyCheck = false);
// The game object, its components and every descendant.
void DestroyGameObjectHierarchy(GameObject& gameObject);
// Objects no longer alive count as null.
void DeleteObjectsByInstanceID(const int32_t* instanceIDs, size_t count);
// The worker that runs destructors and frees memory of deleted objects. Without it, deletion completes
// on the calling thread.
void StartBatchDeleteThread();
void StopBatchDeleteThread();
bool IsBatchDeleteThreadRunning();
// Told the capacity and the used slots of every committed batch (tests watch batching with it).
using DeleteBatchObserver = void (*)(int32_t capacity, int32_t used);
void SetDeleteBatchObserver(DeleteBatchObserver observer);

// Queries and texts.
Component* FindMainCamera();
Component* FindComponentInParents(GameObject& gameObject, int32_t classID);
Component* FindComponentOfClassOrScript(GameObject& gameObject, int32_t classID, Object* script);
// Game-object names from the root down, joined by "/"; "" for anything else.
EngineString GetHierarchyPath(Object* object);
EngineString FormatSceneHierarchyPath(Object* object);
// "null", or "name (type)".
EngineString GetObjectDescription(Object* object);
// Raises the script errors for a null or unknown name (answering -1).
int32_t TagNameToNumberForScript(const char* name);
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);
