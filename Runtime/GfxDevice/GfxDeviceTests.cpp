#include "Runtime/GfxDevice/GfxDevice.h"

#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

TEST(GfxDevice, AskingWithoutADeviceAssertsAndGivesOneThatIgnoresEveryCall) {
    ASSERT_FALSE(IsGfxDeviceCreated());
    TestSupport::AssertCapture capture;
    GfxDevice& stand = GetGfxDevice();
    stand.SetTextureParams(1, 2, 1, 0, 1, 0.0f, false, false, 0);
    stand.BeginNativeAccess();
    stand.EndNativeAccess();
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(capture.Count(), kAssertsEnabled ? 1u : 0u);

    TestSupport::RecordingGfxDevice device;
    EXPECT_EQ(&GetGfxDevice(), &device);
    EXPECT_TRUE(device.textureParams.empty());
    EXPECT_EQ(capture.Count(), kAssertsEnabled ? 1u : 0u);
}
