#pragma once

// The callbacks of the listener events and the calls an event keeps: a call holds one callback and runs
// it with the event's arguments, checked against the callback's argument types first. Script-side only.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"
#include "Platform/ScriptRuntime/System/Reflection/MethodInfo.h"
#include "Platform/ScriptRuntime/System/Type.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"

#include <cstddef>
#include <string>
#include <type_traits>

namespace RododOzavud::Events {

inline constexpr const char* kEventsNamespace = "RododOzavud.Events";

// A builder of the instance of the engine assembly's generic definition `name` for `Arguments`.
template <class Instance, class... Arguments>
ScriptClassBuilder<Instance> EngineGenericInstanceBuilder(const char* name) {
    ScriptImage* engine = ScriptImage::Load("RododOzavud");
    ScriptClass* definition = engine->FindClass(kEventsNamespace, name);
    ScriptClassBuilder<Instance> builder(engine, kEventsNamespace, name);
    builder.GenericInstanceOf(definition, {ScriptClassOfValue<Arguments>()...});
    return builder;
}

inline constexpr const char* kListenerActionDefinitions[] = {"ListenerAction", "ListenerAction`1", "ListenerAction`2",
                                                             "ListenerAction`3", "ListenerAction`4"};

// The event's callback: no arguments (ListenerAction<>) or one to four.
template <class... A>
class ListenerAction final : public System::TypedDelegate<ListenerAction<A...>, void(A...)> {
    SCRIPT_GENERIC_OBJECT(ListenerAction, System::MulticastDelegate)
    static_assert(sizeof...(A) <= 4, "listener callbacks take at most four arguments");

public:
    ListenerAction() = default;

    static ScriptClass* RegisterScriptClass() {
        if constexpr (sizeof...(A) == 0) {
            return ScriptClassBuilder<ListenerAction>(ScriptImage::Load("RododOzavud"), kEventsNamespace,
                                                      "ListenerAction")
                .Flags(ScriptClassFlags::kSealed)
                .Get();
        } else {
            return EngineGenericInstanceBuilder<ListenerAction, A...>(kListenerActionDefinitions[sizeof...(A)])
                .Flags(ScriptClassFlags::kSealed)
                .Get();
        }
    }
};

// The class of a C++ type as an argument; for engine objects and other references their own class.
template <class T>
ScriptClass* ListenerArgumentClass() {
    return ScriptClassOfValue<T>();
}

[[noreturn]] void RaiseWrongArgumentType(System::Object* value, ScriptClass* expected);
[[noreturn]] void RaiseWrongArgumentCount(size_t expected);

class ListenerCallBase : public System::Object {
    SCRIPT_OBJECT(ListenerCallBase, System::Object)

public:
    virtual void Invoke(System::ArrayOf<System::Object*>* arguments) = 0;
    // The callback's target is `target` (the same object) and its method is `method`.
    virtual bool Matches(System::Object* target, System::Reflection::MethodInfo* method) = 0;
    // The callback the call runs; null for none.
    virtual System::Delegate* GetCallback() = 0;

    // Null raises the runtime's null-reference error; without a target, or with a target that is no
    // engine object, it may run; with an engine object only while that object is alive.
    static bool CanInvoke(System::Delegate* callback) {
        // Most callbacks have no target or one that is no engine object.
        if (callback != nullptr && callback->get_Target() == nullptr) {
            return true;
        }
        return CanInvokeTarget(callback);
    }
    // A null value passes; a value that is not a T raises System.ArgumentException.
    template <class T>
    static void CheckArgument(System::Object* value) {
        CheckArgumentClass(value, ListenerArgumentClass<T>());
    }
    static void CheckArgumentClass(System::Object* value, ScriptClass* expected) {
        if (value != nullptr && value->GetClass() != expected && !value->GetClass()->IsSubclassOf(expected)) {
            RaiseWrongArgumentType(value, expected);
        }
    }

protected:
    ListenerCallBase() = default;
    static bool CanInvokeTarget(System::Delegate* callback);
    // The constructor with (target, method): the argument-null error for a missing target, then for a
    // missing method.
    static void CheckTargetAndMethod(System::Object* target, System::Reflection::MethodInfo* method);
    static bool SameCallback(System::Delegate* callback, System::Object* target,
                             System::Reflection::MethodInfo* method);
};

inline constexpr const char* kListenerCallDefinitions[] = {"ListenerCall", "ListenerCall`1", "ListenerCall`2",
                                                           "ListenerCall`3", "ListenerCall`4"};

// A call of a callback of the event's arity; the parameterless one ignores the event's arguments.
template <class... T>
class ListenerCall : public ListenerCallBase {
    SCRIPT_GENERIC_OBJECT(ListenerCall, ListenerCallBase)

public:
    using Action = ListenerAction<T...>;

    // A callback bound to the method on the target; the runtime's argument error when the method does not
    // fit the callback.
    static ListenerCall* New(System::Object* target, System::Reflection::MethodInfo* method) {
        auto* call = new ListenerCall();
        call->Construct(target, method);
        return call;
    }
    // Keeps the callback as it is (null included).
    static ListenerCall* New(Action* callback) {
        auto* call = new ListenerCall();
        call->callback = callback;
        return call;
    }

