#include "Runtime/Shaders/ShaderLang/ShaderLexer.h"

#include "Runtime/Memory/MemoryLabel.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Runtime/Shaders/ShaderLang/ShaderErrors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace ShaderLang;

struct Scanned {
    int32_t token;
    std::string text;
    float number;
    int32_t integer;
    int32_t line;
};

std::vector<Scanned> Scan(const std::string& text, LexerMode mode = LexerMode::Main, ShaderErrors* errors = nullptr) {
    StackAllocator strings(32 * 1024, kMemTempOverflow, "ALLOC_TEMP_STRINGS");
    ShaderErrors own;
    ShaderLexer lexer(text.data(), text.size(), &strings, errors != nullptr ? errors : &own);
    lexer.SetMode(mode);
    std::vector<Scanned> tokens;
    for (;;) {
        TokenValue value;
        int32_t token = lexer.Next(value);
        if (token == kTokEnd) {
            break;
        }
        tokens.push_back({token, value.text != nullptr ? std::string(value.text) : std::string(), value.number,
                          value.integer, lexer.GetLine()});
        lexer.FreeText(value.text);
    }
    return tokens;
}

TEST(ShaderLexer, NumbersHaveNoExponentAndKeywordsNeedTheirWholeWord) {
    auto tokens = Scan("1.5e3 -.25 Colorful Color 7. -x");
    ASSERT_EQ(tokens.size(), 8u);
    EXPECT_EQ(tokens[0].token, kTokNumber);
    EXPECT_EQ(tokens[0].number, 1.5f);
    EXPECT_EQ(tokens[1].token, kTokIdent);
    EXPECT_EQ(tokens[1].text, "e3");
    EXPECT_EQ(tokens[2].number, -0.25f);
    EXPECT_EQ(tokens[3].token, kTokIdent);
    EXPECT_EQ(tokens[4].token, kTokColor);
    EXPECT_EQ(tokens[5].number, 7.0f);
    EXPECT_EQ(tokens[6].token, '-');
    EXPECT_EQ(tokens[7].text, "x");
}

TEST(ShaderLexer, ModesDecideWhichWordsAreKeywords) {
    struct Case {
        const char* text;
        LexerMode mode;
        int32_t token;
        int32_t value;
        LexerMode after;
    };
    const Case cases[] = {
        {"0", LexerMode::ColorMaskBits, kTokMaskWord, 0, LexerMode::Main},
        {"RgB", LexerMode::ColorMaskBits, kTokMaskWord, 14, LexerMode::Main},
        {"rgbx", LexerMode::ColorMaskBits, kTokIdent, 0, LexerMode::ColorMaskBits},
        {"1", LexerMode::ColorMaskBits, kTokNumber, 0, LexerMode::ColorMaskBits},
        {"color", LexerMode::Main, kTokColor, 0, LexerMode::Main},
        {"color", LexerMode::BindTarget, kTokVertexInput, 1, LexerMode::Main},
        {"color", LexerMode::TextureBlock, kTokIdent, 0, LexerMode::TextureBlock},
        {"texcoord7", LexerMode::BindTarget, kTokVertexInput, 11, LexerMode::Main},
        {"attr15", LexerMode::BindTarget, kTokVertexInput, 27, LexerMode::Main},
        {"off", LexerMode::FogBlock, kTokFogMode, 0, LexerMode::FogBlock},
        {"GLOBAL", LexerMode::FogBlock, kTokFogMode, -1, LexerMode::FogBlock},
        {"off", LexerMode::Main, kTokOff, 0, LexerMode::Main},
        {"pass", LexerMode::StencilBlock, kTokStencilPass, 0, LexerMode::StencilBlock},
        {"pass", LexerMode::CompareFunction, kTokPass, 0, LexerMode::Main},
        {"zero", LexerMode::StencilBlock, kTokStencilOp, 1, LexerMode::StencilBlock},
        {"zero", LexerMode::Main, kTokBlendFactor, 0, LexerMode::Main},
        {"one", LexerMode::TextureBlock, kTokOne, 0, LexerMode::TextureBlock},
        {"constantcolor", LexerMode::Main, kTokBlendFactor, 1, LexerMode::Main},
        {"hslluminosity", LexerMode::Main, kTokBlendOpValue, 35, LexerMode::Main},
        {"lequal", LexerMode::CompareFunction, kTokCompare, 4, LexerMode::Main},
        {"lequal", LexerMode::Main, kTokIdent, 0, LexerMode::Main},
        {"2D", LexerMode::Main, kTokTexDim, 2, LexerMode::TextureBlock},
        {"cube", LexerMode::TextureBlock, kTokTexDim, 4, LexerMode::TextureBlock},
        {"float", LexerMode::TexGenMode, kTokIdent, 0, LexerMode::TexGenMode},
        {"cubereflect", LexerMode::TexGenMode, kTokTexGenMode, 0, LexerMode::TextureBlock},
        {"texture alpha", LexerMode::TextureBlock, kTokCombinerSource, 5, LexerMode::TextureBlock},
        {"colormask", LexerMode::Main, kTokColorMask, 0, LexerMode::ColorMaskBits},
        {"fog", LexerMode::Main, kTokFog, 0, LexerMode::FogBlock},
        {"settexture", LexerMode::Main, kTokSetTexture, 0, LexerMode::TextureBlock},
        {"}", LexerMode::TextureBlock, '}', 0, LexerMode::Main},
        {"}", LexerMode::CompareFunction, '}', 0, LexerMode::CompareFunction},
        {"xx emission", LexerMode::ColorMaterialMode, kTokColorMaterialMode, 1, LexerMode::Main},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        StackAllocator strings(1024, kMemTempOverflow, "ALLOC_TEMP_STRINGS");
        ShaderErrors errors;
        ShaderLexer lexer(c.text, std::strlen(c.text), &strings, &errors);
        lexer.SetMode(c.mode);
        TokenValue value;
        EXPECT_EQ(lexer.Next(value), c.token);
        if (c.token != kTokIdent && c.token != kTokNumber) {
            EXPECT_EQ(value.integer, c.value);
        }
        EXPECT_EQ(static_cast<int32_t>(lexer.GetMode()), static_cast<int32_t>(c.after));
        lexer.FreeText(value.text);
        EXPECT_EQ(lexer.Next(value), kTokEnd);
    }
    // A tab or a second blank makes two tokens of a two-word source.
    auto split = Scan("texture\talpha texture  alpha", LexerMode::TextureBlock);
    ASSERT_EQ(split.size(), 4u);
    EXPECT_EQ(split[0].integer, 1);
    EXPECT_EQ(split[1].token, kTokIdent);
}

