// The advertisement banner's layout codes and its hiding, both advertisements' events, pauses and
// reloads, headless on our advertising framework.
#include "Classes/AppDelegateListener.h"
#include "Classes/DirevADBanner.h"
#include "Classes/DirevEntryPoints.h"
#include "Classes/DirevPlatformServices.h"
#include "Classes/PendingPlatformEvents.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellViewController.h"
#include "Runtime/ScriptingApi/Bindings/PlatformServiceBindings.h"
#include "Tests/Support/PlayerPauseScope.h"
#include "Tests/Support/StdoutCapture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

namespace {

class AdvertisementTest : public testing::Test {
protected:
    void SetUp() override { ClearPendingPlatformEvents(); }
    void TearDown() override {
        GetMainRunLoop().Reset();
        ClearPendingPlatformEvents();
    }
    static bool Pending(PlatformScriptEvent event) { return IsPlatformScriptEventPending(event); }
    static void Post(const char* name) { GetDefaultNotificationCenter().Post(name); }

    TestSupport::PlayerPauseScope pause;
    ShellView parent{ShellRect{0, 0, 480, 320}};
};

TEST_F(AdvertisementTest, LayoutCodesPlaceTheCentreByTypeAndAHiddenBannerSitsBelowItsParent) {
    struct Case {
        int32_t type, layout;
        bool showing;
        float x, y;
    } const cases[] = {
        // Medium rectangle 300 x 250, banner 320 x 50, in a 480 x 320 parent.
        {kADAdTypeMediumRectangle, 9, true, 240, 320 - 125}, // bottom, centred
        {kADAdTypeBanner, 9, true, 240, 320 - 25},           // bottom, always centred
        {kADAdTypeBanner, 10, true, 240, 25},                // only bit 0 counts: top
        {kADAdTypeMediumRectangle, 10, true, 240, 160},      // centred both ways
        {kADAdTypeMediumRectangle, 0, true, 150, 125},       // top left
        {kADAdTypeMediumRectangle, 5, true, 330, 195},       // bottom right
        {kADAdTypeMediumRectangle, 15, true, 100, 60},       // the user's centre both ways
        {kADAdTypeMediumRectangle, -1, true, 100, 60},       // fully manual
        {kADAdTypeBanner, -1, true, 240, 60},                // manual banners stay centred
        {kADAdTypeBanner, 9, false, 240, 320 + 50},
        {kADAdTypeMediumRectangle, 10, false, 240, 320 + 250},
        {kADAdTypeMediumRectangle, -1, false, 100, 320 + 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " layout " << c.layout << " showing " << c.showing);
        DirevADBanner banner(&parent, c.layout, c.type);
        banner.positionForUserLayout(100, 60);
        banner.showBanner(c.showing);
        EXPECT_FLOAT_EQ(banner.view()->centerX(), c.x);
        EXPECT_FLOAT_EQ(banner.view()->centerY(), c.y);
        const ShellSize size = banner.view()->sizeThatFits({});
        EXPECT_FLOAT_EQ(banner.view()->Frame().width, size.width);
        EXPECT_EQ(banner.view()->Superview(), &parent);
    }
}

TEST_F(AdvertisementTest, TheFirstLayoutMeasuresFromTheParentSizedViewAndLaterCodesApply) {
    DirevADBanner banner(&parent, 1);
    // Made with the parent's bounds, the view is laid out below by its own former height.
    EXPECT_FLOAT_EQ(banner.view()->centerY(), 320 + 320);
    EXPECT_EQ(banner.view()->autoresizingMask, 18);
    EXPECT_FALSE(banner.adVisible());
    banner.showBanner(true);
    EXPECT_TRUE(banner.adVisible());
    EXPECT_FLOAT_EQ(banner.view()->centerY(), 295);
    banner.layoutBanner(0);
    EXPECT_FLOAT_EQ(banner.view()->centerY(), 25);
}

TEST_F(AdvertisementTest, AnOrientationChangeHidesTheBannerAndShowsItAgainOnlyWhenMeantToBeShown) {
    DirevADBanner banner(&parent, 1);
    banner.showBanner(true);
    Post(kDirevInterfaceWillChangeOrientation);
    EXPECT_TRUE(banner.view()->hidden);
    parent.SetFrame({0, 0, 320, 480});
    Post(kDirevInterfaceDidChangeOrientation);
    EXPECT_FALSE(banner.view()->hidden);
    EXPECT_FLOAT_EQ(banner.view()->centerX(), 160);
    EXPECT_FLOAT_EQ(banner.view()->centerY(), 480 - 25);

    banner.showBanner(false);
    Post(kDirevInterfaceWillChangeOrientation);
    Post(kDirevInterfaceDidChangeOrientation);
    EXPECT_TRUE(banner.view()->hidden);
    EXPECT_FLOAT_EQ(banner.view()->centerY(), 480 + 50);
}

TEST_F(AdvertisementTest, AnActionInsideTheApplicationPausesUntilItFinishesAndLeavingDoesNot) {
    DirevADBanner banner(&parent, 1);
    EXPECT_TRUE(banner.view()->DeliverActionBegin(true));
    EXPECT_FALSE(DirevIsPlayerPaused());

    EXPECT_TRUE(banner.view()->DeliverActionBegin(false));
    EXPECT_TRUE(DirevIsPlayerPaused());
    EXPECT_FALSE(Pending(PlatformScriptEvent::kBannerClicked));
    banner.view()->DeliverActionFinish();
    EXPECT_FALSE(DirevIsPlayerPaused());
    EXPECT_TRUE(Pending(PlatformScriptEvent::kBannerClicked));

    banner.view()->DeliverLoad();
    EXPECT_TRUE(Pending(PlatformScriptEvent::kBannerLoaded));
}

TEST_F(AdvertisementTest, ALoadFailureIsPrintedHidesTheBannerAndRaisesFailed) {
    DirevADBanner banner(&parent, 1);
    banner.showBanner(true);
    const std::string out = TestSupport::PrintedBy([&] { banner.view()->DeliverFailure({"No ads today"}); });
    EXPECT_EQ(out, "ADBannerView error: No ads today\n");
    EXPECT_FALSE(banner.adVisible());
    EXPECT_FLOAT_EQ(banner.view()->centerY(), 320 + 50);
    EXPECT_TRUE(Pending(PlatformScriptEvent::kBannerFailed));
}

TEST_F(AdvertisementTest, AReleasedBannerLeavesItsParentOnTheNextTurnAndHearsNothingMore) {
    auto* banner = new DirevADBanner(&parent, 1);
    ShellView* view = banner->view();
    InstallPlatformServiceHooks();
    PlatformServiceBindings::Native_DestroyBanner(banner);
    ASSERT_EQ(parent.Subviews().size(), 1u);
    EXPECT_EQ(parent.Subviews()[0], view);
    Post(kDirevInterfaceWillChangeOrientation);
    GetMainRunLoop().RunOnce();
    EXPECT_TRUE(parent.Subviews().empty());
}

class InterstitialTest : public AdvertisementTest {
protected:
    ShellViewController controller;
};

TEST_F(InterstitialTest, AFailureIsPrintedAndRequestsANewAdvertisementWithoutAutoReload) {
    DirevInterstitialAd ad(&controller, false);
    const std::shared_ptr<ADInterstitialAd> first = ad.interstitial();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->delegate, &ad);
    const uint64_t made = ADInterstitialAd::CreatedCount();
    const std::string out = TestSupport::PrintedBy([&] { first->DeliverFailure({"Ad inventory unavailable"}); });
    EXPECT_EQ(out, "ADInterstitialAd error: Ad inventory unavailable\n");
    EXPECT_EQ(ADInterstitialAd::CreatedCount(), made + 1);
    ASSERT_NE(ad.interstitial(), nullptr);
    EXPECT_NE(ad.interstitial(), first);
    EXPECT_EQ(first->delegate, nullptr);
    EXPECT_FALSE(Pending(PlatformScriptEvent::kInterstitialLoaded));
}

