#include "Runtime/Shaders/ShaderLang/ShaderParser.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderLang/ShaderLexer.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace ShaderLang {

namespace {

// The state stack of the table-driven form of this grammar holds at most this many entries; deeper
// nesting ends the parse.
constexpr int32_t kMaxStackDepth = 10000;
// Entries that the outermost shader block and each open category keep on that stack.
constexpr int32_t kShaderDepth = 7;
constexpr int32_t kCategoryDepth = 5;

struct ParseFailure {};

int32_t ToInt(float value) {
    if (!(value == value)) {
        return 0;
    }
    if (value >= 2147483520.0f) {
        return INT32_MAX;
    }
    if (value <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(value);
}

bool IsStateCommand(int32_t token) {
    switch (token) {
        case kTokLod:
        case kTokName:
        case kTokTags:
        case kTokBindChannels:
        case kTokMaterial:
        case kTokFog:
        case kTokColor:
        case kTokLighting:
        case kTokAlphaToMask:
        case kTokZTest:
        case kTokZWrite:
        case kTokColorMaterial:
        case kTokColorMask:
        case kTokAlphaTest:
        case kTokCull:
        case kTokBlend:
        case kTokBlendOp:
        case kTokStencil:
        case kTokSeparateSpecular:
        case kTokOffset:
        case kTokGpuProgramID:
        case kTokProgram:
            return true;
        default:
            return false;
    }
}

ShaderParser* gCurrentParser = nullptr;

} // namespace

class ShaderParser {
public:
    ShaderParser(ShaderLexer& lexer, ShaderErrors& errors, int32_t renderer)
        : m_Lexer(lexer), m_Errors(errors), m_Renderer(renderer) {}
    ~ShaderParser() { DropLookahead(); }

    std::unique_ptr<ParsedShader> Run() {
        try {
            auto shader = std::unique_ptr<ParsedShader>(new ParsedShader());
            m_Shader = shader.get();
            ParseShader();
            m_Shader = nullptr;
            return shader;
        } catch (const ParseFailure&) {
            m_Shader = nullptr;
            return nullptr;
        }
    }

    void ReportParseError(const char* message) { m_Lexer.ReportParseError(message); }

private:
    // ---- tokens

    int32_t Peek() {
        if (!m_HasLookahead) {
            m_Lookahead = m_Lexer.Next(m_Value);
            m_HasLookahead = true;
        }
        return m_Lookahead;
    }
    void DropLookahead() {
        if (m_HasLookahead) {
            m_Lexer.FreeText(m_Value.text);
            m_Value.text = nullptr;
            m_HasLookahead = false;
        }
    }
    [[noreturn]] void SyntaxError() {
        ReportParseError("syntax error");
        throw ParseFailure();
    }
    void Expect(int32_t token) {
        if (Peek() != token) {
            SyntaxError();
        }
        DropLookahead();
    }
    bool Accept(int32_t token) {
        if (Peek() != token) {
            return false;
        }
        DropLookahead();
        return true;
    }
    // Consumes a token and gives its integer value.
    int32_t ExpectValue(int32_t token) {
        if (Peek() != token) {
            SyntaxError();
        }
        int32_t value = m_Value.integer;
        DropLookahead();
        return value;
    }
    float ExpectNumber() {
        if (Peek() != kTokNumber) {
            SyntaxError();
        }
        float value = m_Value.number;
        DropLookahead();
        return value;
    }
    EngineString ExpectText(int32_t token) {
        if (Peek() != token) {
            SyntaxError();
        }
        EngineString text(m_Value.text, m_Value.length);
        DropLookahead();
        return text;
    }
    void Warn(const char* message) { m_Errors.AddShaderError(message, m_Lexer.GetLine(), true); }
    void Error(const char* message) { m_Errors.AddShaderError(message, m_Lexer.GetLine(), false); }

    // ---- values

