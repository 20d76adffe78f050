// The video player on registered assets (its loading, errors, seeking, volume and frames as textures
// through the shell's texture cache on Mesa), and the two full-screen movie players on the media-player
// and AVKit stand-ins, headless.
#include "Classes/AppDelegateListener.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevEntryPoints.h"
#include "Classes/FullScreenVideoPlayer.h"
#include "Classes/VideoPlayer.h"
#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/AVFoundation/AVKit.h"
#include "Platform/AVFoundation/MediaPlayer.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Tests/Support/PlayerPauseScope.h"
#include "Tests/Support/ShellTextureFixture.h"
#include "Tests/Support/StdoutCapture.h"

#include <GLES3/gl3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr char kMovie[] = "file:///data/movie.mp4";
constexpr char kStream[] = "https://example.com/movie.m3u8";

// Frames of 2 x 2 pixels, 30 a second, each a different colour.
AVTestAsset MovieAsset(int32_t frameCount = 6) {
    AVTestAsset asset;
    asset.durationSeconds = frameCount / 30.0;
    asset.naturalWidth = 1920;
    asset.naturalHeight = 1080;
    asset.audioTrackCount = 2;
    for (int32_t i = 0; i < frameCount; ++i) {
        AVTestFrame frame;
        frame.width = frame.height = 2;
        for (int32_t p = 0; p < 4; ++p) {
            const uint8_t b = static_cast<uint8_t>(10 * i + p), g = static_cast<uint8_t>(100 + p),
                          r = static_cast<uint8_t>(200 - i), a = 255;
            frame.bgra.insert(frame.bgra.end(), {b, g, r, a});
        }
        frame.presentationTime = CMTimeMake(i, 30);
        asset.frames.push_back(frame);
    }
    return asset;
}

class RecordingDelegate : public VideoPlayerDelegate {
public:
    void onPlayerReady() override { ++ready; }
    void onPlayerDidFinishPlayingVideo() override { ++finished; }
    void onPlayerError(const NSErrorRef& error) override {
        ++errors;
        lastError = error;
    }
    int ready = 0, finished = 0, errors = 0;
    NSErrorRef lastError;
};

// Runs the main queue until nothing is left (a few turns at most).
void RunMainQueue() {
    for (int turn = 0; turn < 10 && GetMainRunLoop().HasPendingWork(); ++turn) {
        GetMainRunLoop().RunOnce();
    }
}

// An application controller with a window whose root controller shows a root view of the given size.
class MediaTest : public testing::Test {
protected:
    void SetUp() override {
        AVRegisterTestAsset(kMovie, MovieAsset());
        AVRegisterTestAsset(kStream, MovieAsset());
        controller = CreateAppDelegate("DirevAppController");
        SetAppController(controller.get());
        controller->MakeWindow();
        rootController.SetView(&rootView);
        controller->Window()->SetRootViewController(&rootController);
        controller->SetRootView(&rootView);
        player.setDelegate(&delegate);
    }
    void TearDown() override {
        player.unloadPlayer();
        RunMainQueue();
        GetMainRunLoop().Reset();
        SetAppController(nullptr);
        controller.reset();
        AVResetTestAssets();
        AVKitSetBundlePresentForTests(true);
        AVKitVideoPlayback::ResetClassForTests();
        VideoPlayer::ResetAudioRouteChangedForTests();
        GetDefaultNotificationCenter().RemoveAllObservers();
    }
    void LoadReady(const char* url) {
        ASSERT_TRUE(player.loadVideo(url));
        RunMainQueue();
        ASSERT_TRUE(player.readyToPlay());
    }

    TestSupport::PlayerPauseScope pause;
    std::unique_ptr<DirevAppController> controller;
    ShellViewController rootController;
    ShellView rootView{ShellRect{0, 0, 1280, 720}};
    RecordingDelegate delegate;
    VideoPlayer player;
};

