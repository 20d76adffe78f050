#include "Platform/iAd/iAd.h"

namespace {
uint64_t g_InterstitialsMade = 0;
} // namespace

ShellSize ADBannerView::sizeThatFits(ShellSize) const {
    return m_AdType == kADAdTypeMediumRectangle ? ShellSize{300, 250} : ShellSize{320, 50};
}

void ADBannerView::setCenter(float x, float y) {
    const ShellRect frame = Frame();
    SetFrame({x - frame.width / 2, y - frame.height / 2, frame.width, frame.height});
}

void ADBannerView::setBoundsSize(ShellSize size) {
    const float x = centerX(), y = centerY();
    SetFrame({x - size.width / 2, y - size.height / 2, size.width, size.height});
}

void ADBannerView::DeliverLoad() {
    if (delegate != nullptr) {
        delegate->bannerViewDidLoadAd(this);
    }
}

void ADBannerView::DeliverFailure(const ADError& error) {
    if (delegate != nullptr) {
        delegate->bannerViewDidFailToReceiveAd(this, error);
    }
}

bool ADBannerView::DeliverActionBegin(bool willLeaveApplication) {
    return delegate != nullptr && delegate->bannerViewActionShouldBegin(this, willLeaveApplication);
}

void ADBannerView::DeliverActionFinish() {
    if (delegate != nullptr) {
        delegate->bannerViewActionDidFinish(this);
    }
}

ADInterstitialAd::ADInterstitialAd() {
    ++g_InterstitialsMade;
}

uint64_t ADInterstitialAd::CreatedCount() {
    return g_InterstitialsMade;
}

void ADInterstitialAd::DeliverLoad() {
    if (delegate != nullptr) {
        delegate->interstitialAdDidLoad(this);
    }
}

bool ADInterstitialAd::DeliverActionBegin(bool willLeaveApplication) {
    return delegate != nullptr && delegate->interstitialAdActionShouldBegin(this, willLeaveApplication);
}

void ADInterstitialAd::DeliverActionFinish() {
    if (delegate != nullptr) {
        delegate->interstitialAdActionDidFinish(this);
    }
}

void ADInterstitialAd::DeliverUnload() {
    if (delegate != nullptr) {
        delegate->interstitialAdDidUnload(this);
    }
}

void ADInterstitialAd::DeliverFailure(const ADError& error) {
    if (delegate != nullptr) {
        delegate->interstitialAdDidFail(this, error);
    }
}