    FloatValue ParseFloatValue() {
        if (Peek() == kTokBracketName) {
            return FloatValue::Bound(ExpectText(kTokBracketName).c_str());
        }
        return FloatValue(ExpectNumber());
    }
    // A keyword of the group (its number) or a bracketed property.
    FloatValue ParseKeywordValue(int32_t token) {
        if (Peek() == kTokBracketName) {
            return FloatValue::Bound(ExpectText(kTokBracketName).c_str());
        }
        return FloatValue(static_cast<float>(ExpectValue(token)));
    }
    FloatValue ParseSwitchValue() {
        if (Peek() == kTokOn || Peek() == kTokOff) {
            return FloatValue(static_cast<float>(ExpectValue(Peek())));
        }
        return FloatValue::Bound(ExpectText(kTokBracketName).c_str());
    }
    bool ParseOnOff() {
        if (Accept(kTokOn)) {
            return true;
        }
        Expect(kTokOff);
        return false;
    }
    ColorValue ParseColorValue() {
        if (Peek() == kTokBracketName) {
            return ColorValue::Bound(ExpectText(kTokBracketName).c_str());
        }
        Expect('(');
        ColorValue color;
        color.x = ParseFloatValue();
        Expect(',');
        color.y = ParseFloatValue();
        Expect(',');
        color.z = ParseFloatValue();
        if (Accept(',')) {
            color.w = ParseFloatValue();
        } else {
            color.w = FloatValue(1.0f);
        }
        Expect(')');
        return color;
    }
    void ParseVectorLiteral(float out[4]) {
        Expect('(');
        out[0] = ExpectNumber();
        Expect(',');
        out[1] = ExpectNumber();
        Expect(',');
        out[2] = ExpectNumber();
        out[3] = Accept(',') ? ExpectNumber() : 1.0f;
        Expect(')');
    }

    // ---- shader

    void ParseShader() {
        Expect(kTokShader);
        m_Shader->name = ExpectText(kTokString);
        SetCurrentShaderName(m_Shader->name.c_str());
        Expect('{');
        m_Depth = kShaderDepth;
        if (Accept(kTokProperties)) {
            Expect('{');
            ParsePropertyList();
            Expect('}');
        }
        ParseShaderBody();
        Expect('}');
        Expect(kTokEnd);
    }

    // Categories nest without recursion: each open one is a pushed state.
    void ParseShaderBody() {
        int32_t openCategories = 0;
        for (;;) {
            switch (Peek()) {
                case kTokCategory:
                    DropLookahead();
                    Expect('{');
                    if (m_Depth + kCategoryDepth > kMaxStackDepth) {
                        ReportParseError("memory exhausted");
                        throw ParseFailure();
                    }
                    m_Depth += kCategoryDepth;
                    PushState();
                    ++openCategories;
                    ParseStateList();
                    break;
                case kTokSubShader:
                    ParseSubShader();
                    break;
                case kTokFallback:
                    DropLookahead();
                    if (Accept(kTokOff)) {
                        m_Shader->fallbackOff = true;
                    } else {
                        m_Shader->fallback = ExpectText(kTokString);
                        if (Accept(',')) {
                            ExpectNumber();
                        }
                    }
                    break;
                case kTokDependency: {
                    DropLookahead();
                    EngineString name = ExpectText(kTokString);
                    Expect('=');
                    EngineString shader = ExpectText(kTokString);
                    m_Shader->dependencies.emplace_back(std::move(name), std::move(shader));
                    break;
                }
                case kTokCustomEditor:
                    DropLookahead();
                    m_Shader->customEditor = ExpectText(kTokString);
                    break;
                case '}':
                    if (openCategories == 0) {
                        return;
                    }
                    DropLookahead();
                    PopState();
                    --openCategories;
                    m_Depth -= kCategoryDepth;
                    break;
                default:
                    SyntaxError();
            }
        }
    }

    void ParseSubShader() {
        Expect(kTokSubShader);
        Expect('{');
        PushState();
        auto subShader = std::make_unique<ParsedSubShader>();
        do {
            ParseStateList();
            ParsePassItem(*subShader);
        } while (Peek() != '}');
        DropLookahead();
        subShader->tags = CurrentState().tags;
        subShader->lod = CurrentState().lod;
        PopState();
        m_Shader->subShaders.push_back(std::move(subShader));
    }

    void ParsePassItem(ParsedSubShader& subShader) {
        switch (Peek()) {
            case kTokPass: {
                DropLookahead();
                Expect('{');
                PushState();
                ClearProgramSlots();
                ParseStateList();
                auto pass = std::make_unique<ParserPass>();
                while (Peek() == kTokSetTexture) {
                    pass->textureStages.push_back(ParseTextureStage());
                }
                Expect('}');
                const ShaderState& state = CurrentState();
                pass->name = state.name;
                pass->state = state;
                pass->tags = state.tags;
                pass->lod = state.lod;
                for (int32_t slot = 0; slot < kParsedProgramSlotCount; ++slot) {
                    pass->programs[slot] = std::move(m_Programs[slot]);
                }
                PopState();
                subShader.passes.push_back(std::move(pass));
                break;
            }
            case kTokGrabPass: {
                DropLookahead();
                Expect('{');
                auto grab = std::make_unique<ParserGrabPass>();
                for (;;) {
                    int32_t token = Peek();
                    if (token == kTokTags) {
                        DropLookahead();
                        Expect('{');
                        ParseTagList(grab->tags);
                        Expect('}');
                    } else if (token == kTokName) {
                        DropLookahead();
                        grab->name = ToUpperASCII(ExpectText(kTokString).c_str());
                    } else if (token == kTokString) {
                        grab->textureName = ExpectText(kTokString);
                    } else {
                        break;
                    }
                }
                Expect('}');
                subShader.passes.push_back(std::move(grab));
                break;
            }
            case kTokUsePass: {
                DropLookahead();
                auto use = std::make_unique<ParserUsePass>();
                use->name = ExpectText(kTokString);
                subShader.passes.push_back(std::move(use));
                break;
            }
            default:
                SyntaxError();
        }
    }

