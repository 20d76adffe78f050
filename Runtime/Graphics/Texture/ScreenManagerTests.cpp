#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Records what the base asks of the platform.
class RecordingScreen : public ScreenManager {
public:
    int32_t GetWidth() const override { return 1136; }
    int32_t GetHeight() const override { return 640; }
    ScreenResolution GetCurrentResolution() const override { return {1136, 640, 30}; }
    int32_t SetResolutionImmediate(int32_t width, int32_t height, bool fullscreen, int32_t rate) override {
        calls.push_back("resolution " + std::to_string(width) + "x" + std::to_string(height) + " " +
                        (fullscreen ? "full" : "window") + " " + std::to_string(rate));
        return 0;
    }
    void ApplyPlatformFlagA(bool value) override { calls.push_back(value ? "A on" : "A off"); }
    void ApplyPlatformFlagB(bool value) override { calls.push_back(value ? "B on" : "B off"); }
    std::vector<std::string> calls;
};

int gRotations = 0;

class ScreenManagerTest : public TestSupport::TextureFixture {
protected:
    void SetUp() override {
        TextureFixture::SetUp();
        gRotations = 0;
        SetScreenShellHooks({[] { ++gRotations; }});
    }
    void TearDown() override {
        SetScreenShellHooks({});
        SetScreenManagerFactory(nullptr);
        DestroyScreenManager();
        TextureFixture::TearDown();
    }
    RecordingScreen screen;
};

} // namespace

TEST_F(ScreenManagerTest, RequestedResolutionsApplyOnceWithTheCurrentValuesFilledIn) {
    screen.SetRequestedResolution(-1, -1, -1, -1);
    EXPECT_FALSE(screen.ApplyRequestedResolution());
    EXPECT_TRUE(screen.calls.empty());

    screen.SetRequestedFullscreen(1);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, std::vector<std::string>{"resolution 1136x640 full 30"});
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1);
    EXPECT_FALSE(screen.ApplyRequestedResolution());

    screen.calls.clear();
    screen.SetRequestedResolution(800, -1, 0, -1);
    screen.RequestCurrentResolution();
    EXPECT_EQ(screen.GetRequestedWidth(), 800);
    EXPECT_EQ(screen.GetRequestedHeight(), 640);
    EXPECT_EQ(screen.GetRequestedRefreshRate(), 30);
    EXPECT_TRUE(screen.ApplyRequestedResolution());
    EXPECT_EQ(screen.calls, std::vector<std::string>{"resolution 800x640 window 30"});
}

TEST_F(ScreenManagerTest, OrientationMaskAndDefaults) {
    for (int32_t bit : {1, 2, 4, 8}) {
        screen.SetAutorotationEnabled(bit, true);
    }
    gRotations = 0;
    screen.SetAutorotationEnabled(4, false);
    EXPECT_EQ(screen.GetAutorotationMask(), 11);
    EXPECT_EQ(gRotations, 1);
    struct Case {
        int32_t setting, requested;
    };
    for (Case c : {Case{0, 1}, Case{1, 2}, Case{2, 4}, Case{3, 3}}) {
        screen.InitOrientationFromPlayerSettings(c.setting);
        EXPECT_EQ(screen.GetRequestedOrientation(), c.requested) << c.setting;
    }
    screen.InitOrientationFromPlayerSettings(7);
    EXPECT_EQ(screen.GetRequestedOrientation(), 3);
}

TEST_F(ScreenManagerTest, PointerAndFlagBReachThePlatform) {
    screen.SetPointerInsideScreen(true);
    EXPECT_TRUE(screen.IsPointerInsideScreen());
    screen.SetRequestedFlagB(true);
    screen.SetRequestedFlagB(false);
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"A on", "B off"}));
    EXPECT_FALSE(screen.GetRequestedFlagB());
}

TEST_F(ScreenManagerTest, TheInstanceComesFromTheFactoryAndTheHooksFollowIt) {
    DestroyScreenManager(); // nothing stored: nothing happens
    EXPECT_EQ(GetScreenManagerOrNull(), nullptr);
    EXPECT_EQ(GetScreenWidth(), 1280);
    GetScreenManagerHooks().create();
    ASSERT_NE(GetScreenManagerOrNull(), nullptr);
    EXPECT_EQ(GetScreenManager().GetWidth(), 1280);
    EXPECT_FLOAT_EQ(GetScreenRefreshRate(), 60.0f);
    DestroyScreenManager();
    EXPECT_EQ(GetScreenManagerOrNull(), nullptr);
    DestroyScreenManager();

    static RecordingScreen* made = nullptr;
    SetScreenManagerFactory([]() -> ScreenManager* { return made = new RecordingScreen(); });
    CreateScreenManager();
    EXPECT_EQ(GetScreenManagerOrNull(), made);
    EXPECT_EQ(GetScreenWidth(), 1136);
    GetScreenManager().SetRequestedResolution(640, 480, -1, -1);
    EXPECT_TRUE(GetScreenManagerHooks().applyPendingResolution());
    EXPECT_EQ(made->calls, std::vector<std::string>{"resolution 640x480 window 30"});
    GetScreenManagerHooks().releaseCursor();
    EXPECT_FALSE(made->GetRequestedFlagB());
}

TEST_F(ScreenManagerTest, LowerResBlitTextureIsMadeOnceAndHidden) {
    LowerResBlitTexture* texture = screen.GetLowerResBlitTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(screen.GetLowerResBlitTexture(), texture);
    EXPECT_EQ(texture->GetHideFlags(), 61u);
    EXPECT_LT(texture->GetInstanceID(), 0);
    EXPECT_EQ(FindObjectByInstanceID(texture->GetInstanceID()), texture);
    texture->SetSize(320, 180);
    EXPECT_EQ(texture->GetDataWidth(), 320);
    EXPECT_EQ(texture->GetDimension(), 2);
    const uint32_t id = texture->GetTextureID();
    DestroySingleObject(texture);
    EXPECT_TRUE(device.deletedTextures.empty());
    EXPECT_NE(id, 0u);
}
