#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using TestSupport::GLESDevice;

namespace {

const char* gExtensionText = nullptr;
const GLubyte* GL_APIENTRY FakeGetString(GLenum) {
    return reinterpret_cast<const GLubyte*>(gExtensionText);
}

void* LookupWithoutBlendBarrier(const char* name) {
    return std::strcmp(name, "glBlendBarrierKHR") == 0 ? nullptr : LookupGLSymbolDefault(name);
}

} // namespace

TEST(GLApiGLES, QueryExtensionAtLevel1FindsWholeNamesOnly) {
    struct Case {
        const char* text;
        const char* name;
        bool found;
    };
    const Case cases[] = {
        {"GL_A GL_B GL_EXT_last", "GL_EXT_last", true},
        {"GL_EXT_texture_rg GL_OES_x", "GL_EXT_texture", false},
        {"GL_EXT_texture_rg GL_EXT_texture GL_OES_x", "GL_EXT_texture", true},
        {"GL_EXT_texture_rg GL_EXT_texture", "GL_EXT_texture", true},
        {"XGL_EXT_texture GL_OES_x", "GL_EXT_texture", false},
        {"", "GL_EXT_texture", false},
        {nullptr, "GL_EXT_texture", false},
    };
    GLApiGLES api;
    api.LoadGLEntryPoints(kGlLevelES2);
    api.glGetString = &FakeGetString;
    for (const Case& c : cases) {
        gExtensionText = c.text;
        EXPECT_EQ(api.QueryExtension(c.name), c.found) << (c.text != nullptr ? c.text : "(null)") << " / " << c.name;
    }
}

TEST(GLApiGLES, SubmitKindTwoMakesNoCall) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glFlush> flushes(device.Api());
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glFinish> finishes(device.Api());
    device.Api().SubmitGLCommands(2);
    EXPECT_EQ(flushes.Count() + finishes.Count(), 0);
    device.Api().SubmitGLCommands(0);
    device.Api().SubmitGLCommands(1);
    EXPECT_EQ(flushes.Count(), 1);
    EXPECT_EQ(finishes.Count(), 1);
}

TEST(GLApiGLES, ExtensionEntryPointsComeThroughTheClientLookup) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    // Mesa advertises both; libglvnd exports neither, so they come from eglGetProcAddress.
    EXPECT_NE(device.Api().glLabelObjectEXT, nullptr);
    EXPECT_NE(device.Api().glBlendBarrier, nullptr);
    EXPECT_TRUE(GetGraphicsCaps().gles.hasDebugLabel);
    EXPECT_TRUE(GetGraphicsCaps().hasAdvancedBlend);
}

TEST(GLApiGLES, AMissingEntryPointTurnsItsFeatureOff) {
    SetGLSymbolLookup(&LookupWithoutBlendBarrier);
    {
        GLESDevice device;
        ASSERT_TRUE(device.IsCreated());
        EXPECT_EQ(device.Api().glBlendBarrier, nullptr);
        EXPECT_FALSE(GetGraphicsCaps().hasAdvancedBlend);
        device->BlendBarrier(); // must not reach the null entry point
    }
    SetGLSymbolLookup(nullptr);
}

TEST(GLApiGLES, NoExtensionsOptionAnswersFalseForEveryName) {
    TestSupport::CommandLineScope options({"-no-extensions"});
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    for (const char* name : {"GL_KHR_debug", "GL_EXT_texture_rg", "GL_OES_texture_3D", "GL_EXT_debug_label"}) {
        EXPECT_FALSE(device.Api().QueryExtension(name)) << name;
    }
    EXPECT_FALSE(GetGraphicsCaps().gles.hasDebugLabel);
    EXPECT_FALSE(GetGraphicsCaps().hasAdvancedBlend);
}

TEST(GLApiGLES, CapabilitiesOfMesa) {
    TestSupport::LogCapture capture;
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_TRUE(capture.HasConsole("Renderer: "));
    EXPECT_TRUE(capture.HasConsole("GLES:     3"));
    EXPECT_EQ(caps.gles.maxVertexAttributes, 11); // llvmpipe has 16
    EXPECT_LE(caps.maxTextureImageUnits, 32);
    for (int32_t id : {10, 11, 12}) {
        EXPECT_TRUE(caps.textureFormatSupported[id]) << id;
    }
    for (int32_t id = 48; id <= 59; ++id) {
        EXPECT_TRUE(caps.textureFormatSupported[id]) << id;
    }
    EXPECT_TRUE(caps.gles.useUniformBuffers);
    EXPECT_TRUE(caps.gles.isPowerVR);
    EXPECT_TRUE(caps.gles.isPowerVROrMali);
    EXPECT_EQ(caps.gles.esMajorVersion, 3);
    // The context's version is what the start-up GPU check reads: an ES 3 context passes it.
    EXPECT_EQ(caps.driverVersionMajor, 3);
    EXPECT_TRUE(CheckGpuRequirements(caps, kGfxRendererOpenGLES3x).empty());
    // The fourth word keeps the rest of the text ("Mesa 22.3.6").
    EXPECT_EQ(std::string(caps.driverVersionText.c_str()).rfind("Mesa ", 0), 0u) << caps.driverVersionText.c_str();
    // Probing: float render targets work on llvmpipe.
    for (int32_t id : {11, 12, 14}) {
        EXPECT_TRUE(caps.renderTextureFormatSupported[id]) << id;
    }
}

TEST(GLApiGLES, ClampedLevel1IgnoresExtensions) {
    TestSupport::CommandLineScope options({"-force-clamped"});
    GLESDevice device(kGfxRendererOpenGLES20, 2);
    ASSERT_TRUE(device.IsCreated());
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_EQ(caps.maxAnisotropy, 1);
    EXPECT_FALSE(caps.hasAnisotropicFiltering);
    EXPECT_FALSE(caps.gles.hasS3TC);
    for (int32_t id : {10, 11, 12, 30, 31, 32, 33, 35, 36}) {
        EXPECT_FALSE(caps.textureFormatSupported[id]) << id;
    }
    EXPECT_FALSE(caps.gles.hasMultisampledRenderToTexture);
    // Float and half entries are false without probing in clamped ES 2.
    for (int32_t id : {2, 11, 12, 13, 14, 15}) {
        EXPECT_FALSE(caps.renderTextureFormatSupported[id]) << id;
    }
}

TEST(GLApiGLES, Level1LeavesIntegerRenderTexturesOff) {
    GLESDevice device(kGfxRendererOpenGLES20, 2);
    ASSERT_TRUE(device.IsCreated());
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glCheckFramebufferStatus> checks(device.Api());
    ProbeRenderTextureFormats(device.Api(), GetGraphicsCaps());
    for (int32_t id : {17, 18, 19}) {
        EXPECT_FALSE(GetGraphicsCaps().renderTextureFormatSupported[id]) << id;
    }
    // 4, 5, 6, 14, 12, 11, 15, 13, 2, 8 are probed; 17-19 are not.
    EXPECT_LE(checks.Count(), 10);
}
