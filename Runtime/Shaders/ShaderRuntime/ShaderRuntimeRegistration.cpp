// What the shader runtime installs at start-up: the shader asset and the shader name registry, the
// module's tables, and its steps of the player's start-up, frame and shutdown.
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Player/EngineCleanup.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

constexpr BuiltClass kClasses[] = {
    BuiltClassOf<Shader>(),
    BuiltClassOf<ScriptMapper>(),
};

StaticInitCallbackRegistrar gModule([](void*) { ShaderLangModuleInit(); }, [](void*) { ShaderLangModuleCleanup(); });

const bool gRegistered = [] {
    AddBuiltClasses(kClasses);
    PlayerGraphicsHooks graphics = GetPlayerGraphicsHooks();
    graphics.initializeShaders = [] { Shader::GetErrorShader(); };
    graphics.initializeShaderTime = &SetGlobalTimeParams;
    graphics.processShaderQueues = &Shader::ProcessShaderQueues;
    SetPlayerGraphicsHooks(graphics);
    EngineCleanupHooks cleanup = GetEngineCleanupHooks();
    cleanup.releaseShaderDefaults = &Shader::ReleaseDefaultShader;
    SetEngineCleanupHooks(cleanup);
    return true;
}();

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_ShaderRuntime);
