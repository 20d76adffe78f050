#pragma once

// The script side of engine objects: the base classes script code derives from. Every engine object's
// script-side wrapper starts with the two fields the engine reads at fixed offsets.
//
// Null semantics: a wrapper whose engine object is gone is a non-null pointer that must compare equal to
// null, so script-side code tests engine objects with Object::op_Equality, op_Inequality and op_Implicit,
// never with `== nullptr`.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include <cstddef>
#include <cstdint>

class Object;

namespace System::Collections {
class IEnumerator;
}
namespace System::Collections::Generic {
template <class T>
class List;
}

namespace RododOzavud {

class Component;
class Coroutine;
class GameObject;
class Transform;

// Bits 14-19 of the engine object's flag word, seen as 0-63.
enum HideFlags : int32_t {
    kHideFlagsNone = 0,
    kHideFlagsHideInHierarchy = 1,
    kHideFlagsHideInInspector = 2,
    kHideFlagsDontSaveInEditor = 4,
    kHideFlagsNotEditable = 8,
    kHideFlagsDontSaveInBuild = 16,
    kHideFlagsDontUnloadUnusedAsset = 32,
    kHideFlagsDontSave = 52,
    kHideFlagsHideAndDontSave = 61,
};

// Accepted by the message senders and ignored: a message without receiver is never reported.
enum SendMessageOptions : int32_t {
    kSendMessageRequireReceiver = 0,
    kSendMessageDontRequireReceiver = 1,
};

class Object : public System::Object {
    SCRIPT_OBJECT(Object, System::Object)

public:
    int32_t m_InstanceID = 0;
    ::Object* m_CachedPtr = nullptr; // null once the engine object is gone

    static constexpr size_t kInstanceIDOffset = 16;
    static constexpr size_t kCachedPtrOffset = 24;

    // The script constructor: the root class's, which sets nothing; the glue binds the fields later.
    void Construct() {}
    static Object* New();

    int32_t GetInstanceID() const { return m_InstanceID; }
    int32_t GetHashCode() override { return m_InstanceID; }
    // Another engine object: the comparison below; anything else, null included, as null.
    bool Equals(System::Object* other) override;
    System::String* ToString() override;

    // Both null: equal; both non-null: same instance identifier; one null: equal when the other is dead.
    static bool CompareBaseObjects(Object* a, Object* b);
    static bool op_Equality(Object* a, Object* b) { return CompareBaseObjects(a, b); }
    static bool op_Inequality(Object* a, Object* b) { return !CompareBaseObjects(a, b); }
    // Non-null and alive.
    static bool op_Implicit(Object* object) { return object != nullptr && object->m_CachedPtr != nullptr; }

    static Object* Instantiate(Object* original);
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    static void Destroy(Object* object, float delay = 0.0f);
    static void DestroyObject(Object* object, float delay = 0.0f);
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets = false);
    static System::Array* FindObjectsOfType(System::Type* type);
    static System::Array* FindSceneObjectsOfType(System::Type* type);
    static System::Array* FindObjectsOfTypeIncludingAssets(System::Type* type);
    // The first found object, or null (also when the search refuses the type).
    static Object* FindObjectOfType(System::Type* type);
    static void DontDestroyOnLoad(Object* target);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);

    System::String* get_name();
    void set_name(System::String* value);
    HideFlags get_hideFlags();
    void set_hideFlags(HideFlags value);

    template <class T>
    static T* Instantiate(T* original);
    template <class T>
    static T* FindObjectOfType();

protected:
    // The argument error of Instantiate for a null source, raised before any internal call.
    static void CheckNullArgument(Object* argument);
};

// The finaliser of a class that owns a native block or an engine reference: `release` (its internal call),
// then the base finaliser, which runs even when the release fails; the release's error is raised again
// afterwards, for the runtime's finaliser thread to report.
template <class Release>
void FinalizeAfterRelease(System::Object* self, Release release) {
    System::Exception* raised = nullptr;
    try {
        release();
    } catch (const ScriptException& error) {
        raised = error.GetException();
    }
    self->System::Object::Finalize();
    if (raised != nullptr) {
        ScriptRaise(raised);
    }
}

// The text helper of the value types' ToString: the runtime's composite formatting over the arguments.
inline System::String* FormatScriptText(System::String* format, System::ArrayOf<System::Object*>* args) {
    return System::String::Format(format, args);
}

// typeof(T) of the typed front ends: the class keeps its type object alive through a strong handle, so
// its address can be kept; asking the class each time would take the metadata lock.
template <class T>
System::Type* TypeObjectOf() {
    static System::Type* const type = T::StaticClass()->GetTypeObject();
    return type;
}

