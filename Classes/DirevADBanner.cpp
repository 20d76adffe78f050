#include "Classes/DirevADBanner.h"

#include "Classes/DirevEntryPoints.h"
#include "Classes/PendingPlatformEvents.h"
#include "Classes/TouchStore.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellViews.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int32_t kFlexibleWidthAndHeight = 18;

bool IsSelector(const char* selector, const char* name) {
    return selector != nullptr && std::strcmp(selector, name) == 0;
}

ShellRect BoundsOf(const ShellView* view) {
    return view != nullptr ? view->Bounds() : ShellRect{};
}

// One axis of a layout code: 0 the near edge, 1 the far edge, 2 the middle, 3 the user's coordinate.
double Place(int32_t code, double parent, double view, double user) {
    switch (code) {
        case 0:
            return view / 2;
        case 1:
            return parent - view / 2;
        case 2:
            return parent / 2;
        default:
            return user;
    }
}

} // namespace

// --- Banner

DirevADBanner::DirevADBanner(ShellView* parent, int32_t layout, int32_t type) {
    initImpl(parent, layout, type);
}

void DirevADBanner::initImpl(ShellView* parent, int32_t layout, int32_t type) {
    RegisterViewControllerListener(this);
    _view = std::make_unique<ADBannerView>(type);
    _view->contentScaleFactor = GetMainScreen().scale;
    const ShellRect parentBounds = BoundsOf(parent);
    _view->setBoundsSize({parentBounds.width, parentBounds.height});
    _view->autoresizingMask = kFlexibleWidthAndHeight;
    _view->delegate = this;
    _bannerLayout = layout;
    _showingBanner = false;
    if (parent != nullptr) {
        parent->AddSubview(_view.get());
    }
    layoutBannerImpl();
    DirevSetViewTouchProcessing(_view.get(), 1);
}

DirevADBanner::~DirevADBanner() {
    UnregisterViewControllerListener(this);
    DirevDropViewTouchProcessing(_view.get());
    _view->delegate = nullptr;
    // The view stays in its parent until the main queue's next turn, which frees it.
    std::shared_ptr<ADBannerView> view(std::move(_view));
    GetMainRunLoop().PostToMainQueue([view] { view->RemoveFromSuperview(); });
}

void DirevADBanner::layoutBannerImpl() {
    ShellView* parent = _view->Superview();
    const float x = layoutXImpl(parent);
    const float y = layoutYImpl(parent);
    const ShellRect parentBounds = BoundsOf(parent);
    const ShellSize size = _view->sizeThatFits({parentBounds.width, parentBounds.height});
    // The centre comes from the bounds the view had; the new size keeps it.
    _view->setCenter(x, y);
    _view->setBoundsSize(size);
    if (parent != nullptr) {
        parent->LayoutSubviews();
    }
}

float DirevADBanner::layoutXImpl(ShellView* parent) const {
    const ShellRect p = BoundsOf(parent);
    const ShellRect v = _view->Bounds();
    const int32_t type = _view->adType();
    const double parentWidth = p.width, viewWidth = v.width;
    if (_bannerLayout == -1) {
        return static_cast<float>(type == kADAdTypeMediumRectangle ? _userLayoutCenter[0] : parentWidth / 2);
    }
    if (type != kADAdTypeMediumRectangle) {
        return static_cast<float>(parentWidth / 2);
    }
    return static_cast<float>(Place((_bannerLayout >> 2) & 3, parentWidth, viewWidth, _userLayoutCenter[0]));
}

float DirevADBanner::layoutYImpl(ShellView* parent) const {
    const ShellRect p = BoundsOf(parent);
    const ShellRect v = _view->Bounds();
    const double parentHeight = p.height, viewHeight = v.height;
    if (!_showingBanner) {
        return static_cast<float>(parentHeight + viewHeight);
    }
    if (_bannerLayout == -1) {
        return static_cast<float>(_userLayoutCenter[1]);
    }
    const int32_t mask = _view->adType() == kADAdTypeMediumRectangle ? 3 : 1;
    return static_cast<float>(Place(_bannerLayout & mask, parentHeight, viewHeight, _userLayoutCenter[1]));
}

void DirevADBanner::layoutBanner(int32_t layout) {
    _bannerLayout = layout;
    layoutBannerImpl();
}

void DirevADBanner::positionForUserLayout(double x, double y) {
    _userLayoutCenter[0] = x;
    _userLayoutCenter[1] = y;
    layoutBannerImpl();
}

