#pragma once

#include <cstddef>
#include <cstdint>

class ShaderErrors;
class StackAllocator;

namespace ShaderLang {

// The scanner's start conditions: each decides which keywords exist.
enum class LexerMode : int32_t {
    Main,
    TextureBlock,
    FogBlock,
    ColorMaterialMode,
    StencilBlock,
    TexGenMode,
    BindTarget,
    CompareFunction,
    ColorMaskBits,
};

// Token codes: 0 is the end of input, 1-255 a single character, then the classes and keywords.
enum Token : int32_t {
    kTokEnd = 0,
    kTokIdent = 256,
    kTokString,
    kTokBracketName,
    kTokNumber,
    // structure
    kTokShader,
    kTokProperties,
    kTokCategory,
    kTokSubShader,
    kTokPass,
    kTokUsePass,
    kTokGrabPass,
    kTokFallback,
    kTokDependency,
    kTokCustomEditor,
    kTokTags,
    kTokName,
    kTokLod,
    kTokProgram,
    kTokSubProgram,
    kTokGpuProgramID,
    // switches, value 1 or 0
    kTokOn,
    kTokOff,
    // property types
    kTokFloat,
    kTokRange,
    kTokVector,
    kTokColor,
    kTokTexDim, // value: the dimension
    // valued keyword groups
    kTokCompare,
    kTokCullValue,
    kTokBlendFactor,
    kTokBlendOpValue,
    kTokStencilOp,
    kTokFogMode,
    kTokMaskWord,
    kTokVertexInput,
    kTokCombinerSource,
    kTokTexGenMode,
    kTokColorMaterialMode,
    // stencil commands
    kTokRef,
    kTokReadMask,
    kTokWriteMask,
    kTokComp,
    kTokStencilPass,
    kTokFail,
    kTokZFail,
    kTokCompFront,
    kTokPassFront,
    kTokFailFront,
    kTokZFailFront,
    kTokCompBack,
    kTokPassBack,
    kTokFailBack,
    kTokZFailBack,
    // render state
    kTokZWrite,
    kTokZTest,
    kTokAlphaTest,
    kTokAlphaToMask,
    kTokColorMask,
    kTokCull,
    kTokBlend,
    kTokBlendOp,
    kTokOffset,
    kTokLighting,
    kTokSeparateSpecular,
    kTokColorMaterial,
    kTokMaterial,
    kTokAmbient,
    kTokDiffuse,
    kTokSpecular,
    kTokEmission,
    kTokShininess,
    kTokFog,
    kTokMode,
    kTokDensity,
    kTokStencil,
    kTokBindChannels,
    kTokBind,
    // texture stages
    kTokSetTexture,
    kTokConstantColor,
    kTokCombine,
    kTokMatrix,
    kTokQuad,
    kTokDouble,
    kTokLerp,
    kTokDot3,
    kTokDot3Rgba,
    kTokOne,
    kTokLightmapMode,
    kTokTexGen,
    // sub-program parameters
    kTokGpuProgramIndex,
    kTokKeywords,
    kTokMatrixHalf,
    kTokVectorInt,
    kTokScalarInt,
    kTokVectorBool,
    kTokScalarBool,
    kTokVectorHalf,
    kTokScalarHalf,
    kTokVectorShort,
    kTokScalarShort,
    kTokConstBuffer,
    kTokBindCB,
    kTokSetBuffer,
    kTokCount
};

// The value of the token just scanned. Texts live in the scan's string allocator until freed.
struct TokenValue {
    int32_t integer = 0;
    float number = 0.0f;
    char* text = nullptr; // zero-terminated copy for identifiers, strings and bracket names
    size_t length = 0;
};

// Turns ShaderLang text into tokens. Messages of preprocessor lines and unclosed comments go into the
// error set at the current line.
class ShaderLexer {
public:
    ShaderLexer(const char* text, size_t length, StackAllocator* strings, ShaderErrors* errors);

    // Scans the next token into `value` (its text, if any, is the caller's to free through FreeText).
    int32_t Next(TokenValue& value);
    void FreeText(char* text);

    int32_t GetLine() const { return m_Line; }
    LexerMode GetMode() const { return m_Mode; }
    void SetMode(LexerMode mode) { m_Mode = mode; }
    // Adds "Parse error: <message>" at the current line.
    void ReportParseError(const char* message);

private:
    bool AtEnd() const { return m_Pos >= m_End; }
    // Length of the line end at the cursor (CR LF, LF CR, CR or LF), 0 when none.
    size_t LineEndLength() const;
    // Skips blanks, line ends and comments; false once scanning has ended.
    bool SkipIgnored();
    int32_t ScanColorMaterial(TokenValue& value);
    int32_t ScanString(TokenValue& value);
    int32_t ScanBracketName(TokenValue& value);
    int32_t Finish(int32_t token, size_t length);
    char* CopyText(const char* text, size_t length);
    void LineDirective();
    void MessageDirective(bool error);

    const char* m_Pos;
    const char* m_End;
    StackAllocator* m_Strings;
    ShaderErrors* m_Errors;
    int32_t m_Line = 1;
    LexerMode m_Mode = LexerMode::Main;
    bool m_Ended = false;
};

} // namespace ShaderLang
