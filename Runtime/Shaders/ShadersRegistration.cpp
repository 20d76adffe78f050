// What the shader layer installs at start-up: the property-name table, the keyword map and the tag
// registry, made during static initialisation before any shader loads and released at shutdown.
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StaticInitialize.h"

namespace {

// Ahead of every initialiser of the default order: those resolve names at once, often into temporaries,
// which must never wait in the queue for the table.
constexpr int32_t kPropertyNameTableOrder = -900;
StaticInitCallbackRegistrar gPropertyNames([](void*) { ShaderPropertyName::InitializeTable(); },
                                           [](void*) { ShaderPropertyName::CleanupTable(); }, kPropertyNameTableOrder);
StaticInitCallbackRegistrar gKeywordsAndTags(
    [](void*) {
        ShaderKeywordMap::Initialize();
        RegisterBuiltinShaderTags();
    },
    [](void*) {
        ShaderKeywordMap::Cleanup();
        CleanupShaderTags();
    });

} // namespace

VESPRIN_LAYER_REGISTRATION(Runtime_Shaders);