TEST(VideoPlayerScaling, AspectFillOnlyForTheScreensAspectOrANarrowerOneByLessThanAPixel) {
    struct Case {
        VideoSize video, screen;
        bool fill;
    } const cases[] = {
        {{1920, 1080}, {1280, 720}, true}, {{1920, 1080}, {1024, 768}, false},
        {{1280, 720}, {1281, 720}, true},  // narrower by less than a pixel
        {{1280, 720}, {1300, 720}, false}, // narrower by more
        {{1280, 720}, {1270, 720}, false}, // wider
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VideoPlayer::CheckScalingModeAspectFill(c.video, c.screen), c.fill)
            << c.video.width << "x" << c.video.height << " on " << c.screen.width << "x" << c.screen.height;
    }
    EXPECT_TRUE(VideoPlayer::CanPlayToTexture(kMovie));
    EXPECT_FALSE(VideoPlayer::CanPlayToTexture(kStream));
}

TEST_F(MediaTest, APlayerIsReadyOnceAssetAndItemAreAndTellsItsDelegateOnce) {
    ASSERT_TRUE(player.loadVideo(kMovie));
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_FALSE(player.playVideoPlayer());
    RunMainQueue();
    EXPECT_TRUE(player.readyToPlay());
    EXPECT_EQ(delegate.ready, 1);
    EXPECT_DOUBLE_EQ(player.videoSize().width, 1920);
    EXPECT_DOUBLE_EQ(player.durationSeconds(), 0.2);
    EXPECT_FALSE(player.player()->allowsExternalPlayback);
    EXPECT_TRUE(AVAudioSession::sharedInstance().IsActive());

    VideoPlayerView view;
    EXPECT_TRUE(player.playToView(&view));
    EXPECT_EQ(view.player(), player.player());
    EXPECT_TRUE(player.isPlaying());
    player.pause();
    EXPECT_FALSE(player.isPlaying());
    player.resume();
    EXPECT_TRUE(player.isPlaying());

    player.seekTo(2.7f);
    EXPECT_EQ(CMTimeCompare(player.player()->lastSeek, CMTimeMake(2, 1)), 0);
    player.rewind();
    EXPECT_EQ(CMTimeCompare(player.player()->lastSeek, kCMTimeZero), 0);

    player.unloadPlayer();
    EXPECT_FALSE(player.readyToPlay());
    EXPECT_EQ(player.player(), nullptr);
    EXPECT_DOUBLE_EQ(player.durationSeconds(), 0);
    EXPECT_EQ(player.curFrameTexture(), 0);
}

