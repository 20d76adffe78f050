#pragma once

// The listener event: a serialisable multi-listener event. Its persistent listeners are stored with the
// owning object's fields (target, method name, argument mode and values, on/off state) and turned into
// calls by reflection over the target's class at the first invocation after construction or load; its
// runtime listeners are callbacks added by script code. An invocation calls the persistent ones in stored
// order, then the runtime ones in the order they were added, walking a list rebuilt only after a change.
// No locks: one thread at a time, the main thread in practice.

#include "Platform/ScriptRuntime/System/Collections/Generic/List.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Runtime/ScriptingApi/ScriptSide/Attributes.h"
#include "Runtime/ScriptingApi/ScriptSide/ListenerCalls.h"

#include <cstdint>
#include <utility>

namespace RododOzavud::Events {

// The arguments a persistent listener's method takes.
enum class ListenerMode : int32_t {
    EventArguments = 0,
    NoArgument = 1,
    ObjectArgument = 2,
    IntArgument = 3,
    FloatArgument = 4,
    StringArgument = 5,
    BoolArgument = 6,
};

// 0 yields no call; the player treats 1 and 2 alike.
enum class ListenerCallState : int32_t {
    Disabled = 0,
    EditorAndPlayer = 1,
    PlayerOnly = 2,
};

using CallList = System::Collections::Generic::List<ListenerCallBase*>;

class ListenerCallList final : public System::Object {
    SCRIPT_OBJECT(ListenerCallList, System::Object)

public:
    ListenerCallList();

    void AddPersistentCall(ListenerCallBase* call);
    void AddRuntimeCall(ListenerCallBase* call);
    void ClearPersistentCalls();
    void ClearRuntimeCalls();
    // Removes the runtime calls whose callback has this target and method; always marks the active list
    // stale. A null `method` with `callback` set matches calls holding an equal callback (callbacks made
    // in C++ have no method to compare).
    void RemoveRuntimeCalls(System::Object* target, System::Reflection::MethodInfo* method,
                            System::Delegate* callback = nullptr);
    // Rebuilds the active list when stale, then runs it by index, reading its length before each call.
    // Nothing is caught: an error stops the invocation.
    void InvokeCalls(System::ArrayOf<System::Object*>* arguments);

    CallList* persistentCalls = nullptr;
    CallList* runtimeCalls = nullptr;
    CallList* activeCalls = nullptr;
    bool activeStale = true;
};

// A persistent listener's stored argument values.
class ListenerArguments final : public System::Object, public ISerializationCallbackReceiver {
    SCRIPT_OBJECT(ListenerArguments, System::Object)

public:
    RododOzavud::Object* get_objectValue() { return objectValue; }
    System::String* get_objectTypeName() { return objectTypeName; }
    int32_t get_intValue() const { return intValue; }
    float get_floatValue() const { return floatValue; }
    System::String* get_stringValue() { return stringValue; }
    bool get_boolValue() const { return boolValue; }

    // Both run TrimTypeName.
    void OnBeforeSerialize() override { TrimTypeName(); }
    void OnAfterDeserialize() override { TrimTypeName(); }
    // Cuts the object type name before its version, culture and public-key-token parts.
    void TrimTypeName();

    RododOzavud::Object* objectValue = nullptr;
    System::String* objectTypeName = nullptr; // assembly-qualified; empty means the engine Object type
    int32_t intValue = 0;
    float floatValue = 0.0f;
    System::String* stringValue = nullptr;
    bool boolValue = false;
};

class ListenerEventBase;

class PersistentListener final : public System::Object {
    SCRIPT_OBJECT(PersistentListener, System::Object)

public:
    PersistentListener();

    RododOzavud::Object* get_target() { return target; }
    System::String* get_methodName() { return methodName; }
    ListenerMode get_mode() const { return mode; }
    ListenerArguments* get_arguments() { return arguments; }

