#include "Runtime/Shaders/ShaderRuntime/RuntimeShader.h"

#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/ShaderRuntime/ScriptMapper.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ShaderRuntimeFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include <string>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::ObjectHandle;

class RuntimeShaderTest : public TestSupport::ShaderRuntimeTest {
protected:
    static std::vector<std::string> PassNames(const RuntimeSubShader& sub) {
        std::vector<std::string> names;
        for (const RuntimePass* pass : sub.passes) {
            names.emplace_back(pass->name.c_str());
        }
        return names;
    }
    static bool ConsoleHas(const LogCapture& log, const std::string& text) {
        for (const auto& line : log.Console()) {
            if (line.text == text) {
                return true;
            }
        }
        return false;
    }
};

TEST_F(RuntimeShaderTest, QueueNamesTakeAnOffsetAfterTheName) {
    struct Case {
        const char* text;
        std::optional<int32_t> queue;
    };
    const Case cases[] = {
        {"Transparent+10", 3010},       {"geometry-1", 1999},        {"Geometry+1x", 2001}, {"Geometry +5", 2005},
        {"Geometry + 5", std::nullopt}, {"Geometry+", std::nullopt}, {"Overlay", 4000},     {"AlphaTest", 2450},
        {"Front", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.queue, ParseQueueName(c.text)) << c.text;
    }
    LogCapture log;
    ObjectHandle<Shader> shader =
        MakeShader(ShaderText("S", "subshader { tags { \"Queue\" = \"Geometry+\" } " + Pass("p") + "}"));
    EXPECT_TRUE(log.Has("Undefined Queue: 'Geometry+'"));
    EXPECT_EQ(2000, shader->GetRuntimeShader()->queue);
}

TEST_F(RuntimeShaderTest, AnalysisGivesPathMasksQueuesAndShadowCasters) {
    ObjectHandle<Shader> shader = MakeShader(
        ShaderText("S", "subshader { tags { \"Queue\" = \"Transparent+10\" }" + Pass("a") +
                            Pass("caster", "tags { \"LightMode\" = \"ShadowCaster\" } offset 1, 1") + "}\n" +
                            "subshader { " + Pass("base", "tags { \"LightMode\" = \"ForwardBase\" } offset 1, 1") +
                            Pass("other", "tags { \"LightMode\" = \"ShadowCaster\" } offset 1, 2") + "}"));
    RuntimeShader& runtime = *shader->GetRuntimeShader();
    ASSERT_EQ(2u, runtime.subShaders.size());
    const RuntimeSubShader& always = *runtime.subShaders[0];
    EXPECT_EQ(5u, always.pathMask);
    EXPECT_EQ(1, always.shadowCasterPass);
    EXPECT_EQ(3010, runtime.queue);
    EXPECT_EQ(3010, GetSubShaderQueue(runtime, 0));
    EXPECT_EQ(3010, GetSubShaderQueue(runtime, 1)); // no queue of its own
    const PassRenderState& caster = always.passes[1]->state;
    EXPECT_EQ(0.0f, caster.offsetFactor.value);
    EXPECT_EQ(0.0f, caster.offsetUnits.value);
    const PassRenderState& base = runtime.subShaders[1]->passes[0]->state;
    EXPECT_EQ(1.0f, base.offsetFactor.value);
    EXPECT_EQ(1.0f, base.offsetUnits.value);
    EXPECT_EQ(2.0f, runtime.subShaders[1]->passes[1]->state.offsetUnits.value);
    EXPECT_EQ(4u, runtime.subShaders[1]->pathMask);
    EXPECT_TRUE(runtime.subShaders[1]->lit);
    EXPECT_EQ(0, runtime.activeSubShader);
    // Mask 5 of the first sub-shader serves paths 0 and 2.
    EXPECT_EQ(0, runtime.perPathSubShader[2]);
    EXPECT_EQ(-1, runtime.perPathSubShader[4]);

    int32_t passIndex = -1;
    EXPECT_EQ(always.passes[1], shader->GetShadowCasterPass(0, passIndex));
    EXPECT_EQ(1, passIndex);
    EXPECT_STREQ("<unknown tag>", GetShaderTagName(12345));
    EXPECT_EQ(GetShaderTagID("TRANSPARENT+10"), GetShaderTag(runtime, kTagQueue, true));
}

