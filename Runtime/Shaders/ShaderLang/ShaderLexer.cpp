#include "Runtime/Shaders/ShaderLang/ShaderLexer.h"

#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderLang/ShaderErrors.h"
#include "Runtime/Utilities/EngineString.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>

namespace ShaderLang {
namespace {

constexpr uint32_t Bit(LexerMode mode) {
    return uint32_t(1) << static_cast<int32_t>(mode);
}
constexpr uint32_t kMain = Bit(LexerMode::Main);
constexpr uint32_t kTexture = Bit(LexerMode::TextureBlock);
constexpr uint32_t kFog = Bit(LexerMode::FogBlock);
constexpr uint32_t kStencil = Bit(LexerMode::StencilBlock);
constexpr uint32_t kTexGen = Bit(LexerMode::TexGenMode);
constexpr uint32_t kBindTarget = Bit(LexerMode::BindTarget);
constexpr uint32_t kCompare = Bit(LexerMode::CompareFunction);
constexpr uint32_t kMask = Bit(LexerMode::ColorMaskBits);
// Modes that know the keywords of Main, less the texture dimensions, settexture and the parameter keywords.
constexpr uint32_t kMainLike = kMain | kTexGen | kBindTarget | kCompare | kMask;
constexpr int32_t kStay = -1;

struct Keyword {
    const char* text;
    int32_t token;
    int32_t value;
    uint32_t modes;
    int32_t switchTo; // a LexerMode, or kStay
};

constexpr int32_t M(LexerMode mode) {
    return static_cast<int32_t>(mode);
}

// clang-format off
const Keyword kKeywords[] = {
    // structure
    {"shader", kTokShader, 0, kMainLike, kStay},
    {"properties", kTokProperties, 0, kMainLike, kStay},
    {"category", kTokCategory, 0, kMainLike, kStay},
    {"subshader", kTokSubShader, 0, kMainLike, kStay},
    {"pass", kTokPass, 0, kMainLike, M(LexerMode::Main)},
    {"usepass", kTokUsePass, 0, kMainLike, M(LexerMode::Main)},
    {"grabpass", kTokGrabPass, 0, kMainLike, M(LexerMode::Main)},
    {"fallback", kTokFallback, 0, kMainLike, kStay},
    {"dependency", kTokDependency, 0, kMainLike, kStay},
    {"customeditor", kTokCustomEditor, 0, kMainLike, kStay},
    {"tags", kTokTags, 0, kMainLike, kStay},
    {"name", kTokName, 0, kMainLike, kStay},
    {"lod", kTokLod, 0, kMainLike, kStay},
    {"program", kTokProgram, 0, kMainLike, M(LexerMode::Main)},
    {"subprogram", kTokSubProgram, 0, kMainLike, M(LexerMode::Main)},
    {"gpuprogramid", kTokGpuProgramID, 0, kMainLike, kStay},
    // switches
    {"on", kTokOn, 1, kMainLike, kStay},
    {"true", kTokOn, 1, kMainLike, kStay},
    {"off", kTokOff, 0, kMainLike, kStay},
    {"false", kTokOff, 0, kMainLike, kStay},
    // property types and texture dimensions
    {"float", kTokFloat, 0, kMain | kTexture, kStay},
    {"int", kTokFloat, 0, kMain | kTexture, kStay},
    {"range", kTokRange, 0, kMainLike | kFog, kStay},
    {"vector", kTokVector, 0, kMain | kTexture, kStay},
    {"color", kTokColor, 0, kMain | kTexGen | kCompare | kMask | kFog, kStay},
    {"2d", kTokTexDim, 2, kMain | kTexture, M(LexerMode::TextureBlock)},
    {"rect", kTokTexDim, 2, kMain | kTexture, M(LexerMode::TextureBlock)},
    {"3d", kTokTexDim, 3, kMain | kTexture, M(LexerMode::TextureBlock)},
    {"cube", kTokTexDim, 4, kMain | kTexture, M(LexerMode::TextureBlock)},
    {"any", kTokTexDim, 5, kMain | kTexture, M(LexerMode::TextureBlock)},
    // comparisons
    {"never", kTokCompare, 1, kCompare, M(LexerMode::Main)},
    {"less", kTokCompare, 2, kCompare, M(LexerMode::Main)},
    {"equal", kTokCompare, 3, kCompare, M(LexerMode::Main)},
    {"lequal", kTokCompare, 4, kCompare, M(LexerMode::Main)},
    {"greater", kTokCompare, 5, kCompare, M(LexerMode::Main)},
    {"notequal", kTokCompare, 6, kCompare, M(LexerMode::Main)},
    {"gequal", kTokCompare, 7, kCompare, M(LexerMode::Main)},
    {"always", kTokCompare, 8, kCompare, M(LexerMode::Main)},
    {"never", kTokCompare, 1, kStencil, kStay},
    {"less", kTokCompare, 2, kStencil, kStay},
    {"equal", kTokCompare, 3, kStencil, kStay},
    {"lequal", kTokCompare, 4, kStencil, kStay},
    {"greater", kTokCompare, 5, kStencil, kStay},
    {"notequal", kTokCompare, 6, kStencil, kStay},
    {"gequal", kTokCompare, 7, kStencil, kStay},
    {"always", kTokCompare, 8, kStencil, kStay},
    // cull
    {"front", kTokCullValue, 1, kMainLike, kStay},
    {"back", kTokCullValue, 2, kMainLike, kStay},
    // blend factors
    {"zero", kTokBlendFactor, 0, kMainLike, kStay},
    {"one", kTokBlendFactor, 1, kMainLike, kStay},
    {"dstcolor", kTokBlendFactor, 2, kMainLike, kStay},
    {"srccolor", kTokBlendFactor, 3, kMainLike, kStay},
    {"oneminusdstcolor", kTokBlendFactor, 4, kMainLike, kStay},
    {"srcalpha", kTokBlendFactor, 5, kMainLike, kStay},
    {"oneminussrccolor", kTokBlendFactor, 6, kMainLike, kStay},
    {"dstalpha", kTokBlendFactor, 7, kMainLike, kStay},
    {"oneminusdstalpha", kTokBlendFactor, 8, kMainLike, kStay},
    {"srcalphasaturate", kTokBlendFactor, 9, kMainLike, kStay},
    {"oneminussrcalpha", kTokBlendFactor, 10, kMainLike, kStay},
    {"constantcolor", kTokBlendFactor, 1, kMainLike, kStay},
    {"constantalpha", kTokBlendFactor, 1, kMainLike, kStay},
    {"oneminusconstantcolor", kTokBlendFactor, 0, kMainLike, kStay},
    {"oneminusconstantalpha", kTokBlendFactor, 0, kMainLike, kStay},
    // blend operations
    {"add", kTokBlendOpValue, 0, kMainLike, kStay},
    {"sub", kTokBlendOpValue, 1, kMainLike, kStay},
    {"revsub", kTokBlendOpValue, 2, kMainLike, kStay},
    {"min", kTokBlendOpValue, 3, kMainLike, kStay},
    {"max", kTokBlendOpValue, 4, kMainLike, kStay},
    {"logicalclear", kTokBlendOpValue, 5, kMainLike, kStay},
    {"logicalset", kTokBlendOpValue, 6, kMainLike, kStay},
    {"logicalcopy", kTokBlendOpValue, 7, kMainLike, kStay},
    {"logicalcopyinverted", kTokBlendOpValue, 8, kMainLike, kStay},
    {"logicalnoop", kTokBlendOpValue, 9, kMainLike, kStay},
    {"logicalinvert", kTokBlendOpValue, 10, kMainLike, kStay},
    {"logicaland", kTokBlendOpValue, 11, kMainLike, kStay},
    {"logicalnand", kTokBlendOpValue, 12, kMainLike, kStay},
    {"logicalor", kTokBlendOpValue, 13, kMainLike, kStay},
    {"logicalnor", kTokBlendOpValue, 14, kMainLike, kStay},
    {"logicalxor", kTokBlendOpValue, 15, kMainLike, kStay},
    {"logicalequiv", kTokBlendOpValue, 16, kMainLike, kStay},
    {"logicalandreverse", kTokBlendOpValue, 17, kMainLike, kStay},
    {"logicalandinverted", kTokBlendOpValue, 18, kMainLike, kStay},
    {"logicalorreverse", kTokBlendOpValue, 19, kMainLike, kStay},
    {"logicalorinverted", kTokBlendOpValue, 20, kMainLike, kStay},
    {"multiply", kTokBlendOpValue, 21, kMainLike, kStay},
    {"screen", kTokBlendOpValue, 22, kMainLike, kStay},
    {"overlay", kTokBlendOpValue, 23, kMainLike, kStay},
    {"darken", kTokBlendOpValue, 24, kMainLike, kStay},
    {"lighten", kTokBlendOpValue, 25, kMainLike, kStay},
    {"colordodge", kTokBlendOpValue, 26, kMainLike, kStay},
    {"colorburn", kTokBlendOpValue, 27, kMainLike, kStay},
    {"hardlight", kTokBlendOpValue, 28, kMainLike, kStay},
    {"softlight", kTokBlendOpValue, 29, kMainLike, kStay},
    {"difference", kTokBlendOpValue, 30, kMainLike, kStay},
    {"exclusion", kTokBlendOpValue, 31, kMainLike, kStay},
    {"hslhue", kTokBlendOpValue, 32, kMainLike, kStay},
    {"hslsaturation", kTokBlendOpValue, 33, kMainLike, kStay},
    {"hslcolor", kTokBlendOpValue, 34, kMainLike, kStay},
    {"hslluminosity", kTokBlendOpValue, 35, kMainLike, kStay},
    // stencil
    {"ref", kTokRef, 0, kStencil, kStay},
    {"readmask", kTokReadMask, 0, kStencil, kStay},
    {"writemask", kTokWriteMask, 0, kStencil, kStay},
    {"comp", kTokComp, 0, kStencil, kStay},
    {"pass", kTokStencilPass, 0, kStencil, kStay},
    {"fail", kTokFail, 0, kStencil, kStay},
    {"zfail", kTokZFail, 0, kStencil, kStay},
    {"compfront", kTokCompFront, 0, kStencil, kStay},
    {"passfront", kTokPassFront, 0, kStencil, kStay},
    {"failfront", kTokFailFront, 0, kStencil, kStay},
    {"zfailfront", kTokZFailFront, 0, kStencil, kStay},
    {"compback", kTokCompBack, 0, kStencil, kStay},
    {"passback", kTokPassBack, 0, kStencil, kStay},
    {"failback", kTokFailBack, 0, kStencil, kStay},
    {"zfailback", kTokZFailBack, 0, kStencil, kStay},
    {"keep", kTokStencilOp, 0, kStencil, kStay},
    {"zero", kTokStencilOp, 1, kStencil, kStay},
    {"replace", kTokStencilOp, 2, kStencil, kStay},
    {"incrsat", kTokStencilOp, 3, kStencil, kStay},
    {"decrsat", kTokStencilOp, 4, kStencil, kStay},
    {"invert", kTokStencilOp, 5, kStencil, kStay},
    {"incrwrap", kTokStencilOp, 6, kStencil, kStay},
    {"decrwrap", kTokStencilOp, 7, kStencil, kStay},
    // render state
    {"zwrite", kTokZWrite, 0, kMainLike, kStay},
    {"ztest", kTokZTest, 0, kMainLike, M(LexerMode::CompareFunction)},
    {"alphatest", kTokAlphaTest, 0, kMainLike, M(LexerMode::CompareFunction)},
    {"alphatomask", kTokAlphaToMask, 0, kMainLike, kStay},
    {"colormask", kTokColorMask, 0, kMainLike, M(LexerMode::ColorMaskBits)},
    {"cull", kTokCull, 0, kMainLike, kStay},
    {"blend", kTokBlend, 0, kMainLike, M(LexerMode::Main)},
    {"blendop", kTokBlendOp, 0, kMainLike, M(LexerMode::Main)},
    {"offset", kTokOffset, 0, kMainLike, kStay},
    {"lighting", kTokLighting, 0, kMainLike, kStay},
    {"separatespecular", kTokSeparateSpecular, 0, kMainLike, kStay},
    {"colormaterial", kTokColorMaterial, 0, kMainLike, M(LexerMode::ColorMaterialMode)},
    {"material", kTokMaterial, 0, kMainLike, kStay},
    {"ambient", kTokAmbient, 0, kMainLike, kStay},
    {"diffuse", kTokDiffuse, 0, kMainLike, kStay},
    {"specular", kTokSpecular, 0, kMainLike, kStay},
    {"emission", kTokEmission, 0, kMainLike, kStay},
    {"shininess", kTokShininess, 0, kMainLike, kStay},
    {"fog", kTokFog, 0, kMainLike, M(LexerMode::FogBlock)},
    {"stencil", kTokStencil, 0, kMainLike, M(LexerMode::StencilBlock)},
    {"bindchannels", kTokBindChannels, 0, kMainLike, kStay},
    {"bind", kTokBind, 0, kMainLike, M(LexerMode::BindTarget)},
    {"bind", kTokBind, 0, kTexture, kStay},
    // fog
    {"mode", kTokMode, 0, kFog, kStay},
    {"density", kTokDensity, 0, kFog, kStay},
    {"off", kTokFogMode, 0, kFog, kStay},
    {"linear", kTokFogMode, 1, kFog, kStay},
    {"exp", kTokFogMode, 2, kFog, kStay},
    {"exp2", kTokFogMode, 3, kFog, kStay},
    {"global", kTokFogMode, -1, kFog, kStay},
    // vertex inputs
    {"vertex", kTokVertexInput, 0, kBindTarget, M(LexerMode::Main)},
    {"color", kTokVertexInput, 1, kBindTarget, M(LexerMode::Main)},
    {"color0", kTokVertexInput, 1, kBindTarget, M(LexerMode::Main)},
    {"normal", kTokVertexInput, 2, kBindTarget, M(LexerMode::Main)},
    {"texcoord", kTokVertexInput, 3, kBindTarget, M(LexerMode::Main)},
    {"texcoord0", kTokVertexInput, 4, kBindTarget, M(LexerMode::Main)},
    {"texcoord1", kTokVertexInput, 5, kBindTarget, M(LexerMode::Main)},
    {"texcoord2", kTokVertexInput, 6, kBindTarget, M(LexerMode::Main)},
    {"texcoord3", kTokVertexInput, 7, kBindTarget, M(LexerMode::Main)},
    {"texcoord4", kTokVertexInput, 8, kBindTarget, M(LexerMode::Main)},
    {"texcoord5", kTokVertexInput, 9, kBindTarget, M(LexerMode::Main)},
    {"texcoord6", kTokVertexInput, 10, kBindTarget, M(LexerMode::Main)},
    {"texcoord7", kTokVertexInput, 11, kBindTarget, M(LexerMode::Main)},
    {"attr0", kTokVertexInput, 12, kBindTarget, M(LexerMode::Main)},
    {"attr1", kTokVertexInput, 13, kBindTarget, M(LexerMode::Main)},
    {"attr2", kTokVertexInput, 14, kBindTarget, M(LexerMode::Main)},
    {"attr3", kTokVertexInput, 15, kBindTarget, M(LexerMode::Main)},
    {"attr4", kTokVertexInput, 16, kBindTarget, M(LexerMode::Main)},
    {"attr5", kTokVertexInput, 17, kBindTarget, M(LexerMode::Main)},
    {"attr6", kTokVertexInput, 18, kBindTarget, M(LexerMode::Main)},
    {"attr7", kTokVertexInput, 19, kBindTarget, M(LexerMode::Main)},
    {"attr8", kTokVertexInput, 20, kBindTarget, M(LexerMode::Main)},
    {"attr9", kTokVertexInput, 21, kBindTarget, M(LexerMode::Main)},
    {"attr10", kTokVertexInput, 22, kBindTarget, M(LexerMode::Main)},
    {"attr11", kTokVertexInput, 23, kBindTarget, M(LexerMode::Main)},
    {"attr12", kTokVertexInput, 24, kBindTarget, M(LexerMode::Main)},
    {"attr13", kTokVertexInput, 25, kBindTarget, M(LexerMode::Main)},
    {"attr14", kTokVertexInput, 26, kBindTarget, M(LexerMode::Main)},
    {"attr15", kTokVertexInput, 27, kBindTarget, M(LexerMode::Main)},
    // colour-material modes
    {"emission", kTokColorMaterialMode, 1, Bit(LexerMode::ColorMaterialMode), M(LexerMode::Main)},
    {"ambientanddiffuse", kTokColorMaterialMode, 2, Bit(LexerMode::ColorMaterialMode), M(LexerMode::Main)},
    // texture stages
    {"settexture", kTokSetTexture, 0, kMain | kTexture, M(LexerMode::TextureBlock)},
    {"constantcolor", kTokConstantColor, 0, kTexture, kStay},
    {"combine", kTokCombine, 0, kTexture, kStay},
    {"matrix", kTokMatrix, 0, kMain | kTexture, kStay},
    {"quad", kTokQuad, 0, kTexture, kStay},
    {"double", kTokDouble, 0, kTexture, kStay},
    {"lerp", kTokLerp, 0, kTexture, kStay},
    {"dot3", kTokDot3, 0, kTexture, kStay},
    {"dot3rgba", kTokDot3Rgba, 0, kTexture, kStay},
    {"one", kTokOne, 0, kTexture, kStay},
    {"lightmapmode", kTokLightmapMode, 0, kTexture, kStay},
    {"texgen", kTokTexGen, 0, kTexture, M(LexerMode::TexGenMode)},
    {"previous", kTokCombinerSource, 0, kTexture, kStay},
    {"texture", kTokCombinerSource, 1, kTexture, kStay},
    {"constant", kTokCombinerSource, 2, kTexture, kStay},
    {"primary", kTokCombinerSource, 3, kTexture, kStay},
    {"previous alpha", kTokCombinerSource, 4, kTexture, kStay},
    {"texture alpha", kTokCombinerSource, 5, kTexture, kStay},
    {"constant alpha", kTokCombinerSource, 6, kTexture, kStay},
    {"primary alpha", kTokCombinerSource, 7, kTexture, kStay},
    // texture generation
    {"spheremap", kTokTexGenMode, 0, kTexGen, M(LexerMode::TextureBlock)},
    {"eyelinear", kTokTexGenMode, 0, kTexGen, M(LexerMode::TextureBlock)},
    {"cubereflect", kTokTexGenMode, 0, kTexGen, M(LexerMode::TextureBlock)},
    {"cubenormal", kTokTexGenMode, 0, kTexGen, M(LexerMode::TextureBlock)},
    {"objectlinear", kTokTexGenMode, 0, kTexGen, M(LexerMode::TextureBlock)},
    // sub-program parameters
    {"gpuprogramindex", kTokGpuProgramIndex, 0, kMain | kTexture, kStay},
    {"keywords", kTokKeywords, 0, kMain | kTexture, kStay},
    {"matrixhalf", kTokMatrixHalf, 0, kMain | kTexture, kStay},
    {"vectorint", kTokVectorInt, 0, kMain | kTexture, kStay},
    {"scalarint", kTokScalarInt, 0, kMain | kTexture, kStay},
    {"vectorbool", kTokVectorBool, 0, kMain | kTexture, kStay},
    {"scalarbool", kTokScalarBool, 0, kMain | kTexture, kStay},
    {"vectorhalf", kTokVectorHalf, 0, kMain | kTexture, kStay},
    {"scalarhalf", kTokScalarHalf, 0, kMain | kTexture, kStay},
    {"vectorshort", kTokVectorShort, 0, kMain | kTexture, kStay},
    {"scalarshort", kTokScalarShort, 0, kMain | kTexture, kStay},
    {"constbuffer", kTokConstBuffer, 0, kMain | kTexture, kStay},
    {"bindcb", kTokBindCB, 0, kMain | kTexture, kStay},
    {"setbuffer", kTokSetBuffer, 0, kMain | kTexture, kStay},
};
// clang-format on

constexpr size_t kLongestKeyword = 24;

// Keyword entries by lower-case text: their indices sorted by text (table order among equal texts).
// Kept off the heap, because the index lives in static storage past the memory manager's shutdown.
class KeywordIndex {
public:
    KeywordIndex() {
        for (size_t i = 0; i < kCount; ++i) {
            m_Sorted[i] = static_cast<uint16_t>(i);
        }
        std::stable_sort(m_Sorted.begin(), m_Sorted.end(), [](uint16_t a, uint16_t b) {
            return std::string_view(kKeywords[a].text) < std::string_view(kKeywords[b].text);
        });
    }
    const Keyword* Find(std::string_view lowerText, LexerMode mode) const {
        auto first =
            std::lower_bound(m_Sorted.begin(), m_Sorted.end(), lowerText, [](uint16_t index, std::string_view text) {
                return std::string_view(kKeywords[index].text) < text;
            });
        for (auto it = first; it != m_Sorted.end() && kKeywords[*it].text == lowerText; ++it) {
            if ((kKeywords[*it].modes & Bit(mode)) != 0) {
                return &kKeywords[*it];
            }
        }
        return nullptr;
    }

private:
    static constexpr size_t kCount = sizeof(kKeywords) / sizeof(kKeywords[0]);
    std::array<uint16_t, kCount> m_Sorted{};
};

const KeywordIndex& Keywords() {
    static const KeywordIndex index;
    return index;
}

bool IsIdentStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '#';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsIdentChar(char c) {
    return IsIdentStart(c) || IsDigit(c);
}
bool IsBracketChar(char c) {
    return IsIdentChar(c) || c == ' ' || c == '.' || c == '(' || c == ')' || c == ',';
}
bool IsMaskChar(char c) {
    switch (c) {
        case 'R':
        case 'G':
        case 'B':
        case 'A':
        case 'r':
        case 'g':
        case 'b':
        case 'a':
        case '0':
            return true;
        default:
            return false;
    }
}
char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}
bool MatchesLower(const char* at, const char* end, const char* lowerWord) {
    for (; *lowerWord != '\0'; ++at, ++lowerWord) {
        if (at >= end || Lower(*at) != *lowerWord) {
            return false;
        }
    }
    return true;
}

} // namespace

