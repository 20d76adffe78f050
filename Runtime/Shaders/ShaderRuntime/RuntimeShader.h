#pragma once

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderLang/ParsedShader.h"
#include "Runtime/Shaders/ShaderLang/ShaderErrors.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntime/PassProgram.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class Shader;
class ShaderPropertySheet;
struct ShaderPassContext;

// The "LightMode" of a pass; names compare without case.
enum LightMode : int32_t {
    kLightModeAlways = 0,
    kLightModeVertex = 1,
    kLightModeVertexLM = 2,
    kLightModeVertexLMRGBM = 3,
    kLightModeForwardBase = 4,
    kLightModeForwardAdd = 5,
    kLightModePrePassBase = 6,
    kLightModePrePassFinal = 7,
    kLightModeShadowCaster = 8,
    kLightModeShadowCollector = 9,
    kLightModeDeferred = 10,
    kLightModeMeta = 11,
    kLightModeCount = 12,
};
const char* GetLightModeName(int32_t mode);
// Rendering-path bit 0-4 of a mode; 5 for the modes of no path.
int32_t GetLightModePathBit(int32_t mode);

// The built-in tag identifiers (RegisterBuiltinShaderTags gives them these numbers).
enum : ShaderTagID {
    kTagLightMode = 0,
    kTagShadowCaster = 1,
    kTagShadowCollector = 2,
    kTagVertex = 3,
    kTagVertexLM = 4,
    kTagVertexLMRGBM = 5,
    kTagTrue = 6,
    kTagQueue = 7,
    kTagRequireOptions = 8,
    kTagForceNoShadowCasting = 9,
    kTagIgnoreProjector = 10,
    kTagShadowSupport = 11,
};

// The device states of one evaluation of a pass's state values.
struct DeviceStateSet {
    int32_t hash = 0;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
};

enum StencilGroup : int32_t { kStencilGeneral = 0, kStencilFront = 1, kStencilBack = 2 };
enum StencilValue : int32_t { kStencilComp = 0, kStencilPass = 1, kStencilFail = 2, kStencilZFail = 3 };

struct PassRenderState {
    FloatValue srcBlend{1}, destBlend{0}, srcBlendAlpha{1}, destBlendAlpha{0};
    FloatValue blendOp{0}, blendOpAlpha{0}, colorMask{15}, alphaToMask{0};
    FloatValue zWrite{1}, zTest{4};
    FloatValue culling{2}, offsetUnits{0}, offsetFactor{0};
    FloatValue stencilReadMask{255}, stencilWriteMask{255}, stencilRef{0};
    FloatValue stencil[3][4]; // [group][comparison, pass, fail, z-fail]
    int32_t gpuProgramID = -1;
    // User properties the state and the programs read; the pass's variants point at it.
    dynamic_array<int32_t> properties{kMemShader};
    bool evaluatePerDraw = false;
    std::vector<DeviceStateSet> deviceStates;
};

enum RuntimePassKind : int32_t { kRuntimePassNormal = 0, kRuntimePassGrab = 2 };

// A pass: shared by the sub-shaders that use it (use passes, fallbacks); main thread.
struct RuntimePass {
    RuntimePass();
    ~RuntimePass();
    RuntimePass(const RuntimePass&) = delete;
    RuntimePass& operator=(const RuntimePass&) = delete;

    void AddRef() { ++refCount; }
    static void Release(RuntimePass* pass);

    int32_t kind = kRuntimePassNormal;
    int32_t refCount = 1;
    EngineString name;
    PassRenderState state;
    ShaderTagMap tags;
    int32_t lightMode = kLightModeAlways;
    bool softVegetation = false;
    FastPropertyName grabTexture; // -1: the unnamed grab texture
    ShaderLang::Program* programs[kPassProgramSlotCount] = {};
    std::vector<ShaderKeywordSet> failedKeywordSets;
    bool broken = false;
    bool usesShadowKeywords = false;
};

struct RuntimeSubShader {
    RuntimeSubShader() = default;
    // A copy shares the passes (one more reference each).
    RuntimeSubShader(const RuntimeSubShader& other);
    RuntimeSubShader& operator=(const RuntimeSubShader&) = delete;
    ~RuntimeSubShader();

    std::vector<RuntimePass*> passes;
    int32_t GetPassCount() const { return static_cast<int32_t>(passes.size()); }
    ShaderTagMap tags;
    int32_t lod = 0;
    uint32_t pathMask = 0;
    bool hasForwardAddPass = false;
    bool forwardAddUsesShadows = false;
    bool lit = false;
    bool castsShadows = true;
    int32_t shadowCasterPass = -1;
    int32_t queue = -1;
};

struct RuntimeShader {
    RuntimeShader();
    ~RuntimeShader();
    RuntimeShader(const RuntimeShader&) = delete;
    RuntimeShader& operator=(const RuntimeShader&) = delete;

    std::vector<RuntimeSubShader*> subShaders;
    int32_t perPathSubShader[5] = {-1, -1, -1, -1, -1};
    int32_t activeSubShader = 0;
    int32_t queue = 2000;
    int32_t maximumLOD = -1;
    bool anySubShaderLit = false;
    bool ignoreProjector = false;
    int32_t disableBatching = 0;
    std::vector<int32_t> usedProperties;
    ShaderPropertySheet* defaultProperties; // owned reference
    EngineString customEditor;
    EngineString fallbackName;
    std::vector<std::pair<EngineString, EngineString>> dependencies;

