#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/Vela/ScriptingInvocation.h"

namespace RododOzavud {

namespace {

// The all-matches queries answer an array of Component elements (or null after filling a list).
System::ArrayOf<Component*>* AsComponentArray(System::Object* value) {
    if (value == nullptr) {
        return nullptr;
    }
    auto* array = dynamic_cast<System::Array*>(value);
    ScriptClass* element = array != nullptr ? array->GetElementClass() : nullptr;
    if (element == nullptr || !element->IsSubclassOf(Component::StaticClass())) {
        ScriptRaiseInvalidCast(value->GetClass(), Component::StaticClass());
    }
    return static_cast<System::ArrayOf<Component*>*>(array);
}

} // namespace

// ---- Object

Object* Object::New() {
    auto* object = static_cast<Object*>(StaticClass()->NewObject());
    object->Construct();
    return object;
}

bool Object::CompareBaseObjects(Object* a, Object* b) {
    if (a == nullptr && b == nullptr) {
        return true;
    }
    if (a == nullptr) {
        return b->m_CachedPtr == nullptr;
    }
    if (b == nullptr) {
        return a->m_CachedPtr == nullptr;
    }
    return a->m_InstanceID == b->m_InstanceID;
}

bool Object::Equals(System::Object* other) {
    Object* engineObject =
        other != nullptr && other->GetClass()->IsSubclassOf(StaticClass()) ? static_cast<Object*>(other) : nullptr;
    return CompareBaseObjects(this, engineObject);
}

System::String* Object::ToString() {
    return SCRIPT_INTERNAL_CALL(Object, ToString)(this);
}

void Object::CheckNullArgument(Object* argument) {
    if (op_Equality(argument, nullptr)) {
        ScriptThrow<System::ArgumentException>("The Object you want to instantiate is null.");
    }
}

Object* Object::Instantiate(Object* original) {
    CheckNullArgument(original);
    return SCRIPT_INTERNAL_CALL(Object, Internal_CloneSingle)(original);
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation) {
    CheckNullArgument(original);
    Vector3f enginePosition = position.ToEngine();
    Quaternionf engineRotation = rotation.ToEngine();
    return SCRIPT_INTERNAL_CALL(Object, INTERNAL_CALL_Internal_InstantiateSingle)(original, enginePosition,
                                                                                  engineRotation);
}

void Object::Destroy(Object* object, float delay) {
    SCRIPT_INTERNAL_CALL(Object, Destroy)(object, delay);
}

void Object::DestroyObject(Object* object, float delay) {
    SCRIPT_INTERNAL_CALL(Object, DestroyObject)(object, delay);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets) {
    SCRIPT_INTERNAL_CALL(Object, DestroyImmediate)(object, ToScriptBool(allowDestroyingAssets));
}

System::Array* Object::FindObjectsOfType(System::Type* type) {
    return SCRIPT_INTERNAL_CALL(Object, FindObjectsOfType)(type);
}

System::Array* Object::FindSceneObjectsOfType(System::Type* type) {
    return SCRIPT_INTERNAL_CALL(Object, FindSceneObjectsOfType)(type);
}

System::Array* Object::FindObjectsOfTypeIncludingAssets(System::Type* type) {
    return SCRIPT_INTERNAL_CALL(Object, FindObjectsOfTypeIncludingAssets)(type);
}

Object* Object::FindObjectOfType(System::Type* type) {
    System::Array* found = FindObjectsOfType(type);
    if (System::Array::GetLength(found) == 0) {
        return nullptr;
    }
    return *static_cast<Object**>(found->GetElementAddress(0));
}

void Object::DontDestroyOnLoad(Object* target) {
    SCRIPT_INTERNAL_CALL(Object, DontDestroyOnLoad)(target);
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID) {
    return SCRIPT_INTERNAL_CALL(Object, DoesObjectWithInstanceIDExist)(instanceID) != kScriptFalse;
}

System::String* Object::get_name() {
    return SCRIPT_INTERNAL_CALL(Object, get_name)(this);
}

void Object::set_name(System::String* value) {
    SCRIPT_INTERNAL_CALL(Object, set_name)(this, value);
}

HideFlags Object::get_hideFlags() {
    return SCRIPT_INTERNAL_CALL(Object, get_hideFlags)(this);
}

void Object::set_hideFlags(HideFlags value) {
    SCRIPT_INTERNAL_CALL(Object, set_hideFlags)(this, value);
}

// ---- Component

GameObject* Component::RequireGameObject() {
    return ScriptNullCheck(get_gameObject());
}

Transform* Component::get_transform() {
    return SCRIPT_INTERNAL_CALL(Component, get_transform)(this);
}

GameObject* Component::get_gameObject() {
    return SCRIPT_INTERNAL_CALL(Component, get_gameObject)(this);
}

System::String* Component::get_tag() {
    return RequireGameObject()->get_tag();
}

void Component::set_tag(System::String* value) {
    RequireGameObject()->set_tag(value);
}

bool Component::CompareTag(System::String* tag) {
    return SCRIPT_INTERNAL_CALL(Component, CompareTag)(this, tag) != kScriptFalse;
}

Component* Component::GetComponent(System::Type* type) {
    return RequireGameObject()->GetComponent(type);
}

Component* Component::GetComponent(System::String* type) {
    return SCRIPT_INTERNAL_CALL(Component, GetComponent)(this, type);
}

Component* Component::GetComponentInChildren(System::Type* type, bool includeInactive) {
    return RequireGameObject()->GetComponentInChildren(type, includeInactive);
}

Component* Component::GetComponentInParent(System::Type* type) {
    return RequireGameObject()->GetComponentInParent(type);
}

System::ArrayOf<Component*>* Component::GetComponents(System::Type* type) {
    return RequireGameObject()->GetComponents(type);
}

void Component::GetComponents(System::Type* type, System::Collections::Generic::List<Component*>* results) {
    SCRIPT_INTERNAL_CALL(Component, GetComponentsForListInternal)(this, type, results);
}

System::ArrayOf<Component*>* Component::GetComponentsInChildren(System::Type* type, bool includeInactive) {
    return RequireGameObject()->GetComponentsInChildren(type, includeInactive);
}

System::ArrayOf<Component*>* Component::GetComponentsInParent(System::Type* type, bool includeInactive) {
    return RequireGameObject()->GetComponentsInParent(type, includeInactive);
}

void Component::SendMessageUpwards(System::String* methodName, System::Object* value, SendMessageOptions options) {
    SCRIPT_INTERNAL_CALL(Component, SendMessageUpwards)(this, methodName, value, options);
}

void Component::SendMessageUpwards(System::String* methodName, SendMessageOptions options) {
    SendMessageUpwards(methodName, nullptr, options);
}

void Component::SendMessage(System::String* methodName, System::Object* value, SendMessageOptions options) {
    SCRIPT_INTERNAL_CALL(Component, SendMessage)(this, methodName, value, options);
}

void Component::SendMessage(System::String* methodName, SendMessageOptions options) {
    SendMessage(methodName, nullptr, options);
}

void Component::BroadcastMessage(System::String* methodName, System::Object* parameter, SendMessageOptions options) {
    SCRIPT_INTERNAL_CALL(Component, BroadcastMessage)(this, methodName, parameter, options);
}

void Component::BroadcastMessage(System::String* methodName, SendMessageOptions options) {
    BroadcastMessage(methodName, nullptr, options);
}

// ---- GameObject

void GameObject::Construct() {
    Object::Construct();
    SCRIPT_INTERNAL_CALL(GameObject, Internal_CreateGameObject)(this, nullptr);
}

GameObject* GameObject::New() {
    auto* gameObject = static_cast<GameObject*>(StaticClass()->NewObject());
    gameObject->Construct();
    return gameObject;
}

GameObject* GameObject::Find(System::String* name) {
    return SCRIPT_INTERNAL_CALL(GameObject, Find)(name);
}

Transform* GameObject::get_transform() {
    return SCRIPT_INTERNAL_CALL(GameObject, get_transform)(this);
}

int32_t GameObject::get_layer() {
    return SCRIPT_INTERNAL_CALL(GameObject, get_layer)(this);
}

void GameObject::set_layer(int32_t value) {
    SCRIPT_INTERNAL_CALL(GameObject, set_layer)(this, value);
}

void GameObject::SetActive(bool value) {
    SCRIPT_INTERNAL_CALL(GameObject, SetActive)(this, ToScriptBool(value));
}

bool GameObject::get_activeSelf() {
    return SCRIPT_INTERNAL_CALL(GameObject, get_activeSelf)(this) != kScriptFalse;
}

bool GameObject::get_activeInHierarchy() {
    return SCRIPT_INTERNAL_CALL(GameObject, get_activeInHierarchy)(this) != kScriptFalse;
}

System::String* GameObject::get_tag() {
    return SCRIPT_INTERNAL_CALL(GameObject, get_tag)(this);
}

void GameObject::set_tag(System::String* value) {
    SCRIPT_INTERNAL_CALL(GameObject, set_tag)(this, value);
}

Component* GameObject::AddComponent(System::Type* componentType) {
    return SCRIPT_INTERNAL_CALL(GameObject, Internal_AddComponentWithType)(this, componentType);
}

Component* GameObject::GetComponent(System::Type* type) {
    return SCRIPT_INTERNAL_CALL(GameObject, GetComponent)(this, type);
}

Component* GameObject::GetComponentInChildren(System::Type* type, bool includeInactive) {
    return SCRIPT_INTERNAL_CALL(GameObject, GetComponentInChildren)(this, type, ToScriptBool(includeInactive));
}

Component* GameObject::GetComponentInParent(System::Type* type) {
    return SCRIPT_INTERNAL_CALL(GameObject, GetComponentInParent)(this, type);
}

System::ArrayOf<Component*>* GameObject::GetComponents(System::Type* type) {
    return AsComponentArray(SCRIPT_INTERNAL_CALL(GameObject, GetComponentsInternal)(
        this, type, kScriptFalse, kScriptFalse, kScriptTrue, kScriptFalse, nullptr));
}

System::ArrayOf<Component*>* GameObject::GetComponentsInChildren(System::Type* type, bool includeInactive) {
    return AsComponentArray(SCRIPT_INTERNAL_CALL(GameObject, GetComponentsInternal)(
        this, type, kScriptFalse, kScriptTrue, ToScriptBool(includeInactive), kScriptFalse, nullptr));
}

System::ArrayOf<Component*>* GameObject::GetComponentsInParent(System::Type* type, bool includeInactive) {
    return AsComponentArray(SCRIPT_INTERNAL_CALL(GameObject, GetComponentsInternal)(
        this, type, kScriptFalse, kScriptTrue, ToScriptBool(includeInactive), kScriptTrue, nullptr));
}

void GameObject::SendMessage(System::String* methodName, System::Object* value, SendMessageOptions options) {
    SCRIPT_INTERNAL_CALL(GameObject, SendMessage)(this, methodName, value, options);
}

// ---- ControllerColliderHit

Component* ControllerColliderHit::get_rigidbody() {
    // The physics bindings register the collider's call; until then the slot raises the missing-method error.
    static ScriptInternalCall s_AttachedRigidbody("RododOzavud.Collider::get_attachedRigidbody()");
    return s_AttachedRigidbody.Get<Component* (*)(Component*)>()(ScriptNullCheck(m_Collider));
}

GameObject* ControllerColliderHit::get_gameObject() {
    return ScriptNullCheck(m_Collider)->get_gameObject();
}

Transform* ControllerColliderHit::get_transform() {
    return ScriptNullCheck(m_Collider)->get_transform();
}

} // namespace RododOzavud
