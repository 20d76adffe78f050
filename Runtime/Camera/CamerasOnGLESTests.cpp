// The frame's camera loop end to end on the OpenGL ES device (Mesa's software rasteriser): cameras run
// through the player's frame rendering clear their viewports of the 64 x 64 back buffer.
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/SizedScreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class CamerasOnGLES : public testing::Test {
protected:
    TestSupport::JobSystemScope jobs;
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        ASSERT_TRUE(device.IsCreated());
        TestSupport::InstallSizedScreen(64, 64);
        device->BeginFrame();
        const float black[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        device->Clear(kGfxClearColor | kGfxClearDepth, black, 1.0f, 0);
    }
    void TearDown() override {
        device->EndFrame();
        for (Transform* transform : objects) {
            TestSupport::DestroyGameObjectTree(*transform);
        }
        GetCameraRegistry().SetCurrentCamera(nullptr);
        TestSupport::RemoveSizedScreen();
    }
    Camera& MakeCamera(float depth) {
        Transform& transform = TestSupport::MakeGameObject("Camera");
        objects.push_back(&transform);
        auto* camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
        camera->SetDepth(depth);
        return *camera;
    }
    std::vector<uint8_t> Pixel(int32_t x, int32_t y) const {
        std::vector<uint8_t> pixel(4);
        device->CaptureScreenshot(x, y, 1, 1, pixel.data());
        return pixel;
    }

    // The clear shader's quad is not loaded here; the device's own clear, which honours the scissor
    // rectangle the camera sets, stands for it.
    TestSupport::GLCapsOverride nativeClears{[](GraphicsCaps& caps) { caps.clearIsLimitedToViewport = true; }};
    TestSupport::GLESDevice device;
    std::vector<Transform*> objects;
};

TEST_F(CamerasOnGLES, ASolidColourCameraClearsItsHalfAndADepthOnlyCameraKeepsIt) {
    Camera& camera = MakeCamera(0);
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(SavedColor(1.0f, 0.5f, 0.0f, 1.0f));
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    RenderFrame();
    const std::vector<uint8_t> orange = {255, 128, 0, 255};
    const std::vector<uint8_t> black = {0, 0, 0, 255};
    for (int32_t y : {0, 31, 63}) {
        EXPECT_EQ(Pixel(32, y), orange) << y;
        EXPECT_EQ(Pixel(63, y), orange) << y;
        EXPECT_EQ(Pixel(0, y), black) << y;
        EXPECT_EQ(Pixel(31, y), black) << y;
    }

    Camera& depthOnly = MakeCamera(1);
    depthOnly.SetClearFlags(Camera::kDepthOnly);
    depthOnly.SetBackgroundColor(SavedColor(0.0f, 0.0f, 1.0f, 1.0f));
    RenderFrame();
    EXPECT_EQ(Pixel(40, 10), orange);
    EXPECT_EQ(Pixel(10, 10), black);
    EXPECT_EQ(GetCameraRegistry().GetCurrentCamera(), &depthOnly);
}

} // namespace
