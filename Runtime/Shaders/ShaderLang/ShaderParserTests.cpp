#include "Runtime/Shaders/ShaderLang/ShaderParser.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/ShaderPropertyName.h"

#include "Tests/Support/ShaderLangFixture.h"
#include "Tests/Support/ShaderTables.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <sstream>
#include <string>

namespace {

using namespace ShaderLang;

class ShaderParserTest : public TestSupport::ShaderTablesTest {
protected:
    void TearDown() override {
        GetGraphicsCaps().shaderPlatformNames.clear();
        TestSupport::ShaderTablesTest::TearDown();
    }

    std::unique_ptr<ParsedShader> Parse(const std::string& text, int32_t renderer = 16) {
        errors.Clear();
        return ParseShaderLangSource(text.data(), text.size(), renderer, errors);
    }
    // A shader with one sub-shader and one pass around the given pass body.
    const ParserPass& ParsePass(const std::string& body) {
        shader = Parse("shader \"S\" { subshader { pass { " + body + " } } }");
        EXPECT_NE(shader, nullptr) << Messages();
        static ParserPass empty;
        if (shader == nullptr || shader->subShaders.empty()) {
            return empty;
        }
        return static_cast<const ParserPass&>(*shader->subShaders[0]->passes[0]);
    }
    std::string Messages() const {
        std::string text;
        for (const ShaderErrorRecord& record : errors.GetRecords()) {
            text += std::to_string(record.line) + (record.warning ? " warning: " : " error: ") +
                    std::string(record.message.view()) + "\n";
        }
        return text;
    }
    bool HasMessage(const char* message, int32_t line = -1) const {
        for (const ShaderErrorRecord& record : errors.GetRecords()) {
            if (record.message == message && (line < 0 || record.line == line)) {
                return true;
            }
        }
        return false;
    }

    ShaderErrors errors;
    std::unique_ptr<ParsedShader> shader;
};

std::string Describe(const FloatValue& v) {
    return v.property.IsValid() ? std::string("[") + v.property.GetName() + "]" : std::to_string(v.value);
}
std::string Describe(const ColorValue& c) {
    return std::string(c.name.view()) + "(" + Describe(c.x) + "," + Describe(c.y) + "," + Describe(c.z) + "," +
           Describe(c.w) + ")";
}

// Everything the parse made, as text, so that two parses can be compared whole.
std::string Describe(const ParsedShader& shader) {
    std::ostringstream out;
    out << "shader " << shader.name.view() << " fallback " << shader.fallback.view() << "\n";
    for (const ParsedProperty& p : shader.properties) {
        out << "property " << p.name.view() << " '" << p.description.view() << "' type " << p.type << " flags "
            << p.flags << " dim " << p.dimension << " tex " << p.defaultTexture.view() << " default "
            << p.defaultValue[0] << "," << p.defaultValue[1] << "," << p.defaultValue[2] << "," << p.defaultValue[3];
        for (const EngineString& a : p.attributes) {
            out << " [" << a.view() << "]";
        }
        out << "\n";
    }
    for (const auto& sub : shader.subShaders) {
        out << "subshader lod " << sub->lod << " tags " << sub->tags.size() << "\n";
        for (const auto& base : sub->passes) {
            out << " pass kind " << base->GetKind();
            if (base->GetKind() == kParserPassNormal) {
                const auto& pass = static_cast<const ParserPass&>(*base);
                const ShaderState& s = pass.state;
                out << " name " << pass.name.view() << " lod " << pass.lod << " tags " << pass.tags.size() << " ztest "
                    << Describe(s.zTest) << " zwrite " << Describe(s.zWrite) << " cull " << Describe(s.culling)
                    << " blend " << Describe(s.srcBlend) << Describe(s.destBlend) << Describe(s.srcBlendAlpha)
                    << Describe(s.destBlendAlpha) << " mask " << Describe(s.colorMask) << " alphatest " << s.alphaTest
                    << Describe(s.alphaTestReference) << " offset " << Describe(s.offsetFactor)
                    << Describe(s.offsetUnits) << " fog " << s.fogMode << Describe(s.fogColor) << Describe(s.fogStart)
                    << Describe(s.fogEnd) << Describe(s.fogDensity) << " material " << Describe(s.matDiffuse)
                    << Describe(s.matAmbient) << Describe(s.shininess) << " stencil " << Describe(s.stencilRef)
                    << Describe(s.stencilComp) << Describe(s.stencilPass) << Describe(s.stencilFail)
                    << Describe(s.stencilZFail) << " lighting " << s.lighting << s.separateSpecular << " cm "
                    << s.colorMaterial << " channels " << s.channels.targetMap << "/" << s.channels.sourceMap;
                for (int32_t type = 1; type <= kParsedProgramSlotCount; ++type) {
                    if (const ParsedProgram* program = pass.GetProgram(type)) {
                        for (const ParsedSubProgram& sp : program->subPrograms) {
                            out << "\n  program " << type << " text " << std::string(sp.text.begin(), sp.text.end())
                                << " index " << sp.gpuProgramIndex << " keywords " << sp.keywords.words[0] << "/"
                                << sp.keywords.words[1] << " values " << sp.valueParams.size() << " matrices "
                                << sp.matrixParams.size() << " textures " << sp.textureParams.size() << " buffers "
                                << sp.bufferParams.size() << " cbs " << sp.constantBuffers.size() << " binds "
                                << sp.channels.targetMap;
                        }
                    }
                }
                for (const TextureStageRecord& stage : pass.textureStages) {
                    out << "\n  stage " << stage.texture.GetName() << " " << stage.colorCombiner << " "
                        << stage.alphaCombiner << " " << Describe(stage.constantColor);
                }
            } else if (base->GetKind() == kParserPassGrab) {
                const auto& grab = static_cast<const ParserGrabPass&>(*base);
                out << " " << grab.name.view() << " " << grab.textureName.view();
            } else {
                out << " " << static_cast<const ParserUsePass&>(*base).name.view();
            }
            out << "\n";
        }
    }
    return out.str();
}

// Changes the case of every keyword-like word (outside strings and brackets, not starting with "_").
std::string Recase(const std::string& text, int how) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (out[i] == '"') {
            i = out.find('"', i + 1);
        } else if (out[i] == '[') {
            i = out.find(']', i + 1);
        } else if (std::isalpha(static_cast<unsigned char>(out[i])) &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(out[i - 1])) || out[i - 1] == '_'))) {
            for (size_t j = i; j < out.size() && std::isalnum(static_cast<unsigned char>(out[j])); ++j) {
                bool upper = how == 0 || (how == 2 && (j - i) % 2 == 0);
                out[j] = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(out[j]))
                                                 : std::tolower(static_cast<unsigned char>(out[j])));
                i = j;
            }
        }
    }
    return out;
}

