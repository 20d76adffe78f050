#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace TestSupport {

// Makes the OpenGL ES device on Mesa's software rasteriser through the headless EGL context, as the
// current device, and destroys it again. The GL is real; tests count calls with GLCallCounter.
class GLESDevice {
public:
    // renderer 8, 11 or 17; shellCode is the platform's chosen interface (2 ES 2, 3 ES 3, 4-5 ES 3.1).
    explicit GLESDevice(int32_t renderer = kGfxRendererOpenGLES3x, int32_t shellCode = 3) {
        // Programs resolve their parameter names through the process-wide tables.
        RunStaticInitializers();
        SetChosenRenderingInterface(shellCode);
        m_Device = CreateGfxDeviceForFlags(renderer, kGfxCreateDirect);
        SetChosenRenderingInterface(0);
        if (m_Device != nullptr) {
            SetGfxDevice(m_Device);
        }
    }
    ~GLESDevice() {
        if (m_Device != nullptr) {
            SetGfxDevice(nullptr);
            m_Device->DeleteDevice();
        }
    }
    GLESDevice(const GLESDevice&) = delete;
    GLESDevice& operator=(const GLESDevice&) = delete;

    bool IsCreated() const { return m_Device != nullptr; }
    GfxDeviceGLES& operator*() const { return static_cast<GfxDeviceGLES&>(*m_Device); }
    GfxDeviceGLES* operator->() const { return static_cast<GfxDeviceGLES*>(m_Device); }
    GLApiGLES& Api() const { return (**this).GetApi(); }
    FramebufferStateGLES& Framebuffers() const { return (**this).GetFramebufferState(); }

private:
    GfxDevice* m_Device = nullptr;
};

// Replaces one entry of the device's entry-point table by a wrapper that counts its calls and calls the
// real function; the entry is put back when the counter goes. One counter per entry at a time.
template <auto Member, class = decltype(Member)>
class GLCallCounter;

template <auto Member, class R, class... A>
class GLCallCounter<Member, R (*GLEntryPointsGLES::*)(A...)> {
public:
    explicit GLCallCounter(GLApiGLES& api) : m_Api(api) {
        s_Real = api.*Member;
        s_Count = 0;
        api.*Member = &Call;
    }
    ~GLCallCounter() { m_Api.*Member = s_Real; }
    GLCallCounter(const GLCallCounter&) = delete;
    GLCallCounter& operator=(const GLCallCounter&) = delete;

    int Count() const { return s_Count; }
    void Reset() { s_Count = 0; }

private:
    static R Call(A... args) {
        ++s_Count;
        if constexpr (std::is_void_v<R>) {
            s_Real(args...);
        } else {
            return s_Real(args...);
        }
    }
    GLApiGLES& m_Api;
    static inline R (*s_Real)(A...) = nullptr;
    static inline int s_Count = 0;
};

// A capability change applied right after detection while alive.
class GLCapsOverride {
public:
    explicit GLCapsOverride(GLCapsDetectionHook hook) { SetGLCapsDetectionHook(hook); }
    ~GLCapsOverride() { SetGLCapsDetectionHook(nullptr); }
    GLCapsOverride(const GLCapsOverride&) = delete;
    GLCapsOverride& operator=(const GLCapsOverride&) = delete;
};

// The process's command line replaced while alive (options such as "-force-clamped").
class CommandLineScope {
public:
    explicit CommandLineScope(std::vector<std::string> options) : m_Options(std::move(options)) {
        m_Pointers.push_back("test");
        for (const std::string& option : m_Options) {
            m_Pointers.push_back(option.c_str());
        }
        SetupCommandLine(static_cast<int>(m_Pointers.size()), m_Pointers.data());
    }
    ~CommandLineScope() { SetupCommandLine(0, nullptr); }
    CommandLineScope(const CommandLineScope&) = delete;
    CommandLineScope& operator=(const CommandLineScope&) = delete;

private:
    std::vector<std::string> m_Options;
    std::vector<const char*> m_Pointers;
};

// Replaces one entry of the device's entry-point table by a function of the test's own (which may call
// Real()); the entry is put back when the override goes.
template <auto Member, class = decltype(Member)>
class GLEntryOverride;

template <auto Member, class R, class... A>
class GLEntryOverride<Member, R (*GLEntryPointsGLES::*)(A...)> {
public:
    GLEntryOverride(GLApiGLES& api, R (*replacement)(A...)) : m_Api(api) {
        s_Real = api.*Member;
        api.*Member = replacement;
    }
    ~GLEntryOverride() { m_Api.*Member = s_Real; }
    GLEntryOverride(const GLEntryOverride&) = delete;
    GLEntryOverride& operator=(const GLEntryOverride&) = delete;
    static R Real(A... args) { return s_Real(args...); }

private:
    GLApiGLES& m_Api;
    static inline R (*s_Real)(A...) = nullptr;
};

