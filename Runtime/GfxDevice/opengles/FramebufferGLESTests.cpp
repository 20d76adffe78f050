#include "Runtime/GfxDevice/opengles/FramebufferGLES.h"

#include "Runtime/GfxDevice/opengles/ContextManagerGLES.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using TestSupport::GLCallCounter;
using TestSupport::GLESDevice;

namespace {

constexpr int32_t kRGBA8Row = 3;
constexpr int32_t kDepthStencilRow = 30;

// A surface backed by a renderbuffer, as render textures without a texture have them.
RenderSurfaceGLES MakeSurface(GLApiGLES& api, bool color, int32_t size = 16) {
    RenderSurfaceGLES surface{};
    surface.width = surface.height = size;
    surface.samples = 1;
    surface.dim = 2;
    surface.colorSurface = color ? 1 : 0;
    surface.formatRow = color ? kRGBA8Row : kDepthStencilRow;
    surface.renderbuffer = api.CreateRenderbuffer(1, surface.formatRow, size, size);
    return surface;
}

RenderTargetSetup SetupOf(RenderSurfaceGLES* color, RenderSurfaceGLES* depth) {
    return FramebufferStateGLES::MakeSetup(color, depth);
}

std::vector<GLenum> gInvalidated;
void GL_APIENTRY RecordInvalidate(GLenum, GLsizei count, const GLenum* attachments) {
    gInvalidated.assign(attachments, attachments + count);
}

} // namespace

TEST(FramebufferGLES, TwoTargetsWithoutADrawBindOnlyTheSecond) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    FramebufferStateGLES& framebuffers = device.Framebuffers();
    RenderSurfaceGLES a = MakeSurface(api, true), b = MakeSurface(api, true);
    framebuffers.SetRenderTarget(SetupOf(&a, nullptr));
    const uint32_t second = framebuffers.SetRenderTarget(SetupOf(&b, nullptr));
    framebuffers.SetRenderTargetKind(0, false);
    framebuffers.FlushPendingTarget();

    GLCallCounter<&GLEntryPointsGLES::glBindFramebuffer> binds(api);
    framebuffers.SetRenderTarget(SetupOf(&a, nullptr));
    framebuffers.SetRenderTarget(SetupOf(&b, nullptr));
    EXPECT_EQ(binds.Count(), 0);
    framebuffers.FlushPendingTarget();
    EXPECT_EQ(binds.Count(), 1);
    GLint bound = 0;
    api.glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    EXPECT_EQ(static_cast<uint32_t>(bound), second);
    framebuffers.SetRenderTargetKind(0, false);
    framebuffers.FlushPendingTarget();
    device->DestroyRenderSurfacePlatform(&a);
    device->DestroyRenderSurfacePlatform(&b);
}

TEST(FramebufferGLES, AColourSurfaceWithoutStorageCountsNoColour) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    RenderSurfaceGLES color = MakeSurface(api, true);
    color.flags |= kSurfaceNoStorage;
    RenderSurfaceGLES depth = MakeSurface(api, false);
    const RenderTargetSetup setup = SetupOf(&color, &depth);
    const FramebufferKeyGLES key = FramebufferKeyGLES::Make(setup);
    EXPECT_EQ(key.colorCount, 0);
    EXPECT_TRUE(key.hasDepth);

    const uint32_t name = device.Framebuffers().GetOrCreateFramebuffer(setup);
    api.BindFramebuffer(0, name);
    EXPECT_EQ(api.glCheckFramebufferStatus(GL_FRAMEBUFFER), GLenum(GL_FRAMEBUFFER_COMPLETE));
    api.BindFramebuffer(0, 0);
    device->DestroyRenderSurfacePlatform(&depth);
    api.DeleteRenderbuffer(color.renderbuffer);
}

