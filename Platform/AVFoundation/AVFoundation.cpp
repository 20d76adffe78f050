#include "Platform/AVFoundation/AVFoundation.h"

#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

const CMTime kCMTimeZero = {0, 1, kCMTimeFlags_Valid};
const char AVMediaTypeVideo[] = "vide";
const char AVMediaTypeAudio[] = "soun";
const char AVPlayerItemDidPlayToEndTimeNotification[] = "AVPlayerItemDidPlayToEndTimeNotification";
const char AVAudioSessionRouteChangeNotification[] = "AVAudioSessionRouteChangeNotification";
const char AVCaptureSessionPreset352x288[] = "AVCaptureSessionPreset352x288";
const char AVCaptureSessionPreset640x480[] = "AVCaptureSessionPreset640x480";
const char AVCaptureSessionPreset1280x720[] = "AVCaptureSessionPreset1280x720";
const char AVCaptureSessionPreset1920x1080[] = "AVCaptureSessionPreset1920x1080";
const char AVCaptureSessionPresetHigh[] = "AVCaptureSessionPresetHigh";

namespace {

constexpr int32_t kPlayerTimescale = 600;

std::map<std::string, AVTestAsset>& TestAssets() {
    static std::map<std::string, AVTestAsset> assets;
    return assets;
}

uint64_t g_SamplesCopied = 0;
int32_t g_Authorization = AVAuthorizationStatusAuthorized;
bool g_AuthorizationAnswered = true;

} // namespace

// --- Times and buffers

int32_t CMTimeCompare(CMTime a, CMTime b) {
    const bool aValid = CMTimeIsValid(a), bValid = CMTimeIsValid(b);
    if (!aValid || !bValid) {
        return aValid == bValid ? 0 : (aValid ? -1 : 1);
    }
    const __int128 left = static_cast<__int128>(a.value) * b.timescale;
    const __int128 right = static_cast<__int128>(b.value) * a.timescale;
    return left < right ? -1 : (left > right ? 1 : 0);
}

double CMTimeGetSeconds(CMTime time) {
    return CMTimeIsValid(time) ? static_cast<double>(time.value) / time.timescale : NAN;
}

CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale) {
    return CMTimeMake(static_cast<int64_t>(seconds * timescale), timescale);
}

CMSampleBufferRef AVMakeSampleBuffer(const AVTestFrame& frame) {
    if (frame.bgra.size() != static_cast<size_t>(frame.width) * frame.height * 4) {
        return nullptr;
    }
    CVPixelBufferRef buffer = nullptr;
    if (CVPixelBufferCreate(nullptr, frame.width, frame.height, kCVPixelFormatType_32BGRA, nullptr, &buffer) !=
        kCVReturnSuccess) {
        return nullptr;
    }
    std::memcpy(buffer->BaseAddress(), frame.bgra.data(), frame.bgra.size());
    auto sample = std::make_shared<CMSampleBuffer>();
    sample->imageBuffer = mtl::Ref<CVPixelBuffer>::Adopt(buffer);
    sample->presentationTimeStamp = frame.presentationTime;
    return sample;
}

bool AVIsFileURL(const std::string& url) {
    return url.rfind("file://", 0) == 0;
}

// --- Observation

uint64_t AVObservable::addObserver(const std::string& keyPath, Observer observer, bool initial) {
    const uint64_t token =
        m_Observers.AddObserver(keyPath, [observer](const std::string&, const void*, const void*) { observer(); });
    if (initial) {
        observer();
    }
    return token;
}

// --- Assets

void AVRegisterTestAsset(const std::string& url, AVTestAsset asset) {
    TestAssets()[url] = std::move(asset);
}

void AVResetTestAssets() {
    TestAssets().clear();
}

std::shared_ptr<AVURLAsset> AVURLAsset::URLAssetWithURL(const std::string& url) {
    if (url.empty()) {
        return nullptr;
    }
    auto asset = std::make_shared<AVURLAsset>();
    asset->m_URL = url;
    auto found = TestAssets().find(url);
    if (found != TestAssets().end()) {
        asset->m_Data = found->second;
    } else {
        asset->m_Data.playable = false;
        asset->m_Data.hasVideoTrack = false;
    }
    return asset;
}

void AVURLAsset::loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys,
                                                 std::function<void()> completion) {
    m_LoadedKeys.insert(m_LoadedKeys.end(), keys.begin(), keys.end());
    GetMainRunLoop().PostToMainQueue(std::move(completion));
}

int32_t AVURLAsset::statusOfValueForKey(const std::string& key, NSErrorRef* error) const {
    if (std::find(m_LoadedKeys.begin(), m_LoadedKeys.end(), key) == m_LoadedKeys.end()) {
        return AVKeyValueStatusUnknown;
    }
    if (!m_Data.failingKey.empty() && key == m_Data.failingKey) {
        if (error != nullptr) {
            *error = std::make_shared<NSError>(m_Data.keyError);
        }
        return AVKeyValueStatusFailed;
    }
    return AVKeyValueStatusLoaded;
}