    void Invoke(System::ArrayOf<System::Object*>* arguments) override {
        if constexpr (sizeof...(T) == 0) {
            (void)arguments;
            if (CanInvoke(callback)) {
                callback->Invoke();
            }
        } else {
            if (arguments == nullptr || arguments->GetLength() != sizeof...(T)) {
                RaiseWrongArgumentCount(sizeof...(T));
            }
            InvokeWith(arguments->Data(), std::index_sequence_for<T...>{});
        }
    }
    bool Matches(System::Object* target, System::Reflection::MethodInfo* method) override {
        return SameCallback(callback, target, method);
    }
    System::Delegate* GetCallback() override { return callback; }

    Action* callback = nullptr;

    static ScriptClass* RegisterScriptClass() {
        if constexpr (sizeof...(T) == 0) {
            return ScriptClassBuilder<ListenerCall>(ScriptImage::Load("RododOzavud"), kEventsNamespace, "ListenerCall")
                .Field("callback", SCRIPT_FIELD(ListenerCall, callback), ScriptFieldFlags::kPrivate)
                .Get();
        } else {
            return EngineGenericInstanceBuilder<ListenerCall, T...>(kListenerCallDefinitions[sizeof...(T)])
                .Field("callback", SCRIPT_FIELD(ListenerCall, callback), ScriptFieldFlags::kPrivate)
                .Get();
        }
    }

protected:
    ListenerCall() = default;
    void Construct(System::Object* target, System::Reflection::MethodInfo* method) {
        CheckTargetAndMethod(target, method);
        System::Delegate* made =
            System::Delegate::CreateDelegate(Action::StaticClass()->GetTypeObject(), target, method);
        if (made != nullptr && made->GetClass() != Action::StaticClass()) {
            ScriptRaiseInvalidCast(made->GetClass(), Action::StaticClass());
        }
        callback = static_cast<Action*>(made);
    }

private:
    static ScriptClass* ClassOf(System::Object* value) { return value != nullptr ? value->GetClass() : nullptr; }
    // `actual` is the value's class (null for null), asked once for the check and the conversion.
    template <class A>
    static void CheckArgumentOf(System::Object* value, ScriptClass* actual) {
        ScriptClass* expected = ListenerArgumentClass<A>();
        if (actual != nullptr && actual != expected && !actual->IsSubclassOf(expected)) {
            RaiseWrongArgumentType(value, expected);
        }
    }
    template <class A>
    static A ArgumentAs(System::Object* value, ScriptClass* actual) {
        if constexpr (ScriptReference<A>) {
            (void)actual;
            return ScriptInvokeDetail::ReferenceFrom<std::remove_cv_t<std::remove_pointer_t<A>>>(value);
        } else {
            // A box of A's own class holds an A; anything else takes the runtime's checked unboxing.
            if (actual == ScriptClassOf<A>()) {
                return *static_cast<A*>(System::Unbox(value));
            }
            return ScriptUnbox<A>(value);
        }
    }
    template <std::size_t... I>
    void InvokeWith(System::Object** values, std::index_sequence<I...>) {
        ScriptClass* classes[] = {ClassOf(values[I])...};
        (CheckArgumentOf<T>(values[I], classes[I]), ...);
        if (CanInvoke(callback)) {
            callback->Invoke(ArgumentAs<T>(values[I], classes[I])...);
        }
    }
};

// A one-argument call that ignores the event's arguments and passes the value it was made with.
template <class T>
class CachedListenerCall final : public ListenerCall<T> {
    SCRIPT_GENERIC_OBJECT(CachedListenerCall, ListenerCall<T>)

public:
    static CachedListenerCall* New(RododOzavud::Object* target, System::Reflection::MethodInfo* method, T value) {
        auto* call = new CachedListenerCall();
        call->Construct(target, method);
        call->m_Arg1 = System::ArrayOf<System::Object*>::New(1);
        (*call->m_Arg1)[0] = ScriptInvokeDetail::ResultToObject(value);
        return call;
    }
    void Invoke(System::ArrayOf<System::Object*>*) override { ListenerCall<T>::Invoke(m_Arg1); }

    System::ArrayOf<System::Object*>* m_Arg1 = nullptr;

    static ScriptClass* RegisterScriptClass() {
        return EngineGenericInstanceBuilder<CachedListenerCall, T>("CachedListenerCall`1")
            .Flags(ScriptClassFlags::kSealed)
            .Field("m_Arg1", SCRIPT_FIELD(CachedListenerCall, m_Arg1), ScriptFieldFlags::kPrivate)
            .Get();
    }

private:
    CachedListenerCall() = default;
};

// The cached call of a stored engine-object argument of any class T, which the data names at run time:
// one C++ class for every T, carrying T's class for its argument check and the instance of the generic
// definition for T as its class.
class CachedListenerObjectCall final : public ListenerCall<RododOzavud::Object*> {
public:
    using ScriptBase = ListenerCall<RododOzavud::Object*>;
    ScriptClass* GetClass() const override { return m_InstanceClass; }

    // The value must be null or a T (the caller passes a value of another class as null); null when T
    // is a value type, which no stored object can be.
    static CachedListenerObjectCall* New(RododOzavud::Object* target, System::Reflection::MethodInfo* method,
                                         ScriptClass* valueClass, RododOzavud::Object* value);
    void Invoke(System::ArrayOf<System::Object*>*) override;

    ScriptClass* GetValueClass() const { return m_ValueClass; }

private:
    CachedListenerObjectCall() = default;

    System::ArrayOf<System::Object*>* m_Arg1 = nullptr;
    ScriptClass* m_ValueClass = nullptr;    // metadata lives outside the heap and is never collected
    ScriptClass* m_InstanceClass = nullptr; // CachedListenerCall`1 of the value class
};

} // namespace RododOzavud::Events
