// The splash screen's picture names by idiom, size, scale, system and orientation, its orientations and
// turn, and the activity indicator from the shell's UI creation to the game view's hand-over.
#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Classes/UI/ActivityIndicator.h"
#include "Classes/UI/SplashScreen.h"
#include "Platform/Shell/InfoDictionary.h"
#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/SystemVersion.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Tests/Support/ImageFiles.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

constexpr char kPortraitAndLandscape[] =
    R"({"UISupportedInterfaceOrientations": ["UIInterfaceOrientationPortrait", "UIInterfaceOrientationLandscapeRight"]})";

// A contents folder for the pictures, the device's facts as each test sets them.
class SplashScreenTest : public testing::Test {
protected:
    void SetUp() override {
        SetPlatformFolders({contents.Path().string(), "", "", ""});
        saved = GetMainScreen();
        ResetSplashScreenCaches();
        window = std::make_unique<ShellWindow>(GetMainScreen().bounds);
    }
    void TearDown() override {
        DirevHideActivityIndicator();
        DirevRemoveSplashScreen();
        window.reset();
        GetMainScreen() = saved;
        SetUserInterfaceIdiom(0);
        SetInfoDictionaryText(nullptr);
        SetSystemVersion(nullptr);
        SetSystemVersionFlags();
        ResetSplashScreenCaches();
        ResetPlatformFolders();
    }
    void Device(int32_t idiom, float width, float height, float scale, const char* system) {
        SetUserInterfaceIdiom(idiom);
        GetMainScreen().bounds = {0, 0, width, height};
        GetMainScreen().scale = scale;
        SetSystemVersion(system);
        SetSystemVersionFlags();
        window = std::make_unique<ShellWindow>(GetMainScreen().bounds);
    }
    void Picture(const std::string& name) {
        TestSupport::PngPicture picture;
        picture.width = 2;
        picture.height = 3;
        picture.rows.assign(2 * 3 * 3, 0x80);
        const std::vector<uint8_t> bytes = TestSupport::WritePng(picture);
        contents.WriteFile(name + ".png", std::string(bytes.begin(), bytes.end()));
    }
    // The path of the picture the splash shows, or "" for none.
    std::string Shown() {
        ShellImageView* view = SplashScreen::Instance() != nullptr ? SplashScreen::Instance()->ImageView() : nullptr;
        return view != nullptr && view->Image() != nullptr ? view->Image()->path : std::string();
    }

    TestSupport::TempFolder contents{"vesprin-splash"};
    ShellScreen saved;
    std::unique_ptr<ShellWindow> window;
};

TEST_F(SplashScreenTest, ThePictureNameFollowsTheDevice) {
    struct Case {
        int32_t idiom;
        float width, height, scale;
        const char* system;
        const char* info;
        const char* name;
    } cases[] = {
        {0, 375, 667, 3, "8.0", "{}", "LaunchImage-800-667h@2x"},
        {0, 320, 568, 2, "7.0", "{}", "LaunchImage-700-568h@2x"},
        {0, 414, 736, 3, "9.1", kPortraitAndLandscape, "LaunchImage-800-Portrait-736h@3x"},
        {0, 320, 480, 1, "6.1", "{}", "LaunchImage"},
        {1, 768, 1024, 2, "9.1", kPortraitAndLandscape, "LaunchImage-700-Portrait@2x~ipad"},
        {1, 768, 1024, 1, "6.1", R"({"UISupportedInterfaceOrientations": []})", "LaunchImage-Landscape~ipad"},
    };
    for (const Case& c : cases) {
        Device(c.idiom, c.width, c.height, c.scale, c.system);
        SetInfoDictionaryText(c.info);
        Picture(c.name);
        DirevCreateSplashScreen(window.get());
        EXPECT_EQ(SplashScreen::Instance()->LastResourceName(), c.name);
        EXPECT_EQ(Shown(), (contents / (std::string(c.name) + ".png")).string());
        DirevRemoveSplashScreen();
    }

    // A tablet turned to landscape with landscape allowed looks for the landscape picture.
    Device(1, 768, 1024, 2, "9.1");
    SetInfoDictionaryText(kPortraitAndLandscape);
    Picture("LaunchImage-700-Landscape@2x~ipad");
    DirevCreateSplashScreen(window.get());
    SplashScreen::Instance()->UpdateOrientation(3);
    EXPECT_EQ(Shown(), (contents / "LaunchImage-700-Landscape@2x~ipad.png").string());
    EXPECT_EQ(SplashScreen::Instance()->ImageView()->Image()->scale, 2.0f);
    EXPECT_EQ(SplashScreen::Instance()->autoresizingMask, 18);
}

