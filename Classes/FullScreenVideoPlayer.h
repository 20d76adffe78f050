#pragma once

#include "Classes/DirevViewControllerListener.h"
#include "Classes/VideoPlayer.h"
#include "Platform/AVFoundation/AVKit.h"
#include "Platform/AVFoundation/MediaPlayer.h"
#include "Platform/Shell/ShellTouch.h"
#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The full-screen movie players. Each pauses the engine when it is made and, at its end (finished,
// cancelled, failed or freed), tears itself down and un-pauses the engine when it is still paused. Who
// starts a movie owns the object and points the current-playback reference of its kind at it; the
// cancel-on-touch action finishes the current one and finish clears it. Main thread.

// A transparent full-screen view whose touch that ends runs its block; began, moved and cancelled
// touches do nothing.
class CancelOnTouchView : public ShellView {
public:
    explicit CancelOnTouchView(std::function<void()> onTouch); // initWithOnTouchBlock:
    void touchesBegan(const ShellTouchSet&, const ShellTouchEvent*) {}
    void touchesMoved(const ShellTouchSet&, const ShellTouchEvent*) {}
    // The block may free the view.
    void touchesEnded(const ShellTouchSet& touches, const ShellTouchEvent* event);
    void touchesCancelled(const ShellTouchSet&, const ShellTouchEvent*) {}
    // Its own frame and every subview's become the root view's bounds.
    void onDirevUpdateViewLayout();
    // The game view lays its subviews out through this.
    void LayoutSubviews() override { onDirevUpdateViewLayout(); }

    std::function<void()> onTouch;
};

// Full screen through the media-player framework's movie player.
class MPVideoPlayback : public DirevViewControllerListener {
public:
    // initAndPlay:bgColor:controls:scaling:cancelOnTouch: — the movie starts on the next run-loop turn.
    MPVideoPlayback(const std::string& url, ShellColor bgColor, int64_t controlMode, int64_t scalingMode,
                    bool cancelOnTouch);
    ~MPVideoPlayback() override;
    MPVideoPlayback(const MPVideoPlayback&) = delete;
    MPVideoPlayback& operator=(const MPVideoPlayback&) = delete;

    void actuallyStartTheMovie(const std::string& url);
    void finish();
    void moviePlayBackDidFinish();
    void moviePlayBackSourceTypeAvailable();
    void moviePlayBackMediaTypesAvailable();
    void moviePlayBackNaturalSizeAvailable();
    void audioRouteChanged();
    bool RespondsTo(const char* selector) const override;
    void viewDidLayoutSubviews(const void* notification) override;

    std::unique_ptr<MPMoviePlayerController> moviePlayer; // null until started, or when the URL cannot open
    std::unique_ptr<CancelOnTouchView> cancelOnTouchView;
    ShellColor bgColor;
    int64_t controlMode = 0;
    int64_t scalingMode = 0;
    bool cancelOnTouch = false;

private:
    std::recursive_mutex m_Lock;
    std::vector<uint64_t> m_Observations;
    bool m_Finished = false;
    std::shared_ptr<MPVideoPlayback*> m_Self;
};

// Full screen through AVKit's player view controller over a VideoPlayer.
class AVKitVideoPlayback : public VideoPlayerDelegate, public UIViewControllerTransitioningDelegate {
public:
    // Loads AVKit once and, when it has the player controller class, makes the class answer the root
    // view controller's orientations.
    static void InitClass();
    static bool IsSupported();
    // Forgets the class (tests).
    static void ResetClassForTests();

    // initAndPlay:bgColor:showControls:videoGravity:cancelOnTouch: — starts on the next run-loop turn.
    AVKitVideoPlayback(const std::string& url, ShellColor bgColor, bool showControls, const std::string& videoGravity,
                       bool cancelOnTouch);
    ~AVKitVideoPlayback() override;
    AVKitVideoPlayback(const AVKitVideoPlayback&) = delete;
    AVKitVideoPlayback& operator=(const AVKitVideoPlayback&) = delete;

    void actuallyStartTheMovie(const std::string& url);
    // A tap recogniser's state.
    void handleTap(int32_t state);
    void onPlayerReady() override;
    void onPlayerDidFinishPlayingVideo() override;
    void onPlayerError(const NSErrorRef& error) override;
    void* animationControllerForDismissedController(ShellViewController* dismissed) override;
    void finish();

    // Shared: the platform keeps a controller alive while it presents or dismisses it.
    std::shared_ptr<AVPlayerViewController> videoViewController;
    std::unique_ptr<VideoPlayer> videoPlayer;
    std::unique_ptr<CancelOnTouchView> cancelOnTouchView;
    ShellColor bgColor;
    std::string videoGravity;
    bool showControls = true;
    bool cancelOnTouch = false;

private:
    std::recursive_mutex m_Lock;
    bool m_Finished = false;
    std::shared_ptr<AVKitVideoPlayback*> m_Self;
};

// The current playback of each kind (not owned; null when none).
MPVideoPlayback* GetCurrentMPVideoPlayback();
void SetCurrentMPVideoPlayback(MPVideoPlayback* playback);
AVKitVideoPlayback* GetCurrentAVKitVideoPlayback();
void SetCurrentAVKitVideoPlayback(AVKitVideoPlayback* playback);