ShaderLexer::ShaderLexer(const char* text, size_t length, StackAllocator* strings, ShaderErrors* errors)
    : m_Pos(text), m_End(text + length), m_Strings(strings), m_Errors(errors) {}

void ShaderLexer::ReportParseError(const char* message) {
    if (m_Errors != nullptr) {
        TempString text("Parse error: ");
        text += message;
        m_Errors->AddShaderError(text.c_str(), m_Line, false);
    }
}

size_t ShaderLexer::LineEndLength() const {
    if (AtEnd()) {
        return 0;
    }
    char c = *m_Pos;
    if (c != '\r' && c != '\n') {
        return 0;
    }
    if (m_Pos + 1 < m_End) {
        char next = m_Pos[1];
        if ((c == '\r' && next == '\n') || (c == '\n' && next == '\r')) {
            return 2;
        }
    }
    return 1;
}

bool ShaderLexer::SkipIgnored() {
    while (!AtEnd()) {
        char c = *m_Pos;
        if (c == ' ' || c == '\t') {
            ++m_Pos;
        } else if (size_t lineEnd = LineEndLength()) {
            m_Pos += lineEnd;
            ++m_Line;
        } else if (c == '/' && m_Pos + 1 < m_End && m_Pos[1] == '/') {
            while (!AtEnd() && *m_Pos != '\n' && *m_Pos != '\r') {
                ++m_Pos;
            }
        } else if (c == '/' && m_Pos + 1 < m_End && m_Pos[1] == '*') {
            m_Pos += 2;
            int32_t depth = 1;
            while (depth > 0) {
                if (AtEnd()) {
                    ReportParseError("Block comment not closed (EOF in comment)");
                    m_Ended = true;
                    return false;
                }
                if (size_t lineEnd = LineEndLength()) {
                    m_Pos += lineEnd;
                    ++m_Line;
                } else if (*m_Pos == '/' && m_Pos + 1 < m_End && m_Pos[1] == '*') {
                    m_Pos += 2;
                    ++depth;
                } else if (*m_Pos == '*' && m_Pos + 1 < m_End && m_Pos[1] == '/') {
                    m_Pos += 2;
                    --depth;
                } else {
                    ++m_Pos;
                }
            }
        } else {
            return true;
        }
    }
    return true;
}