// One GLSL text of both stages: position from the model-view-projection built-in, colour from the
// vertices.
inline const char* const kVertexColorProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\n"
    "in highp vec4 _glesVertex;\n"
    "in lowp vec4 _glesColor;\n"
    "uniform highp mat4 glstate_matrix_mvp;\n"
    "out lowp vec4 color;\n"
    "void main() { color = _glesColor; gl_Position = glstate_matrix_mvp * _glesVertex; }\n"
    "#endif\n"
    "#ifdef FRAGMENT\n"
    "in lowp vec4 color;\n"
    "out lowp vec4 fragColor;\n"
    "void main() { fragColor = color; }\n"
    "#endif\n";

// A GLSL program made from one text as the device makes its programs, with what creation gave; the
// program is destroyed through the current device.
class GLSLTestProgram {
public:
    explicit GLSLTestProgram(const char* text, const char* shaderName = nullptr) {
        output.sourceOwner = shaderName;
        program = CreateGlslGpuProgramGLES(text, output);
    }
    ~GLSLTestProgram() {
        GetRealGfxDevice().DestroyGpuProgram(program);
        ReleaseGpuProgramOutput(output);
    }
    GLSLTestProgram(const GLSLTestProgram&) = delete;
    GLSLTestProgram& operator=(const GLSLTestProgram&) = delete;

    GpuProgramParameters& Parameters() const { return *output.parameters; }
    // The parameter of the program's own list with that name, or null.
    const GpuProgramParameters::ValueParameter* Find(const char* name) const {
        return FindIn(Parameters().GetValueParams(), name);
    }
    static const GpuProgramParameters::ValueParameter* FindIn(const GpuProgramParameters::ValueParameterArray& list,
                                                              const char* name) {
        const int32_t id = ShaderPropertyName::GetID(name);
        for (const GpuProgramParameters::ValueParameter& p : list) {
            if (p.name == id) {
                return &p;
            }
        }
        return nullptr;
    }
    int32_t IndexOf(const char* name) const {
        const GpuProgramParameters::ValueParameter* p = Find(name);
        return p != nullptr ? static_cast<int32_t>(p - Parameters().GetValueParams().data()) : -1;
    }

    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
};

// Depth test off (always passes, no writes) and no culling, on any device.
inline void SetNoDepthTestNoCulling(GfxDevice& device) {
    GfxDepthState always;
    always.depthFunc = 8;
    always.depthWrite = 0;
    device.SetDepthState(device.CreateDepthState(always));
    GfxRasterState noCull;
    noCull.cullMode = 0;
    device.SetRasterState(device.CreateRasterState(noCull));
}

// Starts a frame that draws with the program straight into clip space: a 64x64 viewport cleared to the
// colour, no depth test, no culling, identity matrices.
inline void BeginClipSpaceDraw(GfxDeviceGLES& device, const GLSLTestProgram& made, const float (&clear)[4]) {
    device.BeginFrame();
    device.SetViewport({0, 0, 64, 64});
    device.Clear(kGfxClearColor | kGfxClearDepth, clear, 1.0f, 0);
    SetNoDepthTestNoCulling(device);
    Matrix4x4f identity;
    device.SetProjectionMatrix(identity);
    device.SetViewMatrix(identity);
    device.SetWorldMatrix(identity);
    GpuProgram* programs[kShaderStageCount] = {made.program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&made.Parameters()};
    device.SetShadersThreadable(programs, parameters, nullptr, nullptr);
}

// A prepared value stream in the form PrepareValues writes: the program's values, one empty list per
// constant buffer, no textures, no buffers.
class ValueStream {
public:
    ValueStream& Value(int32_t index, float x, float y = 0.0f, float z = 0.0f, float w = 0.0f) {
        Int(index);
        for (float v : {x, y, z, w}) {
            Append(&v, 4);
        }
        return *this;
    }
    ValueStream& Matrix(int32_t index, const float (&m)[16]) {
        Int(index);
        Append(m, 64);
        return *this;
    }
    // Ends the program's list and writes `blocks` empty block lists, no textures and the buffer pairs
    // (buffer parameter index, compute buffer id).
    const uint8_t* Finish(int32_t blocks = 0, const std::vector<std::pair<int32_t, uint32_t>>& buffers = {}) {
        Int(-1);
        for (int32_t i = 0; i < blocks; ++i) {
            Int(-1);
        }
        Int(0);
        for (const auto& [index, id] : buffers) {
            Int(index);
            Int(static_cast<int32_t>(id));
        }
        Int(-1);
        return m_Bytes.data();
    }

private:
    void Int(int32_t value) { Append(&value, 4); }
    void Append(const void* data, size_t size) {
        const size_t at = m_Bytes.size();
        m_Bytes.resize(at + size);
        std::memcpy(m_Bytes.data() + at, data, size);
    }
    std::vector<uint8_t> m_Bytes;
};

} // namespace TestSupport
