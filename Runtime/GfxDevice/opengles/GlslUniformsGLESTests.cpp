#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using TestSupport::GLCallCounter;
using TestSupport::GLCapsOverride;
using TestSupport::GLESDevice;
using TestSupport::GLSLTestProgram;
using TestSupport::ValueStream;

namespace {

// A program whose fragment stage reads the given declarations through `use`.
std::string Program(const std::string& declarations, const std::string& use) {
    return "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n"
           "#endif\n#ifdef FRAGMENT\nprecision highp float;\nprecision highp int;\n" +
           declarations + "out vec4 c;\nvoid main() { c = " + use + "; }\n#endif\n";
}

int32_t Id(const char* name) {
    return ShaderPropertyName::GetID(name);
}

} // namespace

TEST(GlslUniformsGLES, AVectorIsOneParameterAndAnUnchangedValueIsSentOnce) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(Program("uniform vec4 tint;\n", "tint + vec4(gl_DepthRange.near)").c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const GpuProgramParameters::ValueParameter* tint = made.Find("tint");
    ASSERT_NE(tint, nullptr);
    EXPECT_EQ(tint->columnCount, 4);
    EXPECT_EQ(tint->rowCount, 1);
    EXPECT_EQ(tint->type, 0);
    for (const GpuProgramParameters::ValueParameter& p : made.Parameters().GetValueParams()) {
        EXPECT_NE(std::string(ShaderPropertyName::GetName(p.name)).rfind("gl_", 0), 0u);
    }
    GLCallCounter<&GLEntryPointsGLES::glUniform4fv> uniform4(device.Api());
    ValueStream stream;
    const uint8_t* data = stream.Value(made.IndexOf("tint"), 1.0f, 2.0f, 3.0f, 4.0f).Finish();
    ApplyGlslProgramParameters(*made.program, made.Parameters(), data);
    ApplyGlslProgramParameters(*made.program, made.Parameters(), data);
    EXPECT_EQ(uniform4.Count(), 1);
    GLfloat value[4] = {};
    device.Api().glGetUniformfv(made.program->GetProgramName(), tint->index, value);
    EXPECT_EQ(value[2], 3.0f);
}

TEST(GlslUniformsGLES, AnArrayHasAWholeEntryAndOneEntryPerElement) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(Program("uniform vec4 pos[4];\n", "pos[0] + pos[1] + pos[2] + pos[3]").c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const GpuProgramParameters::ValueParameter* whole = made.Find("pos");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->columnCount, 0);
    const uint32_t program = made.program->GetProgramName();
    for (int32_t i = 0; i < 4; ++i) {
        const std::string name = "pos" + std::to_string(i);
        const GpuProgramParameters::ValueParameter* element = made.Find(name.c_str());
        ASSERT_NE(element, nullptr) << name;
        EXPECT_EQ(element->columnCount, 4);
        const std::string glName = "pos[" + std::to_string(i) + "]";
        EXPECT_EQ(element->index, device.Api().glGetUniformLocation(program, glName.c_str()));
    }
}

TEST(GlslUniformsGLES, BlockMembersGetOffsetsAndTheBlockItsBinding) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    ASSERT_TRUE(GetGraphicsCaps().gles.useUniformBuffers);
    GLSLTestProgram made(
        Program("layout(std140) uniform Block { vec4 a; vec4 b; vec4 arr[3]; };\n", "a + b + arr[0] + arr[2]").c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const auto& blocks = made.Parameters().GetConstantBuffers();
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].name, Id("Block"));
    EXPECT_EQ(blocks[0].size, 80);
    EXPECT_EQ(blocks[0].bindIndex, 0);
    const auto& members = blocks[0].values;
    const auto* whole = GLSLTestProgram::FindIn(members, "arr");
    ASSERT_NE(whole, nullptr);
    EXPECT_EQ(whole->index, 32);
    EXPECT_EQ(whole->columnCount, 0);
    const int32_t offsets[3] = {32, 48, 64};
    for (int32_t i = 0; i < 3; ++i) {
        const std::string name = "arr" + std::to_string(i);
        const auto* element = GLSLTestProgram::FindIn(members, name.c_str());
        ASSERT_NE(element, nullptr) << name;
        EXPECT_EQ(element->index, offsets[i]);
    }
    EXPECT_EQ(GLSLTestProgram::FindIn(members, "b")->index, 16);
}

