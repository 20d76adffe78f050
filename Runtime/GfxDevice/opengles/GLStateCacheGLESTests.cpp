#include "Runtime/GfxDevice/opengles/GLApiGLES.h"

#include "Tests/Support/GLESFixture.h"

#include <gtest/gtest.h>

using TestSupport::GLCallCounter;
using TestSupport::GLESDevice;

namespace {

bool IsEnabled(GLApiGLES& api, GLenum capability) {
    return api.glIsEnabled(capability) == GL_TRUE;
}

} // namespace

TEST(GLStateCacheGLES, SameTextureNameWithAnotherDimensionMakesNoCall) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t texture = api.GenTexture();
    api.BindTextureOnUnit(0, texture, 2);
    GLCallCounter<&GLEntryPointsGLES::glBindTexture> binds(api);
    api.BindTexture(texture, 4);
    EXPECT_EQ(binds.Count(), 0);
    api.BindTexture(0, 2);
    EXPECT_EQ(binds.Count(), 1);
    api.DeleteTextureGL(texture);
}

TEST(GLStateCacheGLES, DeletingABufferUnbindsEveryUniformPointHoldingIt) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    uint32_t buffer = api.CreateBufferGL(kGLBufferUniform, 256, nullptr, GL_DYNAMIC_DRAW);
    api.BindUniformBufferBase(3, buffer);
    api.BindUniformBufferBase(40, buffer);
    GLCallCounter<&GLEntryPointsGLES::glBindBufferBase> bases(api);
    GLCallCounter<&GLEntryPointsGLES::glDeleteBuffers> deletes(api);
    api.DeleteBufferGL(buffer);
    EXPECT_EQ(bases.Count(), 2);
    EXPECT_EQ(deletes.Count(), 1);
    EXPECT_EQ(buffer, kGLUnsetName);
    for (GLuint point : {3u, 40u}) {
        GLint bound = -1;
        api.glGetIntegeri_v(GL_UNIFORM_BUFFER_BINDING, point, &bound);
        EXPECT_EQ(bound, 0) << point;
        EXPECT_EQ(api.GetUniformBufferBinding(static_cast<int32_t>(point)), 0u);
    }
    uint32_t none = kGLUnsetName;
    api.DeleteBufferGL(none); // an unset name is left alone
    EXPECT_EQ(deletes.Count(), 1);
}

TEST(GLStateCacheGLES, ApplyStencilComparesRecordAndReferenceOnly) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    GfxStencilState description;
    description.stencilEnable = 1;
    description.stencilFuncFront = description.stencilFuncBack = 3;
    const auto* state = static_cast<const DeviceStencilStateGLES*>(device->CreateStencilState(description));
    api.ApplyStencil(&state->gl, 5);
    GLCallCounter<&GLEntryPointsGLES::glStencilFuncSeparate> funcs(api);
    api.glStencilFuncSeparate(GL_FRONT, GL_NEVER, 0, 0); // outside code; the cache does not see it
    funcs.Reset();
    api.ApplyStencil(&state->gl, 5);
    EXPECT_EQ(funcs.Count(), 0);
    // The same object with another reference sends the functions again.
    device->SetStencilState(state, 5);
    device->SetStencilState(state, 6);
    EXPECT_EQ(funcs.Count(), 2);
}

TEST(GLStateCacheGLES, ResetBindsTheDefaultFramebufferAndUnitZero) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    api.ResetGLState(&device->GetContextManager());
    EXPECT_TRUE(api.IsCacheValid());
    EXPECT_EQ(api.GetActiveTextureUnit(), 0);
    EXPECT_EQ(api.GetFramebufferBinding(0), 0u);
    EXPECT_EQ(api.GetFramebufferBinding(1), 0u);
    EXPECT_FALSE(IsEnabled(api, GL_DEPTH_TEST));
    EXPECT_TRUE(IsEnabled(api, GL_CULL_FACE));
}

TEST(RenderStatesGLES, EqualDescriptionsShareOneObject) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GfxBlendState a;
    a.srcBlend = 5;
    a.dstBlend = 10;
    GfxBlendState b = a;
    EXPECT_EQ(device->CreateBlendState(a), device->CreateBlendState(b));
    b.blendOp = 1;
    EXPECT_NE(device->CreateBlendState(a), device->CreateBlendState(b));
}