TEST_F(ShaderParserTest, TheFixtureParsesWholeAndAlikeInEveryCase) {
    GetGraphicsCaps().shaderPlatformNames = {EngineString("gles ")};
    shader = Parse(TestSupport::ShaderLangFixture(), 8);
    ASSERT_NE(shader, nullptr) << Messages();
    EXPECT_FALSE(errors.HasErrors()) << Messages();
    std::string expected = Describe(*shader);

    ASSERT_EQ(shader->properties.size(), 5u);
    const ParsedProperty& tex = shader->properties[0];
    EXPECT_EQ(tex.type, kParsedPropTexture);
    EXPECT_EQ(tex.dimension, 2);
    EXPECT_EQ(tex.defaultTexture, "white");
    EXPECT_EQ(shader->properties[1].flags, kParsedPropFlagHideInInspector);
    const ParsedProperty& range = shader->properties[2];
    EXPECT_EQ(range.type, kParsedPropRange);
    EXPECT_EQ(range.defaultValue[0], 0.5f);
    EXPECT_EQ(range.defaultValue[2], 1.0f);
    EXPECT_EQ(shader->properties[3].type, kParsedPropVector);
    EXPECT_EQ(shader->properties[4].type, kParsedPropFloat);
    EXPECT_EQ(shader->fallback, "Diffuse");
    EXPECT_TRUE(HasMessage("Fixed function TexGen used; it doesn't do anything now", 4));

    ASSERT_EQ(shader->subShaders.size(), 1u);
    const ParsedSubShader& sub = *shader->subShaders[0];
    EXPECT_EQ(sub.lod, 200);
    EXPECT_EQ(sub.tags.at(GetShaderTagID("QUEUE")), GetShaderTagID("transparent"));
    ASSERT_EQ(sub.passes.size(), 3u);
    const auto& pass = static_cast<const ParserPass&>(*sub.passes[0]);
    EXPECT_EQ(pass.name, "BASE");
    EXPECT_EQ(pass.tags.at(0), 3); // LIGHTMODE = Vertex
    EXPECT_EQ(pass.state.culling.value, 0.0f);
    EXPECT_EQ(pass.state.alphaTest, 5);
    EXPECT_STREQ(pass.state.alphaTestReference.property.GetName(), "_Cutoff");
    EXPECT_EQ(pass.state.colorMask.value, 14.0f);
    EXPECT_EQ(pass.state.fogMode, 1);
    EXPECT_EQ(pass.state.fogEnd.value, 20.0f);
    EXPECT_EQ(pass.state.matDiffuse.name, "_Color");
    EXPECT_EQ(pass.state.matAmbient.w.value, 1.0f);
    EXPECT_EQ(pass.state.stencilPass.value, 2.0f);
    EXPECT_EQ(pass.state.stencilZFail.value, 7.0f);
    EXPECT_EQ(pass.state.colorMaterial, 2);
    EXPECT_EQ(pass.state.channels.GetSourceForTarget(4), kShaderChannelTexCoord0);

    const ParsedProgram* vertex = pass.GetProgram(kParsedProgramVertex);
    ASSERT_NE(vertex, nullptr);
    EXPECT_EQ(pass.GetProgram(kParsedProgramFragment), nullptr);
    ASSERT_EQ(vertex->subPrograms.size(), 1u);
    const ParsedSubProgram& sp = vertex->subPrograms[0];
    EXPECT_EQ(std::string(sp.text.begin(), sp.text.end()), "!!GLSL void main() {}");
    EXPECT_EQ(sp.gpuProgramIndex, 7);
    EXPECT_TRUE(sp.keywords.IsEnabled(21));
    EXPECT_TRUE(sp.keywords.IsEnabled(ShaderKeywordMap::GetIndex("FIXTURE_KEY")));
    EXPECT_EQ(sp.channels.GetSourceForTarget(12), kShaderChannelTangent);
    ASSERT_EQ(sp.valueParams.size(), 2u);
    EXPECT_EQ(sp.valueParams[1].componentCount, 4);
    ASSERT_EQ(sp.matrixParams.size(), 1u);
    EXPECT_EQ(sp.matrixParams[0].rowCount, 3);
    ASSERT_EQ(sp.textureParams.size(), 1u);
    EXPECT_EQ(sp.textureParams[0].textureIndex, 0);
    EXPECT_EQ(sp.textureParams[0].samplerIndex, 1);
    ASSERT_EQ(sp.constantBuffers.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].size, 128);
    ASSERT_EQ(sp.constantBuffers[0].valueParams.size(), 1u);
    EXPECT_EQ(sp.constantBuffers[0].valueParams[0].componentCount, 3);
    EXPECT_EQ(sp.constantBufferBindings.size(), 1u);
    EXPECT_EQ(sp.bufferParams.at(0).index, 3);

    ASSERT_EQ(pass.textureStages.size(), 1u);
    EXPECT_EQ(pass.textureStages[0].colorCombiner, 0x02010103u);
    EXPECT_EQ(pass.textureStages[0].alphaCombiner, 0x01050004u);
    EXPECT_TRUE(pass.textureStages[0].hasConstantColor);

    const auto& grab = static_cast<const ParserGrabPass&>(*sub.passes[1]);
    EXPECT_EQ(grab.GetKind(), kParserPassGrab);
    EXPECT_EQ(grab.name, "GRAB");
    EXPECT_EQ(grab.textureName, "_GrabTexture");
    EXPECT_EQ(static_cast<const ParserUsePass&>(*sub.passes[2]).name, "Other/PASS");

    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        auto recased = Parse(Recase(TestSupport::ShaderLangFixture(), how), 8);
        ASSERT_NE(recased, nullptr) << Messages();
        EXPECT_EQ(Describe(*recased), expected);
    }
}

