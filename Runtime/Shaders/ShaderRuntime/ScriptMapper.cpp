#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"

#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Shaders/ShaderLang/ShaderParser.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <type_traits>

namespace {

// Hide flags the engine gives its own hidden default objects.
constexpr uint32_t kHiddenEngineObject = 61;

struct LegacyName {
    const char* oldName;
    const char* newName;
};

#define LEGACY(name)                                                                                                   \
    { name, "Legacy Shaders/" name }
constexpr LegacyName kLegacyNames[] = {
    LEGACY("Diffuse"),
    LEGACY("Bumped Specular"),
    LEGACY("Bumped Diffuse"),
    LEGACY("VertexLit"),
    LEGACY("Parallax Specular"),
    LEGACY("Parallax Diffuse"),
    LEGACY("Specular"),
    LEGACY("Diffuse Detail"),
    LEGACY("Decal"),
    LEGACY("Reflective/Bumped Diffuse"),
    LEGACY("Reflective/VertexLit"),
    LEGACY("Reflective/Parallax Specular"),
    LEGACY("Reflective/Parallax Diffuse"),
    LEGACY("Reflective/Specular"),
    LEGACY("Reflective/Diffuse"),
    LEGACY("Reflective/Bumped VertexLit"),
    LEGACY("Reflective/Bumped Specular"),
    LEGACY("Reflective/Bumped Unlit"),
    LEGACY("Self-Illumin/Bumped Diffuse"),
    LEGACY("Self-Illumin/Parallax Specular"),
    LEGACY("Self-Illumin/Parallax Diffuse"),
    LEGACY("Self-Illumin/Specular"),
    LEGACY("Self-Illumin/Diffuse"),
    LEGACY("Self-Illumin/Bumped Specular"),
    LEGACY("Self-Illumin/VertexLit"),
    LEGACY("Transparent/Bumped Diffuse"),
    LEGACY("Transparent/VertexLit"),
    LEGACY("Transparent/Parallax Specular"),
    LEGACY("Transparent/Parallax Diffuse"),
    LEGACY("Transparent/Specular"),
    LEGACY("Transparent/Diffuse"),
    LEGACY("Transparent/Bumped Specular"),
    LEGACY("Transparent/Cutout/VertexLit"),
    LEGACY("Transparent/Cutout/Soft Edge Unlit"),
    LEGACY("Transparent/Cutout/Specular"),
    LEGACY("Transparent/Cutout/Diffuse"),
    LEGACY("Transparent/Cutout/Bumped Specular"),
    LEGACY("Transparent/Cutout/Bumped Diffuse"),
    {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
    {"RenderFX/Skybox", "Skybox/6 Sided"},
    {" VertexLit", "Legacy Shaders/VertexLit"},
    {" Diffuse", "Legacy Shaders/Diffuse"},
    {" Glossy", "Legacy Shaders/Specular"},
    {" Bumped", "Legacy Shaders/Bumped Diffuse"},
    {" BumpedSpecular", "Legacy Shaders/Bumped Specular"},
    {"ParallaxBump/Diffuse", "Legacy Shaders/Parallax Diffuse"},
    {"ParallaxBump/Specular", "Legacy Shaders/Parallax Specular"},
    {"Alpha/VertexLit", "Legacy Shaders/Transparent/VertexLit"},
    {"Alpha/Diffuse", "Legacy Shaders/Transparent/Diffuse"},
    {"Alpha/Glossy", "Legacy Shaders/Transparent/Specular"},
    {"Alpha/Bumped", "Legacy Shaders/Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Legacy Shaders/Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Legacy Shaders/Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Legacy Shaders/Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Legacy Shaders/Reflective/Specular"},
    {"Reflective/Bumped", "Legacy Shaders/Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Legacy Shaders/Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Legacy Shaders/Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Legacy Shaders/Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    LEGACY("Diffuse Fast"),
    {"Self-Illumin/Glossy", "Legacy Shaders/Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Legacy Shaders/Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Legacy Shaders/Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Legacy Shaders/Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Legacy Shaders/Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Legacy Shaders/Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Legacy Shaders/Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
};
#undef LEGACY
static_assert(std::size(kLegacyNames) == 78);

// Rebuilds a shader that needs it without letting the build change the parser's current name.
void ParseKeepingCurrentName(Shader& shader) {
    if (!shader.NeedsParse() && shader.GetRuntimeShader() != nullptr) {
        return;
    }
    const std::string saved = ShaderLang::GetCurrentShaderName();
    shader.ParseIfNeeded();
    ShaderLang::SetCurrentShaderName(saved);
}

} // namespace

const char* GetLegacyShaderName(const char* name) {
    for (const LegacyName& row : kLegacyNames) {
        if (std::strcmp(row.oldName, name) == 0) {
            return row.newName;
        }
    }
    return nullptr;
}

template <class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer) {
    transfer.Transfer(m_ObjectToName, "m_ObjectToName");
    if constexpr (TransferFunction::kIsReading) {
        RebuildNameIndex();
    }
}

Shader* NameToObjectMap::Find(const char* name) const {
    Shader* result = nullptr;
    auto range = m_NameIndex.equal_range(name);
    for (auto it = range.first; it != range.second; ++it) {
        Shader* shader = it->second.Dereference();
        if (shader == nullptr) {
            continue;
        }
        if (result == nullptr || (shader->GetHideFlags() & kHiddenEngineObject) != kHiddenEngineObject) {
            result = shader;
        }
    }
    return result;
}

void NameToObjectMap::RebuildNameIndex() {
    m_NameIndex.clear();
    for (const auto& [shader, name] : m_ObjectToName) {
        m_NameIndex.emplace(std::string(name.c_str()), shader);
    }
}

void NameToObjectMap::Add(Shader* shader, const char* name) {
    m_ObjectToName[PPtr<Shader>(shader)] = name;
    RebuildNameIndex();
}

ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode) {
    m_Shaders.m_Owner = this;
}

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer) {
    GlobalGameManager::Transfer(transfer);
    // Decided on the value from before the transfer.
    const bool skipShaders = (transfer.GetFlags() & kSkipShadersOption) != 0 && !m_PreloadShaders;
    if (!skipShaders) {
        transfer.Transfer(m_Shaders, "m_Shaders");
    }
    transfer.Transfer(m_PreloadShaders, "m_PreloadShaders");
    transfer.Align();
}
IMPLEMENT_OBJECT_TRANSFER(ScriptMapper)