    void ClearProgramSlots() {
        for (auto& slot : m_Programs) {
            slot.reset();
        }
    }

    // ---- properties

    void ParsePropertyList() {
        while (Peek() == kTokBracketName || Peek() == kTokIdent) {
            ParsedProperty property;
            while (Peek() == kTokBracketName) {
                EngineString attribute = ExpectText(kTokBracketName);
                uint32_t flag = AttributeFlag(attribute.c_str());
                if (flag != 0) {
                    property.flags |= flag;
                } else {
                    property.attributes.push_back(std::move(attribute));
                }
            }
            property.name = ExpectText(kTokIdent);
            Expect('(');
            property.description = ExpectText(kTokString);
            Expect(',');
            switch (Peek()) {
                case kTokColor:
                    DropLookahead();
                    Expect(')');
                    Expect('=');
                    property.type = kParsedPropColor;
                    ParseVectorLiteral(property.defaultValue);
                    break;
                case kTokVector:
                    DropLookahead();
                    Expect(')');
                    Expect('=');
                    property.type = kParsedPropVector;
                    ParseVectorLiteral(property.defaultValue);
                    break;
                case kTokFloat:
                    DropLookahead();
                    Expect(')');
                    Expect('=');
                    if (Peek() == '(') {
                        property.type = kParsedPropVector;
                        ParseVectorLiteral(property.defaultValue);
                    } else {
                        property.type = kParsedPropFloat;
                        property.defaultValue[0] = ExpectNumber();
                    }
                    break;
                case kTokRange:
                    DropLookahead();
                    Expect('(');
                    property.defaultValue[1] = ExpectNumber();
                    Expect(',');
                    property.defaultValue[2] = ExpectNumber();
                    Expect(')');
                    Expect(')');
                    Expect('=');
                    property.type = kParsedPropRange;
                    property.defaultValue[0] = ExpectNumber();
                    break;
                case kTokTexDim:
                    property.dimension = ExpectValue(kTokTexDim);
                    Expect(')');
                    Expect('=');
                    property.type = kParsedPropTexture;
                    property.defaultTexture = ExpectText(kTokString);
                    if (Accept('{')) {
                        ParseTextureOptions();
                        Expect('}');
                    }
                    break;
                default:
                    SyntaxError();
            }
            m_Shader->properties.push_back(std::move(property));
        }
    }

    static uint32_t AttributeFlag(const char* attribute) {
        struct Flag {
            const char* name;
            uint32_t bit;
        };
        static const Flag kFlags[] = {
            {"HideInInspector", kParsedPropFlagHideInInspector},
            {"PerRendererData", kParsedPropFlagPerRendererData},
            {"NoScaleOffset", kParsedPropFlagNoScaleOffset},
            {"Normal", kParsedPropFlagNormal},
            {"HDR", kParsedPropFlagHDR},
            {"Gamma", kParsedPropFlagGamma},
            {"sRGB", kParsedPropFlagGamma},
        };
        for (const Flag& flag : kFlags) {
            if (StrICmp(attribute, flag.name) == 0) {
                return flag.bit;
            }
        }
        return 0;
    }

    void ParseTextureOptions() {
        for (;;) {
            switch (Peek()) {
                case kTokTexDim:
                    // The dimension of the declaration wins.
                    DropLookahead();
                    break;
                case kTokTexGen:
                    DropLookahead();
                    Expect(kTokTexGenMode);
                    Warn("Fixed function TexGen used; it doesn't do anything now");
                    break;
                case kTokMatrix: {
                    DropLookahead();
                    EngineString name = ExpectText(kTokBracketName);
                    WarnTextureMatrix(name.c_str());
                    break;
                }
                case kTokLightmapMode:
                    DropLookahead();
                    break;
                default:
                    return;
            }
        }
    }

