#include "Runtime/Graphics/GLTextureSettings.h"

#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

TEST(GLTextureSettings, ValidatesAndLimitsAnisotropy) {
    GLTextureSettings settings;
    settings.filterMode = 5;
    settings.wrapMode = -3;
    settings.Validate();
    EXPECT_EQ(settings.filterMode, 2);
    EXPECT_EQ(settings.wrapMode, 0);

    gUserMinAniso = 2;
    gUserMaxAniso = 16;
    struct Case {
        int32_t filter, aniso, expected;
    };
    for (Case c : {Case{0, 9, 1}, Case{1, 0, 1}, Case{1, 20, 16}, Case{2, 1, 2}, Case{2, 8, 8}}) {
        settings.filterMode = c.filter;
        settings.aniso = c.aniso;
        EXPECT_EQ(settings.GetEffectiveAniso(), c.expected) << c.filter << " " << c.aniso;
    }
    gUserMinAniso = 1;
    settings.Reset();
    EXPECT_EQ(settings.filterMode, 1);
    EXPECT_EQ(settings.aniso, 1);
}

TEST(GLTextureSettings, ClampsNonPowerOfTwo2DTexturesOnLimitedDevices) {
    TestSupport::RecordingGfxDevice device;
    GLTextureSettings settings;
    settings.mipBias = -0.5f;
    GetGraphicsCaps().npot = 1;
    settings.ApplyToDevice(7, 2, true, false, 3, true);
    settings.ApplyToDevice(7, 3, true, false, 3, true); // not 2D
    GetGraphicsCaps().npot = 2;
    settings.ApplyToDevice(7, 2, true, false, 3, true);
    ASSERT_EQ(device.textureParams.size(), 3u);
    EXPECT_EQ(device.textureParams[0].wrapMode, 1);
    EXPECT_EQ(device.textureParams[1].wrapMode, 0);
    EXPECT_EQ(device.textureParams[2].wrapMode, 0);
    EXPECT_EQ(settings.wrapMode, 0);
    EXPECT_EQ(device.textureParams[0].mipBias, -0.5f);
    EXPECT_EQ(device.textureParams[0].depthCompareMode, 3);
}