TEST_F(MediaTest, LoadFailuresArePrintedAndReportedToTheDelegate) {
    AVTestAsset failing = MovieAsset();
    failing.failingKey = "tracks";
    failing.keyError = {"The tracks could not be read", "The file is damaged."};
    AVRegisterTestAsset("file:///data/damaged.mp4", failing);
    struct Case {
        const char* url;
        const char* printed;
        bool nullError;
    } const cases[] = {
        {"file:///data/missing.mp4", "[prepareAsset]Error: Item cannot be played\n", true},
        {"file:///data/damaged.mp4", "[prepareAsset]Error: The tracks could not be read\nThe file is damaged.\n",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        delegate = {};
        ASSERT_TRUE(player.loadVideo(c.url));
        EXPECT_EQ(TestSupport::PrintedBy(RunMainQueue), c.printed);
        EXPECT_EQ(delegate.errors, 1);
        EXPECT_EQ(delegate.lastError == nullptr, c.nullError);
        EXPECT_FALSE(player.readyToPlay());
    }
    EXPECT_FALSE(player.loadVideo(""));

    delegate = {};
    LoadReady(kMovie);
    EXPECT_EQ(TestSupport::PrintedBy([&] {
                  player.player()->currentItem()->Fail({"Decoding failed", "Broken."});
              }),
              "[prepareAsset]Error: Decoding failed\nBroken.\n");
    ASSERT_NE(delegate.lastError, nullptr);
    EXPECT_EQ(delegate.lastError->localizedDescription, "Decoding failed");
}

TEST_F(MediaTest, TheItemsEndTellsTheDelegateAndTheVolumeMixesEveryAudioTrack) {
    EXPECT_FALSE(player.setAudioVolume(0.5f));
    LoadReady(kMovie);
    ASSERT_TRUE(player.setAudioVolume(0.25f));
    const std::vector<AVAudioMixInputParameters>& mix = player.player()->currentItem()->audioMix;
    ASSERT_EQ(mix.size(), 2u);
    EXPECT_EQ(mix[0].trackID, 2);
    EXPECT_EQ(mix[1].trackID, 3);
    EXPECT_FLOAT_EQ(mix[1].volume, 0.25f);

    ASSERT_TRUE(player.playVideoPlayer());
    player.player()->StepClock(0.1);
    EXPECT_EQ(delegate.finished, 0);
    player.player()->StepClock(1.0);
    EXPECT_EQ(delegate.finished, 1);
}

TEST_F(MediaTest, AStreamedURLHasNoTexturesAndSaysWhy) {
    LoadReady(kStream);
    bool played = true;
    EXPECT_EQ(TestSupport::PrintedBy([&] { played = player.playToTexture(); }),
              "[prepareReader]Error: non-file url. no video to texture.\n");
    EXPECT_FALSE(played);
    EXPECT_EQ(delegate.errors, 1);
    EXPECT_EQ(delegate.lastError, nullptr);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(player.curFrameTexture(), 0);
}

TEST_F(MediaTest, ReaderFailuresAreReportedUnderPrepareReader) {
    AVTestAsset refusing = MovieAsset();
    refusing.readerRefusesOutput = true;
    AVRegisterTestAsset("file:///data/refusing.mp4", refusing);
    AVTestAsset stuck = MovieAsset();
    stuck.readerStartError = NSError{"Cannot Decode", "No decoder."};
    AVRegisterTestAsset("file:///data/stuck.mp4", stuck);
    struct Case {
        const char* url;
        const char* printed;
    } const cases[] = {
        {"file:///data/refusing.mp4", "[prepareReader]Error: canAddOutput returned false\n"},
        {"file:///data/stuck.mp4", "[prepareReader]Error: Cannot Decode\nNo decoder.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        LoadReady(c.url);
        EXPECT_EQ(TestSupport::PrintedBy([&] { EXPECT_FALSE(player.playToTexture()); }), c.printed);
        player.unloadPlayer();
    }
}

class VideoTextureTest : public MediaTest {
protected:
    void SetUp() override {
        MediaTest::SetUp();
        textures = std::make_unique<TestSupport::ShellTextureFixture>();
        ASSERT_TRUE(textures->IsReady());
    }
    void TearDown() override {
        player.unloadPlayer();
        textures.reset();
        MediaTest::TearDown();
    }
    std::unique_ptr<TestSupport::ShellTextureFixture> textures;
};

TEST_F(VideoTextureTest, AFramesTextureHoldsItsPixelsSamplesLinearlyAndLeavesTheBindingAlone) {
    LoadReady(kMovie);
    ASSERT_TRUE(player.playToTexture());
    EXPECT_EQ(player.curFrameTexture(), 0); // the clock has not moved
    GLuint other = 0;
    glGenTextures(1, &other);
    glBindTexture(GL_TEXTURE_2D, other);

    player.player()->StepClock(0.05); // between frames 1 and 2: the first frame past that time shows
    intptr_t texture = 0;
    const std::string out = TestSupport::PrintedBy([&] { texture = player.curFrameTexture(); });
    EXPECT_EQ(out, "");
    ASSERT_NE(texture, 0);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<GLuint>(bound), other);
    EXPECT_DOUBLE_EQ(player.videoSize().width, 2);

    const GLuint name = static_cast<GLuint>(texture);
    glBindTexture(GL_TEXTURE_2D, name);
    GLint minFilter = 0, magFilter = 0, wrapS = 0, wrapT = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrapS);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrapT);
    glBindTexture(GL_TEXTURE_2D, other);
    EXPECT_EQ(minFilter, GL_LINEAR);
    EXPECT_EQ(magFilter, GL_LINEAR);
    EXPECT_EQ(wrapS, GL_CLAMP_TO_EDGE);
    EXPECT_EQ(wrapT, GL_CLAMP_TO_EDGE);

    // The frame's BGRA bytes as RGBA.
    std::vector<uint8_t> expected = MovieAsset().frames[2].bgra;
    for (size_t i = 0; i + 3 < expected.size(); i += 4) {
        std::swap(expected[i], expected[i + 2]);
    }
    EXPECT_EQ(TestSupport::ShellTextureFixture::ReadTexture(name, 2, 2), expected);
    glDeleteTextures(1, &other);
}

