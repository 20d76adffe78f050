#pragma once

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptMember.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <cstddef>
#include <new>
#include <type_traits>
#include <utility>

namespace System {

class Type;
namespace Reflection {
class MethodInfo;
}

// A callable reference: a member function bound to its target object, a static function, or a lambda
// whose captures live on the collector's heap. Delegates are immutable; combining makes a new delegate
// whose invocation list calls the parts in order.
class Delegate : public Object {
    SCRIPT_OBJECT(Delegate, Object)

public:
    // The bound object (of the last part for a combined delegate); null for functions and lambdas.
    Object* get_Target() const { return m_Target; }
    // The parts in call order; a single delegate gives an array of itself.
    ArrayOf<Delegate*>* GetInvocationList();
    // Same class and the same parts (target and function) in the same order.
    bool Equals(Object* other) override;
    int32_t GetHashCode() override;

    // `a` followed by `b`; null parts are skipped. Raises ArgumentException for delegates of two types.
    static Delegate* Combine(Delegate* a, Delegate* b);
    // `source` without the last run of parts equal to `value`'s parts; null once nothing is left.
    static Delegate* Remove(Delegate* source, Delegate* value);

    // A delegate of class `type` calling `method` on `target` (null for a static method). Raises
    // ArgumentNullException for a null type or method, and ArgumentException when the type is no typed
    // delegate class, the target does not fit the method, or the signatures differ.
    static Delegate* CreateDelegate(Type* type, Object* target, Reflection::MethodInfo* method);
    // The method the (last) part was made from; null for a part made from C++ code.
    Reflection::MethodInfo* get_Method();

protected:
    using ErasedThunk = void (*)();
    Delegate() = default;
    // A new delegate of this one's class, with no part set.
    virtual Delegate* NewEmpty() const = 0;
    bool SamePart(const Delegate* other) const {
        return m_Thunk == other->m_Thunk && m_Target == other->m_Target && m_Closure == other->m_Closure &&
               m_Method == other->m_Method;
    }
    // The parameter or result type `from` can be passed where `to` is wanted.
    static bool TypeFits(const ScriptType* from, const ScriptType* to);
    static Delegate* FromParts(Delegate* prototype, Delegate** parts, size_t count);

    Object* m_Target = nullptr;             // may be null
    void* m_Closure = nullptr;              // captures of a lambda, in scanned memory; may be null
    ErasedThunk m_Thunk = nullptr;          // the typed entry that calls the part
    ArrayOf<Delegate*>* m_Parts = nullptr;  // null for a single part, else two or more single parts
    const ScriptMethod* m_Method = nullptr; // the metadata a part was made from; null for C++ parts
};

class MulticastDelegate : public Delegate {
    SCRIPT_OBJECT(MulticastDelegate, Delegate)
};

// Memory for a lambda's captures: scanned, so captured script references stay visible.
void* ScriptAllocateClosure(size_t size);
[[noreturn]] void ScriptRaiseNullDelegateTarget();

// The typed face of a delegate type `Self` of signature R(A...): Action, Func and the game's own
// delegate types derive from it.
template <class Self, class Signature>
class TypedDelegate;

template <class Self, class R, class... A>
class TypedDelegate<Self, R(A...)> : public MulticastDelegate {
public:
    using Result = R;

    // A delegate calling `target->*Method`; a null target raises ArgumentException.
    template <auto Method, class C>
    static Self* Bind(C* target) {
        if (target == nullptr) {
            ScriptRaiseNullDelegateTarget();
        }
        Self* made = new Self();
        if constexpr (std::is_base_of_v<Object, C>) {
            made->m_Target = static_cast<Object*>(target);
        } else {
            made->m_Target = dynamic_cast<Object*>(target);
        }
        made->m_Thunk = reinterpret_cast<ErasedThunk>(&CallMember<Method, C>);
        return made;
    }
    // A delegate calling the static function `Function`.
    template <auto Function>
    static Self* Bind() {
        Self* made = new Self();
        made->m_Thunk = reinterpret_cast<ErasedThunk>(&CallFunction<Function>);
        return made;
    }
    // A delegate calling a copy of `function`. The copy is never destroyed, so it may capture only
    // script references and plain values.
    template <class F>
    requires std::is_invocable_r_v<R, F&, A...>
    static Self* New(F function) {
        static_assert(std::is_trivially_destructible_v<F>, "captures must be script references or plain values");
        Self* made = new Self();
        made->m_Closure = ::new (ScriptAllocateClosure(sizeof(F))) F(std::move(function));
        made->m_Thunk = reinterpret_cast<ErasedThunk>(&CallClosure<F>);
        return made;
    }