    void WarnTextureMatrix(const char* name) {
        TempString message;
        message += "Fixed function texture matrix '";
        message += name;
        message += "' used; they don't do anything now";
        Warn(message.c_str());
    }

    // ---- state commands

    void ParseStateList() {
        while (IsStateCommand(Peek())) {
            ParseStateCommand();
        }
    }

    void ParseStateCommand() {
        int32_t command = Peek();
        DropLookahead();
        ShaderState& state = CurrentState();
        switch (command) {
            case kTokLod:
                state.lod = ToInt(ExpectNumber());
                break;
            case kTokName:
                state.name = ToUpperASCII(ExpectText(kTokString).c_str());
                break;
            case kTokTags:
                Expect('{');
                ParseTagList(state.tags);
                Expect('}');
                break;
            case kTokBindChannels:
                Expect('{');
                do {
                    Expect(kTokBind);
                    EngineString channel = ExpectText(kTokString);
                    Expect(',');
                    int32_t target = ExpectValue(kTokVertexInput);
                    AddChannelBinding(CurrentState().channels, GetShaderChannelFromName(channel.c_str()), target, true,
                                      &m_Errors);
                } while (Peek() == kTokBind);
                Expect('}');
                break;
            case kTokMaterial:
                ParseNestedBlock(&ShaderParser::ParseMaterialList, &ShaderState::CopyMaterialFrom);
                break;
            case kTokFog:
                ParseNestedBlock(&ShaderParser::ParseFogList, &ShaderState::CopyFogFrom);
                break;
            case kTokStencil:
                ParseNestedBlock(&ShaderParser::ParseStencilList, &ShaderState::CopyStencilFrom);
                break;
            case kTokColor:
                state.color = ParseColorValue();
                break;
            case kTokLighting:
                state.lighting = ParseOnOff();
                break;
            case kTokSeparateSpecular:
                state.separateSpecular = ParseOnOff();
                break;
            case kTokAlphaToMask:
                state.alphaToMask = ParseSwitchValue();
                break;
            case kTokZWrite:
                state.zWrite = ParseSwitchValue();
                break;
            case kTokZTest:
                if (Accept(kTokOn)) {
                    state.zTest = FloatValue(4);
                } else if (Accept(kTokOff)) {
                    state.zTest = FloatValue(0);
                } else {
                    state.zTest = ParseKeywordValue(kTokCompare);
                }
                break;
            case kTokColorMaterial:
                state.colorMaterial = ExpectValue(kTokColorMaterialMode);
                break;
            case kTokColorMask:
                if (Accept(kTokOff)) {
                    state.colorMask = FloatValue(0);
                } else {
                    state.colorMask = ParseKeywordValue(kTokMaskWord);
                }
                break;
            case kTokAlphaTest:
                if (Accept(kTokOn)) {
                    state.alphaTest = 4;
                    state.alphaTestReference = ParseFloatValue();
                } else if (Accept(kTokOff)) {
                    state.alphaTest = 0;
                } else {
                    // Only the comparison's number is kept: a bracketed comparison gives 0.
                    state.alphaTest = ToInt(ParseKeywordValue(kTokCompare).value);
                    state.alphaTestReference = ParseFloatValue();
                }
                break;
            case kTokCull:
                state.culling = Accept(kTokOff) ? FloatValue(0) : ParseKeywordValue(kTokCullValue);
                break;
            case kTokBlend:
                if (Accept(kTokOff)) {
                    state.srcBlend = state.srcBlendAlpha = FloatValue(1);
                    state.destBlend = state.destBlendAlpha = FloatValue(0);
                } else {
                    state.srcBlend = ParseKeywordValue(kTokBlendFactor);
                    state.destBlend = ParseKeywordValue(kTokBlendFactor);
                    if (Accept(',')) {
                        state.srcBlendAlpha = ParseKeywordValue(kTokBlendFactor);
                        state.destBlendAlpha = ParseKeywordValue(kTokBlendFactor);
                    } else {
                        state.srcBlendAlpha = state.srcBlend;
                        state.destBlendAlpha = state.destBlend;
                    }
                }
                break;
            case kTokBlendOp:
                state.blendOp = ParseKeywordValue(kTokBlendOpValue);
                state.blendOpAlpha = Accept(',') ? ParseKeywordValue(kTokBlendOpValue) : state.blendOp;
                break;
            case kTokOffset:
                state.offsetFactor = ParseFloatValue();
                Expect(',');
                state.offsetUnits = ParseFloatValue();
                break;
            case kTokGpuProgramID:
                state.gpuProgramID = ToInt(ExpectNumber());
                break;
            case kTokProgram:
                ParseProgram();
                break;
            default:
                SyntaxError();
        }
    }

