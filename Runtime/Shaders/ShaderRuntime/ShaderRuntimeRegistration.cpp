// What the shader runtime installs at start-up: the shader asset and the shader name registry.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<Shader>(),
    BuiltClassOf<ScriptMapper>(),
};

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_ShaderRuntime);