TEST(GlslUniformsGLES, SamplersGetUnitsInGLOrder) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(Program("uniform sampler2D first;\nuniform samplerCube second;\n",
                                 "texture(first, vec2(0.5)) + texture(second, vec3(1.0))")
                             .c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const auto& textures = made.Parameters().GetTextureParams();
    ASSERT_EQ(textures.size(), 2u);
    const uint32_t program = made.program->GetProgramName();
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(textures[i].index, static_cast<int32_t>(i));
        EXPECT_EQ(textures[i].samplerIndex, -1);
        GLint unit = -1;
        const char* name = ShaderPropertyName::GetName(textures[i].name);
        device.Api().glGetUniformiv(program, device.Api().glGetUniformLocation(program, name), &unit);
        EXPECT_EQ(unit, static_cast<GLint>(i)) << name;
        EXPECT_EQ(textures[i].dimension, std::string(name) == "first" ? 2 : 4);
    }
}

TEST(GlslUniformsGLES, LightStateNamesBecomeEngineNames) {
    struct Case {
        const char* glsl;
        const char* engine;
    };
    const Case cases[] = {
        {"_glesLightSource[2].atten", "direv_LightAtten2"},
        {"_glesLightSource[0].diffuse", "direv_LightColor0"},
        {"_glesLightSource[3].spotDirection", "direv_SpotDirection3"},
        {"_glesLightSource[1].position", "direv_LightPosition1"},
        {"_glesLightModel.ambient", "glstate_lightmodel_ambient"},
        {"hlslcc_zcmp_ShadowMap", "_ShadowMap"},
        {"_glesLightSource[4].atten", nullptr},
        {"_glesLightModel.Ambient", nullptr},
    };
    for (const Case& c : cases) {
        const char* engine = TranslateBuiltinGlslName(c.glsl);
        EXPECT_EQ(engine != nullptr ? std::string(engine) : std::string("null"),
                  c.engine != nullptr ? c.engine : "null")
            << c.glsl;
    }
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(
        Program("struct Light { vec4 atten; };\nuniform Light _glesLightSource[4];\n", "_glesLightSource[2].atten")
            .c_str());
    ASSERT_TRUE(made.program->IsSupported());
    EXPECT_NE(made.Find("direv_LightAtten2"), nullptr);
}

TEST(GlslUniformsGLES, IntegerUniformsTruncateTowardZero) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(
        Program("uniform int count;\nuniform uint flags;\n", "vec4(float(count), float(flags), 0.0, 1.0)").c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const GpuProgramParameters::ValueParameter* count = made.Find("count");
    const GpuProgramParameters::ValueParameter* flags = made.Find("flags");
    ASSERT_NE(count, nullptr);
    ASSERT_NE(flags, nullptr);
    EXPECT_EQ(count->type, 1);
    EXPECT_EQ(flags->type, 5);
    const uint32_t program = made.program->GetProgramName();
    struct Case {
        float sent;
        GLint asInt;
        GLuint asUnsigned;
    };
    for (const Case& c : {Case{2.7f, 2, 2u}, Case{-2.7f, -2, 0u}, Case{7.9f, 7, 7u}}) {
        ValueStream stream;
        ApplyGlslProgramParameters(
            *made.program, made.Parameters(),
            stream.Value(made.IndexOf("count"), c.sent).Value(made.IndexOf("flags"), c.sent).Finish());
        GLint value = 0;
        device.Api().glGetUniformiv(program, count->index, &value);
        EXPECT_EQ(value, c.asInt) << c.sent;
        // An unsigned uniform only takes the unsigned calls.
        GLint unsignedValue = -1;
        device.Api().glGetUniformiv(program, flags->index, &unsignedValue);
        EXPECT_EQ(static_cast<GLuint>(unsignedValue), c.asUnsigned) << c.sent;
    }
}

