// Runtime shaders from parsed shader text: sub-shaders and passes in text order, use passes and the
// fallback looked up by name, then every pass this device cannot run removed (a pass of the vertex-lit
// path or without a light mode takes its whole sub-shader with it).
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/ShaderParser.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct LightModeRow {
    const char* name;
    int32_t pathBit;
};
constexpr LightModeRow kLightModes[kLightModeCount] = {
    {"ALWAYS", 5},       {"VERTEX", 0},          {"VERTEXLM", 1},    {"VERTEXLMRGBM", 1},
    {"FORWARDBASE", 2},  {"FORWARDADD", 2},      {"PREPASSBASE", 3}, {"PREPASSFINAL", 3},
    {"SHADOWCASTER", 5}, {"SHADOWCOLLECTOR", 5}, {"DEFERRED", 4},    {"META", 5},
};

struct QueueRow {
    const char* name;
    int32_t number;
};
constexpr QueueRow kQueues[] = {
    {"BACKGROUND", 1000}, {"GEOMETRY", 2000}, {"ALPHATEST", 2450}, {"TRANSPARENT", 3000}, {"OVERLAY", 4000},
};

const char* TagValueText(const ShaderTagMap& tags, ShaderTagID key) {
    auto found = tags.find(key);
    return found != tags.end() ? GetShaderTagName(found->second) : nullptr;
}

bool TagValueIs(const ShaderTagMap& tags, ShaderTagID key, const char* text) {
    const char* value = TagValueText(tags, key);
    return value != nullptr && StrICmp(value, text) == 0;
}

void LogUnsupported(const std::string& line) {
    LogToConsoleF("WARNING: Shader ");
    LogToConsoleF("%s", line.c_str());
}

bool IsLiteral(const FloatValue& value, float literal) {
    return !value.property.IsValid() && value.value == literal;
}

// The process-wide LOD limit (main-thread data; the module start, which may run wherever the first
// shader is made, only resets it).
int32_t gGlobalMaximumLOD = INT_MAX;

} // namespace

// The parser's state stack is made and released by every parse itself (its defaults name properties,
// so it cannot be made while static initialisation may not have made the name table yet).
void ShaderLangModuleInit() {
    ShaderKeywordMap::Initialize();
    RegisterBuiltinShaderTags();
    gGlobalMaximumLOD = INT_MAX;
}

void ShaderLangModuleCleanup() {
    ClearStateStack();
}

const char* GetLightModeName(int32_t mode) {
    return mode >= 0 && mode < kLightModeCount ? kLightModes[mode].name : "";
}

int32_t GetLightModePathBit(int32_t mode) {
    return mode >= 0 && mode < kLightModeCount ? kLightModes[mode].pathBit : 5;
}

int32_t GetGlobalMaximumShaderLOD() {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "the shader LOD limit is main-thread data");
    return gGlobalMaximumLOD;
}

void SetGlobalMaximumShaderLOD(int32_t lod) {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "the shader LOD limit is main-thread data");
    gGlobalMaximumLOD = lod;
}

RuntimePass::RuntimePass() {
    for (auto& group : state.stencil) {
        group[kStencilComp] = FloatValue(8);
        group[kStencilPass] = FloatValue(0);
        group[kStencilFail] = FloatValue(0);
        group[kStencilZFail] = FloatValue(0);
    }
}

RuntimePass::~RuntimePass() {
    for (ShaderLang::Program*& program : programs) {
        ThreadSharedObject::Release(program);
        program = nullptr;
    }
}

void RuntimePass::Release(RuntimePass* pass) {
    if (pass != nullptr && --pass->refCount == 0) {
        DeleteUnderLabel(pass, kMemShader);
    }
}

RuntimeSubShader::RuntimeSubShader(const RuntimeSubShader& other)
    : passes(other.passes), tags(other.tags), lod(other.lod), pathMask(other.pathMask),
      hasForwardAddPass(other.hasForwardAddPass), forwardAddUsesShadows(other.forwardAddUsesShadows), lit(other.lit),
      castsShadows(other.castsShadows), shadowCasterPass(other.shadowCasterPass), queue(other.queue) {
    for (RuntimePass* pass : passes) {
        pass->AddRef();
    }
}

RuntimeSubShader::~RuntimeSubShader() {
    for (RuntimePass* pass : passes) {
        RuntimePass::Release(pass);
    }
}

