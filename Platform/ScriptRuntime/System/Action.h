#pragma once

#include "Platform/ScriptRuntime/ScriptGenericClass.h"
#include "Platform/ScriptRuntime/System/Delegate.h"

namespace System {

// Names of the core library's generic delegate definitions by number of type arguments.
inline constexpr const char* kActionDefinitions[] = {"Action", "Action`1", "Action`2", "Action`3", "Action`4"};
inline constexpr const char* kFuncDefinitions[] = {"", "Func`1", "Func`2", "Func`3", "Func`4", "Func`5"};

// A delegate that takes A... and returns nothing: Action<int32_t>::New([](int32_t) { ... }).
template <class... A>
class Action final : public TypedDelegate<Action<A...>, void(A...)> {
    SCRIPT_GENERIC_OBJECT(Action, MulticastDelegate)
    static_assert(sizeof...(A) < std::size(kActionDefinitions), "no definition with that many arguments");

public:
    Action() = default;

    static ScriptClass* RegisterScriptClass() {
        if constexpr (sizeof...(A) == 0) {
            return ScriptClassBuilder<Action>(ScriptImage::GetCorlib(), "System", "Action").Get();
        } else {
            return ScriptGenericInstanceBuilder<Action, A...>("System", kActionDefinitions[sizeof...(A)]).Get();
        }
    }
};

} // namespace System