    // A live target and a method name that is neither null nor empty.
    bool IsValid();
    // The call this listener makes for the event; null when it makes none.
    ListenerCallBase* CreateRuntimeCall(ListenerEventBase* event);
    // The call passing the stored object to a method taking the stored type (the engine Object type when
    // none is stored); an object of another class is passed as null.
    static ListenerCallBase* CreateObjectCall(RododOzavud::Object* target, System::Reflection::MethodInfo* method,
                                              ListenerArguments* arguments);

    RododOzavud::Object* target = nullptr;
    System::String* methodName = nullptr;
    ListenerMode mode = ListenerMode::EventArguments;
    ListenerArguments* arguments = nullptr;
    ListenerCallState state = ListenerCallState::PlayerOnly;
};

class PersistentListenerGroup final : public System::Object {
    SCRIPT_OBJECT(PersistentListenerGroup, System::Object)

public:
    PersistentListenerGroup();
    // Appends the calls of the valid listeners, in stored order.
    void BuildCalls(ListenerCallList* calls, ListenerEventBase* event);

    System::Collections::Generic::List<PersistentListener*>* listeners = nullptr;
};

class ListenerEventBase : public System::Object, public ISerializationCallbackReceiver {
    SCRIPT_OBJECT(ListenerEventBase, System::Object)

public:
    // The script constructor's part that needs the object's own class: the event type name. C++ code
    // makes events with Make<E>(), which runs it.
    void Construct();
    template <class E>
    static E* Make() {
        E* event = new E();
        event->Construct();
        return event;
    }

    void OnBeforeSerialize() override {}
    // Marks the persistent calls for a rebuild and writes the event type name again.
    void OnAfterDeserialize() override;

    System::String* ToString() override;

    // Reflection over the target's class, at rebuilds only.
    System::Reflection::MethodInfo* FindMethod(PersistentListener* listener);
    System::Reflection::MethodInfo* FindMethod(System::String* name, System::Object* target, ListenerMode mode,
                                               System::Type* argumentType);
    virtual System::Reflection::MethodInfo* FindEventMethod(System::String* name, System::Object* target) = 0;
    virtual ListenerCallBase* MakeCall(System::Object* target, System::Reflection::MethodInfo* method) = 0;
    static ListenerCallBase* MakeCall(ListenerAction<>* action);
    // The instance method of that name with exactly these parameter types, public or not, of the target's
    // class or the nearest base class below the root that has one; null when none. A null target raises
    // the runtime's null-reference error.
    static System::Reflection::MethodInfo* FindValidMethod(System::Object* target, System::String* name,
                                                           System::ArrayOf<System::Type*>* types);
    void RebuildPersistentCalls();
    void MarkPersistentCallsDirty();

    ListenerCallList* callList = nullptr;
    PersistentListenerGroup* persistentGroup = nullptr;
    System::String* eventTypeName = nullptr;
    bool persistentDirty = true;

protected:
    ListenerEventBase();
    void AddCall(ListenerCallBase* call) { callList->AddRuntimeCall(call); }
    void RemoveListener(System::Object* target, System::Reflection::MethodInfo* method) {
        callList->RemoveRuntimeCalls(target, method);
    }
    void RemoveListener(System::Delegate* callback);
    void Invoke(System::ArrayOf<System::Object*>* arguments) {
        if (persistentDirty) {
            RebuildPersistentCalls();
        }
        callList->InvokeCalls(arguments);
    }
    static System::Reflection::MethodInfo* FindValidMethod(System::Object* target, System::String* name,
                                                           ScriptClass* const* types, size_t count);
};

inline constexpr const char* kListenerEventDefinitions[] = {"ListenerEvent", "ListenerEvent`1", "ListenerEvent`2",
                                                            "ListenerEvent`3", "ListenerEvent`4"};

// The event of no arguments (ListenerEvent<>) or of one to four; game code stores a class derived from a
// generic one, since generic classes are not serialised.
template <class... T>
class ListenerEvent : public ListenerEventBase {
    SCRIPT_GENERIC_OBJECT(ListenerEvent, ListenerEventBase)

public:
    ListenerEvent() { invokeArguments = System::ArrayOf<System::Object*>::New(sizeof...(T)); }
    static ListenerEvent* New() { return Make<ListenerEvent>(); }

