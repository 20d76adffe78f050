#include "Classes/FullScreenVideoPlayer.h"

#include "Classes/DirevAppController.h"
#include "Classes/DirevEntryPoints.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"

#include <cstring>

namespace {

MPVideoPlayback* g_CurrentMP = nullptr;
AVKitVideoPlayback* g_CurrentAVKit = nullptr;
bool g_PlayerControllerClassFound = false;

ShellView* RootView() {
    DirevAppController* controller = GetAppController();
    return controller != nullptr ? controller->RootView() : nullptr;
}

ShellRect RootBounds() {
    ShellView* root = RootView();
    return root != nullptr ? root->Bounds() : ShellRect{};
}

ShellViewController* TopMostController() {
    DirevAppController* controller = GetAppController();
    return controller != nullptr ? controller->TopMostController() : nullptr;
}

int32_t RootControllerOrientations(const AVPlayerViewController*) {
    DirevAppController* controller = GetAppController();
    ShellWindow* window = controller != nullptr ? controller->Window() : nullptr;
    ShellViewController* root = window != nullptr ? window->RootViewController() : nullptr;
    return root != nullptr ? root->SupportedInterfaceOrientations() : 0;
}

void UnpauseIfPaused() {
    if (DirevIsPlayerPaused()) {
        DirevSetPaused(0);
    }
}

// actuallyStartTheMovie: with the URL on the next run-loop turn, if the playback still lives then.
template <class Playback>
void ScheduleStart(const std::shared_ptr<Playback*>& self, const std::string& url) {
    std::weak_ptr<Playback*> weak = self;
    GetMainRunLoop().PerformAfterDelay(
        [weak, url] {
            if (auto alive = weak.lock()) {
                (*alive)->actuallyStartTheMovie(url);
            }
        },
        0);
}

} // namespace

MPVideoPlayback* GetCurrentMPVideoPlayback() {
    return g_CurrentMP;
}
void SetCurrentMPVideoPlayback(MPVideoPlayback* playback) {
    g_CurrentMP = playback;
}
AVKitVideoPlayback* GetCurrentAVKitVideoPlayback() {
    return g_CurrentAVKit;
}
void SetCurrentAVKitVideoPlayback(AVKitVideoPlayback* playback) {
    g_CurrentAVKit = playback;
}

// --- Cancel on touch

CancelOnTouchView::CancelOnTouchView(std::function<void()> block) : onTouch(std::move(block)) {}

void CancelOnTouchView::touchesEnded(const ShellTouchSet&, const ShellTouchEvent*) {
    // A copy: the block may free this view.
    std::function<void()> block = onTouch;
    if (block) {
        block();
    }
}

void CancelOnTouchView::onDirevUpdateViewLayout() {
    const ShellRect bounds = RootBounds();
    SetFrame(bounds);
    for (ShellView* subview : Subviews()) {
        subview->SetFrame(bounds);
    }
}

// --- Media player

MPVideoPlayback::MPVideoPlayback(const std::string& url, ShellColor color, int64_t controls, int64_t scaling,
                                 bool cancel)
    : bgColor(color), controlMode(controls), scalingMode(scaling), cancelOnTouch(cancel),
      m_Self(std::make_shared<MPVideoPlayback*>(this)) {
    DirevSetPaused(1);
    RegisterViewControllerListener(this);
    ScheduleStart(m_Self, url);
}

MPVideoPlayback::~MPVideoPlayback() {
    finish();
}