char* ShaderLexer::CopyText(const char* text, size_t length) {
    auto* copy = static_cast<char*>(m_Strings->Allocate(length + 1, 1));
    if (length != 0) {
        std::memcpy(copy, text, length);
    }
    copy[length] = '\0';
    return copy;
}

void ShaderLexer::FreeText(char* text) {
    if (text != nullptr) {
        m_Strings->Free(text);
    }
}

int32_t ShaderLexer::Finish(int32_t token, size_t length) {
    m_Pos += length;
    return token;
}

int32_t ShaderLexer::ScanString(TokenValue& value) {
    const char* close = static_cast<const char*>(std::memchr(m_Pos + 1, '"', static_cast<size_t>(m_End - m_Pos - 1)));
    if (close == nullptr) {
        return Finish('"', 1);
    }
    const char* start = m_Pos + 1;
    auto length = static_cast<size_t>(close - start);
    for (const char* c = start; c < close; ++c) {
        if (*c == '\n') {
            ++m_Line;
        }
    }
    value.text = CopyText(start, length);
    value.length = length;
    return Finish(kTokString, length + 2);
}

int32_t ShaderLexer::ScanBracketName(TokenValue& value) {
    const char* c = m_Pos + 1;
    if (c >= m_End || !IsIdentStart(*c)) {
        return Finish('[', 1);
    }
    while (c < m_End && IsBracketChar(*c)) {
        ++c;
    }
    if (c >= m_End || *c != ']') {
        return Finish('[', 1);
    }
    auto length = static_cast<size_t>(c - m_Pos - 1);
    value.text = CopyText(m_Pos + 1, length);
    value.length = length;
    return Finish(kTokBracketName, length + 2);
}

