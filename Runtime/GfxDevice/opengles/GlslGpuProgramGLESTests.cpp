#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"

#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::GLCapsOverride;
using TestSupport::GLESDevice;
using TestSupport::GLSLTestProgram;

namespace {

std::string ShaderSource(GLApiGLES& api, uint32_t shader) {
    GLint length = 0;
    api.glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &length);
    std::vector<char> text(static_cast<size_t>(length) + 1, 0);
    api.glGetShaderSource(shader, length + 1, nullptr, text.data());
    return text.data();
}

} // namespace

TEST(GlslGpuProgramGLES, ATextWithoutBlocksIsBothStages) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const char* text = "#version 300 es\nprecision mediump float;\nvoid main() {}\n";
    GLSLTestProgram made(text);
    ASSERT_TRUE(made.program->IsSupported());
    EXPECT_EQ(made.program->GetStageCode(), 6);
    EXPECT_EQ(ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotVertex)),
              "#version 300 es\nprecision mediump float;\nvoid main() {}");
    EXPECT_EQ(ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotFragment)),
              "#version 300 es\nprecision mediump float;\nvoid main() {}");
}

TEST(GlslGpuProgramGLES, StageBlocksGetTheCommonTextAndTheirInputsTheirSlots) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(TestSupport::kVertexColorProgram);
    ASSERT_TRUE(made.program->IsSupported());
    const std::string vertex = ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotVertex));
    const std::string fragment = ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotFragment));
    EXPECT_EQ(vertex.rfind("#version 300 es\n\nin highp vec4 _glesVertex;", 0), 0u) << vertex;
    EXPECT_EQ(vertex.find("fragColor"), std::string::npos);
    // The fragment stage gets the precision line after its preprocessor lines.
    const GraphicsCaps& caps = GetGraphicsCaps();
    const std::string precision =
        caps.gles.hasHighPrecisionFragment ? "precision highp float;\n" : "precision mediump float;\n";
    EXPECT_EQ(fragment.rfind("#version 300 es\n\n" + precision + "in lowp vec4 color;", 0), 0u) << fragment;
    const ChannelAssigns& channels = *made.output.channelAssigns;
    EXPECT_EQ(channels.channels[0], kShaderChannelVertex);
    EXPECT_EQ(channels.channels[1], kShaderChannelColor);
    EXPECT_EQ(channels.targetMap, 0x3u);
    EXPECT_EQ(channels.sourceMap, (1u << kShaderChannelVertex) | (1u << kShaderChannelColor));
    EXPECT_EQ(device.Api().glGetAttribLocation(made.program->GetProgramName(), "_glesColor"), 1);
    EXPECT_FALSE(made.program->HasStage(kGlslSlotGeometry));
}

TEST(GlslGpuProgramGLES, AStatedPrecisionIsKept) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made("#version 300 es\n#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                         "#ifdef FRAGMENT\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n"
                         "#endif\n");
    ASSERT_TRUE(made.program->IsSupported());
    const std::string fragment = ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotFragment));
    EXPECT_EQ(fragment.find("precision highp float;"), std::string::npos) << fragment;
    EXPECT_EQ(fragment.find("precision mediump float;"), fragment.rfind("precision mediump float;"));
}

TEST(GlslGpuProgramGLES, OptionalStagesOfAtMostTwoCharactersStayEmpty) {
    // ES 3.2 on Mesa has geometry shaders.
    GLESDevice device(kGfxRendererOpenGLES3x, 7);
    ASSERT_TRUE(device.IsCreated());
    ASSERT_TRUE(GetGraphicsCaps().gles.hasGeometryShader);
    const std::string common = "#version 320 es\n";
    const std::string stages = "#ifdef VERTEX\nvoid main() { gl_Position = vec4(0.0); }\n#endif\n"
                               "#ifdef FRAGMENT\nout highp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    {
        GLSLTestProgram made((common + stages + "#ifdef GEOMETRY\n\n#endif\n").c_str());
        ASSERT_TRUE(made.program->IsSupported());
        EXPECT_FALSE(made.program->HasStage(kGlslSlotGeometry));
        EXPECT_EQ(made.program->GetShaderName(kGlslSlotGeometry), 0u);
    }
    {
        GLSLTestProgram made((common + stages +
                              "#ifdef GEOMETRY\nlayout(triangles) in;\nlayout(triangle_strip, max_vertices = 3) out;\n"
                              "void main() { for (int i = 0; i < 3; ++i) { gl_Position = gl_in[i].gl_Position; "
                              "EmitVertex(); } EndPrimitive(); }\n#endif\n")
                                 .c_str());
        ASSERT_TRUE(made.program->IsSupported());
        EXPECT_TRUE(made.program->HasStage(kGlslSlotGeometry));
        EXPECT_EQ(made.program->GetGeometryInputPrimitive(), kPrimitiveTriangles);
        const std::string geometry = ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotGeometry));
        EXPECT_EQ(geometry.rfind("#version 320 es\n\nlayout(triangles) in;", 0), 0u) << geometry;
    }
}

