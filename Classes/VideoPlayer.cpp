#include "Classes/VideoPlayer.h"

#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"

#include <cmath>
#include <cstdio>

namespace {

bool g_AudioRouteChanged = false;

} // namespace

VideoPlayer::VideoPlayer() : m_Self(std::make_shared<VideoPlayer*>(this)) {}

VideoPlayer::~VideoPlayer() {
    unloadPlayer();
}

bool VideoPlayer::AudioRouteChanged() {
    return g_AudioRouteChanged;
}

void VideoPlayer::ResetAudioRouteChangedForTests() {
    g_AudioRouteChanged = false;
}

bool VideoPlayer::CanPlayToTexture(const std::string& url) {
    return AVIsFileURL(url);
}

bool VideoPlayer::CheckScalingModeAspectFill(VideoSize videoSize, VideoSize screenSize) {
    const double ratio = (videoSize.width / videoSize.height) / (screenSize.width / screenSize.height);
    const float width = std::ceil(static_cast<float>(videoSize.width * ratio));
    const float height = std::ceil(static_cast<float>(videoSize.height * ratio));
    return videoSize.width == width && videoSize.height == height;
}

// --- Loading

bool VideoPlayer::loadVideo(const std::string& url) {
    AVURLAssetRef asset = AVURLAsset::URLAssetWithURL(url);
    if (asset == nullptr) {
        return false;
    }
    const std::vector<std::string> keys = {"tracks", "playable"};
    std::weak_ptr<VideoPlayer*> self = m_Self;
    asset->loadValuesAsynchronouslyForKeys(keys, [self, asset, keys] {
        GetMainRunLoop().PostToMainQueue([self, asset, keys] {
            if (auto alive = self.lock()) {
                (*alive)->prepareAsset(asset, keys);
            }
        });
    });
    return true;
}

void VideoPlayer::StopObservingItem() {
    if (_playerItem != nullptr) {
        _playerItem->removeObserver(m_ItemStatusToken);
    }
    GetDefaultNotificationCenter().RemoveObserver(m_ItemEndToken);
    m_ItemStatusToken = m_ItemEndToken = 0;
}

void VideoPlayer::prepareAsset(const AVURLAssetRef& asset, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        NSErrorRef error;
        if (asset->statusOfValueForKey(key, &error) == AVKeyValueStatusFailed) {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!asset->playable()) {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }
    StopObservingItem();
    _playerItem = AVPlayerItem::playerItemWithAsset(asset);
    m_ItemStatusToken = _playerItem->addObserver(
        "status", [this] { observeItemStatus(); }, true);
    const void* item = _playerItem.get();
    m_ItemEndToken = GetDefaultNotificationCenter().AddObserver(
        AVPlayerItemDidPlayToEndTimeNotification, [this, item](const std::string&, const void* object, const void*) {
            if (object == item) {
                playerItemDidReachEnd();
            }
        });

    if (_player == nullptr) {
        _player = AVPlayer::playerWithPlayerItem(_playerItem);
        m_CurrentItemToken = _player->addObserver(
            "currentItem", [this] { observeCurrentItem(); }, true);
        _player->allowsExternalPlayback = false;
        AVAudioSession::sharedInstance().setActive(true);
        m_RouteToken = GetDefaultNotificationCenter().AddObserver(
            AVAudioSessionRouteChangeNotification,
            [this](const std::string&, const void*, const void*) { audioRouteChanged(); });
    }
    if (_player->currentItem() != _playerItem) {
        _player->replaceCurrentItemWithPlayerItem(_playerItem);
    } else {
        _player->seekToTime(kCMTimeZero);
    }
}

void VideoPlayer::observeCurrentItem() {
    if (_player == nullptr || _player->currentItem() == nullptr) {
        return;
    }
    _itemReady = true;
    if (_assetReady) {
        markReady();
    }
}

void VideoPlayer::observeItemStatus() {
    if (_playerItem == nullptr) {
        return;
    }
    if (_playerItem->status() == AVPlayerItemStatusReadyToPlay) {
        const std::vector<AVAssetTrackRef> tracks = _playerItem->asset()->tracksWithMediaType(AVMediaTypeVideo);
        if (!tracks.empty()) {
            _videoSize = {tracks[0]->naturalWidth, tracks[0]->naturalHeight};
        }
        _duration = _playerItem->duration();
        _assetReady = true;
        if (_itemReady) {
            markReady();
        }
    } else if (_playerItem->status() == AVPlayerItemStatusFailed) {
        reportError(_playerItem->error(), "prepareAsset");
    }
}

void VideoPlayer::markReady() {
    _playerReady = true;
    if (m_Delegate != nullptr) {
        m_Delegate->onPlayerReady();
    }
}

// --- Playing

bool VideoPlayer::_playWithPrepareBlock(const std::function<bool()>& block) {
    if (!_playerReady) {
        return false;
    }
    if (block && !block()) {
        return false;
    }
    _lastFrameTimestamp = _curFrameTimestamp = kCMTimeZero;
    _player->play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view) {
    return _playWithPrepareBlock([this, view] {
        if (view != nullptr) {
            view->setPlayer(_player);
        }
        return true;
    });
}

