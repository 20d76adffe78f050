#include "Platform/Metal/MetalShellServices.h"

#include <gtest/gtest.h>

namespace {

struct CpuServices : ::testing::Test {
    ~CpuServices() override { UninstallCpuMetalShellServices(); }
};

TEST_F(CpuServices, WithoutTheCpuFormThereIsNoMetal) {
    EXPECT_EQ(DirevGetMetalBundle(), nullptr);
    EXPECT_EQ(DirevGetMetalDevice(), nullptr);
    EXPECT_EQ(DirevGetMainDisplayCommandQueue(), nullptr);
    EXPECT_EQ(GetCpuMetalDisplay(), nullptr);
    uint32_t width = 1, height = 1;
    DirevGetScreenSize(&width, &height);
    EXPECT_EQ(width, 0u);
    EXPECT_EQ(height, 0u);
    EXPECT_TRUE(systemAtLeast81);
}

TEST_F(CpuServices, TheCpuFormAnswersItsDeviceQueueAndDrawablesOfTheChosenSize) {
    InstallCpuMetalShellServices(200, 400, "Test GPU");
    CpuMetalDisplay* display = GetCpuMetalDisplay();
    ASSERT_NE(display, nullptr);
    ASSERT_NE(DirevGetMetalDevice(), nullptr);
    EXPECT_EQ(DirevGetMetalDevice()->Name(), "Test GPU");
    EXPECT_NE(DirevGetMetalBundle()->ClassNamed("MTLTextureDescriptor"), nullptr);
    EXPECT_EQ(DirevGetMainDisplayCommandQueue(), display->GetQueue());
    uint32_t width = 0, height = 0;
    DirevGetScreenSize(&width, &height);
    EXPECT_EQ(width, 200u);
    EXPECT_EQ(height, 400u);

    DirevInitMainDisplayRendering();
    EXPECT_EQ(display->InitCount(), 1);
    EXPECT_EQ(display->ColorTexture(), nullptr);
    StartFrameRenderingAllDisplays();
    mtl::Texture* first = display->ColorTexture();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetPixelFormat(), mtl::kPixelFormatBGRA8Unorm);
    EXPECT_EQ(first->Width(), 200u);
    EXPECT_EQ(first->Height(), 400u);
    ASSERT_NE(display->DepthTexture(), nullptr);
    EXPECT_EQ(display->DepthTexture()->GetPixelFormat(), mtl::kPixelFormatDepth32Float);
    // The next frame draws into the next drawable; the depth buffer stays.
    mtl::Texture* depth = display->DepthTexture();
    StartFrameRenderingAllDisplays();
    EXPECT_NE(display->ColorTexture(), first);
    EXPECT_EQ(display->DepthTexture(), depth);
    EXPECT_EQ(display->FrameStartCount(), 2);

    display->Resize(64, 32);
    DirevGetScreenSize(&width, &height);
    EXPECT_EQ(width, 64u);
    StartFrameRenderingAllDisplays();
    EXPECT_EQ(display->ColorTexture()->Width(), 64u);
    EXPECT_EQ(display->DepthTexture()->Height(), 32u);

    DirevPresentCallback(nullptr);
    EXPECT_EQ(display->PresentCount(), 1);
    EXPECT_EQ(DirevGetMainDisplayColorBuffer(), nullptr);

    UninstallCpuMetalShellServices();
    EXPECT_EQ(DirevGetMetalDevice(), nullptr);
}

} // namespace