CMTime AVURLAsset::duration() const {
    return CMTimeMakeWithSeconds(m_Data.durationSeconds, kPlayerTimescale);
}

std::vector<AVAssetTrackRef> AVURLAsset::tracksWithMediaType(const std::string& mediaType) const {
    std::vector<AVAssetTrackRef> tracks;
    if (mediaType == AVMediaTypeVideo && m_Data.hasVideoTrack) {
        tracks.push_back(std::make_shared<AVAssetTrack>(
            AVAssetTrack{1, AVMediaTypeVideo, m_Data.naturalWidth, m_Data.naturalHeight}));
    }
    if (mediaType == AVMediaTypeAudio) {
        for (int32_t i = 0; i < m_Data.audioTrackCount; ++i) {
            tracks.push_back(std::make_shared<AVAssetTrack>(AVAssetTrack{2 + i, AVMediaTypeAudio, 0, 0}));
        }
    }
    return tracks;
}

// --- Items and players

std::shared_ptr<AVPlayerItem> AVPlayerItem::playerItemWithAsset(const AVURLAssetRef& asset) {
    if (asset == nullptr) {
        return nullptr;
    }
    auto item = std::make_shared<AVPlayerItem>();
    item->m_Asset = asset;
    return item;
}

void AVPlayerItem::BecomeReady() {
    if (m_Status != AVPlayerItemStatusUnknown) {
        return;
    }
    m_Status = m_Asset->playable() ? AVPlayerItemStatusReadyToPlay : AVPlayerItemStatusFailed;
    if (m_Status == AVPlayerItemStatusFailed) {
        m_Error = std::make_shared<NSError>(NSError{"Cannot Open", "The item cannot be played."});
    }
    Notify("status");
}

void AVPlayerItem::Fail(const NSError& error) {
    m_Status = AVPlayerItemStatusFailed;
    m_Error = std::make_shared<NSError>(error);
    Notify("status");
}

std::shared_ptr<AVPlayer> AVPlayer::playerWithPlayerItem(const AVPlayerItemRef& item) {
    auto player = std::make_shared<AVPlayer>();
    player->Take(item);
    return player;
}

void AVPlayer::Take(const AVPlayerItemRef& item) {
    m_Item = item;
    m_Seconds = 0;
    if (item != nullptr) {
        std::weak_ptr<AVPlayerItem> weak = item;
        GetMainRunLoop().PostToMainQueue([weak] {
            if (auto taken = weak.lock()) {
                taken->BecomeReady();
            }
        });
    }
}

void AVPlayer::replaceCurrentItemWithPlayerItem(const AVPlayerItemRef& item) {
    Take(item);
    Notify("currentItem");
}

CMTime AVPlayer::currentTime() const {
    return CMTimeMakeWithSeconds(m_Seconds, kPlayerTimescale);
}

void AVPlayer::seekToTime(CMTime time) {
    lastSeek = time;
    m_Seconds = std::max(0.0, CMTimeGetSeconds(time));
}

void AVPlayer::StepClock(double seconds) {
    if (m_Item == nullptr || m_Rate == 0) {
        return;
    }
    const double end = CMTimeGetSeconds(m_Item->duration());
    const bool wasBeforeEnd = m_Seconds < end;
    m_Seconds = std::min(end, m_Seconds + seconds * m_Rate);
    if (wasBeforeEnd && m_Seconds >= end) {
        m_Rate = 0;
        AVPlayerItemRef item = m_Item; // the notification may drop the player
        GetDefaultNotificationCenter().Post(AVPlayerItemDidPlayToEndTimeNotification, item.get());
    }
}

AVAudioSession& AVAudioSession::sharedInstance() {
    static AVAudioSession session;
    return session;
}

// --- Readers

std::shared_ptr<AVAssetReaderTrackOutput>
AVAssetReaderTrackOutput::assetReaderTrackOutputWithTrack(const AVAssetTrackRef& track, uint32_t pixelFormat) {
    if (track == nullptr) {
        return nullptr;
    }
    auto output = std::make_shared<AVAssetReaderTrackOutput>();
    output->m_Track = track;
    output->m_PixelFormat = pixelFormat;
    return output;
}

CMSampleBufferRef AVAssetReaderTrackOutput::copyNextSampleBuffer() {
    if (m_Reader == nullptr || m_Reader->m_Status != AVAssetReaderStatusReading) {
        return nullptr;
    }
    const std::vector<AVTestFrame>& frames = m_Reader->m_Asset->Data().frames;
    const CMTime start = m_Reader->timeRangeStart;
    const double end = CMTimeGetSeconds(start) + CMTimeGetSeconds(m_Reader->timeRangeDuration);
    while (m_Next < frames.size()) {
        const AVTestFrame& frame = frames[m_Next++];
        const double at = CMTimeGetSeconds(frame.presentationTime);
        if (CMTimeCompare(frame.presentationTime, start) >= 0 && at < end) {
            ++g_SamplesCopied;
            return AVMakeSampleBuffer(frame);
        }
    }
    m_Reader->m_Status = AVAssetReaderStatusCompleted;
    return nullptr;
}