TEST(ShaderLexer, LinesCountEachLineEndOnceAndFollowLineDirectives) {
    auto tokens = Scan("a\r\nb\n\rc\rd\ne\n\nf \"x\ny\r\" g /* \n /* \n */ \n */ h\n#line 40\ni // j\nk");
    std::vector<int32_t> lines;
    for (const Scanned& t : tokens) {
        lines.push_back(t.line);
    }
    EXPECT_EQ(lines, (std::vector<int32_t>{1, 2, 3, 4, 5, 7, 8, 8, 11, 40, 41}));
    EXPECT_EQ(tokens[6].text, "x\ny\r");
}

TEST(ShaderLexer, NestedBlockCommentsEndAtTheMatchingMark) {
    auto tokens = Scan("/* one /* two */ still */ shader");
    ASSERT_EQ(tokens.size(), 1u);
    EXPECT_EQ(tokens[0].token, kTokShader);

    ShaderErrors errors;
    EXPECT_TRUE(Scan("shader /* /* */", LexerMode::Main, &errors).size() == 1u);
    EXPECT_TRUE(errors.Contains("Parse error: Block comment not closed (EOF in comment)"));
}

TEST(ShaderLexer, ErrorAndWarningLinesBecomeMessages) {
    ShaderErrors errors;
    auto tokens = Scan("a\n#error broken here\n#WARNING careful\nb", LexerMode::Main, &errors);
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[1].line, 4);
    ASSERT_EQ(errors.GetRecords().size(), 2u);
    const ShaderErrorRecord& error = *errors.GetRecords().begin();
    EXPECT_EQ(error.message, "broken here");
    EXPECT_EQ(error.line, 2);
    EXPECT_FALSE(error.warning);
    EXPECT_EQ(errors.GetRecords().rbegin()->message, "careful");
    EXPECT_TRUE(errors.GetRecords().rbegin()->warning);

    for (const char* text : {"a #error\nb", "a #error   ", "a #error text without end"}) {
        ShaderErrors ended;
        EXPECT_EQ(Scan(text, LexerMode::Main, &ended).size(), 1u) << text;
        EXPECT_TRUE(ended.Contains("Parse error: #error not terminated")) << text;
    }
}

TEST(ShaderLexer, BracketNamesAndStringsWithoutTheirEndAreSingleCharacters) {
    auto tokens = Scan("[Keyword Enum(A, B)] [9] \"open");
    ASSERT_GE(tokens.size(), 4u);
    EXPECT_EQ(tokens[0].token, kTokBracketName);
    EXPECT_EQ(tokens[0].text, "Keyword Enum(A, B)");
    EXPECT_EQ(tokens[1].token, '[');
    EXPECT_EQ(tokens[2].token, kTokNumber);
    EXPECT_EQ(tokens[4].token, '"');
}

} // namespace