TEST_F(SplashScreenTest, AnImageSetPictureComesFirstAndNoPictureLeavesTheViewEmpty) {
    Device(0, 375, 667, 2, "9.1");
    SetInfoDictionaryText("{}");
    Picture("LaunchImage~667h");
    DirevCreateSplashScreen(window.get());
    EXPECT_EQ(Shown(), (contents / "LaunchImage~667h.png").string());
    EXPECT_EQ(SplashScreen::Instance()->LastResourceName(), "");
    DirevRemoveSplashScreen();

    Device(0, 375, 667, 2, "6.1"); // before 7 the image set is not asked
    DirevCreateSplashScreen(window.get());
    EXPECT_EQ(SplashScreen::Instance()->LastResourceName(), "LaunchImage-800-667h@2x");
    EXPECT_EQ(Shown(), "");
    ASSERT_NE(SplashScreen::Instance()->ImageView(), nullptr);
    EXPECT_EQ(SplashScreen::Instance()->Superview(), window.get());
    EXPECT_EQ(window->RootViewController(), SplashScreenController::Instance());

    DirevRemoveSplashScreen();
    EXPECT_TRUE(window->Subviews().empty());
    EXPECT_EQ(window->RootViewController(), nullptr);
}

TEST_F(SplashScreenTest, ANonOrientablePhoneKeepsOneOrientation) {
    Device(0, 375, 667, 2, "9.1");
    // Only landscape with the phone's launch storyboard: turned to landscape right.
    SetInfoDictionaryText(R"({"UILaunchStoryboardName": "LaunchScreen-iPhone", "UISupportedInterfaceOrientations":
        ["UIInterfaceOrientationLandscapeLeft", "UIInterfaceOrientationLandscapeRight"]})");
    DirevCreateSplashScreen(window.get());
    EXPECT_TRUE(usesLaunchStoryboard);
    EXPECT_TRUE(splashForcedLandscape);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 8);
    const SplashScreen& splash = *SplashScreen::Instance();
    const ShellTransform turn = ShellRotationTransform(ShellOrientationAngle(3));
    EXPECT_NEAR(splash.transform.a, turn.a, 1e-9);
    EXPECT_NEAR(splash.transform.b, turn.b, 1e-9);
    EXPECT_NEAR(splash.transform.c, turn.c, 1e-9);
    EXPECT_NEAR(splash.Bounds().width, 667, 1e-3);
    EXPECT_NEAR(splash.Bounds().height, 375, 1e-3);
    DirevRemoveSplashScreen();

    // Portrait and landscape allowed: portrait only, not turned.
    ResetSplashScreenCaches();
    SetInfoDictionaryText(kPortraitAndLandscape);
    DirevCreateSplashScreen(window.get());
    EXPECT_FALSE(splashForcedLandscape);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 2);
    EXPECT_NEAR(SplashScreen::Instance()->transform.a, 1, 1e-9);
    EXPECT_NEAR(SplashScreen::Instance()->Bounds().width, 375, 1e-3);
    DirevRemoveSplashScreen();

    // The tablet's storyboard name on a phone is not the phone's launch storyboard.
    ResetSplashScreenCaches();
    SetInfoDictionaryText(R"({"UILaunchStoryboardName": "LaunchScreen-iPad",
        "UISupportedInterfaceOrientations": ["UIInterfaceOrientationLandscapeLeft"]})");
    DirevCreateSplashScreen(window.get());
    EXPECT_FALSE(usesLaunchStoryboard);
    EXPECT_EQ(SplashScreenController::Instance()->SupportedInterfaceOrientations(), 16);
}

