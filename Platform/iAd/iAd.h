#pragma once

#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <string>

// The advertising framework. Linux has no advertising service: a banner view is a view that answers its
// type's size, and the loads, failures and actions an advertising service would cause are delivered by
// tests through the Deliver members, which call the delegate as the platform would. Main thread.

struct ADError {
    std::string localizedDescription;
};

struct ShellSize {
    float width = 0, height = 0;
};

class ADBannerView;
class ADBannerViewDelegate {
public:
    virtual ~ADBannerViewDelegate() = default;
    virtual bool bannerViewActionShouldBegin(ADBannerView* banner, bool willLeaveApplication) = 0;
    virtual void bannerViewActionDidFinish(ADBannerView* banner) = 0;
    virtual void bannerViewDidLoadAd(ADBannerView* banner) = 0;
    virtual void bannerViewDidFailToReceiveAd(ADBannerView* banner, const ADError& error) = 0;
};

// Ad types.
constexpr int32_t kADAdTypeBanner = 0;
constexpr int32_t kADAdTypeMediumRectangle = 1;

class ADBannerView : public ShellView {
public:
    explicit ADBannerView(int32_t adType) : m_AdType(adType) {}
    int32_t adType() const { return m_AdType; }
    // 320 x 50 points for a banner, 300 x 250 for a medium rectangle, whatever the offered size.
    ShellSize sizeThatFits(ShellSize size) const;
    // The centre moves the frame; a new bounds size keeps the centre.
    void setCenter(float x, float y);
    void setBoundsSize(ShellSize size);
    float centerX() const { return Frame().x + Frame().width / 2; }
    float centerY() const { return Frame().y + Frame().height / 2; }

    ADBannerViewDelegate* delegate = nullptr; // not owned
    float contentScaleFactor = 1;
    bool hidden = false;

    // Tests: what the advertising service would cause. An action the delegate refuses does not begin.
    void DeliverLoad();
    void DeliverFailure(const ADError& error);
    bool DeliverActionBegin(bool willLeaveApplication);
    void DeliverActionFinish();

private:
    int32_t m_AdType;
};

class ShellViewController;
class ADInterstitialAd;
class ADInterstitialAdDelegate {
public:
    virtual ~ADInterstitialAdDelegate() = default;
    virtual void interstitialAdDidLoad(ADInterstitialAd* ad) = 0;
    virtual bool interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool willLeaveApplication) = 0;
    virtual void interstitialAdActionDidFinish(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidUnload(ADInterstitialAd* ad) = 0;
    virtual void interstitialAdDidFail(ADInterstitialAd* ad, const ADError& error) = 0;
};

// An interstitial advertisement: made to be loaded; presenting it is recorded.
class ADInterstitialAd {
public:
    ADInterstitialAd();
    ADInterstitialAdDelegate* delegate = nullptr; // not owned
    void presentFromViewController(ShellViewController* controller) { presentedFrom = controller; }
    ShellViewController* presentedFrom = nullptr; // not owned

    // Tests: the advertising service's events, each handed to the delegate when there is one.
    void DeliverLoad();
    bool DeliverActionBegin(bool willLeaveApplication);
    void DeliverActionFinish();
    void DeliverUnload();
    void DeliverFailure(const ADError& error);
    // Interstitials made in this process (each one a request for an advertisement).
    static uint64_t CreatedCount();
};
