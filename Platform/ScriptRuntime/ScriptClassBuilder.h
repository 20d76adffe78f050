#pragma once

// Registration of C++ types with the runtime: one short block per class, for example
//
//     ScriptClassBuilder<Player>(image, "Game", "Player")
//         .Field("speed", SCRIPT_FIELD(Player, speed))
//         .Method<&Player::Update>("Update")
//         .Method<&Player::Create>("Create");
//
// Object classes take their parent from SCRIPT_OBJECT; value types (structs, arithmetic types) and enums
// get System.ValueType and System.Enum; polymorphic classes that do not derive from System::Object are
// interfaces. Methods get an invoker generated from the member or static function; the instance methods
// of value types also get the entry that runs them on a boxed value.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <concepts>
#include <cstddef>
#include <initializer_list>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

// The type a C++ field, parameter or result type stands for; null when its class is not registered.
template <class T>
const ScriptType* ScriptTypeOf() {
    if constexpr (std::is_reference_v<T>) {
        using Value = std::remove_cvref_t<T>;
        if constexpr (ScriptReference<Value>) {
            ScriptClass* klass = std::remove_pointer_t<Value>::StaticClass();
            return klass ? klass->GetByRefType() : nullptr;
        } else {
            ScriptClass* klass = ScriptClassOf<std::conditional_t<std::is_pointer_v<Value>, void*, Value>>();
            return klass ? klass->GetByRefType() : nullptr;
        }
    } else if constexpr (ScriptReference<T>) {
        ScriptClass* klass = std::remove_cv_t<std::remove_pointer_t<T>>::StaticClass();
        return klass ? klass->GetType() : nullptr;
    } else {
        // Native pointers cross as System.IntPtr.
        ScriptClass* klass = ScriptClassOf<std::conditional_t<std::is_pointer_v<T>, void*, std::remove_cv_t<T>>>();
        return klass ? klass->GetType() : nullptr;
    }
}

struct ScriptFieldSpec {
    int32_t offset;
    ScriptTypeResolver type;
};

// Offset and type of a member of a registered class or value type.
#define SCRIPT_FIELD(Class, member)                                                                                    \
    ScriptFieldSpec {                                                                                                  \
        static_cast<int32_t>(offsetof(Class, member)), &ScriptTypeOf<decltype(Class::member)>                          \
    }

// The value inside a box of T for script code: null raises NullReferenceException, a box of another
// class InvalidCastException (an enum unboxes as its underlying type and back).
template <class T>
T& ScriptUnbox(System::Object* boxed) {
    ScriptClass* wanted = ScriptClassOf<T>();
    ScriptClass* actual = ScriptNullCheck(boxed)->GetClass();
    auto underlying = [](ScriptClass* klass) { return klass->IsEnum() ? klass->GetEnumBaseType()->GetClass() : klass; };
    if (actual != wanted && (!actual->IsValueType() || underlying(actual) != underlying(wanted))) {
        ScriptRaiseInvalidCast(actual, wanted);
    }
    return *static_cast<T*>(System::Unbox(boxed));
}

namespace ScriptInvokeDetail {

template <class F>
struct FunctionTraits;
template <class R, class... A>
struct FunctionTraits<R (*)(A...)> {
    using Owner = void;
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <class R, class... A>
struct FunctionTraits<R (*)(A...) noexcept> : FunctionTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...)> {
    using Owner = C;
    using Result = R;
    using Arguments = std::tuple<A...>;
};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const> : FunctionTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) noexcept> : FunctionTraits<R (C::*)(A...)> {};
template <class C, class R, class... A>
struct FunctionTraits<R (C::*)(A...) const noexcept> : FunctionTraits<R (C::*)(A...)> {};

[[noreturn]] void RaiseTargetCastFailure(System::Object* target, ScriptClass* wanted);

template <class P>
P* ReferenceFrom(System::Object* object) {
    if constexpr (std::is_base_of_v<System::Object, P>) {
        return static_cast<P*>(object);
    } else {
        return dynamic_cast<P*>(object);
    }
}

