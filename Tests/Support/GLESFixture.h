#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Utilities/Argv.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>
#include <vector>

namespace TestSupport {

// Makes the OpenGL ES device on Mesa's software rasteriser through the headless EGL context, as the
// current device, and destroys it again. The GL is real; tests count calls with GLCallCounter.
class GLESDevice {
public:
    // renderer 8, 11 or 17; shellCode is the platform's chosen interface (2 ES 2, 3 ES 3, 4-5 ES 3.1).
    explicit GLESDevice(int32_t renderer = kGfxRendererOpenGLES3x, int32_t shellCode = 3) {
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

} // namespace TestSupport