    RuntimeSubShader* GetActiveSubShader() const {
        return activeSubShader >= 0 && static_cast<size_t>(activeSubShader) < subShaders.size()
                   ? subShaders[static_cast<size_t>(activeSubShader)]
                   : nullptr;
    }
};

// Destroys the shader and frees it (null does nothing).
void DestroyRuntimeShader(RuntimeShader* shader);

// Parses and builds the text; the parsed form goes to `parsed`. Null when the text has errors or no
// sub-shader runs here. `dependencies` is searched (searchDependencies) or appended to.
RuntimeShader* ParseAndBuildShaderLang(const char* text, size_t length, std::vector<PPtr<Shader>>& dependencies,
                                       bool searchDependencies, std::unique_ptr<ParsedShader>& parsed,
                                       ShaderErrors& errors, int32_t renderer, Shader* shader);

// The build steps, exposed for the shader asset and for tests.
struct ShaderBuildContext {
    std::vector<PPtr<Shader>>* dependencies = nullptr;
    bool searchDependencies = false;
    ShaderErrors* errors = nullptr;
    Shader* shader = nullptr;
    EngineString shaderName;
};
RuntimeShader* BuildRuntimeShader(const ParsedShader& parsed, ShaderBuildContext& context);
RuntimeSubShader* BuildRuntimeSubShader(const ParsedSubShader& parsed, ShaderBuildContext& context);
RuntimePass* BuildRuntimePass(const ShaderLang::ParserPass& parsed, ShaderBuildContext& context);
void BuildPassRenderState(const ShaderState& parsed, const ShaderTagMap& tags, PassRenderState& state);
RuntimePass* BuildGrabPass(const ShaderLang::ParserGrabPass& parsed);
void ResolveFallback(RuntimeShader& shader, ShaderBuildContext& context);
void ResolveDependencies(RuntimeShader& shader, ShaderBuildContext& context);
void RemoveUnsupportedSubShaders(RuntimeShader& shader, const char* shaderName);
bool RemoveUnsupportedPasses(RuntimeSubShader& subShader, const char* shaderName);
void ResolvePassLightMode(RuntimePass& pass);
bool IsPassSupported(const RuntimePass& pass, const char* shaderName);
bool IsBlendStateSupported(const RuntimePass& pass);
void CollectBoundProperties(RuntimePass& pass, RuntimeShader& shader);
int32_t FindShadowCasterPass(const RuntimeSubShader& subShader);

void AnalyzeSubShader(RuntimeSubShader& subShader);
void PostLoadShader(RuntimeShader& shader);
// A queue text ("Transparent+10") as a number; nothing when it names no queue.
std::optional<int32_t> ParseQueueName(const char* text);

// Device states of one evaluation, cached in the pass under `hash`; nothing when the hash is there.
void CreateDeviceStates(RuntimePass& pass, int32_t hash, const ShaderPropertySheet* first,
                        const ShaderPropertySheet* second);
void CreateShaderDeviceStates(RuntimeShader& shader, int32_t hash, const ShaderPropertySheet* first,
                              const ShaderPropertySheet* second);
int32_t ComputeStateHash(const std::vector<int32_t>& properties, const ShaderPropertySheet* first,
                         const ShaderPropertySheet* second);
int32_t ComputeStateHash(const dynamic_array<int32_t>& properties, const ShaderPropertySheet* first,
                         const ShaderPropertySheet* second);
uint32_t ComputePassValuesHash(const RuntimePass& pass, const ShaderKeywordSet& keywords,
                               const ShaderPropertySheet* material, const ShaderPropertySheet* global, Shader* shader);

// Applies a pass for drawing: the channel assignments of its vertex variant, or null.
const ChannelAssigns* ApplyPass(RuntimePass& pass, int32_t stateHash, const ShaderPropertySheet* material,
                                ShaderPassContext& context, Shader* shader, int32_t passIndex);

// The value identifier of a tag: the active sub-shader's only, or the first sub-shader that has it; -1.
ShaderTagID GetShaderTag(const RuntimeShader& shader, ShaderTagID tag, bool activeOnly);
int32_t GetSubShaderQueue(const RuntimeShader& shader, int32_t subShaderIndex);
// The entry's texture, or the default texture of its dimension when it holds none.
GfxTextureBinding ResolveTextureBinding(const ShaderTextureEntry& entry, int32_t unit, int32_t sampler);
// Sets the per-frame time values in the shared pass context; a negative time takes the engine's.
void SetGlobalTimeParams(float time);
void ReleaseGrabTextures();

// What the camera and texture layers above lend the grab pass: the current camera's grab, filled by
// them; null members mean no camera layer (a grab pass then draws nothing).
struct GrabPassHooks {
    // Takes (or reuses, for a named property) and fills the grab texture; the texture identifier, 0
    // when there is no current camera.
    uint32_t (*grabIntoTexture)(FastPropertyName property, bool reuseNamed) = nullptr;
    void (*releaseGrabTextures)() = nullptr;
};
void SetGrabPassHooks(const GrabPassHooks& hooks);

// Module start and end: keyword map, built-in tags and the parser's state stack.
void ShaderLangModuleInit();
void ShaderLangModuleCleanup();
// The process-wide maximum LOD (main thread).
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);