TEST_F(ShaderParserTest, PropertiesFollowTheGrammarOfTheirTypes) {
    struct Case {
        const char* properties;
        bool accepted;
    };
    const Case cases[] = {
        {"_T (\"t\", 2D) = \"white\" {} _C (\"c\", Color) = (1, 0, 0)", true},
        {"_T (\"t\", 2D) = \"white\" _C (\"c\", Color) = (1, 0, 0)", false},
        {"_T (\"t\", 2D) = \"white\" _R (\"r\", Range(0, 1)) = 0", false},
        {"_T (\"t\", 2D) = \"white\" _F (\"f\", Float) = 1", true},
        {"_T (\"t\", 2D) = \"white\" _V (\"v\", Vector) = (1, 2, 3, 4)", true},
        {"_T (\"t\", Cube) = \"\"", true},
        {"", true},
        {"_F (\"f\", Float) = (1, 2, 3, 4)", true},
        {"_C (\"c\", Color) = (1, 2)", false},
        {"_F (\"f\", Range(0, 1)) = ", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.properties);
        shader = Parse(std::string("shader \"S\" { properties { ") + c.properties + " } }");
        EXPECT_EQ(shader != nullptr, c.accepted) << Messages();
        if (!c.accepted) {
            EXPECT_TRUE(HasMessage("Parse error: syntax error", 1)) << Messages();
        }
    }

    shader = Parse("shader \"S\" { properties { _T (\"t\", 2D) = \"white\" {} _C (\"c\", Color) = (1, 0, 0) "
                   "_F (\"f\", Float) = (1, 2, 3, 4) [HideInInspector] [Toggle] [sRGB] _G (\"g\", Float) = 3 } }");
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->properties[1].type, kParsedPropColor);
    EXPECT_EQ(shader->properties[1].defaultValue[3], 1.0f);
    EXPECT_EQ(shader->properties[1].dimension, 5);
    EXPECT_EQ(shader->properties[2].type, kParsedPropVector);
    const ParsedProperty& flagged = shader->properties[3];
    EXPECT_EQ(flagged.type, kParsedPropFloat);
    EXPECT_EQ(flagged.flags, 33u);
    ASSERT_EQ(flagged.attributes.size(), 1u);
    EXPECT_EQ(flagged.attributes[0], "Toggle");
}

