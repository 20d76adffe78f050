#pragma once

// Helpers for the runtime's tests.

#include "Platform/ScriptRuntime/ScriptClass.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Exception.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace ScriptRuntimeTestSupport {

// Overwrites dead stack below the caller, where stale copies of pointers would keep objects alive.
[[gnu::noinline]] inline void ClearStack() {
    volatile char buffer[32 * 1024];
    std::memset(const_cast<char*>(buffer), 0, sizeof(buffer));
}

// Collects and runs finalisers until `done` holds. The collector scans stacks and registers
// conservatively, so one round may still see a dead object through a leftover copy of its address.
template <class Predicate>
bool CollectUntil(Predicate done) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        ClearStack();
        ScriptRuntime::Collect();
        ScriptRuntime::WaitForPendingFinalizers();
        if (done()) {
            return true;
        }
    }
    return false;
}

// The full class name of the script exception that `call` raises, or "nothing".
template <class F>
std::string RaisedBy(F call) {
    try {
        call();
    } catch (const ScriptException& error) {
        return error.GetException()->GetClass()->GetFullName();
    }
    return "nothing";
}

// Upper-case hex of a byte array, two digits a byte.
inline std::string Hex(System::ArrayOf<uint8_t>* bytes) {
    std::string text;
    char part[4];
    for (uint8_t byte : *bytes) {
        std::snprintf(part, sizeof(part), "%02X", byte);
        text += part;
    }
    return text;
}

} // namespace ScriptRuntimeTestSupport
