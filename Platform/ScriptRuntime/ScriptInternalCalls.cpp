#include "Platform/ScriptRuntime/ScriptInternalCalls.h"

#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <cstring>
#include <map>
#include <shared_mutex>
#include <string>
#include <string_view>

namespace {

struct InternalCallRegistry {
    std::shared_mutex mutex;
    std::map<std::string, ScriptNativeFunction, std::less<>> calls;
};

InternalCallRegistry& Registry() {
    static InternalCallRegistry* registry = new InternalCallRegistry();
    return *registry;
}

} // namespace

void ScriptRegisterInternalCall(const char* name, ScriptNativeFunction function) {
    InternalCallRegistry& registry = Registry();
    std::unique_lock lock(registry.mutex);
    registry.calls[name] = function;
}

ScriptNativeFunction ScriptResolveInternalCall(const char* lookupName) {
    InternalCallRegistry& registry = Registry();
    std::shared_lock lock(registry.mutex);
    std::string_view name(lookupName);
    auto found = registry.calls.find(name);
    if (found != registry.calls.end()) {
        return found->second;
    }
    size_t bracket = name.find('(');
    if (bracket != std::string_view::npos) {
        found = registry.calls.find(name.substr(0, bracket));
        if (found != registry.calls.end()) {
            return found->second;
        }
    }
    return nullptr;
}

ScriptNativeFunction ScriptInternalCall::Resolve() {
    ScriptNativeFunction function = ScriptResolveInternalCall(m_LookupName);
    if (function == nullptr) {
        ScriptRaise(
            ScriptExceptionFromName(ScriptImage::GetCorlib(), "System", "MissingMethodException", m_LookupName));
    }
    m_Function.store(function, std::memory_order_relaxed);
    return function;
}