TEST_F(VideoTextureTest, TheSamePlayerTimeReadsNoSampleAndTheReadersEndGivesNoTexture) {
    LoadReady(kMovie);
    ASSERT_TRUE(player.playToTexture());
    player.player()->StepClock(0.05);
    const intptr_t first = player.curFrameTexture();
    ASSERT_NE(first, 0);
    const uint64_t copied = AVAssetReaderTrackOutput::CopiedCountForTests();
    EXPECT_EQ(player.curFrameTexture(), first);
    EXPECT_EQ(AVAssetReaderTrackOutput::CopiedCountForTests(), copied);

    player.player()->StepClock(0.1);
    EXPECT_NE(player.curFrameTexture(), 0);
    EXPECT_GT(AVAssetReaderTrackOutput::CopiedCountForTests(), copied);
    player.player()->StepClock(0.04); // past the last frame: the reader runs dry
    EXPECT_EQ(player.curFrameTexture(), 0);
}

TEST_F(VideoTextureTest, AfterAnAudioRouteChangeAPausedTexturePlayerRestartsOnItsNextFrame) {
    LoadReady(kMovie);
    ASSERT_TRUE(player.playToTexture());
    player.pause();
    player.curFrameTexture();
    EXPECT_FALSE(player.isPlaying());
    GetDefaultNotificationCenter().Post(AVAudioSessionRouteChangeNotification);
    EXPECT_TRUE(VideoPlayer::AudioRouteChanged());
    EXPECT_FALSE(player.isPlaying());
    player.curFrameTexture();
    EXPECT_TRUE(player.isPlaying());
}

// --- Full-screen players

class FullScreenTest : public MediaTest {
protected:
    void TearDown() override {
        SetCurrentMPVideoPlayback(nullptr);
        SetCurrentAVKitVideoPlayback(nullptr);
        MediaTest::TearDown();
    }
    // A media-player playback started on the next turn, as the current one.
    std::unique_ptr<MPVideoPlayback> StartMP(const char* url, bool cancelOnTouch, int64_t scaling = 1) {
        auto playback = std::make_unique<MPVideoPlayback>(url, ShellColor{0, 0, 0, 1}, 0, scaling, cancelOnTouch);
        SetCurrentMPVideoPlayback(playback.get());
        EXPECT_TRUE(DirevIsPlayerPaused());
        EXPECT_EQ(playback->moviePlayer, nullptr);
        GetMainRunLoop().RunOnce();
        return playback;
    }
    static ShellTouchSet Touch() { return {std::make_shared<ShellTouch>()}; }
};

TEST_F(FullScreenTest, ACancelOnTouchMovieEndsOnATouchThatEndsNotOnOneCancelled) {
    auto playback = StartMP(kMovie, true);
    ASSERT_NE(playback->moviePlayer, nullptr);
    CancelOnTouchView* cancel = playback->cancelOnTouchView.get();
    ASSERT_NE(cancel, nullptr);
    ASSERT_EQ(rootView.Subviews().size(), 1u);
    EXPECT_EQ(rootView.Subviews()[0], cancel);
    EXPECT_EQ(playback->moviePlayer->view()->Superview(), cancel);
    EXPECT_TRUE(playback->moviePlayer->IsPrepared());

    // The game view's layout spreads the cancel view and the movie over the root view.
    rootView.SetFrame({0, 0, 720, 1280});
    cancel->LayoutSubviews();
    EXPECT_FLOAT_EQ(cancel->Frame().height, 1280);
    EXPECT_FLOAT_EQ(playback->moviePlayer->view()->Frame().height, 1280);

    cancel->touchesBegan(Touch(), nullptr);
    cancel->touchesMoved(Touch(), nullptr);
    cancel->touchesCancelled(Touch(), nullptr);
    EXPECT_NE(playback->moviePlayer, nullptr);
    EXPECT_TRUE(DirevIsPlayerPaused());

    cancel->touchesEnded(Touch(), nullptr);
    EXPECT_EQ(playback->moviePlayer, nullptr);
    EXPECT_EQ(playback->cancelOnTouchView, nullptr);
    EXPECT_TRUE(rootView.Subviews().empty());
    EXPECT_FALSE(DirevIsPlayerPaused());
    EXPECT_EQ(GetCurrentMPVideoPlayback(), nullptr);
}