int32_t ShaderLexer::ScanColorMaterial(TokenValue& value) {
    // Only its two words exist here; anything else, line ends included, is passed over uncounted.
    while (!AtEnd()) {
        if (MatchesLower(m_Pos, m_End, "emission")) {
            value.integer = 1;
            m_Mode = LexerMode::Main;
            return Finish(kTokColorMaterialMode, 8);
        }
        if (MatchesLower(m_Pos, m_End, "ambientanddiffuse")) {
            value.integer = 2;
            m_Mode = LexerMode::Main;
            return Finish(kTokColorMaterialMode, 17);
        }
        ++m_Pos;
    }
    return kTokEnd;
}

void ShaderLexer::LineDirective() {
    int64_t number = 0;
    int32_t digits = 0;
    while (!AtEnd()) {
        char c = *m_Pos;
        if (c == ' ' || c == '\t') {
            ++m_Pos;
        } else if (IsDigit(c)) {
            if (digits < 255) {
                ++digits;
                number = number < 1000000000 ? number * 10 + (c - '0') : number;
            }
            ++m_Pos;
        } else {
            // The character that ends the directive is consumed; a line end whole, without counting.
            size_t lineEnd = LineEndLength();
            m_Pos += lineEnd != 0 ? lineEnd : 1;
            break;
        }
    }
    m_Line = static_cast<int32_t>(number > INT32_MAX ? INT32_MAX : number);
}

