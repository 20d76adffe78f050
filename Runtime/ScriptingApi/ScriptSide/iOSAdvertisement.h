#pragma once

// The script halves of the advertisement classes of "RododOzavud.iOS": the native object's pointer, the
// static events the native advertisement code raises through the fire methods (found by name), and the
// finalisers that release the native object.

#include "Platform/ScriptRuntime/System/Delegate.h"
#include "Platform/ScriptRuntime/System/Object.h"

class ScriptImage;

namespace RododOzavud::iOS {

#define IOS_AD_DELEGATE(Name)                                                                                          \
    class Name final : public System::TypedDelegate<Name, void()> {                                                    \
        SCRIPT_OBJECT(Name, System::MulticastDelegate)                                                                 \
                                                                                                                       \
    public:                                                                                                            \
        Name() = default;                                                                                              \
    }

class ADBannerView final : public System::Object {
    SCRIPT_OBJECT(ADBannerView, System::Object)
    SCRIPT_FINALIZABLE

public:
    IOS_AD_DELEGATE(BannerWasClickedDelegate);
    IOS_AD_DELEGATE(BannerWasLoadedDelegate);
    IOS_AD_DELEGATE(BannerFailedToLoadDelegate);

    // Native_DestroyBanner, then the base finaliser even when it raised; the error is raised again.
    void Finalize() override;

    // Each invokes its event's delegate, when one is set.
    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
    static void FireBannerFailedToLoad();

    void* _bannerView = nullptr; // the native banner; may be null
    static BannerWasClickedDelegate* onBannerWasClicked;
    static BannerWasLoadedDelegate* onBannerWasLoaded;
    static BannerFailedToLoadDelegate* onBannerFailedToLoad;
};

class ADInterstitialAd final : public System::Object {
    SCRIPT_OBJECT(ADInterstitialAd, System::Object)
    SCRIPT_FINALIZABLE

public:
    IOS_AD_DELEGATE(InterstitialWasLoadedDelegate);
    IOS_AD_DELEGATE(InterstitialWasViewedDelegate);

    void Finalize() override;

    static void FireInterstitialWasLoaded();
    static void FireInterstitialWasViewed();

    void* interstitialView = nullptr; // the native interstitial; may be null
    static InterstitialWasLoadedDelegate* onInterstitialWasLoaded;
    static InterstitialWasViewedDelegate* onInterstitialWasViewed;
};

#undef IOS_AD_DELEGATE

void RegisterIOSAdvertisementClasses(ScriptImage* engine);

} // namespace RododOzavud::iOS