RuntimeShader::RuntimeShader() : defaultProperties(NewShared<ShaderPropertySheet>(kMemShader)) {}

RuntimeShader::~RuntimeShader() {
    for (RuntimeSubShader* sub : subShaders) {
        DeleteUnderLabel(sub, kMemShader);
    }
    ThreadSharedObject::Release(defaultProperties);
}

void DestroyRuntimeShader(RuntimeShader* shader) {
    DeleteUnderLabel(shader, kMemShader);
}

RuntimeShader* ParseAndBuildShaderLang(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                                       bool searchDependencies, std::unique_ptr<ParsedShader>& parsed,
                                       ShaderErrors& errors, int32_t renderer, Shader* shader) {
    errors.RemoveErrors();
    parsed = ParseShaderLangSource(text, length, renderer, errors);
    if (parsed == nullptr || errors.HasErrors()) {
        return nullptr;
    }
    ShaderBuildContext context;
    context.dependencies = &dependencies;
    context.searchDependencies = searchDependencies;
    context.errors = &errors;
    context.shader = shader;
    context.shaderName = parsed->name;
    RuntimeShader* built = BuildRuntimeShader(*parsed, context);
    if (!built->subShaders.empty()) {
        return built;
    }
    if (!parsed->fallbackOff) {
        errors.AddShaderError(shader != nullptr && shader->IsPersistent()
                                  ? "Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)"
                                  : "Shader is not supported. Are you creating a fixed function shader using "
                                    "Material(string) constructor?",
                              -1, true);
    }
    DestroyRuntimeShader(built);
    return nullptr;
}

RuntimeShader* BuildRuntimeShader(const ParsedShader& parsed, ShaderBuildContext& context) {
    auto* shader = NewUnderLabel<RuntimeShader>(kMemShader);
    if (!parsed.fallback.empty() && parsed.fallback == parsed.name) {
        if (context.errors != nullptr) {
            context.errors->AddShaderError(
                FormatString("can't fallback to the same shader name '%s'", parsed.name.c_str()).c_str(), 0, true);
        }
    } else {
        shader->fallbackName = parsed.fallback;
    }
    shader->customEditor = parsed.customEditor;
    shader->dependencies = parsed.dependencies;

    ShaderPropertySheet& defaults = *shader->defaultProperties;
    for (const ParsedProperty& property : parsed.properties) {
        FastPropertyName name(property.name.c_str());
        const uint8_t gamma = (property.flags & kParsedPropFlagGamma) != 0 ? 1 : 0;
        const float* d = property.defaultValue;
        switch (property.type) {
            case kParsedPropFloat:
            case kParsedPropRange:
                defaults.SetFloat(name, gamma, d[0]);
                break;
            case kParsedPropColor:
                defaults.SetVector(name, Vector4f(d[0], d[1], d[2], d[3]), 1);
                break;
            case kParsedPropVector:
                defaults.SetVector(name, Vector4f(d[0], d[1], d[2], d[3]), gamma);
                break;
            case kParsedPropTexture: {
                ShaderTextureDeclaration declaration;
                declaration.dimension = property.dimension;
                declaration.defaultTextureName = property.defaultTexture.c_str();
                defaults.AddTextureProperty(name, &declaration);
                break;
            }
            default:
                break;
        }
    }
    for (const auto& parsedSub : parsed.subShaders) {
        if (RuntimeSubShader* sub = BuildRuntimeSubShader(*parsedSub, context)) {
            shader->subShaders.push_back(sub);
        }
    }
    ResolveFallback(*shader, context);
    ResolveDependencies(*shader, context);
    return shader;
}

