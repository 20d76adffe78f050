#pragma once

#include "Classes/DirevViewControllerListener.h"
#include "Platform/iAd/iAd.h"

#include <cstdint>
#include <memory>

class ShellView;
class ShellViewController;

// An advertisement banner placed in a parent view by a layout code and hidden by moving it below the
// parent. Layout code (other than -1, fully manual): bits 0-1 vertical (0 top, 1 bottom, 2 centre,
// 3 the user's centre y; a banner reads bit 0 only), bits 2-3 horizontal for the medium rectangle
// (0 left, 1 right, 2 centre, 3 the user's centre x; a banner is always centred). An action that stays
// in the application pauses the player until it finishes. Main thread only.
class DirevADBanner : public ADBannerViewDelegate, public DirevViewControllerListener {
public:
    // initWithParent:layout:type: (and initWithParent:layout: with type 0). The parent is not owned.
    DirevADBanner(ShellView* parent, int32_t layout, int32_t type = kADAdTypeBanner);
    // The release: the view leaves its parent on the next main-queue turn.
    ~DirevADBanner() override;
    DirevADBanner(const DirevADBanner&) = delete;
    DirevADBanner& operator=(const DirevADBanner&) = delete;

    void layoutBannerImpl();
    // Centre coordinates in the parent's points (computed in double precision).
    float layoutXImpl(ShellView* parent) const;
    float layoutYImpl(ShellView* parent) const;
    void layoutBanner(int32_t layout);
    void positionForUserLayout(double x, double y);
    void showBanner(bool show);
    ADBannerView* view() const { return _view.get(); }
    bool adVisible() const { return _showingBanner; }

    bool RespondsTo(const char* selector) const override;
    void interfaceWillChangeOrientation(const void* notification) override;
    void interfaceDidChangeOrientation(const void* notification) override;

    bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) override;
    void bannerViewActionDidFinish(ADBannerView* banner) override;
    void bannerViewDidLoadAd(ADBannerView* banner) override;
    void bannerViewDidFailToReceiveAd(ADBannerView* banner, const ADError& error) override;

private:
    void initImpl(ShellView* parent, int32_t layout, int32_t type);

    std::unique_ptr<ADBannerView> _view;
    double _userLayoutCenter[2] = {0, 0};
    int32_t _bannerLayout = 0;
    bool _showingBanner = false;
};

// A full-screen interstitial advertisement presented from a view controller; the player pauses while it
// covers the game. With auto-reload a new advertisement is loaded after one is used or unloaded; a failed
// one is replaced whatever auto-reload says. Main thread only.
class DirevInterstitialAd : public ADInterstitialAdDelegate, public DirevViewControllerListener {
public:
    // initWithController:autoReload:. The controller is not owned.
    DirevInterstitialAd(ShellViewController* controller, bool autoReload);
    ~DirevInterstitialAd() override;
    DirevInterstitialAd(const DirevInterstitialAd&) = delete;
    DirevInterstitialAd& operator=(const DirevInterstitialAd&) = delete;

    void show();
    void reloadAD();
    void _loadAD();
    void _unloadAD();
    void _handleReloadAD();
    // May be null.
    const std::shared_ptr<ADInterstitialAd>& interstitial() const { return _interstitial; }

    bool RespondsTo(const char* selector) const override;
    void viewDidDisappear(const void* notification) override;
    void viewWillAppear(const void* notification) override;

    void interstitialAdDidLoad(ADInterstitialAd* ad) override;
    bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) override;
    void interstitialAdActionDidFinish(ADInterstitialAd* ad) override;
    void interstitialAdDidUnload(ADInterstitialAd* ad) override;
    void interstitialAdDidFail(ADInterstitialAd* ad, const ADError& error) override;

private:
    std::shared_ptr<ADInterstitialAd> _interstitial;
    ShellViewController* _presentController;
    bool _autoReload;
    bool _didShowAd = false;
    // Work posted to the main queue runs only while the object lives.
    std::shared_ptr<DirevInterstitialAd*> m_Self;
};

// What the script classes' release calls do: free the native object (null does nothing).
void ADBannerView_Native_DestroyBanner(void* banner);
void ADInterstitialAd_Native_DestroyInterstitial(void* interstitial);
