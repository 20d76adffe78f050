#pragma once

#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

class ShaderErrors;

// A state value: a literal, or bound to a material property (then `value` is 0 until applied).
struct FloatValue {
    float value = 0.0f;
    FastPropertyName property;

    FloatValue() = default;
    explicit FloatValue(float literal) : value(literal) {}
    static FloatValue Bound(const char* propertyName);
    friend bool operator==(const FloatValue& a, const FloatValue& b) {
        return a.value == b.value && a.property == b.property;
    }
};

// A colour value: four literal components, or the whole colour bound to a property.
struct ColorValue {
    EngineString name;
    FloatValue x, y, z, w;
    FastPropertyName property;

    ColorValue() = default;
    ColorValue(float r, float g, float b, float a) : x(r), y(g), z(b), w(a) {}
    static ColorValue Bound(const char* propertyName);
    friend bool operator==(const ColorValue& a, const ColorValue& b) {
        return a.name == b.name && a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w && a.property == b.property;
    }
};

enum ParsedPropertyType : int32_t {
    kParsedPropColor = 0,
    kParsedPropVector = 1,
    kParsedPropFloat = 2,
    kParsedPropRange = 3,
    kParsedPropTexture = 4,
};

enum : uint32_t {
    kParsedPropFlagHideInInspector = 1 << 0,
    kParsedPropFlagPerRendererData = 1 << 1,
    kParsedPropFlagNoScaleOffset = 1 << 2,
    kParsedPropFlagNormal = 1 << 3,
    kParsedPropFlagHDR = 1 << 4,
    kParsedPropFlagGamma = 1 << 5,
};

struct ParsedProperty {
    EngineString name;
    EngineString description;
    std::vector<EngineString> attributes; // those that are not flags, in order
    int32_t type = kParsedPropFloat;
    uint32_t flags = 0;
    float defaultValue[4] = {0, 0, 0, 0};
    EngineString defaultTexture;
    int32_t dimension = 5;
};

// The state nested blocks inherit: each block works on a copy of the state around it.
struct ShaderState {
    EngineString name;
    FloatValue zTest{4}, zWrite{1};
    int32_t alphaTest = 0;
    FloatValue alphaTestReference{0}, shininess{0}, culling{2}, offsetFactor{0}, offsetUnits{0};
    bool lighting = false;
    FloatValue alphaToMask{0};
    FloatValue srcBlend{1}, destBlend{0}, srcBlendAlpha{1}, destBlendAlpha{0};
    FloatValue blendOp{0}, blendOpAlpha{0};
    FloatValue colorMask{15};
    ColorValue color{0, 0, 0, 1.1f};
    ColorValue matDiffuse{0, 0, 0, 1}, matAmbient{0, 0, 0, 1}, matSpecular{0, 0, 0, 1}, matEmission{0, 0, 0, 1};
    bool separateSpecular = false;
    FloatValue stencilPass{0}, stencilFail{0}, stencilZFail{0};
    FloatValue stencilPassFront{0}, stencilFailFront{0}, stencilZFailFront{0};
    FloatValue stencilPassBack{0}, stencilFailBack{0}, stencilZFailBack{0};
    FloatValue stencilComp{8}, stencilCompFront{8}, stencilCompBack{8};
    FloatValue stencilReadMask{255}, stencilWriteMask{255}, stencilRef{0};
    FloatValue fogStart, fogEnd, fogDensity;
    ColorValue fogColor;
    int32_t fogMode = -1;
    int32_t gpuProgramID = -1;
    int32_t colorMaterial = 0;
    ChannelAssigns channels;
    ShaderTagMap tags;
    int32_t lod = 0;

    void CopyFogFrom(const ShaderState& other);
    void CopyMaterialFrom(const ShaderState& other);
    void CopyStencilFrom(const ShaderState& other);
};

// Fills a state with the defaults of the bottom of the stack (fog bound to the built-in fog values).
void DefaultShaderState(ShaderState& state);

struct TextureStageRecord {
    FastPropertyName texture;
    uint32_t colorCombiner = 0x01010000u;
    uint32_t alphaCombiner = 0x01050004u;
    ColorValue constantColor{0, 0, 0, 0};
    bool hasConstantColor = false;
    bool usesLightmapMatrix = false;
};