template <class C>
C* TargetAs(void* target) {
    if constexpr (std::is_base_of_v<System::Object, C>) {
        return static_cast<C*>(static_cast<System::Object*>(target));
    } else if constexpr (std::is_polymorphic_v<C>) {
        C* self = dynamic_cast<C*>(static_cast<System::Object*>(target));
        if (self == nullptr) {
            RaiseTargetCastFailure(static_cast<System::Object*>(target), ScriptClassOf<C>());
        }
        return self;
    } else {
        return static_cast<C*>(target); // a value type's method gets the address of the value
    }
}

template <class A>
decltype(auto) ArgumentFrom(void* slot) {
    if constexpr (ScriptReference<A>) {
        return static_cast<A>(
            ReferenceFrom<std::remove_cv_t<std::remove_pointer_t<A>>>(static_cast<System::Object*>(slot)));
    } else if constexpr (std::is_reference_v<A>) {
        return *static_cast<std::remove_reference_t<A>*>(slot);
    } else {
        return *static_cast<std::remove_cv_t<A>*>(slot);
    }
}

template <class R>
System::Object* ResultToObject(R&& result) {
    using Value = std::remove_cvref_t<R>;
    if constexpr (ScriptReference<Value>) {
        if constexpr (std::is_base_of_v<System::Object, std::remove_cv_t<std::remove_pointer_t<Value>>>) {
            return const_cast<System::Object*>(static_cast<const System::Object*>(result));
        } else {
            return dynamic_cast<System::Object*>(result);
        }
    } else {
        return System::Box<Value>::New(result);
    }
}

template <auto Fn, std::size_t... I>
System::Object* InvokeWith(void* target, void** arguments, std::index_sequence<I...>) {
    using Traits = FunctionTraits<decltype(Fn)>;
    using Arguments = typename Traits::Arguments;
    using Result = typename Traits::Result;
    (void)arguments;
    if constexpr (std::is_void_v<typename Traits::Owner>) {
        (void)target;
        if constexpr (std::is_void_v<Result>) {
            Fn(ArgumentFrom<std::tuple_element_t<I, Arguments>>(arguments[I])...);
            return nullptr;
        } else {
            return ResultToObject(Fn(ArgumentFrom<std::tuple_element_t<I, Arguments>>(arguments[I])...));
        }
    } else {
        auto* self = TargetAs<typename Traits::Owner>(target);
        if constexpr (std::is_void_v<Result>) {
            (self->*Fn)(ArgumentFrom<std::tuple_element_t<I, Arguments>>(arguments[I])...);
            return nullptr;
        } else {
            return ResultToObject((self->*Fn)(ArgumentFrom<std::tuple_element_t<I, Arguments>>(arguments[I])...));
        }
    }
}

template <auto Fn>
System::Object* Invoke(void* target, void** arguments) {
    using Arguments = typename FunctionTraits<decltype(Fn)>::Arguments;
    return InvokeWith<Fn>(target, arguments, std::make_index_sequence<std::tuple_size_v<Arguments>>{});
}

// The entry of a value type's method on a box: the plain method on the value stored in the box.
template <auto Fn>
System::Object* InvokeOnBoxed(void* boxed, void** arguments) {
    using Owner = typename FunctionTraits<decltype(Fn)>::Owner;
    return Invoke<Fn>(&ScriptUnbox<Owner>(static_cast<System::Object*>(boxed)), arguments);
}

template <class Tuple, std::size_t... I>
std::vector<ScriptTypeResolver> ParameterResolvers(std::index_sequence<I...>) {
    return {&ScriptTypeOf<std::tuple_element_t<I, Tuple>>...};
}

} // namespace ScriptInvokeDetail