TEST_F(FullScreenTest, AspectFitSwitchesToFillOnlyForAMovieOfTheScreensAspect) {
    struct Case {
        float screenWidth, screenHeight;
        int64_t scaling, expected;
    } const cases[] = {
        {1280, 720, MPMovieScalingModeAspectFit, MPMovieScalingModeAspectFill},
        {1024, 768, MPMovieScalingModeAspectFit, MPMovieScalingModeAspectFit},
        {1280, 720, 3, 3}, // only aspect fit is switched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screenWidth << "x" << c.screenHeight << " mode " << c.scaling);
        rootView.SetFrame({0, 0, c.screenWidth, c.screenHeight});
        auto playback = StartMP(kMovie, false, c.scaling);
        ASSERT_NE(playback->moviePlayer, nullptr);
        EXPECT_EQ(playback->moviePlayer->view()->Superview(), &rootView);
        EXPECT_FLOAT_EQ(playback->moviePlayer->view()->Frame().width, c.screenWidth);
        playback->moviePlayer->DeliverNaturalSize(1920, 1080);
        EXPECT_EQ(playback->moviePlayer->scalingMode, c.expected);
    }
}

TEST_F(FullScreenTest, TheMoviePlayersReportsEndItAndTheEngineRunsAgain) {
    enum Report { kFinished, kExitedFullScreen, kNoSourceType, kNoMediaTypes };
    for (Report report : {kFinished, kExitedFullScreen, kNoSourceType, kNoMediaTypes}) {
        SCOPED_TRACE(report);
        auto playback = StartMP(kMovie, false);
        MPMoviePlayerController* movie = playback->moviePlayer.get();
        ASSERT_NE(movie, nullptr);
        // Known source and media types keep it playing.
        movie->DeliverSourceType(1);
        movie->DeliverMediaTypes(1);
        ASSERT_NE(playback->moviePlayer, nullptr);
        switch (report) {
            case kFinished:
                movie->DeliverPlaybackDidFinish();
                break;
            case kExitedFullScreen:
                movie->DeliverDidExitFullscreen();
                break;
            case kNoSourceType:
                movie->DeliverSourceType(0);
                break;
            case kNoMediaTypes:
                movie->DeliverMediaTypes(0);
                break;
        }
        EXPECT_EQ(playback->moviePlayer, nullptr);
        EXPECT_FALSE(DirevIsPlayerPaused());
    }
}

TEST_F(FullScreenTest, AMovieThatCannotOpenShowsNothingAndAFinishRunsAgainHarmlessly) {
    auto playback = StartMP("not a url", false);
    EXPECT_EQ(playback->moviePlayer, nullptr);
    EXPECT_TRUE(rootView.Subviews().empty());
    EXPECT_TRUE(DirevIsPlayerPaused());
    playback->finish();
    EXPECT_FALSE(DirevIsPlayerPaused());
    // A pause made after the end is the engine's own: the destructor's finish leaves it.
    DirevSetPaused(1);
    playback.reset();
    EXPECT_TRUE(DirevIsPlayerPaused());
}

TEST_F(FullScreenTest, TheMovieFollowsTheRootViewAndPlaysOnAfterARouteChange) {
    auto playback = StartMP(kMovie, false);
    MPMoviePlayerController* movie = playback->moviePlayer.get();
    rootView.SetFrame({0, 0, 720, 1280});
    GetDefaultNotificationCenter().Post(kDirevViewDidLayoutSubviews);
    EXPECT_FLOAT_EQ(movie->view()->Frame().height, 1280);
    movie->pause();
    GetDefaultNotificationCenter().Post(AVAudioSessionRouteChangeNotification);
    EXPECT_TRUE(movie->IsPlaying());
    playback.reset();
    EXPECT_FALSE(DirevIsPlayerPaused());
}

