#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Action.h"
#include "Platform/ScriptRuntime/System/Delegate.h"

#include <tuple>
#include <utility>

namespace System {

namespace FuncDetail {

// R(A...) from the argument list A..., R: the result comes last, as the script side writes it.
template <class Tuple, class Indices>
struct Split;
template <class Tuple, std::size_t... I>
struct Split<Tuple, std::index_sequence<I...>> {
    using type = std::tuple_element_t<sizeof...(I), Tuple>(std::tuple_element_t<I, Tuple>...);
};
template <class... T>
using Signature = typename Split<std::tuple<T...>, std::make_index_sequence<sizeof...(T) - 1>>::type;

} // namespace FuncDetail

// A delegate that takes the leading types and returns the last one: Func<int32_t, bool> tests an int.
template <class... T>
class Func final : public TypedDelegate<Func<T...>, FuncDetail::Signature<T...>> {
    SCRIPT_GENERIC_OBJECT(Func, MulticastDelegate)
    static_assert(sizeof...(T) >= 1 && sizeof...(T) < std::size(kFuncDefinitions),
                  "no definition with that many arguments");

public:
    Func() = default;

    static ScriptClass* RegisterScriptClass() {
        return ScriptGenericInstanceBuilder<Func, T...>("System", kFuncDefinitions[sizeof...(T)]).Get();
    }
};

} // namespace System