// The untyped part of registration; ScriptClassBuilder adds what it derives from the C++ type.
class ScriptClassBuilderBase {
public:
    ScriptClassBuilderBase& Parent(ScriptClass* parent);
    ScriptClassBuilderBase& DeclaredIn(ScriptClass* outer);
    ScriptClassBuilderBase& Flags(uint32_t classFlags);
    ScriptClassBuilderBase& Implements(ScriptClass* interfaceClass);
    ScriptClassBuilderBase& Attribute(ScriptClass* attribute);
    // An attribute object with its data (made after its own class is registered).
    ScriptClassBuilderBase& AttributeInstance(System::Object* attribute);
    // Marks the last added field or method.
    ScriptClassBuilderBase& MemberAttribute(ScriptClass* attribute);
    // A generic definition ("List`1") or an instance of one.
    ScriptClassBuilderBase& GenericDefinition();
    ScriptClassBuilderBase& GenericInstanceOf(ScriptClass* definition, std::initializer_list<ScriptClass*> arguments);
    ScriptClassBuilderBase& TypeCode(ScriptTypeCode code);
    ScriptClassBuilderBase& Field(std::string_view name, ScriptFieldSpec layout,
                                  uint16_t flags = ScriptFieldFlags::kPublic);
    ScriptClassBuilderBase& StaticField(std::string_view name, void* address, ScriptTypeResolver type,
                                        uint16_t flags = ScriptFieldFlags::kPublic);
    // A public constant of the class's own type, such as a named enumeration value.
    ScriptClassBuilderBase& Literal(std::string_view name, int64_t value, ScriptTypeResolver type);
    ScriptClassBuilderBase& RawMethod(std::string_view name, ScriptInvoker invoker,
                                      std::vector<ScriptTypeResolver> parameters, ScriptTypeResolver result,
                                      uint16_t flags, ScriptGenericKind generic = ScriptGenericKind::None);

    ScriptClass* Get() const { return m_Class; }

protected:
    ScriptClassBuilderBase(ScriptImage* image, std::string_view nameSpace, std::string_view name);
    void SetKind(bool valueType, bool interfaceClass, bool finalizable, uint32_t instanceSize,
                 ScriptClass::Allocator allocator, ScriptClass::Boxer boxer);
    void SetEnumBase(ScriptClass* base);
    // The entry that takes a box, for the last added method.
    void SetBoxedEntry(ScriptInvoker invoker);
    void SetDelegateBinder(ScriptClass::DelegateBinder binder);

    ScriptClass* m_Class;
    ScriptField* m_LastField = nullptr;
    ScriptMethod* m_LastMethod = nullptr;
};