    // fog, material and stencil: the commands work on a copy whose block fields go to the state below.
    void ParseNestedBlock(void (ShaderParser::*list)(ShaderState&), void (ShaderState::*copyBack)(const ShaderState&)) {
        Expect('{');
        PushState();
        (this->*list)(CurrentState());
        Expect('}');
        ShaderState inner = std::move(CurrentState());
        PopState();
        (CurrentState().*copyBack)(inner);
    }

    void ParseTagList(ShaderTagMap& tags) {
        for (;;) {
            int32_t token = Peek();
            if (token != kTokIdent && token != kTokString) {
                return;
            }
            EngineString key = ExpectText(token);
            Expect('=');
            EngineString value = ExpectText(token);
            tags[GetShaderTagID(key.c_str())] = GetShaderTagID(value.c_str());
        }
    }

    void ParseFogList(ShaderState& state) {
        for (;;) {
            switch (Peek()) {
                case kTokColor:
                    DropLookahead();
                    state.fogColor = ParseColorValue();
                    break;
                case kTokMode:
                    DropLookahead();
                    state.fogMode = ExpectValue(kTokFogMode);
                    break;
                case kTokDensity:
                    DropLookahead();
                    state.fogDensity = ParseFloatValue();
                    break;
                case kTokRange:
                    DropLookahead();
                    state.fogStart = ParseFloatValue();
                    Expect(',');
                    state.fogEnd = ParseFloatValue();
                    break;
                default:
                    return;
            }
        }
    }

    void ParseMaterialList(ShaderState& state) {
        for (;;) {
            switch (Peek()) {
                case kTokAmbient:
                    DropLookahead();
                    state.matAmbient = ParseColorValue();
                    break;
                case kTokDiffuse:
                    DropLookahead();
                    state.matDiffuse = ParseColorValue();
                    break;
                case kTokSpecular:
                    DropLookahead();
                    state.matSpecular = ParseColorValue();
                    break;
                case kTokEmission:
                    DropLookahead();
                    state.matEmission = ParseColorValue();
                    break;
                case kTokShininess:
                    DropLookahead();
                    state.shininess = ParseFloatValue();
                    break;
                default:
                    return;
            }
        }
    }

    void ParseStencilList(ShaderState& state) {
        for (;;) {
            FloatValue* target = nullptr;
            int32_t valueToken = 0; // 0: a float value
            switch (Peek()) {
                case kTokRef:
                    target = &state.stencilRef;
                    break;
                case kTokReadMask:
                    target = &state.stencilReadMask;
                    break;
                case kTokWriteMask:
                    target = &state.stencilWriteMask;
                    break;
                case kTokComp:
                    target = &state.stencilComp;
                    valueToken = kTokCompare;
                    break;
                case kTokCompFront:
                    target = &state.stencilCompFront;
                    valueToken = kTokCompare;
                    break;
                case kTokCompBack:
                    target = &state.stencilCompBack;
                    valueToken = kTokCompare;
                    break;
                case kTokStencilPass:
                    target = &state.stencilPass;
                    valueToken = kTokStencilOp;
                    break;
                case kTokFail:
                    target = &state.stencilFail;
                    valueToken = kTokStencilOp;
                    break;
                case kTokZFail:
                    target = &state.stencilZFail;
                    valueToken = kTokStencilOp;
                    break;
                case kTokPassFront:
                    target = &state.stencilPassFront;
                    valueToken = kTokStencilOp;
                    break;
                case kTokFailFront:
                    target = &state.stencilFailFront;
                    valueToken = kTokStencilOp;
                    break;
                case kTokZFailFront:
                    target = &state.stencilZFailFront;
                    valueToken = kTokStencilOp;
                    break;
                case kTokPassBack:
                    target = &state.stencilPassBack;
                    valueToken = kTokStencilOp;
                    break;
                case kTokFailBack:
                    target = &state.stencilFailBack;
                    valueToken = kTokStencilOp;
                    break;
                case kTokZFailBack:
                    target = &state.stencilZFailBack;
                    valueToken = kTokStencilOp;
                    break;
                default:
                    return;
            }
            DropLookahead();
            *target = valueToken == 0 ? ParseFloatValue() : ParseKeywordValue(valueToken);
        }
    }

    // ---- texture stages