TEST_F(RuntimeShaderTest, FallbackToItselfIsIgnoredWithAWarning) {
    std::vector<PPtr<Shader>> dependencies;
    std::unique_ptr<ParsedShader> parsed;
    ShaderErrors errors;
    const std::string text = ShaderText("S", "subshader { " + Pass("p") + "}", "fallback \"S\"\n");
    RuntimeShader* runtime = ParseAndBuildShaderLang(text.c_str(), text.size(), dependencies, false, parsed, errors,
                                                     kGfxRendererNull, nullptr);
    ASSERT_NE(nullptr, runtime);
    EXPECT_TRUE(errors.Contains("can't fallback to the same shader name 'S'"));
    EXPECT_TRUE(runtime->fallbackName.empty());
    EXPECT_EQ(1u, runtime->subShaders.size());
    DestroyRuntimeShader(runtime);
}

TEST_F(RuntimeShaderTest, MissingNamesAreLoggedAndAShaderWithNothingToRunIsRefused) {
    LogCapture log;
    std::vector<PPtr<Shader>> dependencies;
    std::unique_ptr<ParsedShader> parsed;
    ShaderErrors errors;
    std::string text =
        ShaderText("S", "subshader { " + Pass("p") + "}", "fallback \"Nope\"\ndependency \"Other\" = \"Gone\"\n");
    RuntimeShader* runtime = ParseAndBuildShaderLang(text.c_str(), text.size(), dependencies, false, parsed, errors,
                                                     kGfxRendererNull, nullptr);
    ASSERT_NE(nullptr, runtime);
    EXPECT_TRUE(ConsoleHas(log, "Shader 'S': fallback shader 'Nope' not found\n"));
    EXPECT_TRUE(ConsoleHas(log, "Shader 'S': dependency 'Other' shader 'Gone' not found\n"));
    DestroyRuntimeShader(runtime);

    text = ShaderText("S", "subshader { usepass \"Nope/P\" }");
    EXPECT_EQ(nullptr, ParseAndBuildShaderLang(text.c_str(), text.size(), dependencies, false, parsed, errors,
                                               kGfxRendererNull, nullptr));
    EXPECT_TRUE(errors.Contains(
        "Shader is not supported. Are you creating a fixed function shader using Material(string) constructor?"));
    ShaderErrors offErrors;
    text = ShaderText("S", "subshader { usepass \"Nope/P\" }", "fallback off\n");
    EXPECT_EQ(nullptr, ParseAndBuildShaderLang(text.c_str(), text.size(), dependencies, false, parsed, offErrors,
                                               kGfxRendererNull, nullptr));
    EXPECT_TRUE(offErrors.IsEmpty());
    text = ShaderText("S", "subshader { usepass \"NoSlash\" " + Pass("p") + "}");
    RuntimeShader* dropped = ParseAndBuildShaderLang(text.c_str(), text.size(), dependencies, false, parsed, offErrors,
                                                     kGfxRendererNull, nullptr);
    EXPECT_EQ(nullptr, dropped);
    EXPECT_TRUE(offErrors.Contains("UsePass: unable to separate shader/passname part in 'NoSlash'"));
}

TEST_F(RuntimeShaderTest, UsePassMatchesTheUpperCasedPassNameOnly) {
    ObjectHandle<ScriptMapper> mapper = TestSupport::MakeManagerInSlot<ScriptMapper>(kScriptMapper);
    ObjectHandle<Shader> used = MakeShader(ShaderText("Used", "subshader { " + Pass("Base") + Pass("Other") + "}"));
    mapper->m_Shaders.Add(used.get(), "Used");

    ObjectHandle<Shader> upper = MakeShader(ShaderText("A", "subshader { usepass \"Used/BASE\" }"));
    ASSERT_FALSE(upper->UsesDefaultRuntimeShader());
    ASSERT_EQ(1u, upper->GetRuntimeShader()->subShaders.size());
    EXPECT_EQ(std::vector<std::string>{"BASE"}, PassNames(*upper->GetRuntimeShader()->subShaders[0]));
    EXPECT_EQ(used->GetRuntimeShader()->subShaders[0]->passes[0], upper->GetRuntimeShader()->subShaders[0]->passes[0]);
    EXPECT_EQ(1u, upper->GetDependencies().size());

    ObjectHandle<Shader> mixed =
        MakeShader(ShaderText("B", "subshader { usepass \"Used/Base\" }\nsubshader { " + Pass("own") + "}"));
    ASSERT_EQ(1u, mixed->GetRuntimeShader()->subShaders.size());
    EXPECT_EQ(std::vector<std::string>{"OWN"}, PassNames(*mixed->GetRuntimeShader()->subShaders[0]));
    mapper.reset();
    SetManagerInTable(kScriptMapper, nullptr);
}