template <class T>
class ScriptClassBuilder : public ScriptClassBuilderBase {
public:
    ScriptClassBuilder(ScriptImage* image, std::string_view nameSpace, std::string_view name)
        : ScriptClassBuilderBase(image, nameSpace, name) {
        ScriptClassSlot<T>::klass = m_Class;
        if constexpr (std::is_base_of_v<System::Object, T>) {
            ScriptClass::Allocator allocator = nullptr;
            if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
                allocator = []() -> System::Object* { return new T(); };
            }
            SetKind(false, false, IsFinalizable(), sizeof(T), allocator, nullptr);
            if constexpr (!std::is_void_v<typename T::ScriptBase>) {
                Parent(T::ScriptBase::StaticClass());
            }
            // Typed delegates can be made from a method's metadata.
            if constexpr (requires { &T::BindMethod; }) {
                SetDelegateBinder(&T::BindMethod);
            }
            if constexpr (std::is_abstract_v<T>) {
                Flags(ScriptClassFlags::kAbstract);
            }
        } else if constexpr (std::is_polymorphic_v<T>) {
            SetKind(false, true, false, 0, nullptr, nullptr);
        } else {
            ScriptClass::Boxer boxer = [](const void* value) -> System::Object* {
                return System::Box<T>::New(*static_cast<const T*>(value));
            };
            SetKind(true, false, false, sizeof(T), nullptr, boxer);
            if constexpr (std::is_enum_v<T>) {
                SetEnumBase(ScriptClassOf<std::underlying_type_t<T>>());
            }
        }
    }

    // A method from a member function (instance) or a static function; overloads are told apart with
    // a cast: Method<static_cast<void (T::*)(int)>(&T::Move)>("Move").
    template <auto Fn>
    ScriptClassBuilder& Method(std::string_view name, uint16_t flags = ScriptMethodFlags::kPublic,
                               ScriptGenericKind generic = ScriptGenericKind::None) {
        using Traits = ScriptInvokeDetail::FunctionTraits<decltype(Fn)>;
        using Arguments = typename Traits::Arguments;
        if constexpr (std::is_void_v<typename Traits::Owner>) {
            flags |= ScriptMethodFlags::kStatic;
        }
        RawMethod(
            name, &ScriptInvokeDetail::Invoke<Fn>,
            ScriptInvokeDetail::ParameterResolvers<Arguments>(std::make_index_sequence<std::tuple_size_v<Arguments>>{}),
            &ScriptTypeOf<typename Traits::Result>, flags, generic);
        if constexpr (kIsValueType && !std::is_void_v<typename Traits::Owner>) {
            SetBoxedEntry(&ScriptInvokeDetail::InvokeOnBoxed<Fn>);
        }
        return *this;
    }

    // A named value of an enumeration; its boxes print the name.
    ScriptClassBuilder& EnumValue(std::string_view name, T value) requires std::is_enum_v<T> {
        return Chain(Literal(name, static_cast<int64_t>(value), &ScriptTypeOf<T>));
    }

    template <class V>
    ScriptClassBuilder& StaticField(std::string_view name, V* address, uint16_t flags = ScriptFieldFlags::kPublic) {
        ScriptClassBuilderBase::StaticField(name, address, &ScriptTypeOf<V>, flags | ScriptFieldFlags::kStatic);
        return *this;
    }

    // Chaining keeps the derived builder for the members that are templates.
    ScriptClassBuilder& Parent(ScriptClass* parent) { return Chain(ScriptClassBuilderBase::Parent(parent)); }
    ScriptClassBuilder& DeclaredIn(ScriptClass* outer) { return Chain(ScriptClassBuilderBase::DeclaredIn(outer)); }
    ScriptClassBuilder& Flags(uint32_t flags) { return Chain(ScriptClassBuilderBase::Flags(flags)); }
    ScriptClassBuilder& Implements(ScriptClass* iface) { return Chain(ScriptClassBuilderBase::Implements(iface)); }
    ScriptClassBuilder& Attribute(ScriptClass* attribute) {
        return Chain(ScriptClassBuilderBase::Attribute(attribute));
    }
    ScriptClassBuilder& AttributeInstance(System::Object* attribute) {
        return Chain(ScriptClassBuilderBase::AttributeInstance(attribute));
    }
    ScriptClassBuilder& MemberAttribute(ScriptClass* attribute) {
        return Chain(ScriptClassBuilderBase::MemberAttribute(attribute));
    }
    ScriptClassBuilder& GenericDefinition() { return Chain(ScriptClassBuilderBase::GenericDefinition()); }
    ScriptClassBuilder& GenericInstanceOf(ScriptClass* definition, std::initializer_list<ScriptClass*> arguments) {
        return Chain(ScriptClassBuilderBase::GenericInstanceOf(definition, arguments));
    }
    ScriptClassBuilder& TypeCode(ScriptTypeCode code) { return Chain(ScriptClassBuilderBase::TypeCode(code)); }
    ScriptClassBuilder& Field(std::string_view name, ScriptFieldSpec layout,
                              uint16_t flags = ScriptFieldFlags::kPublic) {
        return Chain(ScriptClassBuilderBase::Field(name, layout, flags));
    }

private:
    static constexpr bool kIsValueType = !std::is_base_of_v<System::Object, T> && !std::is_polymorphic_v<T>;
    ScriptClassBuilder& Chain(ScriptClassBuilderBase&) { return *this; }
    static constexpr bool IsFinalizable() {
        if constexpr (std::is_base_of_v<System::Object, T>) {
            return T::kScriptFinalizable;
        }
        return false;
    }
};
