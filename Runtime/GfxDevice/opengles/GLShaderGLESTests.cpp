#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::GLCallCounter;
using TestSupport::GLEntryOverride;
using TestSupport::GLESDevice;

namespace {

const char* const kVertex = "#version 300 es\nin vec4 p;\nout vec4 v;\nvoid main() { v = p; gl_Position = p; }\n";
const char* const kBrokenFragment = "#version 300 es\nprecision mediump float;\nvoid main() { undefined_call(); }\n";

// Index of the first console line containing `part` at or after `from`; -1 when there is none.
int32_t FindLine(const std::vector<TestSupport::LogCapture::ConsoleLine>& lines, const std::string& part,
                 int32_t from = 0) {
    for (int32_t i = from; i < static_cast<int32_t>(lines.size()); ++i) {
        if (lines[static_cast<size_t>(i)].text.find(part) != std::string::npos) {
            return i;
        }
    }
    return -1;
}

} // namespace

TEST(GLShaderGLES, AFailingFragmentShaderPrintsItsSourceThenItsStageAndIsDeleted) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    TestSupport::LogCapture capture;
    uint32_t shader = device.Api().CompileShader(4, kBrokenFragment);
    ASSERT_NE(shader, 0u);
    EXPECT_FALSE(device.Api().CheckShader(shader));
    EXPECT_EQ(shader, kGLUnsetName);
    const auto lines = capture.Console();
    const int32_t header = FindLine(lines, "-------- Shader compilation failed\n");
    ASSERT_GE(header, 0);
    const int32_t source = FindLine(lines, "void main() { undefined_call(); }\n", header);
    const int32_t failed = FindLine(lines, "-------- failed compiling:\n", header);
    const int32_t stage = FindLine(lines, "fragment evaluation shader\n", header);
    EXPECT_GT(source, header);
    EXPECT_GT(failed, source);
    EXPECT_GT(stage, failed);
}

TEST(GLShaderGLES, AnEmptyInfoLogGivesOnlyTheError) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    using Override = GLEntryOverride<&GLEntryPointsGLES::glGetShaderiv>;
    Override noLog(device.Api(), [](GLuint shader, GLenum name, GLint* value) {
        Override::Real(shader, name, value);
        if (name == GL_INFO_LOG_LENGTH) {
            *value = 0;
        }
    });
    TestSupport::LogCapture capture;
    uint32_t shader = device.Api().CompileShader(4, kBrokenFragment);
    EXPECT_FALSE(device.Api().CheckShader(shader));
    EXPECT_EQ(shader, kGLUnsetName);
    EXPECT_EQ(capture.Count("GLSL compilation failed, no infolog provided"), 1u);
    EXPECT_FALSE(capture.HasConsole("Shader compilation failed"));
}

TEST(GLShaderGLES, ALinkFailureReportsTheLogAndDeletesTheProgram) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    // The fragment stage reads v as a vec3 where the vertex stage writes a vec4.
    uint32_t vertex = api.CompileShader(0, kVertex);
    uint32_t fragment = api.CompileShader(
        4, "#version 300 es\nprecision mediump float;\nin vec3 v;\nout vec4 c;\nvoid main() { c = vec4(v, 1.0); }\n");
    ASSERT_TRUE(api.CheckShader(vertex));
    ASSERT_TRUE(api.CheckShader(fragment));
    uint32_t program = api.CreateGraphicsProgram(vertex, 0, 0, 0, fragment);
    api.LinkProgram(program);
    TestSupport::LogCapture capture;
    EXPECT_FALSE(api.CheckProgram(program));
    EXPECT_EQ(program, kGLUnsetName);
    const auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text.rfind("-------- GLSL link error: ", 0), 0u) << messages[0].text;
    EXPECT_GT(messages[0].text.size(), std::string("-------- GLSL link error: \n\n").size());
    EXPECT_EQ(messages[0].text.substr(messages[0].text.size() - 2), "\n\n");
    api.DeleteShader(vertex);
    api.DeleteShader(fragment);
}

TEST(GLShaderGLES, DeletingTheCurrentProgramForgetsIt) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t first = api.CreateProgramGL();
    api.BindProgram(first, false);
    const uint32_t firstName = first;
    api.DeleteProgram(first);
    EXPECT_EQ(first, kGLUnsetName);
    EXPECT_EQ(api.GetBoundProgram(), 0u);
    // GL may hand the same name out again; binding it must reach GL.
    uint32_t second = api.CreateProgramGL();
    GLCallCounter<&GLEntryPointsGLES::glUseProgram> useProgram(api);
    api.BindProgram(second, false);
    EXPECT_EQ(useProgram.Count(), 1) << "first " << firstName << ", second " << second;
    api.DeleteProgram(second);
}

TEST(GLShaderGLES, DeletingUnsetOrZeroNamesMakesNoCall) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLCallCounter<&GLEntryPointsGLES::glDeleteShader> deleteShader(device.Api());
    GLCallCounter<&GLEntryPointsGLES::glDeleteProgram> deleteProgram(device.Api());
    for (uint32_t name : {kGLUnsetName, 0u}) {
        uint32_t shader = name;
        uint32_t program = name;
        device.Api().DeleteShader(shader);
        device.Api().DeleteProgram(program);
        EXPECT_EQ(shader, name);
    }
    EXPECT_EQ(deleteShader.Count(), 0);
    EXPECT_EQ(deleteProgram.Count(), 0);
}
