#pragma once

// The order in which the script classes' internal calls are registered.

#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

#include <cstddef>
#include <string_view>

struct InternalCallClassRegistrar {
    std::string_view fullName; // "RododOzavud.GameObject"
    void (*registerCalls)();
};

// The classes in registration order (ascending full names, case-insensitive); answers how many were written.
size_t GetInternalCallClassRegistrars(InternalCallClassRegistrar* out, size_t capacity);
size_t GetInternalCallClassCount();
// Every class's calls in that order; start-up runs it through RegisterAllInternalCalls.
void RegisterScriptingApiInternalCalls();