TEST(GlslUniformsGLES, WithoutUniformBuffersBlockMembersAreSkipped) {
    GLCapsOverride caps([](GraphicsCaps& c) { c.gles.useUniformBuffers = false; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(Program("layout(std140) uniform Block { vec4 a; vec4 b; };\n", "a + b").c_str());
    ASSERT_TRUE(made.program->IsSupported());
    EXPECT_TRUE(made.Parameters().GetConstantBuffers().empty());
    const GpuProgramParameters::ValueParameter* a = made.Find("a");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->index, -1);
    EXPECT_EQ(made.program->GetUniformCache().count, 0);
    GLCallCounter<&GLEntryPointsGLES::glUniform4fv> uniform4(device.Api());
    ValueStream stream;
    ApplyGlslProgramParameters(*made.program, made.Parameters(),
                               stream.Value(made.IndexOf("a"), 1.0f).Value(made.IndexOf("b"), 2.0f).Finish());
    EXPECT_EQ(uniform4.Count(), 0);
}

TEST(GlslUniformsGLES, MatricesAreSentWholeAndThreeByThreeReduced) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(
        Program("uniform mat4 full;\nuniform mat3 rot;\n", "full * vec4(rot * vec3(1.0), 1.0)").c_str());
    ASSERT_TRUE(made.program->IsSupported());
    const auto* full = made.Find("full");
    const auto* rot = made.Find("rot");
    ASSERT_NE(full, nullptr);
    ASSERT_NE(rot, nullptr);
    EXPECT_EQ(rot->rowCount, 3);
    float m[16];
    for (int32_t i = 0; i < 16; ++i) {
        m[i] = static_cast<float>(i + 1);
    }
    ValueStream stream;
    ApplyGlslProgramParameters(*made.program, made.Parameters(),
                               stream.Matrix(made.IndexOf("full"), m).Matrix(made.IndexOf("rot"), m).Finish());
    const uint32_t program = made.program->GetProgramName();
    GLfloat sentFull[16] = {}, sentRot[9] = {};
    device.Api().glGetUniformfv(program, full->index, sentFull);
    device.Api().glGetUniformfv(program, rot->index, sentRot);
    EXPECT_EQ(sentFull[13], 14.0f);
    const float upper[9] = {1, 2, 3, 5, 6, 7, 9, 10, 11};
    for (int32_t i = 0; i < 9; ++i) {
        EXPECT_EQ(sentRot[i], upper[i]) << i;
    }
}

TEST(GlslUniformsGLES, TheCacheSkipsLocationMinusOneAndStartsAllOnes) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    UniformValueCacheGLES cache;
    GLCallCounter<&GLEntryPointsGLES::glUniform1fv> uniform1(device.Api());
    const uint32_t words[4] = {1, 2, 3, 4};
    SetCachedUniform1(cache, false, -1, words);
    EXPECT_EQ(uniform1.Count(), 0);
    GpuProgramParameters parameters;
    parameters.AddVectorParam("x", 2, 0, 1, -1, nullptr);
    InitUniformValueCache(cache, parameters);
    ASSERT_EQ(cache.count, 3);
    EXPECT_EQ(cache.entries[8], 0xFFFFFFFFu);
    const uint32_t allOnes[4] = {0xFFFFFFFFu, 0, 0, 0};
    SetCachedUniform1(cache, false, 2, allOnes);
    EXPECT_EQ(uniform1.Count(), 0);
    FreeUniformValueCache(cache);
}
