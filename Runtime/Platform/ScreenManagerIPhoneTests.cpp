#include "Runtime/Platform/ScreenManagerIPhone.h"

#include "Platform/Shell/ShellViewController.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

namespace {

class ScreenManagerIPhoneTest : public testing::Test {
protected:
    void SetUp() override { ResetShellScreenState(); }
    void TearDown() override {
        ResetShellScreenState();
        ResetDeviceInterfaceState();
    }
    ScreenManagerIPhone screen;
};

TEST_F(ScreenManagerIPhoneTest, SurfaceReportTurnsTheContentToTheSurfaceAspect) {
    struct Case {
        int32_t width, height, orientation, expected;
    } cases[] = {
        {1136, 640, 1, 3}, {1136, 640, 2, 4}, {640, 1136, 4, 1}, {640, 1136, 3, 2},
        {640, 1136, 1, 1}, {1136, 640, 3, 3}, {1136, 640, 0, 0},
    };
    for (const Case& c : cases) {
        ResetShellScreenState();
        EXPECT_EQ(ReportShellSurfaceSize(c.width, c.height, c.orientation), c.expected)
            << c.width << "x" << c.height << " " << c.orientation;
        EXPECT_EQ(screen.GetScreenOrientation(), c.expected);
        // An unknown orientation leaves the screen size alone.
        EXPECT_EQ(screen.GetWidth(), c.orientation == 0 ? 0 : c.width);
    }
}

TEST_F(ScreenManagerIPhoneTest, RequestedSizeFollowsThePortraitContentAndOtherwiseTheSurfaceSizeServes) {
    ReportShellSurfaceSize(640, 1136, 1);
    EXPECT_EQ(screen.GetWidth(), 640);
    EXPECT_EQ(screen.GetHeight(), 1136);

    screen.SetRequestedResolution(1280, 720, 1, 60);
    EXPECT_EQ(GetShellScreenState().requestedWidth, 720);
    EXPECT_EQ(GetShellScreenState().requestedHeight, 1280);
    ReportShellSurfaceSize(640, 1136, 1);
    EXPECT_EQ(screen.GetWidth(), 720);
    EXPECT_EQ(screen.GetHeight(), 1280);
    const ScreenResolution current = screen.GetCurrentResolution();
    EXPECT_EQ(current.width, 720);
    EXPECT_EQ(current.refreshRate, 60);
    // The base keeps the request for its next application.
    EXPECT_EQ(screen.GetRequestedWidth(), 1280);
}

TEST_F(ScreenManagerIPhoneTest, OrientationRequestsAlignTheRequestedSizeAndAutoRotationFollowsTheContent) {
    ReportShellSurfaceSize(1136, 640, 3);
    screen.SetRequestedResolution(1280, 720, 1, 60);
    screen.RequestOrientation(1);
    EXPECT_EQ(screen.GetRequestedOrientation(), 1);
    EXPECT_EQ(RequestedShellOrientation(), 1);
    EXPECT_EQ(GetShellScreenState().requestedWidth, 720);
    screen.RequestOrientation(5);
    EXPECT_EQ(RequestedShellOrientation(), 3);
    EXPECT_EQ(GetShellScreenState().requestedWidth, 1280);
    // While auto-rotating the report keeps the request at 5.
    ReportShellSurfaceSize(640, 1136, 1);
    EXPECT_EQ(GetShellScreenState().requestedOrientation, 5);
    EXPECT_EQ(RequestedShellOrientation(), 1);
}

TEST_F(ScreenManagerIPhoneTest, SetScreenOrientationIsRefused) {
    ReportShellSurfaceSize(1136, 640, 3);
    testing::internal::CaptureStdout();
    screen.SetScreenOrientation(1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    EXPECT_EQ(screen.GetScreenOrientation(), 3);
}

TEST_F(ScreenManagerIPhoneTest, SleepTimeoutMinusOneTurnsTheScreenSaverOff) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0);
    SDL_EnableScreenSaver();
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    screen.SetSleepTimeout(-1);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_FALSE);
    EXPECT_EQ(screen.GetSleepTimeout(), -1);
    screen.SetSleepTimeout(30);
    EXPECT_EQ(SDL_IsScreenSaverEnabled(), SDL_TRUE);
    EXPECT_EQ(screen.GetSleepTimeout(), 15);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST_F(ScreenManagerIPhoneTest, DotsPerInchComeFromTheShell) {
    EXPECT_EQ(screen.GetDPI(), 0.0f);
    SetScreenManagerIPhoneHooks({[] { return 326.0f; }});
    EXPECT_EQ(screen.GetDPI(), 326.0f);
    SetScreenManagerIPhoneHooks({});
}

} // namespace