void DirevADBanner::showBanner(bool show) {
    _view->hidden = false;
    _showingBanner = show;
    layoutBannerImpl();
}

bool DirevADBanner::RespondsTo(const char* selector) const {
    return IsSelector(selector, "interfaceWillChangeOrientation:") ||
           IsSelector(selector, "interfaceDidChangeOrientation:");
}

void DirevADBanner::interfaceWillChangeOrientation(const void*) {
    _view->hidden = true;
}

void DirevADBanner::interfaceDidChangeOrientation(const void*) {
    if (_showingBanner) {
        _view->hidden = false;
    }
    layoutBannerImpl();
}

bool DirevADBanner::bannerViewActionShouldBegin(ADBannerView*, bool willLeaveApplication) {
    // Leaving the application pauses through the application's own resign-active handling.
    if (!willLeaveApplication) {
        DirevSetPaused(1);
    }
    return true;
}

void DirevADBanner::bannerViewActionDidFinish(ADBannerView* banner) {
    DirevSetPaused(0);
    DirevRaiseBannerClicked(banner);
}

void DirevADBanner::bannerViewDidLoadAd(ADBannerView* banner) {
    DirevRaiseBannerLoaded(banner);
}

void DirevADBanner::bannerViewDidFailToReceiveAd(ADBannerView* banner, const ADError& error) {
    std::printf("ADBannerView error: %s\n", error.localizedDescription.c_str());
    _showingBanner = false;
    DirevRaiseBannerFailed(banner, &error);
    layoutBannerImpl();
}

// --- Interstitial

DirevInterstitialAd::DirevInterstitialAd(ShellViewController* controller, bool autoReload)
    : _presentController(controller), _autoReload(autoReload), m_Self(std::make_shared<DirevInterstitialAd*>(this)) {
    _loadAD();
}

DirevInterstitialAd::~DirevInterstitialAd() {
    UnregisterViewControllerListener(this);
    _unloadAD();
}

void DirevInterstitialAd::show() {
    RegisterViewControllerListener(this);
    _didShowAd = true;
    if (_interstitial != nullptr) {
        _interstitial->presentFromViewController(_presentController);
    }
}

void DirevInterstitialAd::reloadAD() {
    _unloadAD();
    _loadAD();
}

void DirevInterstitialAd::_loadAD() {
    _interstitial = std::make_shared<ADInterstitialAd>();
    _interstitial->delegate = this;
}

void DirevInterstitialAd::_unloadAD() {
    if (_interstitial != nullptr) {
        _interstitial->delegate = nullptr;
    }
    _interstitial = nullptr;
}

void DirevInterstitialAd::_handleReloadAD() {
    _unloadAD();
    if (_autoReload) {
        _loadAD();
    }
}

bool DirevInterstitialAd::RespondsTo(const char* selector) const {
    return IsSelector(selector, "viewDidDisappear:") || IsSelector(selector, "viewWillAppear:");
}

void DirevInterstitialAd::viewDidDisappear(const void*) {
    DirevSetPaused(1);
}

void DirevInterstitialAd::viewWillAppear(const void*) {
    DirevSetPaused(0);
    UnregisterViewControllerListener(this);
}

void DirevInterstitialAd::interstitialAdDidLoad(ADInterstitialAd* ad) {
    DirevRaiseInterstitialLoaded(ad);
}

bool DirevInterstitialAd::interstitialAdActionShouldBegin(ADInterstitialAd* ad, bool) {
    DirevRaiseInterstitialViewed(ad);
    return true;
}

void DirevInterstitialAd::interstitialAdActionDidFinish(ADInterstitialAd*) {
    if (!_didShowAd) {
        return;
    }
    _didShowAd = false;
    std::weak_ptr<DirevInterstitialAd*> self = m_Self;
    GetMainRunLoop().PostToMainQueue([self] {
        if (auto alive = self.lock()) {
            (*alive)->_handleReloadAD();
        }
    });
}

void DirevInterstitialAd::interstitialAdDidUnload(ADInterstitialAd*) {
    _handleReloadAD();
}

void DirevInterstitialAd::interstitialAdDidFail(ADInterstitialAd*, const ADError& error) {
    std::printf("ADInterstitialAd error: %s\n", error.localizedDescription.c_str());
    reloadAD();
}

// --- The script classes' release calls

void ADBannerView_Native_DestroyBanner(void* banner) {
    delete static_cast<DirevADBanner*>(banner);
}

void ADInterstitialAd_Native_DestroyInterstitial(void* interstitial) {
    delete static_cast<DirevInterstitialAd*>(interstitial);
}