TEST_F(ShaderParserTest, StateCommandsGiveTheirValues) {
    struct Case {
        const char* command;
        FloatValue ShaderState::*field;
        float value;
    };
    const Case cases[] = {
        {"blend srcalpha oneminussrcalpha", &ShaderState::srcBlendAlpha, 5},
        {"blend srcalpha oneminussrcalpha", &ShaderState::destBlendAlpha, 10},
        {"blend one one, zero srccolor", &ShaderState::destBlendAlpha, 3},
        {"blend srcalpha one blend off", &ShaderState::srcBlend, 1},
        {"blend srcalpha one blend off", &ShaderState::destBlend, 0},
        {"blend srcalpha one blend off", &ShaderState::srcBlendAlpha, 1},
        {"blend srcalpha one blend off", &ShaderState::destBlendAlpha, 0},
        {"blendop revsub", &ShaderState::blendOpAlpha, 2},
        {"blendop add, max", &ShaderState::blendOpAlpha, 4},
        {"colormask RGB", &ShaderState::colorMask, 14},
        {"colormask 0", &ShaderState::colorMask, 0},
        {"colormask off", &ShaderState::colorMask, 0},
        {"colormask A", &ShaderState::colorMask, 1},
        {"ztest on", &ShaderState::zTest, 4},
        {"ztest off", &ShaderState::zTest, 0},
        {"ztest greater", &ShaderState::zTest, 5},
        {"zwrite off", &ShaderState::zWrite, 0},
        {"cull front", &ShaderState::culling, 1},
        {"alphatomask on", &ShaderState::alphaToMask, 1},
        {"offset 1, 2", &ShaderState::offsetUnits, 2},
        {"stencil { comp never readmask 7 }", &ShaderState::stencilComp, 1},
        {"stencil { comp never readmask 7 }", &ShaderState::stencilReadMask, 7},
        {"stencil { zfailback incrsat }", &ShaderState::stencilZFailBack, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const ParserPass& pass = ParsePass(c.command);
        EXPECT_EQ((pass.state.*c.field).value, c.value);
        EXPECT_FALSE((pass.state.*c.field).property.IsValid());
    }

    EXPECT_EQ(ParsePass("alphatest off").state.alphaTest, 0);
    EXPECT_EQ(ParsePass("alphatest on 0.5").state.alphaTest, 4);
    EXPECT_EQ(ParsePass("alphatest [_Mode] 0.5").state.alphaTest, 0);
    EXPECT_EQ(ParsePass("fog { mode global }").state.fogMode, -1);
    EXPECT_EQ(ParsePass("fog { mode exp2 }").state.fogMode, 3);
    EXPECT_EQ(ParsePass("lod 150.9").lod, 150);
    EXPECT_STREQ(ParsePass("cull [_Cull]").state.culling.property.GetName(), "_Cull");
    EXPECT_EQ(ParsePass("color [_Tint]").state.color.name, "_Tint");
    EXPECT_EQ(ParsePass("color (1, 2, 3)").state.color.w.value, 1.0f);
    EXPECT_EQ(ParsePass("").state.color.w.value, 1.1f);
    EXPECT_EQ(ParsePass("lighting on").state.lighting, true);
}

TEST_F(ShaderParserTest, CombinersBuildTheirWords) {
    struct Case {
        const char* combine;
        uint32_t color;
        uint32_t alpha;
        const char* warning;
    };
    const Case cases[] = {
        {"texture * primary double", 0x02010103u, 0x02010103u, nullptr},
        {"previous lerp(texture) constant", 0x01008102u, 0x01008102u, nullptr},
        {"texture", 0x01010000u, 0x01010000u, nullptr},
        {"texture + primary quad", 0x04010203u, 0x04010203u, nullptr},
        {"texture - one - primary", 0x0101040Bu, 0x0101040Bu, nullptr},
        {"texture * primary + constant", 0x0101A302u, 0x0101A302u, nullptr},
        {"texture * primary - constant", 0x0101A302u, 0x0101A302u,
         "Support for SetTexture combiner *- has been removed"},
        {"texture * primary +- constant", 0x0101A302u, 0x0101A302u,
         "Support for SetTexture combiner *+- has been removed"},
        {"texture +- primary", 0x01010203u, 0x01010203u, "Support for SetTexture combiner +- has been removed"},
        {"texture dot3 primary", 0x01010203u, 0x01010203u, "Support for SetTexture combiner dot3 has been removed"},
        {"texture * primary, texture alpha", 0x01010103u, 0x01050004u, nullptr},
        {"previous, previous * constant", 0x01000000u, 0x01040106u, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.combine);
        const ParserPass& pass = ParsePass(std::string("settexture [_MainTex] { combine ") + c.combine + " }");
        ASSERT_EQ(pass.textureStages.size(), 1u);
        EXPECT_EQ(pass.textureStages[0].colorCombiner, c.color);
        EXPECT_EQ(pass.textureStages[0].alphaCombiner, c.alpha);
        if (c.warning != nullptr) {
            EXPECT_TRUE(HasMessage(c.warning)) << Messages();
        }
    }
    const ParserPass& plain = ParsePass("settexture [_A] settexture [_B] { matrix [direv_LightmapMatrix] }");
    ASSERT_EQ(plain.textureStages.size(), 2u);
    EXPECT_EQ(plain.textureStages[0].colorCombiner, 0x01010000u);
    EXPECT_EQ(plain.textureStages[0].alphaCombiner, 0x01050004u);
    EXPECT_TRUE(plain.textureStages[1].usesLightmapMatrix);
    ParsePass("settexture [_A] { matrix [_Other] }");
    EXPECT_TRUE(HasMessage("Fixed function texture matrix '_Other' used; they don't do anything now"));
}

TEST_F(ShaderParserTest, StructureErrorsAreSyntaxErrorsAtTheirLine) {
    struct Case {
        const char* text;
        int32_t line; // 0: accepted
    };
    const Case cases[] = {
        {"shader \"S\" { subshader { } }", 1},
        {"shader \"S\" {\n subshader {\n pass { }\n cull off\n }\n}", 5},
        {"shader \"S\" { category { } properties { } }", 1},
        {"shader \"S\" { properties { } category { } }", 0},
        {"shader \"S\" { }", 0},
        {"// comment\n\nproperties { }", 3},
        {"shader \"S\" { fallback \"A\", 3 dependency \"B\" = \"C\" customeditor \"D\" fallback off }", 0},
        {"shader \"S\" { } trailing", 1},
        {"shader \"S\" { subshader { tags { \"A\" = \"B\" } usepass \"X/Y\" } }", 0},
        {"shader \"S\" { subshader { pass { settexture [_A] cull off } } }", 1},
        {"", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        shader = Parse(c.text);
        EXPECT_EQ(shader == nullptr, c.line != 0) << Messages();
        if (c.line != 0) {
            EXPECT_TRUE(HasMessage("Parse error: syntax error", c.line)) << Messages();
        }
    }
    shader = Parse("shader \"S\" { fallback \"A\", 3 dependency \"B\" = \"C\" customeditor \"D\" fallback off }");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(shader->fallbackOff);
    EXPECT_EQ(shader->customEditor, "D");
    ASSERT_EQ(shader->dependencies.size(), 1u);
    EXPECT_EQ(shader->dependencies[0].second, "C");
}

TEST_F(ShaderParserTest, StateReachesInwardButNeverOutward) {
    shader = Parse(R"(shader "S" {
        category { cull off
            subshader { pass { zwrite off } pass { } }
            subshader { lod 300 tags { "Queue" = "Overlay" } pass { fog { mode off } material { shininess 3 } } }
        }
        subshader { pass { } }
    })");
    ASSERT_NE(shader, nullptr) << Messages();
    ASSERT_EQ(shader->subShaders.size(), 3u);
    auto passOf = [&](size_t sub, size_t pass) -> const ParserPass& {
        return static_cast<const ParserPass&>(*shader->subShaders[sub]->passes[pass]);
    };
    EXPECT_EQ(passOf(0, 0).state.culling.value, 0.0f);
    EXPECT_EQ(passOf(0, 0).state.zWrite.value, 0.0f);
    EXPECT_EQ(passOf(0, 1).state.culling.value, 0.0f);
    EXPECT_EQ(passOf(0, 1).state.zWrite.value, 1.0f);
    const ShaderState& fogged = passOf(1, 0).state;
    EXPECT_EQ(fogged.fogMode, 0);
    EXPECT_EQ(fogged.fogColor.name, "direv_FogColor");
    EXPECT_EQ(fogged.fogColor.property.index, ShaderPropertyName::GetID("direv_FogColor"));
    EXPECT_EQ(fogged.fogDensity.property.index, ShaderPropertyName::GetID("direv_FogDensity"));
    EXPECT_EQ(fogged.shininess.value, 3.0f);
    EXPECT_EQ(passOf(1, 0).lod, 300);
    EXPECT_EQ(shader->subShaders[1]->lod, 300);
    EXPECT_EQ(shader->subShaders[1]->tags.size(), 1u);
    EXPECT_EQ(passOf(2, 0).state.culling.value, 2.0f);
    EXPECT_EQ(shader->subShaders[2]->lod, 0);
    EXPECT_EQ(passOf(2, 0).GetProgram(kParsedProgramVertex), nullptr);
}

TEST_F(ShaderParserTest, ChannelBindingsAreCheckedInStateButNotInSubPrograms) {
    const ParserPass& bad = ParsePass("bindchannels { bind \"normal\", color bind \"texcoord1\", texcoord0 }");
    EXPECT_TRUE(HasMessage("Invalid channel binding (1 to 1)", 0)) << Messages();
    EXPECT_EQ(bad.state.channels.GetSourceForTarget(1), -1);
    EXPECT_EQ(bad.state.channels.GetSourceForTarget(4), 4);
    EXPECT_EQ(bad.state.channels.targetMap, 1u << 4);
    EXPECT_EQ(bad.state.channels.sourceMap, 1u << 4);

    struct Case {
        int32_t channel;
        int32_t target;
        bool accepted;
    };
    const Case cases[] = {{0, 0, true},  {5, -1, true}, {1, 27, true}, {1, 2, true},  {2, 1, true},  {7, 3, true},
                          {3, 11, true}, {0, 2, false}, {2, 3, false}, {3, 2, false}, {8, 3, false}, {-1, 5, false}};
    for (const Case& c : cases) {
        ShaderErrors local;
        EXPECT_EQ(ValidateChannelBinding(c.channel, c.target, &local), c.accepted) << c.channel << " " << c.target;
        EXPECT_EQ(local.HasErrors(), !c.accepted);
    }

    const ParserPass& sub = ParsePass("program \"fp\" { subprogram { bind \"normal\" color } }");
    EXPECT_FALSE(errors.HasErrors()) << Messages();
    EXPECT_EQ(sub.GetProgram(kParsedProgramFragment)->subPrograms[0].channels.GetSourceForTarget(1), 1);

    ChannelAssigns merged;
    merged.Bind(0, 0);
    ChannelAssigns other;
    other.Bind(3, 4);
    MergeChannelBindings(merged, other);
    EXPECT_EQ(merged.targetMap, 0x11u);
    EXPECT_EQ(merged.sourceMap, 0x9u);
    EXPECT_EQ(GetShaderChannelFromName("TexCoord3"), kShaderChannelTexCoord3);
    EXPECT_EQ(GetShaderChannelFromName("texcoord4"), kShaderChannelNone);
    EXPECT_EQ(ToUpperASCII("aZ_é"), "AZ_é");
}

TEST_F(ShaderParserTest, SubProgramsCollectTheirParameters) {
    const ParserPass& pass = ParsePass(R"(program "vp" { subprogram "gles3 " {
        keywords { "A" "B" } keywords { "C" }
        scalarbool 1 [_B] vectorhalf 2 [_H] 3 matrixhalf 4 [_M]
        settexture [_First] 2d settexture [_Second] cube settexture 5 [_Third] 3d
        "first" "last" } }
        program "fp" { subprogram { } }
        program "vp" { subprogram { "replaced" } })");
    EXPECT_TRUE(HasMessage("Shader program of type 'vp' already exists")) << Messages();
    const ParsedSubProgram& sp = pass.GetProgram(kParsedProgramVertex)->subPrograms.at(0);
    EXPECT_EQ(std::string(sp.text.begin(), sp.text.end()), "replaced");

    const ParserPass& first = ParsePass(R"(program "vp" { subprogram "gles3 " {
        keywords { "A" "B" } keywords { "C" }
        scalarbool 1 [_B] vectorhalf 2 [_H] 3 matrixhalf 4 [_M]
        settexture [_First] 2d settexture [_Second] cube settexture 5 [_Third] 3d
        "first" "last" } })");
    const ParsedSubProgram& p = first.GetProgram(kParsedProgramVertex)->subPrograms.at(0);
    EXPECT_EQ(std::string(p.text.begin(), p.text.end()), "last");
    EXPECT_EQ(p.keywords.Count(), 1u);
    EXPECT_TRUE(p.keywords.IsEnabled(ShaderKeywordMap::GetIndex("C")));
    ASSERT_EQ(p.valueParams.size(), 2u);
    EXPECT_EQ(p.valueParams[0].baseType, 2);
    EXPECT_EQ(p.valueParams[1].baseType, 3);
    EXPECT_EQ(p.valueParams[1].componentCount, 3);
    EXPECT_EQ(p.matrixParams.at(0).baseType, 3);
    EXPECT_EQ(p.matrixParams.at(0).rowCount, 4);
    ASSERT_EQ(p.textureParams.size(), 3u);
    EXPECT_EQ(p.textureParams[1].textureIndex, 1);
    EXPECT_EQ(p.textureParams[1].samplerIndex, 1);
    EXPECT_EQ(p.textureParams[1].dimension, 4);
    EXPECT_EQ(p.textureParams[2].textureIndex, 5);
    EXPECT_EQ(p.textureParams[2].samplerIndex, 5);
}