TEST_F(InterstitialTest, LoadAndActionRaiseTheirEventsAndAFinishedShowReloadsOnTheNextTurnByAutoReload) {
    for (bool autoReload : {true, false}) {
        SCOPED_TRACE(autoReload);
        ClearPendingPlatformEvents();
        DirevInterstitialAd ad(&controller, autoReload);
        const std::shared_ptr<ADInterstitialAd> first = ad.interstitial();
        first->DeliverLoad();
        EXPECT_TRUE(Pending(PlatformScriptEvent::kInterstitialLoaded));
        // Not shown: the finished action changes nothing.
        first->DeliverActionFinish();
        GetMainRunLoop().RunOnce();
        EXPECT_EQ(ad.interstitial(), first);

        ad.show();
        EXPECT_EQ(first->presentedFrom, &controller);
        EXPECT_TRUE(first->DeliverActionBegin(false));
        EXPECT_TRUE(Pending(PlatformScriptEvent::kInterstitialViewed));
        first->DeliverActionFinish();
        EXPECT_EQ(ad.interstitial(), first);
        GetMainRunLoop().RunOnce();
        if (autoReload) {
            ASSERT_NE(ad.interstitial(), nullptr);
            EXPECT_NE(ad.interstitial(), first);
        } else {
            EXPECT_EQ(ad.interstitial(), nullptr);
        }
        // A second finish after the reload does not reload again.
        first->DeliverActionFinish();
        EXPECT_FALSE(GetMainRunLoop().HasPendingWork());
    }
}