    TextureStageRecord ParseTextureStage() {
        Expect(kTokSetTexture);
        TextureStageRecord stage;
        stage.texture.index = ShaderPropertyName::GetID(ExpectText(kTokBracketName).c_str());
        if (!Accept('{')) {
            return stage;
        }
        for (;;) {
            int32_t token = Peek();
            if (token == kTokConstantColor) {
                DropLookahead();
                stage.constantColor = ParseColorValue();
                stage.hasConstantColor = true;
            } else if (token == kTokCombine) {
                DropLookahead();
                uint32_t color = ParseCombineExpr();
                uint32_t alpha = color;
                if (Accept(',')) {
                    alpha = ParseCombineExpr() | 0x00040004u;
                }
                stage.colorCombiner = color;
                stage.alphaCombiner = alpha;
            } else if (token == kTokMatrix) {
                DropLookahead();
                EngineString name = ExpectText(kTokBracketName);
                if (name == "direv_LightmapMatrix") {
                    stage.usesLightmapMatrix = true;
                } else {
                    WarnTextureMatrix(name.c_str());
                }
            } else {
                break;
            }
        }
        Expect('}');
        return stage;
    }

    uint32_t ParseCombineSource() {
        if (Accept(kTokOne)) {
            Expect('-');
            return static_cast<uint32_t>(ExpectValue(kTokCombinerSource)) + 8;
        }
        return static_cast<uint32_t>(ExpectValue(kTokCombinerSource));
    }

    uint32_t ParseCombineExpr() {
        uint32_t first = ParseCombineSource();
        uint32_t operation = 0;
        uint32_t second = 0;
        switch (Peek()) {
            case '*': {
                DropLookahead();
                uint32_t factor = ParseCombineSource();
                if (Accept('+')) {
                    if (Accept('-')) {
                        Warn("Support for SetTexture combiner *+- has been removed");
                    }
                    operation = 0xA0 | factor;
                    second = ParseCombineSource();
                } else if (Accept('-')) {
                    Warn("Support for SetTexture combiner *- has been removed");
                    operation = 0xA0 | factor;
                    second = ParseCombineSource();
                } else {
                    operation = 1;
                    second = factor;
                }
                break;
            }
            case '+':
                DropLookahead();
                if (Accept('-')) {
                    Warn("Support for SetTexture combiner +- has been removed");
                }
                operation = 2;
                second = ParseCombineSource();
                break;
            case '-':
                DropLookahead();
                operation = 4;
                second = ParseCombineSource();
                break;
            case kTokDot3:
                DropLookahead();
                Warn("Support for SetTexture combiner dot3 has been removed");
                operation = 2;
                second = ParseCombineSource();
                break;
            case kTokDot3Rgba:
                DropLookahead();
                Warn("Support for SetTexture combiner dot3rgba has been removed");
                operation = 2;
                second = ParseCombineSource();
                break;
            case kTokLerp:
                DropLookahead();
                Expect('(');
                operation = 0x80 | static_cast<uint32_t>(ExpectValue(kTokCombinerSource));
                Expect(')');
                second = ParseCombineSource();
                break;
            default:
                break;
        }
        uint32_t scale = 1;
        if (Accept(kTokDouble)) {
            scale = 2;
        } else if (Accept(kTokQuad)) {
            scale = 4;
        }
        return (scale << 24) | ((first & 0xFF) << 16) | ((operation & 0xFF) << 8) | (second & 0xFF);
    }

    // ---- programs

    void ParseProgram() {
        EngineString type = ExpectText(kTokString);
        Expect('{');
        auto program = std::make_unique<ParsedProgram>();
        while (Accept(kTokSubProgram)) {
            bool hasPlatform = Peek() == kTokString;
            EngineString platform = hasPlatform ? ExpectText(kTokString) : EngineString();
            Expect('{');
            ParsedSubProgram subProgram;
            ParseSubProgramBody(subProgram);
            Expect('}');
            if (!IsSubProgramSkipped(m_Renderer, hasPlatform ? platform.c_str() : nullptr)) {
                program->subPrograms.push_back(std::move(subProgram));
            }
        }
        Expect('}');
        static const char* const kTypes[kParsedProgramSlotCount] = {"vp", "fp", "gp", "hp", "dp"};
        int32_t slot = -1;
        for (int32_t i = 0; i < kParsedProgramSlotCount; ++i) {
            if (type == kTypes[i]) {
                slot = i;
            }
        }
        if (slot < 0) {
            Error("Shader program had errors");
            return;
        }
        if (m_Programs[slot] != nullptr) {
            TempString message;
            message += "Shader program of type '";
            message += type.view();
            message += "' already exists";
            Error(message.c_str());
        }
        m_Programs[slot] = std::move(program);
    }