TEST_F(SplashScreenTest, AnOrientableSplashChangesItsPictureWhenTheInterfaceTurns) {
    Device(1, 768, 1024, 1, "9.1");
    SetInfoDictionaryText(kPortraitAndLandscape);
    Picture("LaunchImage-700-Portrait~ipad");
    Picture("LaunchImage-700-Landscape~ipad");
    DirevCreateSplashScreen(window.get());
    SplashScreenController& controller = *SplashScreenController::Instance();
    controller.SetInterfaceOrientation(1);
    ShellTransitionCoordinator coordinator;
    coordinator.targetTransform = ShellRotationTransform(-M_PI / 2);
    controller.ViewWillTransitionToSize(1024, 768, &coordinator);
    coordinator.Complete();
    EXPECT_EQ(Shown(), (contents / "LaunchImage-700-Landscape~ipad.png").string());
}

// The shell's UI creation and hand-over with a 320 x 480 game view.
class SplashUITest : public SplashScreenTest {
protected:
    void SetUp() override {
        SplashScreenTest::SetUp();
        TestSupport::EnsureObjectModel();
        SetPlatformAssertionHandler([](const char*) {});
        ResetShellScreenState();
        SetScreenManagerFactory(&CreateScreenManagerIPhone);
        CreateScreenManager();
        GetScreenManager().RequestOrientation(1);
        app = CreateAppDelegate("DirevAppController");
        SetAppController(app.get());
        app->MakeWindow();
        app->SetDirevView(std::make_unique<DirevView>(ShellRect{0, 0, 320, 480}, 1.0f));
    }
    void TearDown() override {
        SetAppController(nullptr);
        app.reset();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetShellScreenState();
        SetPlatformAssertionHandler(nullptr);
        SplashScreenTest::TearDown();
    }
    std::unique_ptr<DirevAppController> app;
};

TEST_F(SplashUITest, TheIndicatorSpinsCentredOnTheSplashUntilTheGameViewIsShown) {
    Device(0, 320, 480, 1, "9.1");
    SetInfoDictionaryText(R"({"Direv_LoadingActivityIndicatorStyle": 0})");
    app->CreateUI();
    SplashScreen* splash = SplashScreen::Instance();
    ASSERT_NE(splash, nullptr);
    EXPECT_EQ(splash->Superview(), app->Window());
    ActivityIndicator* indicator = ActivityIndicator::Instance();
    ASSERT_NE(indicator, nullptr);
    EXPECT_EQ(indicator->Style(), 0);
    EXPECT_TRUE(indicator->IsAnimating());
    EXPECT_EQ(indicator->Superview(), splash);
    const ShellRect frame = indicator->Frame();
    EXPECT_EQ(frame.x + frame.width / 2, 160);
    EXPECT_EQ(frame.y + frame.height / 2, 240);

    app->ShowGameViews();
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    EXPECT_EQ(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(app->Window()->RootViewController(), app->RootViewController());
    ASSERT_FALSE(app->Window()->Subviews().empty());
    EXPECT_EQ(app->Window()->Subviews().back(), app->RootView());
}

TEST_F(SplashUITest, WithoutAStyleNoIndicatorIsMade) {
    SetInfoDictionaryText("{}");
    app->CreateUI();
    EXPECT_NE(SplashScreen::Instance(), nullptr);
    EXPECT_EQ(ActivityIndicator::Instance(), nullptr);
    DirevShowActivityIndicator(SplashScreen::Instance(), 1);
    ASSERT_NE(ActivityIndicator::Instance(), nullptr);
    ActivityIndicator* first = ActivityIndicator::Instance();
    DirevShowActivityIndicator(SplashScreen::Instance(), 2);
    EXPECT_EQ(ActivityIndicator::Instance(), first) << "one at a time";
}

} // namespace