void MPVideoPlayback::actuallyStartTheMovie(const std::string& url) {
    moviePlayer = MPMoviePlayerController::initWithContentURL(url);
    if (moviePlayer == nullptr) {
        return;
    }
    moviePlayer->backgroundView()->backgroundColor = bgColor;
    moviePlayer->prepareToPlay();
    moviePlayer->controlStyle = controlMode;
    moviePlayer->scalingMode = scalingMode;

    ShellNotificationCenter& center = GetDefaultNotificationCenter();
    const void* player = moviePlayer.get();
    auto fromPlayer = [this, player](void (MPVideoPlayback::*handler)()) {
        return [this, player, handler](const std::string&, const void* object, const void*) {
            if (object == player) {
                (this->*handler)();
            }
        };
    };
    m_Observations = {
        center.AddObserver(MPMoviePlayerPlaybackDidFinishNotification,
                           fromPlayer(&MPVideoPlayback::moviePlayBackDidFinish)),
        center.AddObserver(MPMoviePlayerDidExitFullscreenNotification,
                           fromPlayer(&MPVideoPlayback::moviePlayBackDidFinish)),
        center.AddObserver(MPMovieSourceTypeAvailableNotification,
                           fromPlayer(&MPVideoPlayback::moviePlayBackSourceTypeAvailable)),
        center.AddObserver(MPMovieMediaTypesAvailableNotification,
                           fromPlayer(&MPVideoPlayback::moviePlayBackMediaTypesAvailable)),
        center.AddObserver(MPMovieNaturalSizeAvailableNotification,
                           fromPlayer(&MPVideoPlayback::moviePlayBackNaturalSizeAvailable)),
        center.AddObserver(AVAudioSessionRouteChangeNotification,
                           [this](const std::string&, const void*, const void*) { audioRouteChanged(); }),
    };

    ShellView* root = RootView();
    moviePlayer->view()->SetFrame(RootBounds());
    ShellView* shown = moviePlayer->view();
    if (cancelOnTouch) {
        cancelOnTouchView = std::make_unique<CancelOnTouchView>([] {
            if (MPVideoPlayback* current = GetCurrentMPVideoPlayback()) {
                current->finish();
            }
        });
        cancelOnTouchView->SetFrame(RootBounds());
        cancelOnTouchView->AddSubview(moviePlayer->view());
        shown = cancelOnTouchView.get();
    }
    if (root != nullptr) {
        root->AddSubview(shown);
    }
}

void MPVideoPlayback::finish() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (moviePlayer != nullptr) {
        for (uint64_t token : m_Observations) {
            GetDefaultNotificationCenter().RemoveObserver(token);
        }
        m_Observations.clear();
        moviePlayer->view()->RemoveFromSuperview();
        if (cancelOnTouchView != nullptr) {
            cancelOnTouchView->RemoveFromSuperview();
        }
        cancelOnTouchView = nullptr;
        moviePlayer->pause();
        moviePlayer->stop();
        moviePlayer = nullptr;
    }
    if (g_CurrentMP == this) {
        g_CurrentMP = nullptr;
    }
    UnregisterViewControllerListener(this);
    // Once: running finish again (as the destructor does) leaves a pause made since then alone.
    if (!m_Finished) {
        m_Finished = true;
        UnpauseIfPaused();
    }
}

void MPVideoPlayback::moviePlayBackDidFinish() {
    finish();
}

void MPVideoPlayback::moviePlayBackSourceTypeAvailable() {
    if (moviePlayer != nullptr && moviePlayer->movieSourceType == 0) {
        finish();
    }
}

void MPVideoPlayback::moviePlayBackMediaTypesAvailable() {
    if (moviePlayer != nullptr && moviePlayer->movieMediaTypes == 0) {
        finish();
    }
}

void MPVideoPlayback::moviePlayBackNaturalSizeAvailable() {
    if (moviePlayer == nullptr) {
        return;
    }
    const ShellRect screen = RootBounds();
    if (VideoPlayer::CheckScalingModeAspectFill({moviePlayer->naturalWidth, moviePlayer->naturalHeight},
                                                {screen.width, screen.height}) &&
        moviePlayer->scalingMode == MPMovieScalingModeAspectFit) {
        moviePlayer->scalingMode = MPMovieScalingModeAspectFill;
    }
}

void MPVideoPlayback::audioRouteChanged() {
    if (moviePlayer != nullptr) {
        moviePlayer->play();
    }
}

bool MPVideoPlayback::RespondsTo(const char* selector) const {
    return selector != nullptr && std::strcmp(selector, "viewDidLayoutSubviews:") == 0;
}

void MPVideoPlayback::viewDidLayoutSubviews(const void*) {
    if (moviePlayer != nullptr) {
        moviePlayer->view()->SetFrame(RootBounds());
    }
}

// --- AVKit