uint64_t AVAssetReaderTrackOutput::CopiedCountForTests() {
    return g_SamplesCopied;
}

std::shared_ptr<AVAssetReader> AVAssetReader::assetReaderWithAsset(const AVURLAssetRef& asset, NSErrorRef* error) {
    if (asset == nullptr) {
        if (error != nullptr) {
            *error = std::make_shared<NSError>(NSError{"No asset", ""});
        }
        return nullptr;
    }
    auto reader = std::make_shared<AVAssetReader>();
    reader->m_Asset = asset;
    reader->timeRangeStart = kCMTimeZero;
    reader->timeRangeDuration = asset->duration();
    return reader;
}

AVAssetReader::~AVAssetReader() {
    for (const AVAssetReaderTrackOutputRef& output : m_Outputs) {
        output->m_Reader = nullptr;
    }
}

bool AVAssetReader::canAddOutput(const AVAssetReaderTrackOutputRef& output) const {
    return output != nullptr && !m_Asset->Data().readerRefusesOutput && m_Status == AVAssetReaderStatusUnknown;
}

void AVAssetReader::addOutput(const AVAssetReaderTrackOutputRef& output) {
    if (canAddOutput(output)) {
        output->m_Reader = this;
        m_Outputs.push_back(output);
    }
}

bool AVAssetReader::startReading() {
    if (m_Asset->Data().readerStartError.has_value()) {
        m_Status = AVAssetReaderStatusFailed;
        m_Error = std::make_shared<NSError>(*m_Asset->Data().readerStartError);
        return false;
    }
    m_Status = AVAssetReaderStatusReading;
    return true;
}

void AVAssetReader::cancelReading() {
    if (m_Status == AVAssetReaderStatusReading) {
        m_Status = AVAssetReaderStatusCancelled;
    }
}

// --- Capture

void AVSetCaptureAuthorizationForTests(int32_t status, bool answers) {
    g_Authorization = status;
    g_AuthorizationAnswered = answers;
}

AVFrameRateRangeRef AVMakeFrameRateRange(double minRate, double maxRate) {
    auto range = std::make_shared<AVFrameRateRange>();
    range->minFrameRate = minRate;
    range->maxFrameRate = maxRate;
    // The shortest frame is at the highest rate.
    range->minFrameDuration = CMTimeMake(1000, static_cast<int32_t>(maxRate * 1000));
    range->maxFrameDuration = CMTimeMake(1000, static_cast<int32_t>(minRate * 1000));
    return range;
}

int32_t AVCaptureDevice::authorizationStatusForMediaType(const char*) {
    return g_Authorization;
}

bool AVCaptureDevice::RespondsToAuthorizationStatus() {
    return g_AuthorizationAnswered;
}

bool AVCaptureDevice::lockForConfiguration() {
    if (!lockable) {
        return false;
    }
    m_Locked = true;
    return true;
}

std::shared_ptr<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(const AVCaptureDeviceRef& device) {
    if (device == nullptr) {
        return nullptr;
    }
    auto input = std::make_shared<AVCaptureDeviceInput>();
    input->m_Device = device;
    return input;
}

void AVCaptureSession::addInput(const AVCaptureDeviceInputRef& input) {
    if (input != nullptr) {
        m_Inputs.push_back(input);
    }
}

void AVCaptureSession::removeInput(const AVCaptureDeviceInputRef& input) {
    std::erase(m_Inputs, input);
}

void AVCaptureSession::addOutput(const AVCaptureVideoDataOutputRef& output) {
    if (output != nullptr) {
        m_Outputs.push_back(output);
    }
}

void AVCaptureSession::removeOutput(const AVCaptureVideoDataOutputRef& output) {
    std::erase(m_Outputs, output);
}

bool AVCaptureSession::canSetSessionPreset(const char* preset) const {
    for (const AVCaptureDeviceInputRef& input : m_Inputs) {
        const std::vector<std::string>& accepted = input->device()->supportedPresets;
        if (!accepted.empty() && std::find(accepted.begin(), accepted.end(), preset) == accepted.end()) {
            return false;
        }
    }
    return true;
}

bool AVCaptureSession::CaptureFrame() {
    if (!m_Running) {
        return false;
    }
    bool sent = false;
    for (const AVCaptureDeviceInputRef& input : m_Inputs) {
        AVCaptureDevice& device = *input->device();
        if (device.frames.empty()) {
            continue;
        }
        CMSampleBufferRef sample = AVMakeSampleBuffer(device.frames[device.m_NextFrame]);
        device.m_NextFrame = (device.m_NextFrame + 1) % device.frames.size();
        for (const AVCaptureVideoDataOutputRef& output : m_Outputs) {
            std::weak_ptr<AVCaptureVideoDataOutput> weak = output;
            GetMainRunLoop().PostToMainQueue([weak, sample] {
                auto alive = weak.lock();
                if (alive != nullptr && alive->SampleBufferDelegate() != nullptr) {
                    alive->SampleBufferDelegate()->captureOutputDidOutputSampleBuffer(alive.get(), sample, nullptr);
                }
            });
            sent = true;
        }
    }
    return sent;
}
