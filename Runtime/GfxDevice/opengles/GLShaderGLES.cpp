// Shader and program objects of the GL API object: compile, attach, link, and the one console and log
// form of compile and link failures. Checking is apart from creating, so that every stage can be
// compiled before any is checked.
#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/StringUtility.h"

#include <vector>

namespace {

bool IsObjectName(uint32_t name) {
    return name != 0 && name != kGLUnsetName;
}

} // namespace

uint32_t GLApiGLES::CompileShader(int32_t stage, const char* source) {
    const uint32_t shader = glCreateShader(GLEnumTablesGLES::GetShaderType(stage));
    const GLchar* text = source;
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    return shader;
}

bool GLApiGLES::CheckShader(uint32_t& shader) {
    GLint status = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
    if (status == 1) {
        return true;
    }
    GLint logLength = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength == 0) {
        ReportError("GLSL compilation failed, no infolog provided");
    } else {
        GLint sourceLength = 0;
        glGetShaderiv(shader, GL_SHADER_SOURCE_LENGTH, &sourceLength);
        if (sourceLength >= 1) {
            std::vector<char> source(static_cast<size_t>(sourceLength) + 1, 0);
            glGetShaderSource(shader, sourceLength + 1, nullptr, source.data());
            GLint type = 0;
            glGetShaderiv(shader, GL_SHADER_TYPE, &type);
            const uint32_t stage = GLEnumTablesGLES::GetShaderStage(static_cast<uint32_t>(type));
            LogToConsoleF("-------- Shader compilation failed\n");
            LogLongTextToConsole(source.data());
            LogToConsoleF("-------- failed compiling:\n");
            LogLongTextToConsole(GLEnumTablesGLES::GetShaderStageName(static_cast<int32_t>(stage < 6 ? stage : 0)));
            // The compiler's own words last: they name the line that failed.
            std::vector<char> log(static_cast<size_t>(logLength) + 1, 0);
            glGetShaderInfoLog(shader, logLength + 1, nullptr, log.data());
            LogLongTextToConsole(log.data());
        }
    }
    DeleteShader(shader);
    return false;
}

void GLApiGLES::DeleteShader(uint32_t& shader) {
    if (!IsObjectName(shader)) {
        return;
    }
    glDeleteShader(shader);
    shader = kGLUnsetName;
}

uint32_t GLApiGLES::CreateProgramGL() {
    return glCreateProgram();
}

uint32_t GLApiGLES::CreateGraphicsProgram(uint32_t vertex, uint32_t hull, uint32_t domain, uint32_t geometry,
                                          uint32_t fragment) {
    const uint32_t program = glCreateProgram();
    for (uint32_t shader : {vertex, hull, domain, geometry, fragment}) {
        if (shader != 0) {
            glAttachShader(program, shader);
        }
    }
    return program;
}

uint32_t GLApiGLES::CreateComputeProgramGL(uint32_t compute) {
    const uint32_t program = glCreateProgram();
    glAttachShader(program, compute);
    glLinkProgram(program);
    return program;
}

void GLApiGLES::LinkProgram(uint32_t program) {
    glLinkProgram(program);
}

bool GLApiGLES::CheckProgram(uint32_t& program) {
    GLint status = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &status);
    if (status == 1) {
        return true;
    }
    GLint logLength = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &logLength);
    if (logLength != 0) {
        std::vector<char> log(static_cast<size_t>(logLength) + 1, 0);
        glGetProgramInfoLog(program, logLength + 1, nullptr, log.data());
        ReportError(FormatString("-------- GLSL link error: %s\n\n", log.data()).c_str());
    } else {
        ReportError("-------- GLSL link failed, no info log provided.");
    }
    DeleteProgram(program);
    return false;
}

void GLApiGLES::DeleteProgram(uint32_t& program) {
    if (!IsObjectName(program)) {
        return;
    }
    if (m_Program == program) {
        m_Program = 0;
        m_ProgramHasTessellation = false;
        glUseProgram(0);
    }
    glDeleteProgram(program);
    program = kGLUnsetName;
}