TEST_F(FullScreenTest, AVKitIsSupportedOnlyWithItsBundleAndFollowsTheRootControllersOrientations) {
    AVKitSetBundlePresentForTests(false);
    EXPECT_FALSE(AVKitVideoPlayback::IsSupported());
    EXPECT_FALSE(IsAVKitBundleLoaded());
    AVKitSetBundlePresentForTests(true);
    EXPECT_TRUE(AVKitVideoPlayback::IsSupported());
    AVPlayerViewController playerController;
    EXPECT_EQ(playerController.SupportedInterfaceOrientations(), rootController.SupportedInterfaceOrientations());
}

TEST_F(FullScreenTest, AnAVKitMovieIsPresentedWhenReadyAndItsEndDismissesItAndRunsTheEngine) {
    auto playback =
        std::make_unique<AVKitVideoPlayback>(kMovie, ShellColor{}, false, AVLayerVideoGravityResizeAspect, false);
    SetCurrentAVKitVideoPlayback(playback.get());
    EXPECT_TRUE(DirevIsPlayerPaused());
    RunMainQueue();
    std::shared_ptr<AVPlayerViewController> shown = playback->videoViewController;
    ASSERT_NE(shown, nullptr);
    EXPECT_FALSE(shown->showsPlaybackControls);
    EXPECT_EQ(rootController.PresentedViewController(), shown.get());
    EXPECT_EQ(controller->TopMostController(), shown.get());
    EXPECT_EQ(shown->player, playback->videoPlayer->player());
    // 16:9 on the 16:9 root view.
    EXPECT_EQ(shown->videoGravity, AVLayerVideoGravityResizeAspectFill);
    EXPECT_TRUE(playback->videoPlayer->isPlaying());

    shown->player->StepClock(1.0);
    EXPECT_EQ(playback->videoViewController, nullptr);
    EXPECT_EQ(rootController.PresentedViewController(), nullptr);
    EXPECT_FALSE(DirevIsPlayerPaused());
    EXPECT_EQ(GetCurrentAVKitVideoPlayback(), nullptr);
}

TEST_F(FullScreenTest, AnAVKitMovieEndsOnAnErrorTheUsersDismissalOrAnEndedTapWhenCancellable) {
    enum End { kError, kDismissal, kTap };
    for (End end : {kError, kDismissal, kTap}) {
        SCOPED_TRACE(end);
        rootView.SetFrame({0, 0, 1024, 768});
        auto playback = std::make_unique<AVKitVideoPlayback>(end == kError ? "file:///data/missing.mp4" : kMovie,
                                                             ShellColor{}, true, AVLayerVideoGravityResizeAspect, true);
        std::string out = TestSupport::PrintedBy(RunMainQueue);
        if (end == kError) {
            EXPECT_EQ(out, "[prepareAsset]Error: Item cannot be played\n");
            EXPECT_EQ(playback->videoPlayer, nullptr);
            EXPECT_FALSE(DirevIsPlayerPaused());
            continue;
        }
        std::shared_ptr<AVPlayerViewController> shown = playback->videoViewController;
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->videoGravity, AVLayerVideoGravityResizeAspect); // 16:9 on 4:3 stays
        ASSERT_NE(playback->cancelOnTouchView, nullptr);
        EXPECT_EQ(playback->cancelOnTouchView->Superview(), shown->view());
        if (end == kDismissal) {
            shown->DeliverUserDismissal();
        } else {
            playback->handleTap(1);
            EXPECT_NE(playback->videoPlayer, nullptr);
            playback->handleTap(UIGestureRecognizerStateEnded);
        }
        EXPECT_EQ(playback->videoPlayer, nullptr);
        EXPECT_EQ(rootController.PresentedViewController(), nullptr);
        EXPECT_FALSE(DirevIsPlayerPaused());
    }
}

} // namespace