RuntimeSubShader* BuildRuntimeSubShader(const ParsedSubShader& parsed, ShaderBuildContext& context) {
    auto* sub = NewUnderLabel<RuntimeSubShader>(kMemShader);
    bool dropped = false;
    for (const auto& basePass : parsed.passes) {
        switch (basePass->GetKind()) {
            case ShaderLang::kParserPassNormal:
                if (RuntimePass* pass =
                        BuildRuntimePass(static_cast<const ShaderLang::ParserPass&>(*basePass), context)) {
                    sub->passes.push_back(pass);
                }
                break;
            case ShaderLang::kParserPassGrab:
                sub->passes.push_back(BuildGrabPass(static_cast<const ShaderLang::ParserGrabPass&>(*basePass)));
                break;
            case ShaderLang::kParserPassUse: {
                const std::string text = static_cast<const ShaderLang::ParserUsePass&>(*basePass).name.c_str();
                const size_t slash = text.rfind('/');
                int32_t added = 0;
                if (slash == std::string::npos || slash == 0) {
                    if (context.errors != nullptr) {
                        context.errors->AddShaderError(
                            ("UsePass: unable to separate shader/passname part in '" + text + "'").c_str(), 0, false);
                    }
                } else if (context.dependencies != nullptr) {
                    const std::string passName = text.substr(slash + 1);
                    Shader* used = FindShaderForShaderLang(text.substr(0, slash).c_str(), *context.dependencies,
                                                           context.searchDependencies);
                    RuntimeShader* runtime = used != nullptr ? used->GetRuntimeShader() : nullptr;
                    if (runtime != nullptr && !runtime->subShaders.empty()) {
                        for (RuntimePass* pass : runtime->subShaders[0]->passes) {
                            if (std::strcmp(pass->name.c_str(), passName.c_str()) == 0) {
                                pass->AddRef();
                                sub->passes.push_back(pass);
                                ++added;
                            }
                        }
                    }
                }
                dropped = dropped || added == 0;
                break;
            }
            default:
                break;
        }
    }
    if (dropped) {
        DeleteUnderLabel(sub, kMemShader);
        return nullptr;
    }
    sub->tags = parsed.tags;
    sub->lod = parsed.lod;
    return sub;
}

RuntimePass* BuildRuntimePass(const ShaderLang::ParserPass& parsed, ShaderBuildContext& context) {
    if (!GetGraphicsCaps().supportsDeferredShading && TagValueIs(parsed.tags, kTagLightMode, "Deferred")) {
        return nullptr;
    }
    auto* pass = NewUnderLabel<RuntimePass>(kMemShader);
    BuildPassRenderState(parsed.state, parsed.tags, pass->state);
    pass->tags = parsed.tags;
    if (parsed.state.lighting && pass->tags.find(kTagLightMode) == pass->tags.end()) {
        pass->tags[kTagLightMode] = kTagVertex;
    }
    pass->name = parsed.name;
    for (int32_t slot = 1; slot < kPassProgramSlotCount; ++slot) {
        const ParsedProgram* parsedProgram = parsed.GetProgram(slot);
        if (parsedProgram == nullptr) {
            continue;
        }
        ShaderLang::Program* program = ShaderLang::Program::BuildVariants(
            *parsedProgram, slot, pass->state.gpuProgramID, &pass->state.properties, context.shader);
        if (!program->IsUsable()) {
            ThreadSharedObject::Release(program);
            pass->broken = true;
            continue;
        }
        pass->programs[slot] = program;
        for (const ShaderKeywordSet& set : program->GetFailedKeywordSets()) {
            if (std::find(pass->failedKeywordSets.begin(), pass->failedKeywordSets.end(), set) ==
                pass->failedKeywordSets.end()) {
                pass->failedKeywordSets.push_back(set);
            }
        }
        pass->usesShadowKeywords = pass->usesShadowKeywords || program->UsesShadowKeywords();
    }
    if (!pass->failedKeywordSets.empty()) {
        for (ShaderLang::Program* program : pass->programs) {
            if (program != nullptr) {
                program->RemoveVariants(pass->failedKeywordSets);
                pass->broken = pass->broken || !program->IsUsable();
            }
        }
    }
    CreateDeviceStates(*pass, 0, &GetSharedPassContext().properties, nullptr);
    return pass;
}