TEST(RenderStatesGLES, GlobalDepthBiasAddsToTheRasterBias) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    GfxRasterState biased;
    biased.depthBias = 2;
    device->SetGlobalDepthBias(1.0f, 0.0f);
    device->SetRasterState(device->CreateRasterState(biased));
    GLfloat units = 0.0f;
    glGetFloatv(GL_POLYGON_OFFSET_UNITS, &units);
    EXPECT_EQ(units, 3.0f);
    EXPECT_TRUE(IsEnabled(api, GL_POLYGON_OFFSET_FILL));

    device->SetGlobalDepthBias(0.0f, 0.0f);
    device->SetRasterState(device->CreateRasterState(GfxRasterState()));
    EXPECT_FALSE(IsEnabled(api, GL_POLYGON_OFFSET_FILL));
}

TEST(RenderStatesGLES, ForcedCullModeStaysUntilTheNextRasterState) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    GfxRasterState back;
    back.cullMode = 2;
    back.depthBias = 1; // another object than the default one
    const DeviceRasterState* backCulling = device->CreateRasterState(back);

    device->SetForceCullMode(0);
    device->SetRasterState(backCulling);
    EXPECT_FALSE(IsEnabled(api, GL_CULL_FACE));

    GLCallCounter<&GLEntryPointsGLES::glEnable> enables(api);
    GLCallCounter<&GLEntryPointsGLES::glCullFace> culls(api);
    device->SetForceCullMode(-1);
    EXPECT_EQ(enables.Count() + culls.Count(), 0);
    EXPECT_FALSE(IsEnabled(api, GL_CULL_FACE));

    device->SetRasterState(backCulling);
    EXPECT_TRUE(IsEnabled(api, GL_CULL_FACE));
    GLint face = 0;
    api.glGetIntegerv(GL_CULL_FACE_MODE, &face);
    EXPECT_EQ(face, GL_BACK);
}

TEST(RenderStatesGLES, DepthCodeZeroTurnsTheTestOffAndKeepsTheFunction) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    GfxDepthState less;
    less.depthFunc = 2;
    device->SetDepthState(device->CreateDepthState(less));
    EXPECT_TRUE(IsEnabled(api, GL_DEPTH_TEST));
    GLCallCounter<&GLEntryPointsGLES::glDepthFunc> funcs(api);
    GfxDepthState off;
    off.depthFunc = 0;
    device->SetDepthState(device->CreateDepthState(off));
    EXPECT_FALSE(IsEnabled(api, GL_DEPTH_TEST));
    EXPECT_EQ(funcs.Count(), 0);
}

TEST(RenderStatesGLES, ColourClearWritesEveryChannelAndTheNextMaskedStateIsSentAgain) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    GfxBlendState masked;
    masked.renderTargetWriteMask = 0;
    const DeviceBlendState* noColor = device->CreateBlendState(masked);
    device->SetBlendState(noColor);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);

    const float green[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearColor, green, 1.0f, 0);
    uint8_t pixel[4] = {};
    ASSERT_TRUE(device->CaptureScreenshot(10, 10, 1, 1, pixel));
    EXPECT_EQ(pixel[1], 255);
    EXPECT_EQ(pixel[3], 255);

    GLCallCounter<&GLEntryPointsGLES::glColorMask> masks(api);
    device->SetBlendState(noColor);
    EXPECT_EQ(masks.Count(), 1);
    glGetBooleanv(GL_COLOR_WRITEMASK, mask);
    EXPECT_FALSE(mask[0] || mask[1] || mask[2] || mask[3]);
}

TEST(RenderStatesGLES, FullClearOfUnneededLoadsClearsOnce) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    device->BeginFrame();
    GLCallCounter<&GLEntryPointsGLES::glClear> clears(device.Api());
    const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    device->Clear(kGfxClearAll, black, 1.0f, 0);
    EXPECT_EQ(clears.Count(), 1);
    device->EndFrame();
}

TEST(RenderStatesGLES, UnneededLoadsAreClearedOnFirstUse) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    device->BeginFrame();
    GLCallCounter<&GLEntryPointsGLES::glClear> clears(device.Api());
    device->BeforeDrawCall();
    EXPECT_EQ(clears.Count(), 1); // the fast clear of the back buffer's unneeded contents
    device->BeforeDrawCall();
    EXPECT_EQ(clears.Count(), 1);
    device->EndFrame();
}