TEST_F(RuntimeShaderTest, UnsupportedPassesRemoveTheirPathOrTheirSubShader) {
    TestSupport::RecordingGfxDevice device;
    const std::string noFragment = " program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }";
    auto brokenPass = [&](const std::string& name, const std::string& lightMode) {
        std::string tags = lightMode.empty() ? "" : "tags { \"LightMode\" = \"" + lightMode + "\" }";
        return "pass { name \"" + name + "\" " + tags + noFragment + " }\n";
    };
    LogCapture log;
    ObjectHandle<Shader> shader = MakeShader(
        ShaderText("S", "subshader { " + Pass("v", "tags { \"LightMode\" = \"ForwardBase\" }") +
                            brokenPass("vertexlit", "Vertex") + "}\nsubshader { " + brokenPass("none", "") +
                            Pass("keep") + "}\nsubshader { " + Pass("fb", "tags { \"LightMode\" = \"ForwardBase\" }") +
                            brokenPass("fa", "ForwardAdd") + Pass("always") +
                            Pass("deferred", "tags { \"LightMode\" = \"Deferred\" }") + "}"));
    ASSERT_EQ(1u, shader->GetRuntimeShader()->subShaders.size());
    EXPECT_EQ(std::vector<std::string>{"ALWAYS"}, PassNames(*shader->GetRuntimeShader()->subShaders[0]));
    EXPECT_TRUE(ConsoleHas(log, "WARNING: Shader "));
    EXPECT_TRUE(ConsoleHas(log, "Unsupported: 'S' - Pass 'FA' has no fragment shader\n"));
    EXPECT_TRUE(ConsoleHas(log, "Unsupported: 'S' - Pass 'VERTEXLIT' has no fragment shader\n"));
}

TEST_F(RuntimeShaderTest, UnknownLightModeCountsAsAlways) {
    LogCapture log;
    ObjectHandle<Shader> shader =
        MakeShader(ShaderText("S", "subshader { " + Pass("p", "tags { \"LightMode\" = \"Sideways\" }") + "}"));
    EXPECT_TRUE(log.Has("Invalid lightMode: Sideways"));
    EXPECT_EQ(kLightModeAlways, shader->GetRuntimeShader()->subShaders[0]->passes[0]->lightMode);
}

TEST_F(RuntimeShaderTest, DefaultPropertiesAndBoundStateValues) {
    TestSupport::RecordingGfxDevice device;
    ObjectHandle<Shader> shader = MakeShader(ShaderText(
        "S", "properties { _Glow (\"Glow\", float) = 2\n _Tint (\"Tint\", color) = (1, 0.5, 0.25, 1)\n"
             " _MainTex (\"Base\", 2d) = \"white\" {}\n _Src (\"Src\", float) = 5 }\n"
             "subshader { " +
                 Pass("p", "blend [_Src] [_Missing] stencil { ref [_Ref] comp always pass replace }") + "}"));
    RuntimeShader& runtime = *shader->GetRuntimeShader();
    ShaderPropertySheet& defaults = *runtime.defaultProperties;
    EXPECT_GE(defaults.FindFloat(FastPropertyName("_Glow")), 0);
    EXPECT_GE(defaults.FindVector(FastPropertyName("_Tint")), 0);
    EXPECT_GE(defaults.FindTexture(FastPropertyName("_MainTex")), 0);
    RuntimePass& pass = *runtime.subShaders[0]->passes[0];
    EXPECT_TRUE(pass.state.evaluatePerDraw); // _Missing is not declared
    EXPECT_EQ(2u, runtime.usedProperties.size());
    // The stencil reference is listed for the pass, but not among the shader's bound state values.
    EXPECT_NE(pass.state.properties.end(),
              std::find(pass.state.properties.begin(), pass.state.properties.end(), FastPropertyName("_Ref").index));

    ShaderPropertySheet* material = NewShared<ShaderPropertySheet>(kMemShader);
    material->SetFloat(FastPropertyName("_Src"), 0, 5);
    material->SetFloat(FastPropertyName("_Missing"), 0, 99);
    const int32_t hash = ComputeStateHash(runtime.usedProperties, material, nullptr);
    CreateShaderDeviceStates(runtime, hash, material, nullptr);
    ASSERT_EQ(2u, pass.state.deviceStates.size());
    const DeviceStateSet& states = pass.state.deviceStates[1];
    EXPECT_EQ(hash, states.hash);
    ASSERT_NE(nullptr, states.blend);
    EXPECT_EQ(5, states.blend->sourceState.srcBlend);
    EXPECT_EQ(10, states.blend->sourceState.dstBlend); // clamped to the factor range
    ASSERT_NE(nullptr, states.stencil);
    // Culling back faces: front faces take the general group, back faces the back group (unset).
    EXPECT_EQ(1, states.stencil->sourceState.stencilEnable);
    EXPECT_EQ(2, states.stencil->sourceState.stencilPassOpFront);
    EXPECT_EQ(0, states.stencil->sourceState.stencilPassOpBack);
    // Nothing new for a hash already there.
    CreateShaderDeviceStates(runtime, hash, material, nullptr);
    EXPECT_EQ(2u, pass.state.deviceStates.size());
    ThreadSharedObject::Release(material);
}

