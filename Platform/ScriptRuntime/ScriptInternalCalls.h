#pragma once

#include <atomic>

// Any native function; registered functions are cast back to their real type by the caller.
using ScriptNativeFunction = void (*)();

// Registers `function` under its internal-call name ("RododOzavud.Transform::get_childCount");
// registering a name again replaces the function.
void ScriptRegisterInternalCall(const char* name, ScriptNativeFunction function);

template <class F>
void ScriptRegisterInternalCall(const char* name, F* function) {
    ScriptRegisterInternalCall(name, reinterpret_cast<ScriptNativeFunction>(function));
}

// The function for a lookup name: the name as given, else the name cut before its first "(";
// null when neither is registered.
ScriptNativeFunction ScriptResolveInternalCall(const char* lookupName);

// The call slot of one script-side wrapper: resolves its function on first use and keeps it. A missing
// function raises System.MissingMethodException with the lookup name, on every call.
//
//     static ScriptInternalCall s_GetChildCount("RododOzavud.Transform::get_childCount()");
//     return s_GetChildCount.Get<int32_t (*)(Transform*)>()(self);
class ScriptInternalCall {
public:
    explicit constexpr ScriptInternalCall(const char* lookupName) : m_LookupName(lookupName) {}

    template <class F>
    F Get() {
        ScriptNativeFunction function = m_Function.load(std::memory_order_relaxed);
        if (function == nullptr) {
            function = Resolve();
        }
        return reinterpret_cast<F>(function);
    }

    const char* GetLookupName() const { return m_LookupName; }

private:
    ScriptNativeFunction Resolve();

    const char* m_LookupName;
    // Racing threads store the same function, so no lock is needed.
    std::atomic<ScriptNativeFunction> m_Function{nullptr};
};