void BuildPassRenderState(const ShaderState& parsed, const ShaderTagMap& tags, PassRenderState& state) {
    state.srcBlend = parsed.srcBlend;
    state.destBlend = parsed.destBlend;
    state.srcBlendAlpha = parsed.srcBlendAlpha;
    state.destBlendAlpha = parsed.destBlendAlpha;
    state.blendOp = parsed.blendOp;
    state.blendOpAlpha = parsed.blendOpAlpha;
    state.colorMask = parsed.colorMask;
    state.alphaToMask = parsed.alphaToMask;
    state.zWrite = parsed.zWrite;
    state.zTest = parsed.zTest;
    state.culling = parsed.culling;
    state.offsetUnits = parsed.offsetUnits;
    state.offsetFactor = parsed.offsetFactor;
    state.stencilReadMask = parsed.stencilReadMask;
    state.stencilWriteMask = parsed.stencilWriteMask;
    state.stencilRef = parsed.stencilRef;
    const FloatValue* groups[3][4] = {
        {&parsed.stencilComp, &parsed.stencilPass, &parsed.stencilFail, &parsed.stencilZFail},
        {&parsed.stencilCompFront, &parsed.stencilPassFront, &parsed.stencilFailFront, &parsed.stencilZFailFront},
        {&parsed.stencilCompBack, &parsed.stencilPassBack, &parsed.stencilFailBack, &parsed.stencilZFailBack},
    };
    for (int32_t g = 0; g < 3; ++g) {
        for (int32_t v = 0; v < 4; ++v) {
            state.stencil[g][v] = *groups[g][v];
        }
    }
    state.gpuProgramID = parsed.gpuProgramID;
    // A shadow caster's conventional "offset 1, 1" is dropped: casters get their bias from the light.
    if (!tags.empty() && TagValueIs(tags, kTagLightMode, "SHADOWCASTER") && IsLiteral(state.offsetFactor, 1) &&
        IsLiteral(state.offsetUnits, 1)) {
        state.offsetFactor = FloatValue(0);
        state.offsetUnits = FloatValue(0);
    }
    if (state.stencilRef.property.IsValid()) {
        state.properties.push_back(state.stencilRef.property.index);
    }
}

RuntimePass* BuildGrabPass(const ShaderLang::ParserGrabPass& parsed) {
    auto* pass = NewUnderLabel<RuntimePass>(kMemShader);
    pass->kind = kRuntimePassGrab;
    pass->name = parsed.name;
    pass->tags = parsed.tags;
    if (!parsed.textureName.empty()) {
        pass->grabTexture = FastPropertyName(parsed.textureName.c_str());
    }
    return pass;
}

void ResolveFallback(RuntimeShader& shader, ShaderBuildContext& context) {
    if (shader.fallbackName.empty() || context.dependencies == nullptr) {
        return;
    }
    Shader* fallback =
        FindShaderForShaderLang(shader.fallbackName.c_str(), *context.dependencies, context.searchDependencies);
    RuntimeShader* runtime = fallback != nullptr ? fallback->GetRuntimeShader() : nullptr;
    if (fallback == nullptr) {
        LogToConsoleF("Shader '%s': fallback shader '%s' not found\n", context.shaderName.c_str(),
                      shader.fallbackName.c_str());
    } else if (runtime == nullptr) {
        LogToConsoleF("Shader '%s': failed to set fallback shader '%s'\n", context.shaderName.c_str(),
                      shader.fallbackName.c_str());
    } else if (runtime != &shader) {
        for (RuntimeSubShader* sub : runtime->subShaders) {
            shader.subShaders.push_back(NewUnderLabel<RuntimeSubShader>(kMemShader, *sub));
        }
    }
}

void ResolveDependencies(RuntimeShader& shader, ShaderBuildContext& context) {
    if (context.dependencies != nullptr) {
        for (const auto& [name, shaderName] : shader.dependencies) {
            if (FindShaderForShaderLang(shaderName.c_str(), *context.dependencies, context.searchDependencies) ==
                nullptr) {
                LogToConsoleF("Shader '%s': dependency '%s' shader '%s' not found\n", context.shaderName.c_str(),
                              name.c_str(), shaderName.c_str());
            }
        }
    }
    RemoveUnsupportedSubShaders(shader, context.shaderName.c_str());
    for (RuntimeSubShader* sub : shader.subShaders) {
        for (RuntimePass* pass : sub->passes) {
            CollectBoundProperties(*pass, shader);
        }
    }
}