TEST(FramebufferGLES, ReleasingThePendingSurfaceFallsBackToTheBackBuffer) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    FramebufferStateGLES& framebuffers = device.Framebuffers();
    RenderSurfaceGLES color = MakeSurface(device.Api(), true);
    RenderSurfaceGLES cachedOnly = MakeSurface(device.Api(), true);
    framebuffers.GetColorFramebuffer(&cachedOnly);
    framebuffers.SetRenderTarget(SetupOf(&color, nullptr));
    const size_t cached = framebuffers.GetCachedFramebufferCount();

    TestSupport::LogCapture capture;
    device->DestroyRenderSurfacePlatform(&cachedOnly);
    EXPECT_TRUE(capture.Messages().empty());
    device->DestroyRenderSurfacePlatform(&color);
    EXPECT_TRUE(capture.Has("RenderTexture warning: Destroying active render texture. Switching to main context."));
    EXPECT_EQ(framebuffers.GetPendingSetup().color[0], framebuffers.GetBackBufferColor());
    EXPECT_EQ(framebuffers.GetPendingFramebuffer(), framebuffers.GetDefaultFramebuffer());
    EXPECT_EQ(framebuffers.GetCachedFramebufferCount(), cached - 2);
    EXPECT_EQ(color.renderbuffer, kGLUnsetName);
}

TEST(FramebufferGLES, InvalidatingFramebufferZeroNamesTheDefaultBuffers) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    FramebufferStateGLES& framebuffers = device.Framebuffers();
    framebuffers.SetRenderTargetKind(0, false);
    framebuffers.FlushPendingTarget();
    GLApiGLES& api = device.Api();
    auto real = api.glInvalidateFramebuffer;
    api.glInvalidateFramebuffer = &RecordInvalidate;
    gInvalidated.clear();
    framebuffers.InvalidateAttachments(1u, true);
    api.glInvalidateFramebuffer = real;
    EXPECT_EQ(gInvalidated, (std::vector<GLenum>{GL_COLOR, GL_DEPTH, GL_STENCIL}));
}

TEST(FramebufferGLES, DiscardedSurfaceOfThePendingTargetIsInvalidatedOnLeave) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    FramebufferStateGLES& framebuffers = device.Framebuffers();
    RenderSurfaceGLES color = MakeSurface(api, true);
    framebuffers.SetRenderTarget(SetupOf(&color, nullptr));
    framebuffers.FlushPendingTarget();
    RenderSurfaceBase* surface = &color;
    device->DiscardContents(surface);
    EXPECT_EQ(color.discardOnLeave, 1);
    auto real = api.glInvalidateFramebuffer;
    api.glInvalidateFramebuffer = &RecordInvalidate;
    gInvalidated.clear();
    framebuffers.SetRenderTargetKind(0, false);
    api.glInvalidateFramebuffer = real;
    EXPECT_EQ(gInvalidated, (std::vector<GLenum>{GL_COLOR_ATTACHMENT0}));
    EXPECT_EQ(color.discardOnLeave, 0);
    framebuffers.FlushPendingTarget();
    device->DestroyRenderSurfacePlatform(&color);
}

TEST(ContextManagerGLES, SurfaceReleasedInAnotherContextGoesWhenItsContextReturns) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    GLApiGLES& api = device.Api();
    ContextManagerGLES& contexts = device->GetContextManager();
    RenderSurfaceGLES color = MakeSurface(api, true);
    ContextRecordGLES* first = contexts.GetCurrentRecord();
    first->framebuffers->GetColorFramebuffer(&color);
    const size_t inFirst = first->framebuffers->GetCachedFramebufferCount();

    device->OnContextCreatedOrMadeCurrent(2);
    ASSERT_NE(contexts.GetCurrentRecord(), first);
    EXPECT_EQ(contexts.GetContextCount(), 2u);
    device->DestroyRenderSurfacePlatform(&color);
    EXPECT_EQ(first->framebuffers->GetCachedFramebufferCount(), inFirst); // deferred

    GLCallCounter<&GLEntryPointsGLES::glDeleteFramebuffers> deletes(api);
    device->OnContextCreatedOrMadeCurrent(ContextManagerGLES::kMasterContextKey);
    EXPECT_EQ(contexts.GetCurrentRecord(), first);
    EXPECT_EQ(first->framebuffers->GetCachedFramebufferCount(), inFirst - 1);
    EXPECT_EQ(deletes.Count(), 1);
}