TEST_F(RuntimeShaderTest, PassValuesHashFollowsTheValuesTheProgramsRead) {
    ObjectHandle<Shader> shader = MakeShader(
        ShaderText("S", "subshader { pass { program \"vp\" { subprogram \"gles3 \" { float 0 [_Glow] \"vertex\" } }"
                        " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } } }"));
    RuntimePass& pass = *shader->GetRuntimeShader()->subShaders.at(0)->passes.at(0);
    auto hashWith = [&](float glow, float unread) {
        ShaderPropertySheet* sheet = NewShared<ShaderPropertySheet>(kMemShader);
        sheet->SetFloat(FastPropertyName("_Glow"), 0, glow);
        sheet->SetFloat(FastPropertyName("_Unread"), 0, unread);
        uint32_t hash = ComputePassValuesHash(pass, ShaderKeywordSet(), sheet, nullptr, shader.get());
        ThreadSharedObject::Release(sheet);
        return hash;
    };
    EXPECT_EQ(hashWith(1, 0), hashWith(1, 5));
    EXPECT_NE(hashWith(1, 0), hashWith(2, 0));
}

TEST_F(RuntimeShaderTest, TimeValuesFollowTheColourSpace) {
    TestSupport::RecordingGfxDevice device;
    auto vector = [](const char* name) {
        return FindPropertyVector(nullptr, &GetSharedPassContext().properties, FastPropertyName(name), nullptr);
    };
    SetGlobalTimeParams(2);
    EXPECT_EQ(Vector4f(0.1f, 2, 4, 6), vector("_Time"));
    EXPECT_EQ(Vector4f(2, 2, 2, 2), vector("direv_ColorSpaceDouble"));
    UseLinearColorSpace();
    SetGlobalTimeParams(2);
    EXPECT_EQ(Vector4f(4.594794f, 4.594794f, 4.594794f, 2), vector("direv_ColorSpaceDouble"));
    EXPECT_FLOAT_EQ(std::sin(2.0f), vector("_SinTime").w);
}

TEST_F(RuntimeShaderTest, GrabPassIsKeptAndDrawsNothingWithoutACamera) {
    TestSupport::RecordingGfxDevice device;
    const GraphicsCaps saved = GetGraphicsCaps();
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().npotRT = 2;
    ObjectHandle<Shader> shader =
        MakeShader(ShaderText("S", "subshader { grabpass { \"_Grabbed\" } " + Pass("p") + "}"));
    RuntimeSubShader& sub = *shader->GetRuntimeShader()->subShaders[0];
    ASSERT_EQ(2u, sub.passes.size());
    EXPECT_EQ(kRuntimePassGrab, sub.passes[0]->kind);
    EXPECT_EQ(FastPropertyName("_Grabbed"), sub.passes[0]->grabTexture);
    ShaderPassContext context;
    EXPECT_EQ(nullptr, ApplyPass(*sub.passes[0], 0, nullptr, context, shader.get(), 0));
    EXPECT_NE(nullptr, ApplyPass(*sub.passes[1], 0, nullptr, context, shader.get(), 1));
    GetGraphicsCaps() = saved;
}

} // namespace