Shader* ScriptMapper::LookUpShaderByName(const char* name) const {
    if (Shader* shader = m_Shaders.Find(name)) {
        return shader;
    }
    const char* legacy = GetLegacyShaderName(name);
    return legacy != nullptr ? m_Shaders.Find(legacy) : nullptr;
}

ScriptMapper* GetScriptMapper() {
    return dynamic_cast<ScriptMapper*>(GetManagerFromTable(kScriptMapper));
}

Shader* FindShaderForShaderLang(const char* name, std::vector<PPtr<Shader>>& dependencies, bool searchDependencies) {
    const std::string saved = ShaderLang::GetCurrentShaderName();
    Shader* found = nullptr;
    if (searchDependencies) {
        const char* legacy = GetLegacyShaderName(name);
        // Walked over a copy: building a dependency runs lookups of its own.
        const std::vector<PPtr<Shader>> list = dependencies;
        for (const PPtr<Shader>& reference : list) {
            Shader* shader = reference.Dereference();
            if (shader == nullptr) {
                continue;
            }
            ParseKeepingCurrentName(*shader);
            const char* parsedName = shader->GetName();
            if (std::strcmp(parsedName, name) == 0 || (legacy != nullptr && std::strcmp(parsedName, legacy) == 0)) {
                found = shader;
                break;
            }
        }
    } else if (ScriptMapper* mapper = GetScriptMapper()) {
        found = mapper->LookUpShaderByName(name);
    }
    ShaderLang::SetCurrentShaderName(saved);
    if (found != nullptr) {
        ParseKeepingCurrentName(*found);
        if (!searchDependencies &&
            std::find(dependencies.begin(), dependencies.end(), PPtr<Shader>(found)) == dependencies.end()) {
            dependencies.push_back(PPtr<Shader>(found));
        }
    }
    return found;
}