// The typed front ends' conversions.
// cast: null stays null, a T (or derived) passes, anything else raises the runtime's cast error.
template <class T>
T* ScriptCast(System::Object* value) {
    if (value == nullptr) {
        return nullptr;
    }
    if (!value->GetClass()->IsSubclassOf(T::StaticClass())) {
        ScriptRaiseInvalidCast(value->GetClass(), T::StaticClass());
    }
    return static_cast<T*>(value);
}
// as T: a T (or derived) passes, anything else gives null.
template <class T>
T* ScriptAs(System::Object* value) {
    return value != nullptr && value->GetClass()->IsSubclassOf(T::StaticClass()) ? static_cast<T*>(value) : nullptr;
}

template <class T>
T* Object::Instantiate(T* original) {
    CheckNullArgument(original);
    return ScriptCast<T>(SCRIPT_INTERNAL_CALL(Object, Internal_CloneSingle)(original));
}

template <class T>
T* Object::FindObjectOfType() {
    return ScriptCast<T>(FindObjectOfType(TypeObjectOf<T>()));
}

// The fast component lookups write their answer one pointer before the address they are given.
struct ComponentOutSlot {
    System::Object* result = nullptr;
    void* end = nullptr;
};

class Component : public Object {
    SCRIPT_OBJECT(Component, Object)

public:
    Transform* get_transform();
    GameObject* get_gameObject();
    System::String* get_tag();
    void set_tag(System::String* value);
    bool CompareTag(System::String* tag);

    Component* GetComponent(System::Type* type);
    Component* GetComponent(System::String* type);
    Component* GetComponentInChildren(System::Type* type, bool includeInactive = false);
    Component* GetComponentInParent(System::Type* type);
    System::ArrayOf<Component*>* GetComponents(System::Type* type);
    void GetComponents(System::Type* type, System::Collections::Generic::List<Component*>* results);
    System::ArrayOf<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive = false);
    System::ArrayOf<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive = false);

    void SendMessageUpwards(System::String* methodName, System::Object* value = nullptr,
                            SendMessageOptions options = kSendMessageRequireReceiver);
    void SendMessageUpwards(System::String* methodName, SendMessageOptions options);
    void SendMessage(System::String* methodName, System::Object* value = nullptr,
                     SendMessageOptions options = kSendMessageRequireReceiver);
    void SendMessage(System::String* methodName, SendMessageOptions options);
    void BroadcastMessage(System::String* methodName, System::Object* parameter = nullptr,
                          SendMessageOptions options = kSendMessageRequireReceiver);
    void BroadcastMessage(System::String* methodName, SendMessageOptions options);

    // Through the out slot: no test of the answer's class.
    template <class T>
    T* GetComponent();
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false);
    template <class T>
    T* GetComponentInParent();

private:
    // The component's game object; the runtime's null-reference error when it has none.
    GameObject* RequireGameObject();
};

class Behaviour : public Component {
    SCRIPT_OBJECT(Behaviour, Component)

public:
    bool get_enabled();
    void set_enabled(bool value);
    // False for an enabled behaviour whose game object is inactive in the hierarchy.
    bool get_isActiveAndEnabled();
};

// The base of every game script on a game object: delayed calls by name and coroutines.
class VelaBehaviour : public Behaviour {
    SCRIPT_OBJECT(VelaBehaviour, Behaviour)

public:
    // A repeat rate that is neither 0 nor above 0.00001 raises RododOzavud.DirevException.
    void Invoke(System::String* methodName, float time);
    void InvokeRepeating(System::String* methodName, float time, float repeatRate);
    void CancelInvoke();
    void CancelInvoke(System::String* methodName);
    bool IsInvoking();
    bool IsInvoking(System::String* methodName);

    // Null when the coroutine could not start (reported) or finished in its first step.
    Coroutine* StartCoroutine(System::Collections::IEnumerator* routine);
    Coroutine* StartCoroutine(System::String* methodName);
    Coroutine* StartCoroutine(System::String* methodName, System::Object* value);
    Coroutine* StartCoroutine_Auto(System::Collections::IEnumerator* routine);
    void StopCoroutine(System::Collections::IEnumerator* routine);
    void StopCoroutine(Coroutine* routine);
    void StopCoroutine(System::String* methodName);
    void StopAllCoroutines();

    bool get_useGUILayout();
    void set_useGUILayout(bool value);

    // Logs the message at the ordinary level through the default logger.
    static void print(System::Object* message);
};

// A script object without a game object, carried by an engine script component.
class ScriptableObject : public Object {
    SCRIPT_OBJECT(ScriptableObject, Object)

public:
    // The script constructor: an instance made with `new` gets its engine object (with a warning); one
    // the engine made is bound already and is left alone.
    void Construct();
    // Null, with the reason reported, when no instance could be made.
    static ScriptableObject* CreateInstance(System::String* className);
    static ScriptableObject* CreateInstance(System::Type* type);
    template <class T>
    static T* CreateInstance() {
        return ScriptCast<T>(CreateInstance(TypeObjectOf<T>()));
    }
};

