#pragma once

#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

namespace GameObjectBindings {

// Creates a game object (null name: "New Game Object") with a Transform and binds `self` to it.
void Internal_CreateGameObject(RododOzavud::GameObject* self, System::String* name);
RododOzavud::GameObject* Find(System::String* name);
RododOzavud::Transform* get_transform(RododOzavud::GameObject* self);
int32_t get_layer(RododOzavud::GameObject* self);
// Outside 0-31 (negatives too): reported, the layer kept.
void set_layer(RododOzavud::GameObject* self, int32_t value);
void SetActive(RododOzavud::GameObject* self, ScriptBool value);
ScriptBool get_activeSelf(RododOzavud::GameObject* self);
ScriptBool get_activeInHierarchy(RododOzavud::GameObject* self);
System::String* get_tag(RododOzavud::GameObject* self);
void set_tag(RododOzavud::GameObject* self, System::String* value);
// The options are accepted and ignored.
void SendMessage(RododOzavud::GameObject* self, System::String* methodName, System::Object* value,
                 RododOzavud::SendMessageOptions options);
RododOzavud::Component* Internal_AddComponentWithType(RododOzavud::GameObject* self, System::Type* componentType);
RododOzavud::Component* GetComponent(RododOzavud::GameObject* self, System::Type* type);
// Writes the answer into the pointer-sized slot just before slotEnd.
void GetComponentFastPath(RododOzavud::GameObject* self, System::Type* type, void* slotEnd);
RododOzavud::Component* GetComponentInChildren(RododOzavud::GameObject* self, System::Type* type,
                                               ScriptBool includeInactive);
RododOzavud::Component* GetComponentInParent(RododOzavud::GameObject* self, System::Type* type);
// A new array of the matches, or null once the list is filled.
System::Object* GetComponentsInternal(RododOzavud::GameObject* self, System::Type* type, ScriptBool typedArray,
                                      ScriptBool recursive, ScriptBool includeInactive, ScriptBool upwards,
                                      System::Object* list);

} // namespace GameObjectBindings

// The tag identifier of a script string: a null name raises System.NullReferenceException, an unknown one
// RododOzavud.DirevException.
int32_t TagIdentifierForScript(System::String* name);
// The slot just before the address the fast lookups are given.
inline System::Object*& ComponentOutSlotBefore(void* slotEnd) {
    return *(static_cast<System::Object**>(slotEnd) - 1);
}
