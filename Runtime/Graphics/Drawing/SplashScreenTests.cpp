#include "Runtime/Graphics/Drawing/SplashScreen.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/SceneManager/BuiltinResources.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/PersistenceFixture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <vector>

using TestSupport::ObjectHandle;

namespace {

struct GUIDraw {
    float x, y, width, height;
    Texture* texture;
    ColorRGBA32 tint;
};
std::vector<GUIDraw> gDraws;

class SizedScreen : public ScreenManager {
public:
    int32_t GetWidth() const override { return sWidth; }
    int32_t GetHeight() const override { return sHeight; }
    static inline int32_t sWidth = 1136, sHeight = 640;
};

// Records the native clears.
struct ClearRecorder : TestSupport::RecordingGfxDevice {
    void Clear(uint32_t flags, const float color[4], float, int32_t) override {
        clears.push_back({float(flags), color[0], color[1], color[2], color[3]});
    }
    std::vector<std::vector<float>> clears;
};

class SplashTest : public TestSupport::PersistenceTest {
protected:
    void SetUp() override {
        PersistenceTest::SetUp();
        gDraws.clear();
        SetGUIDrawingHooks({[](float x, float y, float w, float h, Texture* t, ColorRGBA32 tint) {
                                gDraws.push_back({x, y, w, h, t, tint});
                            },
                            nullptr});
        SetScreenManagerFactory([]() -> ScreenManager* { return new SizedScreen(); });
        CreateScreenManager();
        GetBuiltinResources().FillTable();
        logo = Builtin("DirevSplash-cube.png", 64, 64);
        text = Builtin("DirevSplash-text.png", 128, 32);
        watermark = Builtin("DirevWaterMark-dev.png", 40, 20);
    }
    void TearDown() override {
        for (Object* object : objects) {
            DestroySingleObject(object);
        }
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        SetGUIDrawingHooks({});
        ResetBuiltinResourcesForTests();
        PersistenceTest::TearDown();
    }
    // A texture standing in for the built-in resource file's object.
    Texture2D* Builtin(const char* name, int32_t width, int32_t height) {
        const int32_t id = GetBuiltinResources().GetResourceInstanceID(kTexture2DClassID, name);
        auto* texture =
            static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, id, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(width, height, kTexFormatRGBA32, 0);
        objects.push_back(texture);
        return texture;
    }
    ClearRecorder device;
    TestSupport::LogCapture log;
    std::vector<Object*> objects;
    Texture2D* logo = nullptr;
    Texture2D* text = nullptr;
    Texture2D* watermark = nullptr;
};

} // namespace

TEST_F(SplashTest, LogoSizeFollowsTheScreen) {
    struct Case {
        int32_t width, height, logo;
    };
    for (Case c : {Case{1136, 640, 256}, Case{2048, 1536, 512}}) {
        SizedScreen::sWidth = c.width;
        SizedScreen::sHeight = c.height;
        gDraws.clear();
        DrawSplashScreen(1.0f);
        ASSERT_EQ(gDraws.size(), 2u) << c.width;
        const int32_t u = c.logo;
        EXPECT_EQ(gDraws[0].texture, logo);
        EXPECT_EQ(gDraws[0].width, float(u)) << c.width;
        EXPECT_EQ(gDraws[0].height, float(-u)) << c.width;
        EXPECT_EQ(gDraws[0].x, float(c.width / 2 - u / 2));
        EXPECT_EQ(gDraws[0].y, float(u / 9 + c.height / 2 + u / 2));
        const int32_t g = int32_t(float(u) * 1.2f);
        const int32_t j = int32_t(float(g) * 0.213f);
        EXPECT_EQ(gDraws[1].texture, text);
        EXPECT_EQ(gDraws[1].width, float(g));
        EXPECT_EQ(gDraws[1].height, float(-j));
        EXPECT_EQ(gDraws[1].y, float(u / -3 + c.height / 2 + j / 2));
        EXPECT_EQ(gDraws[0].tint, (ColorRGBA32{128, 128, 128, 255}));
        EXPECT_EQ(gDraws[1].tint, (ColorRGBA32{255, 255, 255, 255}));
    }
    SizedScreen::sWidth = 1136;
    SizedScreen::sHeight = 640;
    // The splash frame began and ended here.
    EXPECT_NE(std::find(device.calls.begin(), device.calls.end(), "beginFrame"), device.calls.end());
    EXPECT_NE(std::find(device.calls.begin(), device.calls.end(), "endFrame"), device.calls.end());
}

TEST_F(SplashTest, FadeAndEnd) {
    EXPECT_FLOAT_EQ(SplashAlpha(3.8f), 1.0f);
    EXPECT_NEAR(SplashAlpha(4.15f), 0.5f, 1e-5f);
    EXPECT_FLOAT_EQ(SplashAlpha(4.5f), 0.0f);
    DrawSplashScreen(4.15f);
    ASSERT_EQ(gDraws.size(), 2u);
    EXPECT_NEAR(gDraws[1].tint.a, 128, 1);
}

TEST_F(SplashTest, AMissingWordMarkSuppressesTheLogoToo) {
    std::erase(objects, text);
    DestroySingleObject(text);
    DrawSplashScreen(1.0f);
    EXPECT_TRUE(gDraws.empty());
    EXPECT_TRUE(device.calls.empty());
}

TEST_F(SplashTest, WatermarkOnlyWhenTheSplashIsOff) {
    EXPECT_EQ(DrawWatermark(watermark, 3), 20);
    ASSERT_EQ(gDraws.size(), 1u);
    EXPECT_EQ(gDraws[0].x, float(1136 - 40 - 1));
    EXPECT_EQ(gDraws[0].y, 3.0f);
    EXPECT_EQ(gDraws[0].tint, (ColorRGBA32{128, 128, 128, 128}));
    EXPECT_EQ(DrawWatermark(watermark, -2), 20);
    EXPECT_EQ(gDraws[1].y, float(640 - 2 + 1 - 20));
    EXPECT_EQ(DrawWatermark(nullptr, 3), 0);

    gDraws.clear();
    auto settings = TestSupport::MakeManagerInSlot<PlayerSettings>(kPlayerSettings);
    auto build = TestSupport::MakeManagerInSlot<BuildSettings>(kBuildSettings);
    settings->m_ShowDirevSplashScreen = false;
    build->isDebugBuild = true;
    DrawSplashAndWatermarks();
    ASSERT_EQ(gDraws.size(), 1u);
    EXPECT_EQ(gDraws[0].texture, watermark);
    build->isDebugBuild = false;
    gDraws.clear();
    DrawSplashAndWatermarks();
    EXPECT_TRUE(gDraws.empty());
}

TEST_F(SplashTest, ASplashFrameClearsToTheSplashColour) {
    device.SetViewport({0, 0, device.GetCurrentTargetWidth(), device.GetCurrentTargetHeight()});
    DrawSplashScreen(0.5f);
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0], (std::vector<float>{7, 0.13333334f, 0.17254902f, 0.21568628f, 1.0f}));
}