class StateMachineBehaviour : public ScriptableObject {
    SCRIPT_OBJECT(StateMachineBehaviour, ScriptableObject)
};

// Its members come with the transform API.
enum Space : int32_t { kSpaceWorld = 0, kSpaceSelf = 1 };
// The engine's six Euler orders; 4 is the one of every Euler property.
enum RotationOrder : int32_t {
    kRotationOrderXYZ = 0,
    kRotationOrderXZY = 1,
    kRotationOrderYZX = 2,
    kRotationOrderYXZ = 3,
    kRotationOrderZXY = 4,
    kRotationOrderZYX = 5,
};

class Transform : public Component {
    SCRIPT_OBJECT(Transform, Component)

public:
    class Enumerator;

    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Vector3 GetLocalEulerAngles(RotationOrder order);
    void SetLocalEulerAngles(Vector3 euler, RotationOrder order);
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Matrix4x4 get_worldToLocalMatrix();
    Matrix4x4 get_localToWorldMatrix();

    Vector3 get_eulerAngles() { return get_rotation().get_eulerAngles(); }
    void set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
    Vector3 get_right() { return Quaternion::op_Multiply(get_rotation(), Vector3::get_right()); }
    Vector3 get_up() { return Quaternion::op_Multiply(get_rotation(), Vector3::get_up()); }
    Vector3 get_forward() { return Quaternion::op_Multiply(get_rotation(), Vector3::get_forward()); }
    void set_right(Vector3 value) { set_rotation(Quaternion::FromToRotation(Vector3::get_right(), value)); }
    void set_up(Vector3 value) { set_rotation(Quaternion::FromToRotation(Vector3::get_up(), value)); }
    void set_forward(Vector3 value) { set_rotation(Quaternion::LookRotation(value)); }

    Transform* get_parent();
    // A rect transform is warned off (its layout wants SetParent), and re-parented all the same.
    void set_parent(Transform* value);
    void SetParent(Transform* parent) { SetParent(parent, true); }
    void SetParent(Transform* parent, bool worldPositionStays);
    Transform* get_root();
    int32_t get_childCount();
    int32_t GetChildCount();
    Transform* GetChild(int32_t index);
    void DetachChildren();
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    Transform* Find(System::String* name);
    Transform* FindNamedChild(System::String* name) { return Find(name); }
    bool IsChildOf(Transform* parent);
    bool get_hasChanged();
    void set_hasChanged(bool value);
    Enumerator* GetEnumerator();

    Vector3 TransformDirection(Vector3 direction);
    Vector3 TransformDirection(float x, float y, float z) { return TransformDirection(Vector3{x, y, z}); }
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(float x, float y, float z) { return InverseTransformDirection(Vector3{x, y, z}); }
    Vector3 TransformVector(Vector3 vector);
    Vector3 TransformVector(float x, float y, float z) { return TransformVector(Vector3{x, y, z}); }
    Vector3 InverseTransformVector(Vector3 vector);
    Vector3 InverseTransformVector(float x, float y, float z) { return InverseTransformVector(Vector3{x, y, z}); }
    Vector3 TransformPoint(Vector3 position);
    Vector3 TransformPoint(float x, float y, float z) { return TransformPoint(Vector3{x, y, z}); }
    Vector3 InverseTransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(float x, float y, float z) { return InverseTransformPoint(Vector3{x, y, z}); }

    void Translate(Vector3 translation, Space relativeTo = kSpaceSelf);
    void Translate(float x, float y, float z, Space relativeTo = kSpaceSelf) {
        Translate(Vector3{x, y, z}, relativeTo);
    }
    void Translate(Vector3 translation, Transform* relativeTo);
    void Translate(float x, float y, float z, Transform* relativeTo) { Translate(Vector3{x, y, z}, relativeTo); }
    void Rotate(Vector3 eulerAngles, Space relativeTo = kSpaceSelf);
    void Rotate(float xAngle, float yAngle, float zAngle, Space relativeTo = kSpaceSelf) {
        Rotate(Vector3{xAngle, yAngle, zAngle}, relativeTo);
    }
    void Rotate(Vector3 axis, float angle, Space relativeTo = kSpaceSelf);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    // The angle in radians, passed through.
    void RotateAround(Vector3 axis, float angle);
    void RotateAroundLocal(Vector3 axis, float angle);
    void LookAt(Transform* target) { LookAt(target, Vector3::get_up()); }
    void LookAt(Transform* target, Vector3 worldUp);
    void LookAt(Vector3 worldPosition) { LookAt(worldPosition, Vector3::get_up()); }
    void LookAt(Vector3 worldPosition, Vector3 worldUp);
};