void ShaderLexer::MessageDirective(bool error) {
    const char* notTerminated = error ? "#error not terminated" : "#warning not terminated";
    while (!AtEnd() && (*m_Pos == ' ' || *m_Pos == '\t')) {
        ++m_Pos;
    }
    if (AtEnd() || *m_Pos == '\0' || *m_Pos == '\n' || *m_Pos == '\r') {
        ReportParseError(notTerminated);
        m_Ended = true;
        return;
    }
    const char* start = m_Pos;
    while (!AtEnd() && *m_Pos != '\n' && *m_Pos != '\r') {
        ++m_Pos;
    }
    if (AtEnd()) {
        ReportParseError(notTerminated);
        m_Ended = true;
        return;
    }
    TempString message(start, static_cast<size_t>(m_Pos - start));
    if (m_Errors != nullptr) {
        m_Errors->AddShaderError(message.c_str(), m_Line, !error);
    }
    m_Pos += LineEndLength();
    ++m_Line;
}

int32_t ShaderLexer::Next(TokenValue& value) {
    value = TokenValue();
    for (;;) {
        if (m_Ended) {
            return kTokEnd;
        }
        if (m_Mode == LexerMode::ColorMaterialMode) {
            return ScanColorMaterial(value);
        }
        if (!SkipIgnored() || AtEnd()) {
            return kTokEnd;
        }
        char c = *m_Pos;
        if (c == '"') {
            return ScanString(value);
        }
        if (c == '[') {
            return ScanBracketName(value);
        }

        // The longest match wins; at equal length a keyword, then a mask word, beats a name or number.
        size_t identLength = 0;
        if (IsIdentStart(c)) {
            while (m_Pos + identLength < m_End && IsIdentChar(m_Pos[identLength])) {
                ++identLength;
            }
        }
        size_t numberLength = 0;
        {
            const char* n = m_Pos;
            if (n < m_End && *n == '-') {
                ++n;
            }
            const char* digits = n;
            while (n < m_End && IsDigit(*n)) {
                ++n;
            }
            bool intPart = n != digits;
            if (n < m_End && *n == '.') {
                const char* fraction = n + 1;
                const char* f = fraction;
                while (f < m_End && IsDigit(*f)) {
                    ++f;
                }
                if (intPart || f != fraction) {
                    n = f;
                    intPart = true;
                }
            }
            if (intPart) {
                numberLength = static_cast<size_t>(n - m_Pos);
            }
        }
        const Keyword* keyword = nullptr;
        size_t keywordLength = 0;
        char lower[kLongestKeyword + 1];
        if (identLength != 0 && identLength <= kLongestKeyword) {
            for (size_t i = 0; i < identLength; ++i) {
                lower[i] = Lower(m_Pos[i]);
            }
            std::string_view word(lower, identLength);
            if (word == "#line" || word == "#error" || word == "#warning") {
                m_Pos += identLength;
                if (word == "#line") {
                    LineDirective();
                } else {
                    MessageDirective(word == "#error");
                }
                continue;
            }
            keyword = Keywords().Find(word, m_Mode);
            keywordLength = keyword != nullptr ? identLength : 0;
            // Two-word combiner sources: exactly one blank before "alpha".
            if (identLength + 6 <= kLongestKeyword && m_Pos + identLength < m_End && m_Pos[identLength] == ' ' &&
                MatchesLower(m_Pos + identLength + 1, m_End, "alpha")) {
                std::memcpy(lower + identLength, " alpha", 6);
                if (const Keyword* pair = Keywords().Find(std::string_view(lower, identLength + 6), m_Mode)) {
                    keyword = pair;
                    keywordLength = identLength + 6;
                }
            }
        } else if (IsDigit(c) && m_Pos + 1 < m_End && (c == '2' || c == '3') && Lower(m_Pos[1]) == 'd') {
            lower[0] = c;
            lower[1] = 'd';
            if (const Keyword* dimension = Keywords().Find(std::string_view(lower, 2), m_Mode)) {
                keyword = dimension;
                keywordLength = 2;
            }
        }
        size_t maskLength = 0;
        if (m_Mode == LexerMode::ColorMaskBits) {
            while (m_Pos + maskLength < m_End && IsMaskChar(m_Pos[maskLength])) {
                ++maskLength;
            }
        }
        size_t plainLength = identLength > numberLength ? identLength : numberLength;

        if (keywordLength != 0 && keywordLength >= maskLength && keywordLength >= plainLength) {
            value.integer = keyword->value;
            if (keyword->switchTo != kStay) {
                m_Mode = static_cast<LexerMode>(keyword->switchTo);
            }
            return Finish(keyword->token, keywordLength);
        }
        if (maskLength != 0 && maskLength >= plainLength) {
            int32_t mask = 0;
            for (size_t i = 0; i < maskLength; ++i) {
                switch (Lower(m_Pos[i])) {
                    case 'r':
                        mask |= 8;
                        break;
                    case 'g':
                        mask |= 4;
                        break;
                    case 'b':
                        mask |= 2;
                        break;
                    case 'a':
                        mask |= 1;
                        break;
                    default:
                        break;
                }
            }
            value.integer = mask;
            m_Mode = LexerMode::Main;
            return Finish(kTokMaskWord, maskLength);
        }
        if (identLength != 0 && identLength >= numberLength) {
            value.text = CopyText(m_Pos, identLength);
            value.length = identLength;
            return Finish(kTokIdent, identLength);
        }
        if (numberLength != 0) {
            float number = 0.0f;
            auto result = std::from_chars(m_Pos, m_Pos + numberLength, number);
            if (result.ec == std::errc::result_out_of_range) {
                // Too large or too small for a float: infinity when the whole part has a non-zero digit.
                bool large = false;
                for (const char* d = m_Pos; d < m_Pos + numberLength && *d != '.'; ++d) {
                    large = large || (*d >= '1' && *d <= '9');
                }
                number = large ? HUGE_VALF : 0.0f;
                number = *m_Pos == '-' ? -number : number;
            }
            value.number = number;
            return Finish(kTokNumber, numberLength);
        }
        if (c == '}' &&
            (m_Mode == LexerMode::TextureBlock || m_Mode == LexerMode::FogBlock || m_Mode == LexerMode::StencilBlock)) {
            m_Mode = LexerMode::Main;
        }
        return Finish(static_cast<unsigned char>(c), 1);
    }
}

} // namespace ShaderLang
