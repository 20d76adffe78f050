#include "Runtime/Shaders/ShaderTags.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/StringUtility.h"

#include <vector>

namespace {

std::vector<EngineString>& Registry() {
    static std::vector<EngineString> registry;
    return registry;
}

const char* const kBuiltinTags[] = {
    "LIGHTMODE", "SHADOWCASTER",   "SHADOWCOLLECTOR",      "Vertex",          "VertexLM",      "VertexLMRGBM", "true",
    "QUEUE",     "REQUIREOPTIONS", "FORCENOSHADOWCASTING", "IGNOREPROJECTOR", "SHADOWSUPPORT",
};

} // namespace

void RegisterBuiltinShaderTags() {
    if (!Registry().empty()) {
        return;
    }
    for (const char* tag : kBuiltinTags) {
        Registry().emplace_back(tag);
    }
}

void CleanupShaderTags() {
    std::vector<EngineString>().swap(Registry());
}

ShaderTagID GetShaderTagID(const char* text) {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "the shader tag registry is main-thread data");
    RegisterBuiltinShaderTags();
    std::vector<EngineString>& registry = Registry();
    for (size_t i = 0; i < registry.size(); ++i) {
        if (StrICmp(registry[i].c_str(), text) == 0) {
            return static_cast<ShaderTagID>(i);
        }
    }
    registry.emplace_back(text);
    return static_cast<ShaderTagID>(registry.size() - 1);
}

const char* GetShaderTagName(ShaderTagID id) {
    std::vector<EngineString>& registry = Registry();
    return id >= 0 && static_cast<size_t>(id) < registry.size() ? registry[static_cast<size_t>(id)].c_str()
                                                                : "<unknown tag>";
}
