#pragma once

// Two typed helpers of the engine UI library: the typed event record handed to each event handler, and
// a component of a game object, added when it has none.

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

namespace RododOzavud {

// The data as a T; null raises the runtime's null-reference error, another class an argument error that
// names the data's run-time type and then T.
template <class T>
T* EventDataAs(System::Object* data) {
    ScriptClass* actual = ScriptNullCheck(data)->GetClass();
    if (actual->IsSubclassOf(T::StaticClass())) {
        return static_cast<T*>(data);
    }
    System::String* message = System::String::Format(
        System::String::NewUtf8("Invalid type: {0} passed to event expecting {1}"),
        static_cast<System::Object*>(actual->GetTypeObject()), static_cast<System::Object*>(TypeObjectOf<T>()));
    ScriptThrow<System::ArgumentException>(System::String::ToUtf8(message).c_str());
}

// The game object's T, or a new one when it has none that is alive.
template <class T>
T* GetComponentOrAdd(GameObject* gameObject) {
    T* component = ScriptNullCheck(gameObject)->template GetComponent<T>();
    if (!Object::op_Implicit(component)) {
        component = gameObject->template AddComponent<T>();
    }
    return component;
}

} // namespace RododOzavud