void AVKitVideoPlayback::InitClass() {
    if (g_PlayerControllerClassFound) {
        return;
    }
    NSBundleLoad(kAVKitBundlePath);
    if (NSClassFromStringExists("AVPlayerViewController")) {
        g_PlayerControllerClassFound = true;
        AVPlayerViewController::ReplaceSupportedInterfaceOrientations(&RootControllerOrientations);
    } else {
        NSBundleUnload(kAVKitBundlePath);
    }
}

bool AVKitVideoPlayback::IsSupported() {
    InitClass();
    return g_PlayerControllerClassFound;
}

void AVKitVideoPlayback::ResetClassForTests() {
    g_PlayerControllerClassFound = false;
    AVPlayerViewController::ReplaceSupportedInterfaceOrientations(nullptr);
}

AVKitVideoPlayback::AVKitVideoPlayback(const std::string& url, ShellColor color, bool controls,
                                       const std::string& gravity, bool cancel)
    : bgColor(color), videoGravity(gravity), showControls(controls), cancelOnTouch(cancel),
      m_Self(std::make_shared<AVKitVideoPlayback*>(this)) {
    DirevSetPaused(1);
    ScheduleStart(m_Self, url);
}

AVKitVideoPlayback::~AVKitVideoPlayback() {
    finish();
}

void AVKitVideoPlayback::actuallyStartTheMovie(const std::string& url) {
    InitClass();
    videoViewController = std::make_shared<AVPlayerViewController>();
    videoViewController->showsPlaybackControls = showControls;
    videoViewController->view()->backgroundColor = bgColor;
    videoViewController->videoGravity = videoGravity;
    videoViewController->transitioningDelegate = this;
    if (cancelOnTouch) {
        cancelOnTouchView = std::make_unique<CancelOnTouchView>([] {
            if (AVKitVideoPlayback* current = GetCurrentAVKitVideoPlayback()) {
                current->finish();
            }
        });
        videoViewController->view()->AddSubview(cancelOnTouchView.get());
    }
    videoPlayer = std::make_unique<VideoPlayer>();
    videoPlayer->setDelegate(this);
    videoPlayer->loadVideo(url);
}

void AVKitVideoPlayback::handleTap(int32_t state) {
    if (state == UIGestureRecognizerStateEnded && cancelOnTouch) {
        finish();
    }
}

void AVKitVideoPlayback::onPlayerReady() {
    if (videoViewController == nullptr || videoPlayer == nullptr) {
        return;
    }
    videoViewController->player = videoPlayer->player();
    const ShellRect screen = RootBounds();
    if (VideoPlayer::CheckScalingModeAspectFill(videoPlayer->videoSize(), {screen.width, screen.height}) &&
        videoViewController->videoGravity == AVLayerVideoGravityResizeAspect) {
        videoViewController->videoGravity = AVLayerVideoGravityResizeAspectFill;
    }
    videoPlayer->playVideoPlayer();
    ShellViewController* top = TopMostController();
    if (top != videoViewController.get() && !videoViewController->isBeingPresented()) {
        videoViewController->PresentFrom(top);
    }
}

void AVKitVideoPlayback::onPlayerDidFinishPlayingVideo() {
    finish();
}

void AVKitVideoPlayback::onPlayerError(const NSErrorRef&) {
    finish();
}

void* AVKitVideoPlayback::animationControllerForDismissedController(ShellViewController* dismissed) {
    if (videoViewController != nullptr && dismissed == videoViewController.get()) {
        finish();
    }
    return nullptr;
}

void AVKitVideoPlayback::finish() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (videoViewController != nullptr && TopMostController() == videoViewController.get() &&
        !videoViewController->isBeingDismissed()) {
        videoViewController->Dismiss();
    }
    if (cancelOnTouchView != nullptr) {
        cancelOnTouchView->RemoveFromSuperview();
    }
    if (videoPlayer != nullptr) {
        videoPlayer->unloadPlayer();
    }
    cancelOnTouchView = nullptr;
    videoPlayer = nullptr;
    if (videoViewController != nullptr) {
        videoViewController->transitioningDelegate = nullptr;
    }
    videoViewController = nullptr;
    if (g_CurrentAVKit == this) {
        g_CurrentAVKit = nullptr;
    }
    if (!m_Finished) {
        m_Finished = true;
        UnpauseIfPaused();
    }
}
