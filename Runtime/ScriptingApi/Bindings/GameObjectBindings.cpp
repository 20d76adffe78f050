#include "Runtime/ScriptingApi/Bindings/GameObjectBindings.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TagManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/ScriptingApi/Bindings/BindingsUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/ScriptingObjectQueries.h"

int32_t TagIdentifierForScript(System::String* name) {
    if (ScriptingStringIsNull(name)) {
        return TagNameToNumberForScript(nullptr);
    }
    return TagNameToNumberForScript(ScriptingStringToCpp(name).c_str());
}

namespace GameObjectBindings {

namespace {

GameObject& Native(RododOzavud::GameObject* self) {
    return *ScriptingObjectToNative<::GameObject>(self);
}

RododOzavud::Component* Query(RododOzavud::GameObject* self, System::Type* type, bool recursive, bool includeInactive,
                              bool upwards) {
    ComponentQuery query{&Native(self), type, nullptr, recursive, true, includeInactive, upwards, true};
    return static_cast<RododOzavud::Component*>(QueryComponents(query));
}

} // namespace

void Internal_CreateGameObject(RododOzavud::GameObject* self, System::String* name) {
    EngineString text = ScriptingStringToCpp(name);
    ::GameObject* gameObject = CreateDefaultGameObject(ScriptingStringIsNull(name) ? nullptr : text.c_str());
    BindScriptingWrapper(self, *gameObject);
}

RododOzavud::GameObject* Find(System::String* name) {
    Transform* found = FindActiveTransformByPath(ScriptingStringToCpp(name).c_str());
    return found != nullptr ? ScriptingWrapperOf<RododOzavud::GameObject>(found->GetGameObjectPtr()) : nullptr;
}

RododOzavud::Transform* get_transform(RododOzavud::GameObject* self) {
    ::GameObject& gameObject = Native(self);
    return gameObject.GetComponentCount() != 0
               ? ScriptingWrapperOf<RododOzavud::Transform>(&gameObject.GetComponentAtIndex(0))
               : nullptr;
}

int32_t get_layer(RododOzavud::GameObject* self) {
    return static_cast<int32_t>(Native(self).GetLayer());
}

void set_layer(RododOzavud::GameObject* self, int32_t value) {
    Native(self).SetLayer(static_cast<uint32_t>(value));
}

void SetActive(RododOzavud::GameObject* self, ScriptBool value) {
    Native(self).SetActive(value != kScriptFalse);
}

ScriptBool get_activeSelf(RododOzavud::GameObject* self) {
    return ToScriptBool(Native(self).IsSelfActive());
}

ScriptBool get_activeInHierarchy(RododOzavud::GameObject* self) {
    return ToScriptBool(Native(self).IsActiveInHierarchy());
}

System::String* get_tag(RododOzavud::GameObject* self) {
    ::GameObject& gameObject = Native(self);
    auto* tags = static_cast<TagManager*>(GetManagerFromTable(kTagManager));
    const char* name = tags != nullptr ? tags->NumberToTag(gameObject.GetTag()) : "";
    if (name == nullptr || name[0] == '\0') {
        RaiseDirevException("GameObject has undefined tag!");
    }
    return ScriptingStringNew(name);
}

void set_tag(RododOzavud::GameObject* self, System::String* value) {
    ::GameObject& gameObject = Native(self);
    const int32_t tag = TagIdentifierForScript(value);
    if (tag >= 0) {
        gameObject.SetTag(static_cast<uint16_t>(tag));
    }
}

void SendMessage(RododOzavud::GameObject* self, System::String* methodName, System::Object* value,
                 RododOzavud::SendMessageOptions) {
    ::GameObject& gameObject = Native(self);
    SendMessageToGameObject(gameObject, ScriptingStringToCpp(methodName).c_str(), value);
}

RododOzavud::Component* Internal_AddComponentWithType(RododOzavud::GameObject* self, System::Type* componentType) {
    return static_cast<RododOzavud::Component*>(AddComponentWithScriptType(Native(self), componentType));
}

RododOzavud::Component* GetComponent(RododOzavud::GameObject* self, System::Type* type) {
    return Query(self, type, false, true, false);
}

void GetComponentFastPath(RododOzavud::GameObject* self, System::Type* type, void* slotEnd) {
    System::Object*& slot = ComponentOutSlotBefore(slotEnd);
    ::Object* native = ScriptingWrapperNative(self);
    if (native == nullptr) {
        slot = nullptr;
        RaiseNullExceptionObject(self);
    }
    slot = ::GetComponentFastPath(*static_cast<::GameObject*>(native), type);
}

RododOzavud::Component* GetComponentInChildren(RododOzavud::GameObject* self, System::Type* type,
                                               ScriptBool includeInactive) {
    return Query(self, type, true, includeInactive != kScriptFalse, false);
}

RododOzavud::Component* GetComponentInParent(RododOzavud::GameObject* self, System::Type* type) {
    return Query(self, type, true, false, true);
}

System::Object* GetComponentsInternal(RododOzavud::GameObject* self, System::Type* type, ScriptBool typedArray,
                                      ScriptBool recursive, ScriptBool includeInactive, ScriptBool upwards,
                                      System::Object* list) {
    ComponentQuery query{&Native(self),
                         type,
                         list,
                         recursive != kScriptFalse,
                         false,
                         includeInactive != kScriptFalse,
                         upwards != kScriptFalse,
                         typedArray != kScriptFalse};
    return QueryComponents(query);
}

} // namespace GameObjectBindings