TEST_F(ShaderParserTest, UnknownProgramTypesAndErrorLinesAreReportedButParse) {
    shader = Parse("shader \"S\" {\n subshader { pass {\n program \"xp\" { subprogram { \"x\" } } } }\n}");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(HasMessage("Shader program had errors", 3)) << Messages();
    EXPECT_TRUE(errors.HasErrors());
    const auto& pass = static_cast<const ParserPass&>(*shader->subShaders[0]->passes[0]);
    for (int32_t type = 1; type <= kParsedProgramSlotCount; ++type) {
        EXPECT_EQ(pass.GetProgram(type), nullptr);
    }

    shader = Parse("shader \"S\" {\n#error\n}");
    EXPECT_EQ(shader, nullptr);
    EXPECT_TRUE(HasMessage("Parse error: #error not terminated", 2)) << Messages();

    shader = Parse("#line 20\nshader \"S\" {\n#warning look\n#error stop\n}");
    ASSERT_NE(shader, nullptr);
    EXPECT_TRUE(HasMessage("look", 21)) << Messages();
    EXPECT_TRUE(HasMessage("stop", 22)) << Messages();
    // Errors come before warnings.
    EXPECT_FALSE(errors.GetRecords().begin()->warning);
}

TEST_F(ShaderParserTest, SubProgramsAreKeptForTheirPlatforms) {
    const std::string text = R"(shader "S" { subshader { pass { program "vp" {
        subprogram "gles3 " { "spaced" } subprogram "gles3" { "bare" } subprogram { "none" } } } } })";
    auto kept = [&](int32_t renderer) {
        shader = Parse(text, renderer);
        EXPECT_NE(shader, nullptr) << Messages();
        std::string names;
        const auto& pass = static_cast<const ParserPass&>(*shader->subShaders[0]->passes[0]);
        for (const ParsedSubProgram& sp : pass.GetProgram(kParsedProgramVertex)->subPrograms) {
            names += std::string(sp.text.begin(), sp.text.end()) + " ";
        }
        return names;
    };
    EXPECT_EQ(kept(11), "none ");
    EXPECT_EQ(kept(16), "spaced bare none ");
    GetGraphicsCaps().shaderPlatformNames = {EngineString("gles3 ")};
    EXPECT_EQ(kept(11), "spaced none ");
    EXPECT_EQ(kept(17), "spaced none ");

    EXPECT_FALSE(IsSubProgramSkipped(0, "opengl d3d9"));
    EXPECT_TRUE(IsSubProgramSkipped(0, "d3d9"));
    EXPECT_FALSE(IsSubProgramSkipped(14, "xboxone"));
    EXPECT_TRUE(IsSubProgramSkipped(2, "d3d9"));
    EXPECT_FALSE(IsSubProgramSkipped(4, "anything"));
    EXPECT_FALSE(IsSubProgramSkipped(11, nullptr));
    EXPECT_EQ(ShaderTextLacksPlatform(0, "opengl"), false);
    EXPECT_EQ(ShaderTextLacksPlatform(0, "gles"), true);
}