void RegisterTransformClasses(ScriptImage* engine);
// Behaviour, VelaBehaviour, ScriptableObject, the waits of KeepWaitingInstruction and the unhandled-error
// handler.
void RegisterBehaviourClasses(ScriptImage* engine);

// Walks the live child list: children added or removed during a walk change what it sees.
class Transform::Enumerator final : public System::Object {
    SCRIPT_OBJECT(Enumerator, System::Object)

public:
    Transform* outer = nullptr;
    int32_t currentIndex = -1;

    void Construct(Transform* transform) { outer = transform, currentIndex = -1; }
    System::Object* get_Current() { return outer->GetChild(currentIndex); }
    bool MoveNext();
    void Reset() { currentIndex = -1; }
};

class GameObject final : public Object {
    SCRIPT_OBJECT(GameObject, Object)

public:
    // The script constructor: a new engine game object named "New Game Object" bound to this wrapper.
    void Construct();
    static GameObject* New();

    static GameObject* Find(System::String* name);

    GameObject* get_gameObject() { return this; }
    Transform* get_transform();
    int32_t get_layer();
    void set_layer(int32_t value);
    void SetActive(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    System::String* get_tag();
    void set_tag(System::String* value);

    Component* AddComponent(System::Type* componentType);
    Component* GetComponent(System::Type* type);
    Component* GetComponentInChildren(System::Type* type, bool includeInactive = false);
    Component* GetComponentInParent(System::Type* type);
    System::ArrayOf<Component*>* GetComponents(System::Type* type);
    System::ArrayOf<Component*>* GetComponentsInChildren(System::Type* type, bool includeInactive = false);
    System::ArrayOf<Component*>* GetComponentsInParent(System::Type* type, bool includeInactive = false);

    void SendMessage(System::String* methodName, System::Object* value = nullptr,
                     SendMessageOptions options = kSendMessageRequireReceiver);

    template <class T>
    T* GetComponent();
    template <class T>
    T* AddComponent();
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false);
    template <class T>
    T* GetComponentInParent();
};

template <class T>
T* Component::GetComponent() {
    ComponentOutSlot slot;
    SCRIPT_INTERNAL_CALL(Component, GetComponentFastPath)(this, TypeObjectOf<T>(), &slot.end);
    return static_cast<T*>(slot.result);
}

template <class T>
T* Component::GetComponentInChildren(bool includeInactive) {
    return ScriptCast<T>(GetComponentInChildren(TypeObjectOf<T>(), includeInactive));
}

template <class T>
T* Component::GetComponentInParent() {
    return ScriptCast<T>(GetComponentInParent(TypeObjectOf<T>()));
}

template <class T>
T* GameObject::GetComponent() {
    ComponentOutSlot slot;
    SCRIPT_INTERNAL_CALL(GameObject, GetComponentFastPath)(this, TypeObjectOf<T>(), &slot.end);
    return static_cast<T*>(slot.result);
}

template <class T>
T* GameObject::AddComponent() {
    return ScriptAs<T>(AddComponent(TypeObjectOf<T>()));
}

template <class T>
T* GameObject::GetComponentInChildren(bool includeInactive) {
    return ScriptCast<T>(GetComponentInChildren(TypeObjectOf<T>(), includeInactive));
}

template <class T>
T* GameObject::GetComponentInParent() {
    return ScriptCast<T>(GetComponentInParent(TypeObjectOf<T>()));
}

// The collision report of the character controller.
class ControllerColliderHit final : public System::Object {
    SCRIPT_OBJECT(ControllerColliderHit, System::Object)

public:
    Component* m_Controller = nullptr;
    Component* m_Collider = nullptr;
    Vector3 m_Point{};
    Vector3 m_Normal{};
    Vector3 m_MoveDirection{};
    float m_MoveLength = 0.0f;
    int32_t m_Push = 0;

    Component* get_controller() { return m_Controller; }
    Component* get_collider() { return m_Collider; }
    // The collider's attached rigid body, game object and transform; a null collider raises the runtime's
    // null-reference error.
    Component* get_rigidbody();
    GameObject* get_gameObject();
    Transform* get_transform();
    Vector3 get_point() const { return m_Point; }
    Vector3 get_normal() const { return m_Normal; }
    Vector3 get_moveDirection() const { return m_MoveDirection; }
    float get_moveLength() const { return m_MoveLength; }
    bool get_push() const { return m_Push != 0; }
    void set_push(bool value) { m_Push = value ? 1 : 0; }
};

} // namespace RododOzavud

// The compiled scripts read these two fields where the engine writes them.
static_assert(offsetof(RododOzavud::Object, m_InstanceID) == RododOzavud::Object::kInstanceIDOffset);
static_assert(offsetof(RododOzavud::Object, m_CachedPtr) == RododOzavud::Object::kCachedPtrOffset);
static_assert(offsetof(RododOzavud::ComponentOutSlot, end) == sizeof(void*));
