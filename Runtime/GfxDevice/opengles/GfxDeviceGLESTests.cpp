#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using TestSupport::GLESDevice;

TEST(GfxDeviceGLES, CreationPicksLevelAndRendererFromTheRequest) {
    struct Case {
        int32_t renderer, shellCode;
        int32_t level, reportedRenderer;
        const char* line;
    };
    const Case cases[] = {
        {8, 2, 1, 8, "OPENGL LOG: Creating OpenGL ES 2.0 graphics device"},
        {11, 3, 2, 11, "OPENGL LOG: Creating OpenGL ES 3.2 graphics device"},
        {11, 7, 4, 11, "OPENGL LOG: Creating OpenGL ES 3.2 graphics device"},
    };
    for (const Case& c : cases) {
        TestSupport::LogCapture capture;
        GLESDevice device(c.renderer, c.shellCode);
        ASSERT_TRUE(device.IsCreated()) << c.renderer;
        EXPECT_EQ(device->GetGlLevel(), c.level) << c.renderer << "/" << c.shellCode;
        EXPECT_EQ(device->GetRenderer(), c.reportedRenderer);
        EXPECT_TRUE(capture.HasConsole(c.line)) << c.line;
        if (c.level >= 2) {
            EXPECT_TRUE(GetGraphicsCaps().has3DTexture) << "volume textures come with OpenGL ES 3";
        }
    }
}

TEST(GfxDeviceGLES, ClearFillsTheBackBuffer) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    device->BeginFrame();
    const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, orange, 1.0f, 0);
    std::vector<uint8_t> pixels(64 * 64 * 4);
    ASSERT_TRUE(device->CaptureScreenshot(0, 0, 64, 64, pixels.data()));
    for (size_t i = 0; i < pixels.size(); i += 4) {
        ASSERT_EQ(pixels[i + 0], 255) << i;
        ASSERT_EQ(pixels[i + 1], 128) << i;
        ASSERT_EQ(pixels[i + 2], 0) << i;
        ASSERT_EQ(pixels[i + 3], 255) << i;
    }
    device->EndFrame();
}

TEST(GfxDeviceGLES, OnlyTheOpenGLRenderersMakeADevice) {
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererNull), nullptr);
    EXPECT_EQ(CreateGfxDeviceGLES(kGfxRendererMetal), nullptr);
}

TEST(GfxDeviceGLES, MadeAndDestroyedThreeTimesInOneProcess) {
    for (int32_t round = 0; round < 3; ++round) {
        GLESDevice device(round == 1 ? kGfxRendererOpenGLES20 : kGfxRendererOpenGLES3x, round == 1 ? 2 : 3);
        ASSERT_TRUE(device.IsCreated()) << round;
        device->BeginFrame();
        const float gray[4] = {0.5f, 0.5f, 0.5f, 1.0f};
        device->Clear(kGfxClearColor, gray, 1.0f, 0);
        uint8_t pixel[4] = {};
        device->CaptureScreenshot(1, 1, 1, 1, pixel);
        EXPECT_EQ(pixel[0], 128) << round;
        device->EndFrame();
        device->PresentFrame();
        device->NotifyDynamicVBOFrame(static_cast<uint16_t>(round));
    }
}

TEST(GfxDeviceGLES, HandleInvalidStateWithoutALossForgetsCachedState) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GfxBlendState blending;
    blending.srcBlend = 5;
    blending.dstBlend = 10;
    device->SetBlendState(device->CreateBlendState(blending));
    device->SetForceCullMode(0);
    ASSERT_EQ(device->GetState().blend->sourceState.srcBlend, 5);
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_EQ(device->GetState().blend->sourceState.srcBlend, 1);
    EXPECT_EQ(device->GetForceCullMode(), -1);
    EXPECT_EQ(device.Api().glIsEnabled(GL_BLEND), GL_FALSE);
}

TEST(GfxDeviceGLES, ThreadOwnershipMovesTheContext) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    device->ReleaseThreadOwnership();
    uint8_t pixel[4] = {1, 2, 3, 4};
    std::thread other([&] {
        device->AcquireThreadOwnership();
        const float blue[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        device->Clear(kGfxClearColor, blue, 1.0f, 0);
        device->CaptureScreenshot(2, 2, 1, 1, pixel);
        device->ReleaseThreadOwnership();
    });
    other.join();
    device->AcquireThreadOwnership();
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[0], 0);
}

namespace {
bool ReportContextLost(bool* lost) {
    *lost = true;
    return true;
}
bool FailContextQuery(bool*) {
    return false;
}
} // namespace