    // Value and matrix parameters go into the last constant buffer once one is declared.
    std::vector<ParsedValueParam>& ValueParams(ParsedSubProgram& sub) {
        return sub.constantBuffers.empty() ? sub.valueParams : sub.constantBuffers.back().valueParams;
    }
    std::vector<ParsedMatrixParam>& MatrixParams(ParsedSubProgram& sub) {
        return sub.constantBuffers.empty() ? sub.matrixParams : sub.constantBuffers.back().matrixParams;
    }

    void AddValueParam(ParsedSubProgram& sub, int32_t baseType, bool countOptional, bool countRequired,
                       int32_t defaultCount) {
        ParsedValueParam param;
        param.baseType = baseType;
        param.index = ToInt(ExpectNumber());
        param.name = ExpectText(kTokBracketName);
        param.componentCount = defaultCount;
        if (countRequired || (countOptional && Peek() == kTokNumber)) {
            param.componentCount = ToInt(ExpectNumber());
        }
        ValueParams(sub).push_back(std::move(param));
    }

    void ParseSubProgramBody(ParsedSubProgram& sub) {
        for (;;) {
            int32_t token = Peek();
            switch (token) {
                case '}':
                    return;
                case kTokString: {
                    auto bytes = reinterpret_cast<const uint8_t*>(m_Value.text);
                    sub.text.assign(bytes, bytes + m_Value.length);
                    DropLookahead();
                    break;
                }
                case kTokGpuProgramIndex:
                    DropLookahead();
                    sub.gpuProgramIndex = ToInt(ExpectNumber());
                    break;
                case kTokBind: {
                    DropLookahead();
                    EngineString channel = ExpectText(kTokString);
                    int32_t target = ExpectValue(kTokVertexInput);
                    AddChannelBinding(sub.channels, GetShaderChannelFromName(channel.c_str()), target, false,
                                      &m_Errors);
                    break;
                }
                case kTokFloat:
                    DropLookahead();
                    AddValueParam(sub, 0, false, false, 1);
                    break;
                case kTokVector:
                    DropLookahead();
                    AddValueParam(sub, 0, true, false, 4);
                    break;
                case kTokScalarInt:
                case kTokScalarBool:
                case kTokScalarHalf:
                case kTokScalarShort:
                    DropLookahead();
                    AddValueParam(sub, ScalarBaseType(token), false, false, 1);
                    break;
                case kTokVectorInt:
                case kTokVectorBool:
                case kTokVectorHalf:
                case kTokVectorShort:
                    DropLookahead();
                    AddValueParam(sub, ScalarBaseType(token), false, true, 1);
                    break;
                case kTokMatrix:
                case kTokMatrixHalf: {
                    DropLookahead();
                    ParsedMatrixParam param;
                    param.baseType = token == kTokMatrixHalf ? 3 : 0;
                    param.index = ToInt(ExpectNumber());
                    param.name = ExpectText(kTokBracketName);
                    if (Peek() == kTokNumber) {
                        param.rowCount = ToInt(ExpectNumber());
                    }
                    MatrixParams(sub).push_back(std::move(param));
                    break;
                }
                case kTokSetTexture: {
                    DropLookahead();
                    ParsedTextureParam param;
                    auto present = static_cast<int32_t>(sub.textureParams.size());
                    param.textureIndex = param.samplerIndex = present;
                    bool numbered = Peek() == kTokNumber;
                    if (numbered) {
                        param.textureIndex = param.samplerIndex = ToInt(ExpectNumber());
                    }
                    param.name = ExpectText(kTokBracketName);
                    param.dimension = ExpectValue(kTokTexDim);
                    if (numbered && Peek() == kTokNumber) {
                        param.samplerIndex = ToInt(ExpectNumber());
                    }
                    sub.textureParams.push_back(std::move(param));
                    break;
                }
                case kTokKeywords:
                    DropLookahead();
                    Expect('{');
                    sub.keywords.Reset();
                    while (Peek() == kTokString) {
                        sub.keywords.Enable(ShaderKeywordMap::GetIndex(ExpectText(kTokString).c_str()));
                    }
                    Expect('}');
                    break;
                case kTokConstBuffer: {
                    DropLookahead();
                    ParsedConstantBuffer buffer;
                    buffer.name = ExpectText(kTokString);
                    buffer.size = ToInt(ExpectNumber());
                    sub.constantBuffers.push_back(std::move(buffer));
                    break;
                }
                case kTokBindCB: {
                    DropLookahead();
                    ParsedBufferBinding binding;
                    binding.name = ExpectText(kTokString);
                    binding.index = ToInt(ExpectNumber());
                    sub.constantBufferBindings.push_back(std::move(binding));
                    break;
                }
                case kTokSetBuffer: {
                    DropLookahead();
                    ParsedBufferParam param;
                    param.index = ToInt(ExpectNumber());
                    param.name = ExpectText(kTokBracketName);
                    sub.bufferParams.push_back(std::move(param));
                    break;
                }
                default:
                    SyntaxError();
            }
        }
    }