TEST_F(ShaderParserTest, AByteOrderMarkIsSkippedOnlyWhole) {
    auto parse = [&](const std::string& text) {
        errors.Clear();
        return ParseShaderText(text.data(), text.size(), 16, errors);
    };
    EXPECT_EQ(parse("\xEF\xBB\xBF"), nullptr);
    std::string bomOnly = Messages();
    EXPECT_EQ(parse(""), nullptr);
    EXPECT_EQ(Messages(), bomOnly);
    EXPECT_EQ(bomOnly, "1 error: Parse error: syntax error\n");
    EXPECT_NE(parse("\xEF\xBB\xBFshader \"S\" { }"), nullptr);
    EXPECT_EQ(parse("\xEF\xBBshader \"S\" { }"), nullptr);
}

TEST_F(ShaderParserTest, DeepNestingEndsTheParseAtItsLimit) {
    std::string text = "shader \"S\" {\n";
    for (int i = 0; i < 200000; ++i) {
        text += "category {\n";
    }
    shader = Parse(text);
    EXPECT_EQ(shader, nullptr);
    ASSERT_EQ(errors.GetRecords().size(), 1u) << Messages();
    const ShaderErrorRecord& record = *errors.GetRecords().begin();
    EXPECT_EQ(record.message, "Parse error: memory exhausted");
    EXPECT_GT(record.line, 1000);
    EXPECT_LT(record.line, 2100);
    // Moderate nesting is fine.
    std::string moderate = "shader \"S\" {";
    for (int i = 0; i < 1000; ++i) {
        moderate += "category { cull off ";
    }
    moderate += "subshader { pass { } }";
    for (int i = 0; i < 1000; ++i) {
        moderate += "}";
    }
    EXPECT_NE(Parse(moderate + "}"), nullptr) << Messages();
}