TEST_F(InterstitialTest, AnUnloadReloadsOnlyWithAutoReloadAndShowingNothingDoesNothing) {
    DirevInterstitialAd reloading(&controller, true);
    std::shared_ptr<ADInterstitialAd> first = reloading.interstitial();
    first->DeliverUnload();
    EXPECT_NE(reloading.interstitial(), nullptr);
    EXPECT_NE(reloading.interstitial(), first);

    DirevInterstitialAd single(&controller, false);
    single.interstitial()->DeliverUnload();
    EXPECT_EQ(single.interstitial(), nullptr);
    single.show();
    EXPECT_EQ(single.interstitial(), nullptr);
}

TEST_F(InterstitialTest, TheGameCoveredPausesAndItsReturnResumesAndEndsTheListening) {
    DirevInterstitialAd ad(&controller, true);
    Post(kDirevViewDidDisappear);
    EXPECT_FALSE(DirevIsPlayerPaused()); // not listening before show
    ad.show();
    Post(kDirevViewDidDisappear);
    EXPECT_TRUE(DirevIsPlayerPaused());
    Post(kDirevViewWillAppear);
    EXPECT_FALSE(DirevIsPlayerPaused());
    Post(kDirevViewDidDisappear);
    EXPECT_FALSE(DirevIsPlayerPaused());
}

TEST_F(InterstitialTest, AReleasedInterstitialStopsListeningAndItsPendingReloadDoesNotRun) {
    auto ad = std::make_unique<DirevInterstitialAd>(&controller, true);
    std::shared_ptr<ADInterstitialAd> current = ad->interstitial();
    ad->show();
    current->DeliverActionFinish();
    InstallPlatformServiceHooks();
    PlatformServiceBindings::Native_DestroyInterstitial(nullptr);
    PlatformServiceBindings::Native_DestroyInterstitial(ad.release());
    EXPECT_EQ(current->delegate, nullptr);
    Post(kDirevViewDidDisappear);
    EXPECT_FALSE(DirevIsPlayerPaused());
    GetMainRunLoop().RunOnce();
}

} // namespace