TEST(GlslGpuProgramGLES, AnInputBeyondTheAttributeCountIsReportedAndTheProgramStillLinks) {
    GLCapsOverride caps([](GraphicsCaps& c) { c.gles.maxVertexAttributes = 10; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    TestSupport::LogCapture capture;
    GLSLTestProgram made("#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\nin vec4 _glesMultiTexCoord7;\n"
                         "void main() { gl_Position = _glesVertex + _glesMultiTexCoord7; }\n#endif\n"
                         "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n");
    EXPECT_EQ(capture.Count("Shader uses too many vertex attributes for this platform"), 1u);
    EXPECT_TRUE(made.program->IsSupported());
    EXPECT_NE(made.program->GetProgramName(), 0u);
    EXPECT_EQ(made.output.channelAssigns->channels[0], kShaderChannelVertex);
}

TEST(GlslGpuProgramGLES, TheTangentIsBoundOnlyWhenNamedTwice) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const std::string fragment = "#ifdef FRAGMENT\nout lowp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n";
    {
        GLSLTestProgram made(("#version 300 es\n#ifdef VERTEX\n// no TANGENT here\nin vec4 _glesVertex;\n"
                              "void main() { gl_Position = _glesVertex; }\n#endif\n" +
                              fragment)
                                 .c_str());
        ASSERT_TRUE(made.program->IsSupported());
        EXPECT_EQ(made.output.channelAssigns->sourceMap & (1u << kShaderChannelTangent), 0u);
    }
    {
        GLSLTestProgram made(("#version 300 es\n#ifdef VERTEX\n#define TANGENT _glesTANGENT\nin vec4 _glesVertex;\n"
                              "in vec4 TANGENT;\nvoid main() { gl_Position = _glesVertex + TANGENT; }\n#endif\n" +
                              fragment)
                                 .c_str());
        ASSERT_TRUE(made.program->IsSupported());
        const ChannelAssigns& channels = *made.output.channelAssigns;
        EXPECT_EQ(channels.channels[6], kShaderChannelTangent);
        EXPECT_EQ(device.Api().glGetAttribLocation(made.program->GetProgramName(), "_glesTANGENT"), 5);
    }
}

TEST(GlslGpuProgramGLES, AnAdrenoGetsItsMarkerAfterThePreprocessorLinesOfBothStages) {
    GLCapsOverride caps([](GraphicsCaps& c) { c.gles.isAdreno = true; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made(TestSupport::kVertexColorProgram);
    ASSERT_TRUE(made.program->IsSupported());
    const std::string marker = "#version 300 es\n\n#define DIREV_ADRENO_ES3 1\n";
    const std::string vertex = ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotVertex));
    const std::string fragment = ShaderSource(device.Api(), made.program->GetShaderName(kGlslSlotFragment));
    EXPECT_EQ(vertex.rfind(marker + "in highp vec4 _glesVertex;", 0), 0u) << vertex;
    EXPECT_EQ(fragment.rfind(marker + "precision", 0), 0u) << fragment;
}

TEST(GlslGpuProgramGLES, AFailedProgramIsNotedAndUnsupported) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    for (const char* name : {static_cast<const char*>(nullptr), "Custom/Broken"}) {
        TestSupport::LogCapture capture;
        GLSLTestProgram made("#version 300 es\nvoid main() { broken }\n", name);
        EXPECT_FALSE(made.program->IsSupported());
        const std::string note = std::string("Note: Creation of internal variant of shader '") +
                                 (name != nullptr ? name : "<unknown>") + "' failed.\n";
        EXPECT_TRUE(capture.HasConsole(note)) << note;
    }
}