void RemoveUnsupportedSubShaders(RuntimeShader& shader, const char* shaderName) {
    for (size_t i = shader.subShaders.size(); i-- > 0;) {
        if (!RemoveUnsupportedPasses(*shader.subShaders[i], shaderName)) {
            DeleteUnderLabel(shader.subShaders[i], kMemShader);
            shader.subShaders.erase(shader.subShaders.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

bool RemoveUnsupportedPasses(RuntimeSubShader& subShader, const char* shaderName) {
    uint32_t removedPaths = 0;
    bool removed = false;
    for (size_t i = 0; i < subShader.passes.size();) {
        RuntimePass* pass = subShader.passes[i];
        ResolvePassLightMode(*pass);
        if (IsPassSupported(*pass, shaderName)) {
            ++i;
            continue;
        }
        auto mode = pass->tags.find(kTagLightMode);
        if (mode == pass->tags.end() || mode->second == kTagVertex || mode->second == kTagVertexLM ||
            mode->second == kTagVertexLMRGBM) {
            return false;
        }
        removedPaths |= 1u << GetLightModePathBit(pass->lightMode);
        RuntimePass::Release(pass);
        subShader.passes.erase(subShader.passes.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
    }
    for (size_t i = 0; i < subShader.passes.size();) {
        RuntimePass* pass = subShader.passes[i];
        if ((removedPaths & (1u << GetLightModePathBit(pass->lightMode))) != 0) {
            RuntimePass::Release(pass);
            subShader.passes.erase(subShader.passes.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed && subShader.shadowCasterPass >= 0) {
        subShader.shadowCasterPass = FindShadowCasterPass(subShader);
    }
    if (subShader.passes.empty()) {
        LogUnsupported(FormatString("Unsupported: '%s' - All passes removed\n", shaderName));
        return false;
    }
    return true;
}

void ResolvePassLightMode(RuntimePass& pass) {
    pass.lightMode = kLightModeAlways;
    if (const char* text = TagValueText(pass.tags, kTagLightMode)) {
        bool matched = false;
        for (int32_t mode = 0; mode < kLightModeCount; ++mode) {
            if (StrICmp(text, kLightModes[mode].name) == 0) {
                pass.lightMode = mode;
                matched = true;
                break;
            }
        }
        if (!matched) {
            ReportError((std::string("Invalid lightMode: ") + text).c_str());
        }
    }
    if (const char* options = TagValueText(pass.tags, kTagRequireOptions)) {
        std::string upper = ToUpperASCII(options).c_str();
        pass.softVegetation = upper.find("SOFTVEGETATION") != std::string::npos;
    }
}

bool IsPassSupported(const RuntimePass& pass, const char* shaderName) {
    switch (pass.kind) {
        case kRuntimePassGrab: {
            const GraphicsCaps& caps = GetGraphicsCaps();
            return caps.hasRenderToTexture && caps.npotRT > 0;
        }
        case kRuntimePassNormal:
            if (pass.programs[kParsedProgramVertex] == nullptr) {
                LogUnsupported(FormatString("Unsupported: '%s' - Pass '%s' has no vertex shader\n", shaderName,
                                            pass.name.c_str()));
                return false;
            }
            if (pass.programs[kParsedProgramFragment] == nullptr) {
                LogUnsupported(FormatString("Unsupported: '%s' - Pass '%s' has no fragment shader\n", shaderName,
                                            pass.name.c_str()));
                return false;
            }
            return IsBlendStateSupported(pass);
        default:
            return false;
    }
}

bool IsBlendStateSupported(const RuntimePass& pass) {
    if (pass.broken) {
        return false;
    }
    if (pass.state.deviceStates.empty() || pass.state.deviceStates[0].blend == nullptr) {
        return true;
    }
    const GfxBlendState& blend = pass.state.deviceStates[0].blend->sourceState;
    const GraphicsCaps& caps = GetGraphicsCaps();
    auto colorFactor = [](int32_t f, bool destination) {
        return destination ? (f == 2 || f == 4) : (f == 3 || f == 6);
    };
    if ((colorFactor(blend.dstBlend, true) || colorFactor(blend.dstBlendAlpha, true) ||
         colorFactor(blend.srcBlend, false) || colorFactor(blend.srcBlendAlpha, false)) &&
        !caps.hasBlendColorFactors) {
        return false;
    }
    if ((blend.srcBlend != blend.srcBlendAlpha || blend.dstBlend != blend.dstBlendAlpha ||
         blend.blendOp != blend.blendOpAlpha) &&
        !caps.hasSeparateAlphaBlend) {
        return false;
    }
    const int32_t op = blend.blendOp, opA = blend.blendOpAlpha;
    auto in = [](int32_t v, int32_t low, int32_t high) { return v >= low && v <= high; };
    if ((in(op, 1, 2) || in(opA, 1, 2)) && !caps.hasBlendSub) {
        return false;
    }
    if ((in(op, 3, 4) || in(opA, 3, 4)) && !caps.hasBlendMinMax) {
        return false;
    }
    if (in(op, 5, 20) && !caps.hasBlendLogicOps) {
        return false;
    }
    if (in(op, 21, 35) && (!caps.hasAdvancedBlend || opA != op)) {
        return false;
    }
    if (in(opA, 21, 35) && opA != op) {
        return false;
    }
    return true;
}

void CollectBoundProperties(RuntimePass& pass, RuntimeShader& shader) {
    const PassRenderState& s = pass.state;
    const FloatValue* values[] = {
        &s.srcBlend,      &s.destBlend,     &s.srcBlendAlpha, &s.destBlendAlpha,  &s.blendOp,
        &s.blendOpAlpha,  &s.colorMask,     &s.alphaToMask,   &s.zWrite,          &s.zTest,
        &s.culling,       &s.offsetUnits,   &s.offsetFactor,  &s.stencilReadMask, &s.stencilWriteMask,
        &s.stencil[0][0], &s.stencil[0][1], &s.stencil[0][2], &s.stencil[0][3],   &s.stencil[1][0],
        &s.stencil[1][1], &s.stencil[1][2], &s.stencil[1][3], &s.stencil[2][0],   &s.stencil[2][1],
        &s.stencil[2][2], &s.stencil[2][3],
    };
    for (const FloatValue* value : values) {
        const int32_t id = value->property.index;
        if (id < 0 || id > 0x3FFFFFFF) {
            continue;
        }
        if (std::find(pass.state.properties.begin(), pass.state.properties.end(), id) == pass.state.properties.end()) {
            pass.state.properties.push_back(id);
        }
        if (std::find(shader.usedProperties.begin(), shader.usedProperties.end(), id) == shader.usedProperties.end()) {
            shader.usedProperties.push_back(id);
        }
        if (!shader.defaultProperties->HasProperty(FastPropertyName(id))) {
            pass.state.evaluatePerDraw = true;
        }
    }
}

int32_t FindShadowCasterPass(const RuntimeSubShader& subShader) {
    for (size_t i = 0; i < subShader.passes.size(); ++i) {
        if (subShader.passes[i]->lightMode == kLightModeShadowCaster) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

std::optional<int32_t> ParseQueueName(const char* text) {
    const std::string upper = ToUpperASCII(text != nullptr ? text : "").c_str();
    for (const QueueRow& row : kQueues) {
        const size_t length = std::strlen(row.name);
        if (upper.compare(0, length, row.name) != 0) {
            continue;
        }
        if (upper.size() == length) {
            return row.number;
        }
        // The rest: blanks, a sign, digits; anything after the digits is ignored.
        const char* rest = upper.c_str() + length;
        while (*rest == ' ' || *rest == '\t') {
            ++rest;
        }
        bool negative = false;
        if (*rest == '+' || *rest == '-') {
            negative = *rest == '-';
            ++rest;
        }
        if (!std::isdigit(static_cast<unsigned char>(*rest))) {
            continue;
        }
        int64_t number = 0;
        while (std::isdigit(static_cast<unsigned char>(*rest)) && number < INT32_MAX) {
            number = number * 10 + (*rest - '0');
            ++rest;
        }
        number = std::min<int64_t>(number, INT32_MAX);
        int64_t result = row.number + (negative ? -number : number);
        return static_cast<int32_t>(std::clamp<int64_t>(result, INT32_MIN, INT32_MAX));
    }
    return std::nullopt;
}

void AnalyzeSubShader(RuntimeSubShader& sub) {
    sub.pathMask = 0;
    bool hasAlways = false;
    for (RuntimePass* pass : sub.passes) {
        const int32_t mode = pass->lightMode;
        if ((mode >= kLightModeVertex && mode <= kLightModePrePassFinal) || mode == kLightModeDeferred) {
            sub.pathMask |= 1u << GetLightModePathBit(mode);
        }
        hasAlways = hasAlways || mode == kLightModeAlways;
        if (mode == kLightModeForwardAdd) {
            sub.hasForwardAddPass = true;
            if (pass->usesShadowKeywords || pass->tags.find(kTagShadowSupport) != pass->tags.end()) {
                sub.forwardAddUsesShadows = true;
            }
        }
    }
    if (sub.pathMask == 0 && hasAlways) {
        sub.pathMask = 5;
    }
    sub.lit = (sub.pathMask & 0xDu) != 0;
    sub.shadowCasterPass = FindShadowCasterPass(sub);
    if (TagValueIs(sub.tags, kTagForceNoShadowCasting, "true")) {
        sub.castsShadows = false;
    }
    sub.queue = -1;
    if (const char* queue = TagValueText(sub.tags, kTagQueue)) {
        if (std::optional<int32_t> number = ParseQueueName(queue)) {
            sub.queue = *number;
        } else {
            ReportError((std::string("Undefined Queue: '") + queue + "'").c_str());
        }
    }
}

void PostLoadShader(RuntimeShader& shader) {
    shader.anySubShaderLit = false;
    for (RuntimeSubShader* sub : shader.subShaders) {
        AnalyzeSubShader(*sub);
        shader.anySubShaderLit = shader.anySubShaderLit || sub->lit;
    }
    const int32_t limit = shader.maximumLOD == -1 ? GetGlobalMaximumShaderLOD() : shader.maximumLOD;
    auto eligible = [&](size_t i) {
        return !shader.subShaders[i]->passes.empty() && shader.subShaders[i]->lod <= limit;
    };
    shader.activeSubShader = 0;
    for (size_t i = 0; i < shader.subShaders.size(); ++i) {
        if (eligible(i)) {
            shader.activeSubShader = static_cast<int32_t>(i);
            break;
        }
    }
    for (int32_t path = 0; path < 5; ++path) {
        shader.perPathSubShader[path] = -1;
        for (size_t i = 0; i < shader.subShaders.size(); ++i) {
            if (eligible(i) && (shader.subShaders[i]->pathMask & (1u << path)) != 0) {
                shader.perPathSubShader[path] = static_cast<int32_t>(i);
                break;
            }
        }
    }
    // A path served only by a later sub-shader than an earlier path's is not served (path 1 excepted).
    for (int32_t path = 0; path < 5; ++path) {
        if (path == 1 || shader.perPathSubShader[path] < 0) {
            continue;
        }
        for (int32_t earlier = 0; earlier < path; ++earlier) {
            if (shader.perPathSubShader[earlier] >= 0 &&
                shader.perPathSubShader[earlier] < shader.perPathSubShader[path]) {
                shader.perPathSubShader[path] = -1;
                break;
            }
        }
    }
    shader.queue = 2000;
    shader.ignoreProjector = false;
    shader.disableBatching = 0;
    if (RuntimeSubShader* active = shader.GetActiveSubShader()) {
        if (const char* queue = TagValueText(active->tags, kTagQueue)) {
            if (std::optional<int32_t> number = ParseQueueName(queue)) {
                shader.queue = *number;
            } else {
                ReportError((std::string("Undefined Queue: '") + queue + "'").c_str());
            }
        }
        shader.ignoreProjector = TagValueIs(active->tags, kTagIgnoreProjector, "true");
        const char* batching = TagValueText(active->tags, GetShaderTagID("DisableBatching"));
        if (batching != nullptr && StrICmp(batching, "true") == 0) {
            shader.disableBatching = 1;
        } else if (batching != nullptr && StrICmp(batching, "LodFading") == 0) {
            shader.disableBatching = 2;
        }
    }
}

ShaderTagID GetShaderTag(const RuntimeShader& shader, ShaderTagID tag, bool activeOnly) {
    if (activeOnly) {
        RuntimeSubShader* active = shader.GetActiveSubShader();
        if (active == nullptr) {
            return -1;
        }
        auto found = active->tags.find(tag);
        return found != active->tags.end() ? found->second : -1;
    }
    for (RuntimeSubShader* sub : shader.subShaders) {
        auto found = sub->tags.find(tag);
        if (found != sub->tags.end()) {
            return found->second;
        }
    }
    return -1;
}

int32_t GetSubShaderQueue(const RuntimeShader& shader, int32_t subShaderIndex) {
    if (subShaderIndex >= 0 && static_cast<size_t>(subShaderIndex) < shader.subShaders.size()) {
        int32_t queue = shader.subShaders[static_cast<size_t>(subShaderIndex)]->queue;
        if (queue != -1) {
            return queue;
        }
    }
    return shader.queue;
}