TEST(GfxDeviceGLES, ALostContextRecreatesTheDeviceResources) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    RenderSurfaceGLES surface{};
    surface.width = surface.height = 8;
    surface.samples = 1;
    surface.dim = 2;
    surface.colorSurface = 1;
    surface.formatRow = 3;
    surface.renderbuffer = device.Api().CreateRenderbuffer(1, 3, 8, 8);
    device.Framebuffers().GetColorFramebuffer(&surface);
    GetBufferManager().ReleaseBuffer(GetBufferManager().AcquireBuffer(128, 0, false));

    GLESContextServices services = GetGLESContextServices();
    services.queryContextLost = &ReportContextLost;
    SetGLESContextServices(services);
    TestSupport::LogCapture capture;
    EXPECT_TRUE(device->HandleInvalidState());
    EXPECT_TRUE(capture.Has("Cannot reload shaders on this platform"));
    // The framebuffers and pooled buffers went with the old context.
    EXPECT_EQ(GetBufferManager().GetFreeCount(0), 0u);
    EXPECT_EQ(device.Framebuffers().GetCachedFramebufferCount(), 1u); // the back buffer again
    EXPECT_NE(device->GetContextManager().GetCurrentRecord(), nullptr);

    services.queryContextLost = &FailContextQuery;
    SetGLESContextServices(services);
    EXPECT_FALSE(device->HandleInvalidState());
    ResetGLESContextServices();
    device.Api().DeleteRenderbuffer(surface.renderbuffer);
}

TEST(GfxDeviceGLES, ES31LevelsUseComputeVertexArraysAndSamplerKinds) {
    GLESDevice device(kGfxRendererOpenGLES3x, 4);
    ASSERT_TRUE(device.IsCreated());
    EXPECT_EQ(device->GetGlLevel(), kGlLevelES31);
    const GraphicsCaps& caps = GetGraphicsCaps();
    EXPECT_TRUE(caps.gles.hasComputeShader);
    EXPECT_TRUE(caps.gles.useVertexArrayObjects);
    EXPECT_GT(caps.gles.maxShaderStorageBufferBindings, 0);
    EXPECT_LE(caps.gles.maxShaderStorageBufferBindings, 24);

    GLApiGLES& api = device.Api();
    ContextManagerGLES& contexts = device->GetContextManager();
    const uint32_t vertexArray = contexts.GetCurrentVertexArray();
    EXPECT_TRUE(api.IsVertexArray(vertexArray));
    GLint bound = 0;
    api.glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), vertexArray);

    // Sampler kind 3 (bilinear, repeat) makes and binds the record's sampler object.
    uint32_t texture = api.GenTexture();
    SetTextureOnUnit(device->GetState(), texture, 2, 1, 3);
    const uint32_t sampler = device->GetState().samplers[3];
    ASSERT_NE(sampler, kGLUnsetName);
    GLint boundSampler = 0;
    api.glGetIntegerv(GL_SAMPLER_BINDING, &boundSampler);
    EXPECT_EQ(static_cast<uint32_t>(boundSampler), sampler);
    GLint wrap = 0;
    glGetSamplerParameteriv(sampler, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(wrap, GL_REPEAT);
    device->ForgetCachedState();
    api.DeleteTextureGL(texture);
}

TEST(GfxDeviceGLES, TextureUnitAboveTheUnitsInUseAlwaysBinds) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    DeviceStateGLES& state = device->GetState();
    for (int32_t unit = 0; unit < 3; ++unit) {
        SetTextureOnUnit(state, 0, 2, unit, 0);
    }
    uint32_t texture = device.Api().GenTexture();
    state.units[7].name = texture; // what the record says is not asked for a unit past those in use
    TestSupport::GLCallCounter<&GLEntryPointsGLES::glBindTexture> binds(device.Api());
    SetTextureOnUnit(state, texture, 2, 7, 0);
    EXPECT_EQ(binds.Count(), 1);
    EXPECT_EQ(state.unitsInUse, 8);
    SetTextureOnUnit(state, texture, 2, 7, 0);
    EXPECT_EQ(binds.Count(), 1);
    device.Api().DeleteTextureGL(texture);
}

TEST(GfxDeviceGLES, StartUpCreatesTheDeviceOfTheChosenInterface) {
    SetChosenRenderingInterface(3);
    GfxDevice* device = InitializeGfxDevice(0);
    SetChosenRenderingInterface(0);
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(&GetGfxDevice(), device);
    EXPECT_EQ(device->GetRenderer(), kGfxRendererOpenGLES3x);
    EXPECT_NE(dynamic_cast<GfxDeviceGLES*>(device), nullptr);
    EXPECT_NE(GetLastGfxCreateFlags() & kGfxCreateDirect, 0u);
    SetGfxDevice(nullptr);
    device->DeleteDevice();
}

TEST(GfxDeviceGLES, TexturesAreBoundByIdentifierAndDeletedFromEveryUnit) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    TextureIdMap::Initialize();
    GLApiGLES& api = device.Api();
    const uint32_t name = api.GenTexture();
    const uint32_t id = device->CreateTextureID();
    device->RegisterNativeTexture(id, static_cast<intptr_t>(name));
    const GfxTextureBinding bindings[2] = {{3, 0, id}, {5, 0, id}};
    device->SetTextures(kShaderStageFragment, 2, bindings);
    EXPECT_EQ(api.GetBoundTexture(3), name);
    EXPECT_EQ(api.GetBoundTexture(5), name);
    device->DeleteTexture(id);
    EXPECT_EQ(TextureIdMap::Query(id), nullptr);
    EXPECT_EQ(api.GetBoundTexture(3), 0u);
    EXPECT_EQ(api.GetBoundTexture(5), 0u);
    EXPECT_EQ(glIsTexture(name), GL_FALSE);
}
