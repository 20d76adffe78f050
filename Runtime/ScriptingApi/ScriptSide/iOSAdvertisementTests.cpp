#include "Runtime/ScriptingApi/ScriptSide/iOSAdvertisement.h"

#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingInvocation.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

namespace {

namespace ios = RododOzavud::iOS;
using ScriptingApiTest::Raised;

std::string g_Calls;
void* g_Destroyed = nullptr;
// Raises for a real object only, so that the collector's later run of the finaliser stays quiet.
void RecordDestroy(void* native) {
    if (native != nullptr) {
        g_Destroyed = native;
        RaiseDirevException("release failed");
    }
}

class IOSAdvertisementTest : public ScriptingApiTest::ScriptingApiFixture {
protected:
    void TearDown() override {
        ios::ADBannerView::onBannerWasClicked = nullptr;
        ios::ADInterstitialAd::onInterstitialWasViewed = nullptr;
        g_Calls.clear();
        ScriptingApiFixture::TearDown();
    }
};

TEST_F(IOSAdvertisementTest, FireMethodsFoundByNameInvokeTheWholeChainInOrder) {
    ScriptMethod* clicked = GetCommonScriptingClasses().Method(kCommonADBannerView_FireBannerWasClicked);
    ASSERT_NE(clicked, nullptr);
    ScriptingInvocationNoArgs(clicked).Invoke(); // no delegate set: nothing happens
    EXPECT_EQ(g_Calls, "");

    using Clicked = ios::ADBannerView::BannerWasClickedDelegate;
    ios::ADBannerView::onBannerWasClicked =
        Clicked::Combine(Clicked::New([] { g_Calls += "a"; }), Clicked::New([] { g_Calls += "b"; }));
    ScriptingInvocationNoArgs(clicked).Invoke();
    EXPECT_EQ(g_Calls, "ab");

    ios::ADInterstitialAd::FireInterstitialWasViewed();
    ios::ADInterstitialAd::onInterstitialWasViewed =
        ios::ADInterstitialAd::InterstitialWasViewedDelegate::New([] { g_Calls += "v"; });
    ios::ADInterstitialAd::FireInterstitialWasViewed();
    EXPECT_EQ(g_Calls, "abv");
}

TEST_F(IOSAdvertisementTest, TheFinaliserReleasesTheNativeObjectAndRaisesItsErrorAfterwards) {
    ScriptRegisterInternalCall("RododOzavud.iOS.ADInterstitialAd::Native_DestroyInterstitial", &RecordDestroy);
    auto* ad = new ios::ADInterstitialAd();
    int native = 0;
    ad->interstitialView = &native;
    EXPECT_EQ(Raised([&] { ad->Finalize(); }), "RododOzavud.DirevException: release failed");
    EXPECT_EQ(g_Destroyed, &native);
    ad->interstitialView = nullptr;
}

} // namespace