TEST(GlslGpuProgramGLES, AnEmptyTextIsAnEmptySupportedProgram) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLSLTestProgram made("");
    EXPECT_TRUE(made.program->IsSupported());
    EXPECT_EQ(made.program->GetProgramName(), 0u);
    EXPECT_EQ(made.output.parameters, nullptr);
}

TEST(GlslGpuProgramGLES, TextSubProgramsReachingTheDeviceAreCompiled) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    CreateGpuProgramOutput output;
    TestSupport::LogCapture capture;
    GpuProgram* program = device->CreateGpuProgram(kGpuProgramNone, TestSupport::kVertexColorProgram, output);
    ASSERT_NE(program, nullptr);
    EXPECT_TRUE(program->IsSupported());
    EXPECT_FALSE(capture.Has("unrecognised"));
    device->DestroyGpuProgram(program);
    ReleaseGpuProgramOutput(output);
}

TEST(GlslGpuProgramGLES, PreprocessorHeaderSplit) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    struct Case {
        const char* source;
        const char* header;
    };
    const Case cases[] = {
        {"#version 300 es\nvoid main() {}", "#version 300 es\n"},
        {"  \n#version 300 es\r\n#extension GL_X : enable\nint x;",
         "  \n#version 300 es\r\n#extension GL_X : enable\n"},
        {"void main() {}", ""},
        {"#version 300 es", "#version 300 es"},
    };
    for (const Case& c : cases) {
        EngineString header, body;
        SplitPreprocessorHeader(EngineString(c.source), header, body);
        EXPECT_EQ(header.view(), c.header) << c.source;
        EXPECT_EQ(std::string(header.view()) + std::string(body.view()), c.source);
    }
    EngineString out("untouched");
    EXPECT_FALSE(InsertAdrenoDefine(EngineString("#version 300 es\nx"), out));
    EXPECT_EQ(out.view(), "untouched");
}

TEST(GlslGpuProgramGLES, TessellationStagesGiveThePatchSize) {
    GLESDevice device(kGfxRendererOpenGLES3x, 7);
    ASSERT_TRUE(device.IsCreated());
    ASSERT_TRUE(GetGraphicsCaps().gles.hasTessellation);
    GLSLTestProgram made(
        "#version 320 es\n"
        "#ifdef VERTEX\nin vec4 _glesVertex;\nvoid main() { gl_Position = _glesVertex; }\n#endif\n"
        "#ifdef HULL\nlayout(vertices = 3) out;\nvoid main() {\n"
        "    gl_out[gl_InvocationID].gl_Position = gl_in[gl_InvocationID].gl_Position;\n"
        "    gl_TessLevelInner[0] = 1.0;\n"
        "    for (int i = 0; i < 3; ++i) { gl_TessLevelOuter[i] = 1.0; }\n}\n#endif\n"
        "#ifdef DOMAIN\nlayout(triangles) in;\nvoid main() {\n"
        "    gl_Position = gl_TessCoord.x * gl_in[0].gl_Position + gl_TessCoord.y * gl_in[1].gl_Position"
        " + gl_TessCoord.z * gl_in[2].gl_Position;\n}\n#endif\n"
        "#ifdef FRAGMENT\nout highp vec4 c;\nvoid main() { c = vec4(1.0); }\n#endif\n");
    ASSERT_TRUE(made.program->IsSupported());
    EXPECT_TRUE(made.program->HasStage(kGlslSlotHull));
    EXPECT_TRUE(made.program->HasStage(kGlslSlotDomain));
    EXPECT_TRUE(made.program->IsTessellated());
    EXPECT_EQ(made.program->GetPatchSize(), 3);
    GLint patchVertices = 0;
    device.Api().glGetIntegerv(GL_PATCH_VERTICES, &patchVertices);
    EXPECT_EQ(patchVertices, 3); // set when the program was made current for reflection
}