TEST_F(ShaderParserTest, DamagedTextsEndInAnErrorAtALine) {
    const std::string fixture = TestSupport::ShaderLangFixture();
    const std::string alphabet = "{}()[]\",=*+-/#\n\r 0.5abcxyz_\t\x01\xEF";
    std::mt19937 random(1234);
    int failed = 0;
    for (int i = 0; i < 10000; ++i) {
        std::string text = fixture;
        int edits = 1 + static_cast<int>(random() % 4);
        for (int e = 0; e < edits; ++e) {
            size_t at = random() % text.size();
            switch (random() % 4) {
                case 0:
                    text[at] = alphabet[random() % alphabet.size()];
                    break;
                case 1:
                    text.erase(at, 1 + random() % 16);
                    break;
                case 2:
                    text.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                default: {
                    size_t from = random() % text.size();
                    text.insert(at, text.substr(from, random() % 64));
                    break;
                }
            }
            if (text.empty()) {
                text = "x";
            }
        }
        shader = Parse(text, static_cast<int32_t>(random() % 18));
        if (shader == nullptr) {
            ++failed;
            bool atLine = false;
            for (const ShaderErrorRecord& record : errors.GetRecords()) {
                atLine = atLine ||
                         (!record.warning && record.line >= 0 && record.message.view().substr(0, 12) == "Parse error:");
            }
            ASSERT_TRUE(atLine) << text << "\n" << Messages();
        }
    }
    EXPECT_GT(failed, 1000);
}

} // namespace