bool VideoPlayer::playToTexture() {
    return _playWithPrepareBlock([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer() {
    return _playWithPrepareBlock(nullptr);
}

bool VideoPlayer::isPlaying() const {
    return _playerReady && _player != nullptr && _player->rate() != 0;
}

void VideoPlayer::pause() {
    if (isPlaying()) {
        _player->pause();
    }
}

void VideoPlayer::resume() {
    if (_playerReady && _player != nullptr && _player->rate() == 0) {
        _player->play();
    }
}

void VideoPlayer::rewind() {
    seekToTimestamp(kCMTimeZero);
}

void VideoPlayer::seekTo(float seconds) {
    seekToTimestamp(CMTimeMakeWithSeconds(seconds, 1));
}

void VideoPlayer::seekToTimestamp(CMTime time) {
    if (_player != nullptr) {
        _player->seekToTime(time);
    }
}

double VideoPlayer::durationSeconds() const {
    return CMTimeIsValid(_duration) ? CMTimeGetSeconds(_duration) : 0;
}

bool VideoPlayer::setAudioVolume(float volume) {
    if (!_playerReady) {
        return false;
    }
    std::vector<AVAudioMixInputParameters> parameters;
    for (const AVAssetTrackRef& track : _playerItem->asset()->tracksWithMediaType(AVMediaTypeAudio)) {
        parameters.push_back({track->trackID, volume});
    }
    _playerItem->audioMix = std::move(parameters);
    return true;
}

// --- Textures

bool VideoPlayer::prepareReader() {
    if (!_playerReady) {
        return false;
    }
    _reader = nullptr;
    _videoOut = nullptr;
    const AVURLAssetRef& asset = _playerItem->asset();
    if (!AVIsFileURL(asset->URL())) {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    NSErrorRef error;
    _reader = AVAssetReader::assetReaderWithAsset(asset, &error);
    if (_reader == nullptr) {
        reportError(error, "prepareReader");
        return false;
    }
    _reader->timeRangeStart = kCMTimeZero;
    _reader->timeRangeDuration = _duration;
    const std::vector<AVAssetTrackRef> tracks = asset->tracksWithMediaType(AVMediaTypeVideo);
    _videoOut = AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(tracks.empty() ? nullptr : tracks[0],
                                                                          kCVPixelFormatType_32BGRA);
    if (_videoOut != nullptr) {
        _videoOut->alwaysCopiesSampleData = false;
    }
    if (!_reader->canAddOutput(_videoOut)) {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    _reader->addOutput(_videoOut);
    if (!_reader->startReading()) {
        reportError(_reader->error(), "prepareReader");
        return false;
    }
    ReleaseVideoSampling(&_videoSampling);
    InitVideoSampling(&_videoSampling);
    return true;
}

intptr_t VideoPlayer::curFrameTexture() {
    if (_reader == nullptr) {
        return 0;
    }
    intptr_t result = LastSampledTexture(&_videoSampling);
    const CMTime now = _player != nullptr ? _player->currentTime() : kCMTimeZero;
    // A route change pauses the player; a texture player starts again by itself.
    if (g_AudioRouteChanged && _player != nullptr && _player->rate() == 0) {
        _player->setRate(1);
    }
    if (CMTimeCompare(now, _curTime) == 0 || _reader->status() != AVAssetReaderStatusReading) {
        return result;
    }
    _curTime = now;
    while (_reader->status() == AVAssetReaderStatusReading) {
        if (CMTimeCompare(_curFrameTimestamp, _curTime) > 0) {
            break;
        }
        _cmSampleBuffer = nullptr;
        _cmSampleBuffer = _videoOut->copyNextSampleBuffer();
        if (_cmSampleBuffer == nullptr) {
            ReleaseVideoSampling(&_videoSampling);
            return 0;
        }
        _curFrameTimestamp = _cmSampleBuffer->presentationTimeStamp;
    }
    if (CMTimeCompare(_lastFrameTimestamp, _curFrameTimestamp) < 0) {
        _lastFrameTimestamp = _curFrameTimestamp;
        size_t width = 0, height = 0;
        result = SampleVideoBuffer(&_videoSampling, _cmSampleBuffer, &width, &height);
        _videoSize = {static_cast<double>(width), static_cast<double>(height)};
    }
    return result;
}

// --- Unloading, errors, notifications

void VideoPlayer::unloadPlayer() {
    ReleaseVideoSampling(&_videoSampling);
    _cmSampleBuffer = nullptr;
    if (_reader != nullptr) {
        _reader->cancelReading();
    }
    _reader = nullptr;
    _videoOut = nullptr;
    if (_player != nullptr) {
        GetDefaultNotificationCenter().RemoveObserver(m_RouteToken);
        _player->removeObserver(m_CurrentItemToken);
        m_RouteToken = m_CurrentItemToken = 0;
        _player->pause();
        _player = nullptr;
    }
    StopObservingItem();
    _playerItem = nullptr;
    _videoSize = {};
    _duration = _curTime = _curFrameTimestamp = _lastFrameTimestamp = kCMTimeZero;
    _playerReady = _assetReady = _itemReady = false;
}

void VideoPlayer::reportError(const NSErrorRef& error, const char* category) {
    std::printf("[%s]Error: %s\n", category, error != nullptr ? error->localizedDescription.c_str() : "");
    std::printf("%s\n", error != nullptr ? error->localizedFailureReason.c_str() : "");
    if (m_Delegate != nullptr) {
        m_Delegate->onPlayerError(error);
    }
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category) {
    std::printf("[%s]Error: %s\n", category, text);
    if (m_Delegate != nullptr) {
        m_Delegate->onPlayerError(nullptr);
    }
}

void VideoPlayer::playerItemDidReachEnd() {
    if (m_Delegate != nullptr) {
        m_Delegate->onPlayerDidFinishPlayingVideo();
    }
}

void VideoPlayer::audioRouteChanged() {
    g_AudioRouteChanged = true;
}
