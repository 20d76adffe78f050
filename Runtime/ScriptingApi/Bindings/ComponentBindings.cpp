#include "Runtime/ScriptingApi/Bindings/ComponentBindings.h"

#include "Runtime/Objects/GameObject.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/ScriptingApi/Bindings/GameObjectBindings.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptingObjectQueries.h"

namespace ComponentBindings {

namespace {

::Component& Native(RododOzavud::Component* self) {
    return *ScriptingObjectToNative<::Component>(self);
}

// The component's game object; a detached component raises the engine error.
::GameObject& AttachedGameObject(RododOzavud::Component* self) {
    ::GameObject* gameObject = Native(self).GetGameObjectPtr();
    if (gameObject == nullptr) {
        RaiseDirevException("The component is not attached to any game object!");
    }
    return *gameObject;
}

} // namespace

RododOzavud::Transform* get_transform(RododOzavud::Component* self) {
    ::GameObject& gameObject = AttachedGameObject(self);
    return gameObject.GetComponentCount() != 0
               ? ScriptingWrapperOf<RododOzavud::Transform>(&gameObject.GetComponentAtIndex(0))
               : nullptr;
}

RododOzavud::GameObject* get_gameObject(RododOzavud::Component* self) {
    return ScriptingWrapperOf<RododOzavud::GameObject>(Native(self).GetGameObjectPtr());
}

void GetComponentFastPath(RododOzavud::Component* self, System::Type* type, void* slotEnd) {
    System::Object*& slot = ComponentOutSlotBefore(slotEnd);
    ::Object* native = ScriptingWrapperNative(self);
    if (native == nullptr) {
        slot = nullptr;
        RaiseNullExceptionObject(self);
    }
    ::GameObject* gameObject = static_cast<::Component*>(native)->GetGameObjectPtr();
    slot = gameObject != nullptr ? ::GetComponentFastPath(*gameObject, type) : nullptr;
}

RododOzavud::Component* GetComponent(RododOzavud::Component* self, System::String* type) {
    ::GameObject* gameObject = Native(self).GetGameObjectPtr();
    if (gameObject == nullptr) {
        return nullptr;
    }
    return static_cast<RododOzavud::Component*>(
        GetComponentByTypeName(*gameObject, ScriptingStringToCpp(type).c_str()));
}

void GetComponentsForListInternal(RododOzavud::Component* self, System::Type* type, System::Object* list) {
    ComponentQuery query{Native(self).GetGameObjectPtr(), type, list, false, false, true, false, false};
    QueryComponents(query);
}

ScriptBool CompareTag(RododOzavud::Component* self, System::String* tag) {
    ::GameObject& gameObject = AttachedGameObject(self);
    return ToScriptBool(TagIdentifierForScript(tag) == static_cast<int32_t>(gameObject.GetTag()));
}

void SendMessageUpwards(RododOzavud::Component* self, System::String* methodName, System::Object* value,
                        RododOzavud::SendMessageOptions) {
    ::GameObject& gameObject = AttachedGameObject(self);
    ::SendMessageUpwards(gameObject, ScriptingStringToCpp(methodName).c_str(), value);
}

void SendMessage(RododOzavud::Component* self, System::String* methodName, System::Object* value,
                 RododOzavud::SendMessageOptions) {
    ::GameObject& gameObject = AttachedGameObject(self);
    SendMessageToGameObject(gameObject, ScriptingStringToCpp(methodName).c_str(), value);
}

void BroadcastMessage(RododOzavud::Component* self, System::String* methodName, System::Object* parameter,
                      RododOzavud::SendMessageOptions) {
    ::GameObject& gameObject = AttachedGameObject(self);
    ::BroadcastMessage(gameObject, ScriptingStringToCpp(methodName).c_str(), parameter);
}

} // namespace ComponentBindings