    // A delegate calling `method` on `target` through the method's invoker; null when the method's
    // parameters and result do not fit R(A...). The target is not checked here (see CreateDelegate).
    static Delegate* BindMethod(const ScriptMethod* method, Object* target) {
        return MethodFits(method) ? BindMethodUnchecked(method, target) : nullptr;
    }
    // BindMethod without the signature test, for a caller that checks every argument against the
    // method's own parameter classes before each call (a method taking a class derived from A's).
    static Self* BindMethodUnchecked(const ScriptMethod* method, Object* target) {
        Self* made = new Self();
        made->m_Target = target;
        made->m_Method = method;
        made->m_Thunk = reinterpret_cast<ErasedThunk>(&CallMethod);
        return made;
    }

    // Calls every part in order; the result is the last part's.
    R Invoke(A... arguments) {
        if (m_Parts == nullptr) {
            return CallPart(this, arguments...);
        }
        ArrayOf<Delegate*>* parts = m_Parts;
        size_t last = parts->GetLength() - 1;
        for (size_t i = 0; i < last; ++i) {
            CallPart(parts->Data()[i], arguments...);
        }
        return CallPart(parts->Data()[last], arguments...);
    }
    R operator()(A... arguments) { return Invoke(arguments...); }

    static Self* Combine(Self* a, Self* b) { return static_cast<Self*>(Delegate::Combine(a, b)); }
    static Self* Remove(Self* source, Self* value) { return static_cast<Self*>(Delegate::Remove(source, value)); }

protected:
    Delegate* NewEmpty() const override { return new Self(); }

private:
    using Thunk = R (*)(Delegate* self, A... arguments);

    static R CallPart(Delegate* part, A... arguments) {
        auto* typed = static_cast<TypedDelegate*>(part);
        return reinterpret_cast<Thunk>(typed->m_Thunk)(part, arguments...);
    }
    template <auto Method, class C>
    static R CallMember(Delegate* self, A... arguments) {
        C* target = ScriptInvokeDetail::ReferenceFrom<C>(static_cast<TypedDelegate*>(self)->m_Target);
        return (target->*Method)(arguments...);
    }
    template <auto Function>
    static R CallFunction(Delegate*, A... arguments) {
        return Function(arguments...);
    }
    template <class F>
    static R CallClosure(Delegate* self, A... arguments) {
        return (*static_cast<F*>(static_cast<TypedDelegate*>(self)->m_Closure))(arguments...);
    }

    static bool MethodFits(const ScriptMethod* method) {
        if (method == nullptr || method->GetParameterCount() != static_cast<int32_t>(sizeof...(A))) {
            return false;
        }
        int32_t index = 0;
        const bool parameters = (TypeFits(ScriptTypeOf<A>(), method->GetParameterType(index++)) && ...);
        if constexpr (std::is_void_v<R>) {
            return parameters && method->GetReturnType() != nullptr &&
                   method->GetReturnType()->GetCode() == ScriptTypeCode::Void;
        } else {
            return parameters && TypeFits(method->GetReturnType(), ScriptTypeOf<R>());
        }
    }
    // The invoker's argument slot: the reference itself, else the address of the value.
    template <class T>
    static void* SlotOf(T& argument) {
        if constexpr (ScriptReference<T>) {
            return const_cast<void*>(static_cast<const void*>(ScriptInvokeDetail::ResultToObject(argument)));
        } else {
            return const_cast<void*>(static_cast<const void*>(&argument));
        }
    }
    static R CallMethod(Delegate* self, A... arguments) {
        auto* typed = static_cast<TypedDelegate*>(self);
        void* slots[sizeof...(A) + 1] = {SlotOf(arguments)..., nullptr};
        System::Object* result = typed->m_Method->InvokeOnBoxed(typed->m_Target, slots, nullptr);
        if constexpr (std::is_void_v<R>) {
            (void)result;
        } else if constexpr (ScriptReference<R>) {
            return ScriptInvokeDetail::ArgumentFrom<R>(result);
        } else {
            return result != nullptr ? *static_cast<R*>(Unbox(result)) : R{};
        }
    }
};

// Calls a callable argument of a collection or query operation: a delegate (null raises
// ArgumentNullException naming `parameter`) or a C++ callable.
template <class F, class... A>
decltype(auto) ScriptCall(F& function, const char* parameter, A&&... arguments) {
    if constexpr (std::is_pointer_v<F>) {
        if (function == nullptr) {
            ScriptRaise(ScriptArgumentNullException(parameter));
        }
        return (*function)(std::forward<A>(arguments)...);
    } else {
        (void)parameter;
        return function(std::forward<A>(arguments)...);
    }
}

} // namespace System
