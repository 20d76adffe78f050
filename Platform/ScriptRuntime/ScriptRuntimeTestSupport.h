#pragma once

// Helpers for the runtime's tests.

#include "Platform/ScriptRuntime/ScriptRuntime.h"

#include <cstring>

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

} // namespace ScriptRuntimeTestSupport