    // A null callback is accepted; the invocations that reach it raise the null-reference error.
    void AddListener(ListenerAction<T...>* callback) { AddCall(ListenerCall<T...>::New(callback)); }
    // Removes every runtime call with the callback's target and method; null raises.
    void RemoveListener(ListenerAction<T...>* callback) { ListenerEventBase::RemoveListener(callback); }
    void RemoveAllListeners() { callList->ClearRuntimeCalls(); }

    void Invoke(T... arguments) {
        StoreArguments(std::index_sequence_for<T...>{}, arguments...);
        ListenerEventBase::Invoke(invokeArguments);
    }

    System::Reflection::MethodInfo* FindEventMethod(System::String* name, System::Object* target) override {
        ScriptClass* types[sizeof...(T) + 1] = {ListenerArgumentClass<T>()..., nullptr};
        return FindValidMethod(target, name, types, sizeof...(T));
    }
    ListenerCallBase* MakeCall(System::Object* target, System::Reflection::MethodInfo* method) override {
        return ListenerCall<T...>::New(target, method);
    }
    using ListenerEventBase::MakeCall;

    System::ArrayOf<System::Object*>* invokeArguments = nullptr; // made once, reused by every invocation

    static ScriptClass* RegisterScriptClass() {
        auto builder = [] {
            if constexpr (sizeof...(T) == 0) {
                return ScriptClassBuilder<ListenerEvent>(ScriptImage::Load("RododOzavud"), kEventsNamespace,
                                                         "ListenerEvent");
            } else {
                return EngineGenericInstanceBuilder<ListenerEvent, T...>(kListenerEventDefinitions[sizeof...(T)]);
            }
        }();
        return builder.Flags(ScriptClassFlags::kSerializable)
            .Field("invokeArguments", SCRIPT_FIELD(ListenerEvent, invokeArguments),
                   ScriptFieldFlags::kPrivate | ScriptFieldFlags::kNotSerialized)
            .template Method<&ListenerEventBase::Construct>(".ctor")
            .template Method<&ListenerEvent::AddListener>("AddListener")
            .template Method<static_cast<void (ListenerEvent::*)(ListenerAction<T...>*)>(
                &ListenerEvent::RemoveListener)>("RemoveListener")
            .template Method<&ListenerEvent::RemoveAllListeners>("RemoveAllListeners")
            .template Method<static_cast<void (ListenerEvent::*)(T...)>(&ListenerEvent::Invoke)>("Invoke")
            .Get();
    }

private:
    // Value arguments go into the boxes already there: no listener sees the boxes, only their values.
    template <class A>
    void Store(int32_t index, A value) {
        System::Object*& slot = (*invokeArguments)[index];
        if constexpr (ScriptReference<A>) {
            slot = ScriptInvokeDetail::ResultToObject(value);
        } else {
            // Every box of A's class is a System::Box<A>.
            if (slot != nullptr && slot->GetClass() == ScriptClassOf<A>()) {
                static_cast<System::Box<A>*>(slot)->Value() = value;
            } else {
                slot = System::Box<A>::New(value);
            }
        }
    }
    template <std::size_t... I>
    void StoreArguments(std::index_sequence<I...>, T... arguments) {
        (Store<T>(static_cast<int32_t>(I), arguments), ...);
    }
};

// The event classes, their calls and callbacks and the persistent listeners' records, in the engine
// assembly: the generic definitions first, so that instances made later find them.
void RegisterListenerEventClasses(ScriptImage* engine);

} // namespace RododOzavud::Events