TEST(ContextManagerGLES, MakingTheSameContextCurrentAgainResetsTheCache) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    ContextManagerGLES& contexts = device->GetContextManager();
    ContextRecordGLES* record = contexts.GetCurrentRecord();
    GLCallCounter<&GLEntryPointsGLES::glUseProgram> programs(device.Api());
    EXPECT_EQ(contexts.MakeContextCurrent(device.Api(), contexts.GetCurrentKey()), record);
    EXPECT_EQ(programs.Count(), 1);
}

TEST(ContextManagerGLES, MasterKeyBeforeAnyContextMakesTheMaster) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    ContextManagerGLES contexts(&*device);
    ContextRecordGLES* record = contexts.MakeContextCurrent(device.Api(), ContextManagerGLES::kMasterContextKey);
    EXPECT_EQ(contexts.GetMasterRecord(), record);
    EXPECT_EQ(contexts.GetContextCount(), 1u);
    device->OnContextCreatedOrMadeCurrent(ContextManagerGLES::kMasterContextKey);
}

TEST(FramebufferGLES, ResetBindsTheDefaultFramebufferAsDrawAndZeroAsRead) {
    struct Case {
        int32_t renderer, shellCode;
        bool separate; // level 1 has one framebuffer target for both
    };
    for (const Case& c : {Case{kGfxRendererOpenGLES20, 2, false}, Case{kGfxRendererOpenGLES3x, 3, true}}) {
        GLESDevice device(c.renderer, c.shellCode);
        ASSERT_TRUE(device.IsCreated());
        GLApiGLES& api = device.Api();
        RenderSurfaceGLES color = MakeSurface(api, true), depth = MakeSurface(api, false);
        device.Framebuffers().CreateBackBuffer(color, depth);
        const uint32_t backBuffer = device.Framebuffers().GetDefaultFramebuffer();
        ASSERT_NE(backBuffer, 0u);
        api.ResetGLState(&device->GetContextManager());
        EXPECT_EQ(api.GetFramebufferBinding(0), c.separate ? backBuffer : 0u) << c.renderer;
        EXPECT_EQ(api.GetFramebufferBinding(1), 0u) << c.renderer;
        api.DeleteRenderbuffer(color.renderbuffer);
        api.DeleteRenderbuffer(depth.renderbuffer);
    }
}

TEST(FramebufferGLES, AFramebufferTakesTheLabelItsSurfacesShare) {
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    ASSERT_TRUE(GetGraphicsCaps().gles.hasDebugLabel);
    GLApiGLES& api = device.Api();
    RenderSurfaceGLES color = MakeSurface(api, true), depth = MakeSurface(api, false);
    RenderSurfaceGLES other = MakeSurface(api, false);
    api.SetObjectLabel(kGLLabelRenderbuffer, color.renderbuffer, 0, "Shadow");
    api.SetObjectLabel(kGLLabelRenderbuffer, depth.renderbuffer, 0, "Shadow");
    api.SetObjectLabel(kGLLabelRenderbuffer, other.renderbuffer, 0, "Other");
    auto labelOf = [&](uint32_t framebuffer) {
        char text[64] = {};
        GLsizei length = 0;
        api.GetObjectLabel(kGLLabelFramebuffer, framebuffer, sizeof(text), &length, text);
        return std::string(text, static_cast<size_t>(length));
    };
    EXPECT_EQ(labelOf(device.Framebuffers().GetOrCreateFramebuffer(SetupOf(&color, &depth))), "Shadow");
    EXPECT_EQ(labelOf(device.Framebuffers().GetOrCreateFramebuffer(SetupOf(&color, &other))), "");
    for (RenderSurfaceGLES* surface : {&color, &depth, &other}) {
        device->DestroyRenderSurfacePlatform(surface);
    }
}
