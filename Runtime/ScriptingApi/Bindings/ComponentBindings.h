#pragma once

#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

namespace ComponentBindings {

// Without a game object: RododOzavud.DirevException "The component is not attached to any game object!".
RododOzavud::Transform* get_transform(RododOzavud::Component* self);
RododOzavud::GameObject* get_gameObject(RododOzavud::Component* self);
void GetComponentFastPath(RododOzavud::Component* self, System::Type* type, void* slotEnd);
RododOzavud::Component* GetComponent(RododOzavud::Component* self, System::String* type);
void GetComponentsForListInternal(RododOzavud::Component* self, System::Type* type, System::Object* list);
ScriptBool CompareTag(RododOzavud::Component* self, System::String* tag);
void SendMessageUpwards(RododOzavud::Component* self, System::String* methodName, System::Object* value,
                        RododOzavud::SendMessageOptions options);
void SendMessage(RododOzavud::Component* self, System::String* methodName, System::Object* value,
                 RododOzavud::SendMessageOptions options);
void BroadcastMessage(RododOzavud::Component* self, System::String* methodName, System::Object* parameter,
                      RododOzavud::SendMessageOptions options);

} // namespace ComponentBindings