struct ParsedValueParam {
    EngineString name;
    int32_t baseType = 0; // 0 float, 1 int, 2 bool, 3 half, 4 short
    int32_t index = 0;
    int32_t componentCount = 1;
};
struct ParsedMatrixParam {
    EngineString name;
    int32_t baseType = 0; // 0 float, 3 half
    int32_t index = 0;
    int32_t rowCount = 4;
};
struct ParsedTextureParam {
    EngineString name;
    int32_t textureIndex = 0;
    int32_t samplerIndex = 0;
    int32_t dimension = 2;
};
struct ParsedBufferParam {
    EngineString name;
    int32_t index = 0;
};
struct ParsedConstantBuffer {
    EngineString name;
    std::vector<ParsedMatrixParam> matrixParams;
    std::vector<ParsedValueParam> valueParams;
    int32_t size = 0;
};
struct ParsedBufferBinding {
    EngineString name;
    int32_t index = 0;
};

struct ParsedSubProgram {
    dynamic_array<uint8_t> text;
    int32_t gpuProgramIndex = -1;
    int32_t gpuProgramType = 0; // GpuProgramType of a compiled record; 0 for text
    ChannelAssigns channels;
    ShaderKeywordSet keywords;
    std::vector<ParsedValueParam> valueParams;
    std::vector<ParsedMatrixParam> matrixParams;
    std::vector<ParsedTextureParam> textureParams;
    std::vector<ParsedBufferParam> bufferParams;
    std::vector<ParsedConstantBuffer> constantBuffers;
    std::vector<ParsedBufferBinding> constantBufferBindings;

    ParsedSubProgram() : text(kMemShader) {}
};

struct ParsedProgram {
    std::vector<ParsedSubProgram> subPrograms;
};

// Program slots of a pass, by program type 1-5.
enum ParsedProgramType : int32_t {
    kParsedProgramVertex = 1,
    kParsedProgramFragment = 2,
    kParsedProgramGeometry = 3,
    kParsedProgramHull = 4,
    kParsedProgramDomain = 5,
    kParsedProgramSlotCount = 5,
};

namespace ShaderLang {

enum ParserPassKind : int32_t {
    kParserPassNormal = 0,
    kParserPassUse = 1,
    kParserPassGrab = 2,
};

class ParserBasePass : public NonCopyable {
public:
    explicit ParserBasePass(int32_t kind) : m_Kind(kind) {}
    virtual ~ParserBasePass();
    int32_t GetKind() const { return m_Kind; }

private:
    int32_t m_Kind;
};

class ParserPass : public ParserBasePass {
public:
    ParserPass() : ParserBasePass(kParserPassNormal) {}

    EngineString name; // upper-cased
    ShaderState state;
    ShaderTagMap tags;
    int32_t lod = 0;
    std::unique_ptr<ParsedProgram> programs[kParsedProgramSlotCount];
    std::vector<TextureStageRecord> textureStages;

    // Program of a type 1-5, or null.
    const ParsedProgram* GetProgram(int32_t type) const {
        return type >= 1 && type <= kParsedProgramSlotCount ? programs[type - 1].get() : nullptr;
    }
};

class ParserUsePass : public ParserBasePass {
public:
    ParserUsePass() : ParserBasePass(kParserPassUse) {}
    EngineString name; // shader name, a slash, pass name
};

class ParserGrabPass : public ParserBasePass {
public:
    ParserGrabPass() : ParserBasePass(kParserPassGrab) {}
    EngineString name;        // upper-cased
    EngineString textureName; // empty: the shared temporary texture
    ShaderTagMap tags;
};

} // namespace ShaderLang

struct ParsedSubShader {
    std::vector<std::unique_ptr<ShaderLang::ParserBasePass>> passes;
    ShaderTagMap tags;
    int32_t lod = 0;
};

// What the parser makes of a shader text; allocated under the shader label.
struct ParsedShader {
    std::vector<ParsedProperty> properties;
    std::vector<std::unique_ptr<ParsedSubShader>> subShaders;
    EngineString name;
    EngineString customEditor;
    EngineString fallback;
    std::vector<std::pair<EngineString, EngineString>> dependencies; // (dependency name, shader name)
    bool fallbackOff = false;

    static void* operator new(size_t size);
    static void operator delete(void* block);
};

// The inherited-state stack of the parse in progress (main thread only).
void PushState();
void PopState();
ShaderState& CurrentState();
int32_t GetStateDepth();
// Resets the stack to one state holding the defaults.
void ResetStateStack();
void ClearStateStack();

// Binds channel to target, checked first when asked (nothing is stored when the check fails).
void AddChannelBinding(ChannelAssigns& assigns, int32_t channel, int32_t target, bool validate, ShaderErrors* errors);
// Whether a channel may feed a target; otherwise adds "Invalid channel binding (c to t)".
bool ValidateChannelBinding(int32_t channel, int32_t target, ShaderErrors* errors);
void MergeChannelBindings(ChannelAssigns& destination, const ChannelAssigns& other);
EngineString ToUpperASCII(const char* text);