    static int32_t ScalarBaseType(int32_t token) {
        switch (token) {
            case kTokScalarInt:
            case kTokVectorInt:
                return 1;
            case kTokScalarBool:
            case kTokVectorBool:
                return 2;
            case kTokScalarHalf:
            case kTokVectorHalf:
                return 3;
            default:
                return 4;
        }
    }

    ShaderLexer& m_Lexer;
    ShaderErrors& m_Errors;
    int32_t m_Renderer;
    ParsedShader* m_Shader = nullptr;
    std::unique_ptr<ParsedProgram> m_Programs[kParsedProgramSlotCount];
    int32_t m_Depth = 0;
    int32_t m_Lookahead = kTokEnd;
    bool m_HasLookahead = false;
    TokenValue m_Value;
};

ShaderParser* GetCurrentParser() {
    return gCurrentParser;
}

namespace {
std::string& CurrentShaderNameStorage() {
    static std::string name;
    return name;
}
} // namespace

const std::string& GetCurrentShaderName() {
    return CurrentShaderNameStorage();
}

void SetCurrentShaderName(const std::string& name) {
    CurrentShaderNameStorage() = name;
}

} // namespace ShaderLang

std::unique_ptr<ParsedShader> ParseShaderLangSource(const char* text, size_t length, int32_t renderer,
                                                    ShaderErrors& errors) {
    VESPRIN_ASSERT(CurrentThreadIsMainThread(), "shader text parsed off the main thread");
    VESPRIN_ASSERT(ShaderLang::gCurrentParser == nullptr, "shader text parsed while another parse runs");
    if (length > 2 && static_cast<unsigned char>(text[0]) == 0xEF && static_cast<unsigned char>(text[1]) == 0xBB &&
        static_cast<unsigned char>(text[2]) == 0xBF) {
        text += 3;
        length -= 3;
    }
    ResetStateStack();
    ShaderErrors collected;
    std::unique_ptr<ParsedShader> shader;
    {
        StackAllocator strings(32 * 1024, kMemTempOverflow, "ALLOC_TEMP_STRINGS");
        ShaderLang::ShaderLexer lexer(text, length, &strings, &collected);
        ShaderLang::ShaderParser parser(lexer, collected, renderer);
        ShaderLang::gCurrentParser = &parser;
        shader = parser.Run();
        ShaderLang::gCurrentParser = nullptr;
    }
    ClearStateStack();
    errors.Add(collected);
    return shader;
}

void ReportParseError(const char* message) {
    VESPRIN_ASSERT(ShaderLang::gCurrentParser != nullptr, "parse error reported outside a parse");
    if (ShaderLang::gCurrentParser != nullptr) {
        ShaderLang::gCurrentParser->ReportParseError(message);
    }
}

bool IsSubProgramSkipped(int32_t renderer, const char* platformText) {
    if (platformText == nullptr) {
        return false;
    }
    const char* required = nullptr;
    switch (renderer) {
        case 0:
            required = "opengl";
            break;
        case 1:
            required = "d3d9";
            break;
        case 2:
            required = "d3d11";
            break;
        case 3:
            required = "ps3";
            break;
        case 6:
            required = "xbox360";
            break;
        case 12:
            required = "psp2";
            break;
        case 13:
            required = "ps4";
            break;
        case 14:
            required = "xboxone";
            break;
        case 8:
        case 11:
        case 17:
            for (const EngineString& name : GetGraphicsCaps().shaderPlatformNames) {
                if (std::strstr(platformText, name.c_str()) != nullptr) {
                    return false;
                }
            }
            return true;
        default:
            return false;
    }
    return std::strstr(platformText, required) == nullptr;
}

std::unique_ptr<ParsedShader> ParseShaderText(const char* text, size_t length, int32_t renderer, ShaderErrors& errors) {
    return ParseShaderLangSource(text, length, renderer, errors);
}

bool ShaderTextLacksPlatform(int32_t renderer, const char* programText) {
    return IsSubProgramSkipped(renderer, programText);
}
