#pragma once

#include "Classes/Direv/CMVideoSampling.h"
#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// What a video player tells its owner. The owner may free the player from inside any of these.
class VideoPlayerDelegate {
public:
    virtual ~VideoPlayerDelegate() = default;
    virtual void onPlayerReady() = 0;
    virtual void onPlayerDidFinishPlayingVideo() = 0;
    // The error may be null.
    virtual void onPlayerError(const NSErrorRef& error) = 0;
};

// A view whose layer shows a player.
class VideoPlayerView : public ShellView {
public:
    const AVPlayerRef& player() const { return m_Layer.player; }
    void setPlayer(const AVPlayerRef& player) { m_Layer.player = player; }

private:
    AVPlayerLayer m_Layer;
};

struct VideoSize {
    double width = 0, height = 0;
};

// Loads a URL asset and plays it into a view or into textures (frames read with an asset reader and
// made textures through the shell's texture cache). Unloaded -> loading (loadVideo) -> ready once both
// the asset and the item are (onPlayerReady) -> playing -> ended or failed; unloadPlayer returns it to
// unloaded. Errors are printed as "[category]Error: text" and reported to the delegate. Main thread.
class VideoPlayer {
public:
    VideoPlayer();
    ~VideoPlayer();
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    // Only file URLs play into textures.
    static bool CanPlayToTexture(const std::string& url);
    // The video's aspect is the screen's, or narrower by less than a pixel.
    static bool CheckScalingModeAspectFill(VideoSize videoSize, VideoSize screenSize);

    // NO only when no asset can be made; the rest happens on later main-queue turns.
    bool loadVideo(const std::string& url);
    bool playToView(VideoPlayerView* view);
    bool playToTexture();
    bool playVideoPlayer();
    bool isPlaying() const;
    void pause();
    void resume();
    void rewind();
    // Whole seconds (timescale 1): 2.7 seeks to 2.
    void seekTo(float seconds);
    void seekToTimestamp(CMTime time);
    // The texture of the frame at the player's time (0 = none); reads frames only when the time moved.
    intptr_t curFrameTexture();
    bool setAudioVolume(float volume);
    bool readyToPlay() const { return _playerReady; }
    VideoSize videoSize() const { return _videoSize; }
    CMTime duration() const { return _duration; }
    // 0 when the duration is not valid.
    double durationSeconds() const;
    void unloadPlayer();
    VideoPlayerDelegate* delegate() const { return m_Delegate; }
    // Not owned (the owner is usually the delegate).
    void setDelegate(VideoPlayerDelegate* delegate) { m_Delegate = delegate; }
    const AVPlayerRef& player() const { return _player; }
    bool prepareReader();

    // Set by any player when the audio route changes, never cleared (tests reset it).
    static bool AudioRouteChanged();
    static void ResetAudioRouteChangedForTests();

private:
    void prepareAsset(const AVURLAssetRef& asset, const std::vector<std::string>& keys);
    void observeItemStatus();
    void observeCurrentItem();
    void markReady();
    bool _playWithPrepareBlock(const std::function<bool()>& block);
    void reportError(const NSErrorRef& error, const char* category);
    void reportErrorWithString(const char* text, const char* category);
    void playerItemDidReachEnd();
    void audioRouteChanged();
    void StopObservingItem();

    VideoPlayerDelegate* m_Delegate = nullptr;
    AVPlayerItemRef _playerItem;
    AVPlayerRef _player;
    AVAssetReaderRef _reader;
    AVAssetReaderTrackOutputRef _videoOut;
    CMSampleBufferRef _cmSampleBuffer;
    CMVideoSampling _videoSampling;
    CMTime _duration = kCMTimeZero, _curTime = kCMTimeZero, _curFrameTimestamp = kCMTimeZero,
           _lastFrameTimestamp = kCMTimeZero;
    VideoSize _videoSize;
    bool _playerReady = false, _assetReady = false, _itemReady = false;

    uint64_t m_ItemStatusToken = 0, m_ItemEndToken = 0, m_CurrentItemToken = 0, m_RouteToken = 0;
    // Asynchronous completions run only while the player lives.
    std::shared_ptr<VideoPlayer*> m_Self;
};
