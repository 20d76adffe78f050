#include "Runtime/ScriptingApi/ScriptSide/iOSAdvertisement.h"

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Runtime/ScriptingApi/ScriptSide/AssetLoading.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"

namespace RododOzavud::iOS {

namespace {

template <class D>
void Fire(D* event) {
    if (event != nullptr) {
        event->Invoke();
    }
}

} // namespace

ADBannerView::BannerWasClickedDelegate* ADBannerView::onBannerWasClicked = nullptr;
ADBannerView::BannerWasLoadedDelegate* ADBannerView::onBannerWasLoaded = nullptr;
ADBannerView::BannerFailedToLoadDelegate* ADBannerView::onBannerFailedToLoad = nullptr;
ADInterstitialAd::InterstitialWasLoadedDelegate* ADInterstitialAd::onInterstitialWasLoaded = nullptr;
ADInterstitialAd::InterstitialWasViewedDelegate* ADInterstitialAd::onInterstitialWasViewed = nullptr;

void ADBannerView::Finalize() {
    FinalizeAfterRelease(this, [this] { SCRIPT_INTERNAL_CALL(ADBannerView, Native_DestroyBanner)(_bannerView); });
}
void ADBannerView::FireBannerWasClicked() {
    Fire(onBannerWasClicked);
}
void ADBannerView::FireBannerWasLoaded() {
    Fire(onBannerWasLoaded);
}
void ADBannerView::FireBannerFailedToLoad() {
    Fire(onBannerFailedToLoad);
}

void ADInterstitialAd::Finalize() {
    FinalizeAfterRelease(this, [this] {
        SCRIPT_INTERNAL_CALL(ADInterstitialAd, Native_DestroyInterstitial)(interstitialView);
    });
}
void ADInterstitialAd::FireInterstitialWasLoaded() {
    Fire(onInterstitialWasLoaded);
}
void ADInterstitialAd::FireInterstitialWasViewed() {
    Fire(onInterstitialWasViewed);
}

void RegisterIOSAdvertisementClasses(ScriptImage* engine) {
    constexpr const char* kNamespace = "RododOzavud.iOS";
    constexpr uint16_t kStatic = ScriptMethodFlags::kPublic | ScriptMethodFlags::kStatic;
    constexpr uint16_t kPrivateStatic = ScriptFieldFlags::kPrivate | ScriptFieldFlags::kStatic;
    using B = ADBannerView;
    using I = ADInterstitialAd;

    ScriptClass* banner = ScriptClassBuilder<B>(engine, kNamespace, "ADBannerView")
                              .Flags(ScriptClassFlags::kSealed)
                              .Field("_bannerView", SCRIPT_FIELD(B, _bannerView), ScriptFieldFlags::kPrivate)
                              .StaticField("onBannerWasClicked", &B::onBannerWasClicked, kPrivateStatic)
                              .StaticField("onBannerWasLoaded", &B::onBannerWasLoaded, kPrivateStatic)
                              .StaticField("onBannerFailedToLoad", &B::onBannerFailedToLoad, kPrivateStatic)
                              .Method<&B::FireBannerWasClicked>("FireBannerWasClicked", kStatic)
                              .Method<&B::FireBannerWasLoaded>("FireBannerWasLoaded", kStatic)
                              .Method<&B::FireBannerFailedToLoad>("FireBannerFailedToLoad", kStatic)
                              .Get();
    ScriptClassBuilder<B::BannerWasClickedDelegate>(engine, kNamespace, "BannerWasClickedDelegate")
        .DeclaredIn(banner)
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<B::BannerWasLoadedDelegate>(engine, kNamespace, "BannerWasLoadedDelegate")
        .DeclaredIn(banner)
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<B::BannerFailedToLoadDelegate>(engine, kNamespace, "BannerFailedToLoadDelegate")
        .DeclaredIn(banner)
        .Flags(ScriptClassFlags::kSealed);

    ScriptClass* interstitial =
        ScriptClassBuilder<I>(engine, kNamespace, "ADInterstitialAd")
            .Flags(ScriptClassFlags::kSealed)
            .Field("interstitialView", SCRIPT_FIELD(I, interstitialView), ScriptFieldFlags::kPrivate)
            .StaticField("onInterstitialWasLoaded", &I::onInterstitialWasLoaded, kPrivateStatic)
            .StaticField("onInterstitialWasViewed", &I::onInterstitialWasViewed, kPrivateStatic)
            .Method<&I::FireInterstitialWasLoaded>("FireInterstitialWasLoaded", kStatic)
            .Method<&I::FireInterstitialWasViewed>("FireInterstitialWasViewed", kStatic)
            .Get();
    ScriptClassBuilder<I::InterstitialWasLoadedDelegate>(engine, kNamespace, "InterstitialWasLoadedDelegate")
        .DeclaredIn(interstitial)
        .Flags(ScriptClassFlags::kSealed);
    ScriptClassBuilder<I::InterstitialWasViewedDelegate>(engine, kNamespace, "InterstitialWasViewedDelegate")
        .DeclaredIn(interstitial)
        .Flags(ScriptClassFlags::kSealed);
}

} // namespace RododOzavud::iOS
