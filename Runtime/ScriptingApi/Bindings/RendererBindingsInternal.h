#pragma once

// The renderer and mesh bindings' conversions between the script value types and the engine's: both have
// the same layout (floats in the same order), so a value crosses as its bytes.

#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Runtime/ScriptingApi/ScriptSide/MathTypes.h"

#include <bit>
#include <type_traits>

template <class Script, class Engine>
Script ToScript(const Engine& value) {
    static_assert(sizeof(Script) == sizeof(Engine) && std::is_trivially_copyable_v<Engine>);
    return std::bit_cast<Script>(value);
}

template <class Engine, class Script>
Engine ToEngine(const Script& value) {
    static_assert(sizeof(Script) == sizeof(Engine) && std::is_trivially_copyable_v<Script>);
    return std::bit_cast<Engine>(value);
}
