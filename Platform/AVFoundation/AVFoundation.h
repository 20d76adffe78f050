#pragma once

#include "Platform/CoreVideo/CoreVideo.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellViews.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// The media frameworks as the shell's players and camera capture use them. Linux has neither a movie
// decoder nor a camera here: tests register URL assets (duration, natural size, playable flag, BGRA
// frames with presentation times) and capture devices (formats, frame-rate ranges, frames); any other URL
// is an asset that is not playable. A player's clock moves only when a test steps it. Asynchronous
// answers (key loading, an item becoming ready, captured frames) arrive on the main queue's next turn.
// Platform objects are shared records. Main thread only.

// --- Times, errors, buffers

struct CMTime {
    int64_t value = 0;
    int32_t timescale = 0;
    uint32_t flags = 0; // kCMTimeFlags_Valid
};
constexpr uint32_t kCMTimeFlags_Valid = 1;
inline CMTime CMTimeMake(int64_t value, int32_t timescale) {
    return {value, timescale, kCMTimeFlags_Valid};
}
extern const CMTime kCMTimeZero;
inline bool CMTimeIsValid(CMTime time) {
    return (time.flags & kCMTimeFlags_Valid) != 0 && time.timescale > 0;
}
// -1, 0 or 1; invalid times equal each other and are later than every valid time.
int32_t CMTimeCompare(CMTime a, CMTime b);
double CMTimeGetSeconds(CMTime time);
// The seconds at the given timescale, truncated towards zero.
CMTime CMTimeMakeWithSeconds(double seconds, int32_t timescale);

struct NSError {
    std::string localizedDescription;
    std::string localizedFailureReason;
};
using NSErrorRef = std::shared_ptr<const NSError>;

// A frame's image (retained) and its presentation time.
struct CMSampleBuffer {
    mtl::Ref<CVPixelBuffer> imageBuffer;
    CMTime presentationTimeStamp;
};
using CMSampleBufferRef = std::shared_ptr<CMSampleBuffer>;
inline CVImageBufferRef CMSampleBufferGetImageBuffer(const CMSampleBufferRef& sample) {
    return sample != nullptr ? sample->imageBuffer.Get() : nullptr;
}

// A frame as tests give it: width x height BGRA bytes, rows top first.
struct AVTestFrame {
    uint32_t width = 0, height = 0;
    std::vector<uint8_t> bgra;
    CMTime presentationTime;
};
// A new pixel buffer holding the frame's bytes (null for a frame of the wrong size).
CMSampleBufferRef AVMakeSampleBuffer(const AVTestFrame& frame);

// URLs are texts; a file URL starts with "file://".
bool AVIsFileURL(const std::string& url);

extern const char AVMediaTypeVideo[];
extern const char AVMediaTypeAudio[];

// --- Key-value observation: observers of a key path are called when it changes (and at once with
// `initial`). An observer may remove itself, or others, while it is called.
class AVObservable {
public:
    using Observer = std::function<void()>;
    uint64_t addObserver(const std::string& keyPath, Observer observer, bool initial);
    void removeObserver(uint64_t token) { m_Observers.RemoveObserver(token); }

protected:
    void Notify(const std::string& keyPath) { m_Observers.Post(keyPath, this); }

private:
    ShellNotificationCenter m_Observers; // by key path
};

// --- Assets

struct AVTestAsset {
    double durationSeconds = 0;
    float naturalWidth = 0, naturalHeight = 0;
    bool playable = true;
    bool hasVideoTrack = true;
    int32_t audioTrackCount = 0;
    std::vector<AVTestFrame> frames;
    // Loading this key fails with this error.
    std::string failingKey;
    NSError keyError;
    // The reader refuses its output, or fails to start with this error.
    bool readerRefusesOutput = false;
    std::optional<NSError> readerStartError;
};
void AVRegisterTestAsset(const std::string& url, AVTestAsset asset);
void AVResetTestAssets();

struct AVAssetTrack {
    int32_t trackID = 0;
    std::string mediaType;
    float naturalWidth = 0, naturalHeight = 0;
};
using AVAssetTrackRef = std::shared_ptr<const AVAssetTrack>;

// Key statuses.
enum : int32_t { AVKeyValueStatusUnknown = 0, AVKeyValueStatusLoading, AVKeyValueStatusLoaded, AVKeyValueStatusFailed };

class AVURLAsset {
public:
    // Null for an empty URL.
    static std::shared_ptr<AVURLAsset> URLAssetWithURL(const std::string& url);
    const std::string& URL() const { return m_URL; }
    // The completion runs on the main queue's next turn.
    void loadValuesAsynchronouslyForKeys(const std::vector<std::string>& keys, std::function<void()> completion);
    int32_t statusOfValueForKey(const std::string& key, NSErrorRef* error) const;
    bool playable() const { return m_Data.playable; }
    CMTime duration() const;
    std::vector<AVAssetTrackRef> tracksWithMediaType(const std::string& mediaType) const;
    const AVTestAsset& Data() const { return m_Data; }

private:
    std::string m_URL;
    AVTestAsset m_Data;
    std::vector<std::string> m_LoadedKeys;
};
using AVURLAssetRef = std::shared_ptr<AVURLAsset>;

struct AVAudioMixInputParameters {
    int32_t trackID = 0;
    float volume = 1; // at time zero
};

// Item statuses.
enum : int32_t { AVPlayerItemStatusUnknown = 0, AVPlayerItemStatusReadyToPlay, AVPlayerItemStatusFailed };
extern const char AVPlayerItemDidPlayToEndTimeNotification[];
extern const char AVAudioSessionRouteChangeNotification[];

// "status" is observable.
class AVPlayerItem : public AVObservable {
public:
    static std::shared_ptr<AVPlayerItem> playerItemWithAsset(const AVURLAssetRef& asset);
    const AVURLAssetRef& asset() const { return m_Asset; }
    int32_t status() const { return m_Status; }
    NSErrorRef error() const { return m_Error; }
    CMTime duration() const { return m_Asset->duration(); }
    std::vector<AVAudioMixInputParameters> audioMix;
    // The platform's end of loading (the player does it when it takes the item).
    void BecomeReady();
    // Tests: the item fails.
    void Fail(const NSError& error);

private:
    AVURLAssetRef m_Asset;
    int32_t m_Status = AVPlayerItemStatusUnknown;
    NSErrorRef m_Error;
};
using AVPlayerItemRef = std::shared_ptr<AVPlayerItem>;

// "currentItem" is observable. Taking an item makes it ready on the main queue's next turn.
class AVPlayer : public AVObservable {
public:
    static std::shared_ptr<AVPlayer> playerWithPlayerItem(const AVPlayerItemRef& item);
    const AVPlayerItemRef& currentItem() const { return m_Item; }
    void replaceCurrentItemWithPlayerItem(const AVPlayerItemRef& item);
    float rate() const { return m_Rate; }
    void setRate(float rate) { m_Rate = rate; }
    void play() { m_Rate = 1; }
    void pause() { m_Rate = 0; }
    CMTime currentTime() const;
    void seekToTime(CMTime time);
    bool allowsExternalPlayback = true;
    // Tests: the last seek asked for (invalid before any).
    CMTime lastSeek;
    // Tests: the clock moves by `seconds` times the rate; reaching the item's end posts its play-to-end
    // notification (the item as object).
    void StepClock(double seconds);

private:
    void Take(const AVPlayerItemRef& item);
    AVPlayerItemRef m_Item;
    float m_Rate = 0;
    double m_Seconds = 0;
};
using AVPlayerRef = std::shared_ptr<AVPlayer>;

// The layer of a view that shows a player.
struct AVPlayerLayer {
    AVPlayerRef player;
};

class AVAudioSession {
public:
    static AVAudioSession& sharedInstance();
    void setActive(bool active) { m_Active = active; }
    bool IsActive() const { return m_Active; }

private:
    bool m_Active = false;
};

// --- Reading frames

enum : int32_t {
    AVAssetReaderStatusUnknown = 0,
    AVAssetReaderStatusReading,
    AVAssetReaderStatusCompleted,
    AVAssetReaderStatusFailed,
    AVAssetReaderStatusCancelled
};

class AVAssetReader;
class AVAssetReaderTrackOutput {
public:
    static std::shared_ptr<AVAssetReaderTrackOutput> assetReaderTrackOutputWithTrack(const AVAssetTrackRef& track,
                                                                                     uint32_t pixelFormat);
    bool alwaysCopiesSampleData = true;
    uint32_t PixelFormat() const { return m_PixelFormat; }
    // The next frame of the reader's time range; null at the end (the reader then completes) or when the
    // reader is not reading.
    CMSampleBufferRef copyNextSampleBuffer();
    // Tests: sample buffers copied by every output of the process.
    static uint64_t CopiedCountForTests();

private:
    friend class AVAssetReader;
    AVAssetTrackRef m_Track;
    uint32_t m_PixelFormat = 0;
    AVAssetReader* m_Reader = nullptr; // the reader owns its outputs
    size_t m_Next = 0;
};
using AVAssetReaderTrackOutputRef = std::shared_ptr<AVAssetReaderTrackOutput>;

class AVAssetReader {
public:
    static std::shared_ptr<AVAssetReader> assetReaderWithAsset(const AVURLAssetRef& asset, NSErrorRef* error);
    ~AVAssetReader();
    CMTime timeRangeStart, timeRangeDuration;
    bool canAddOutput(const AVAssetReaderTrackOutputRef& output) const;
    void addOutput(const AVAssetReaderTrackOutputRef& output);
    bool startReading();
    void cancelReading();
    int32_t status() const { return m_Status; }
    NSErrorRef error() const { return m_Error; }
    const AVURLAssetRef& Asset() const { return m_Asset; }

private:
    friend class AVAssetReaderTrackOutput;
    AVURLAssetRef m_Asset;
    std::vector<AVAssetReaderTrackOutputRef> m_Outputs;
    int32_t m_Status = AVAssetReaderStatusUnknown;
    NSErrorRef m_Error;
};
using AVAssetReaderRef = std::shared_ptr<AVAssetReader>;

// --- Capture

// Authorisation statuses.
enum : int32_t {
    AVAuthorizationStatusNotDetermined = 0,
    AVAuthorizationStatusRestricted,
    AVAuthorizationStatusDenied,
    AVAuthorizationStatusAuthorized
};
// Authorised unless a test says otherwise; `answers` false: the class does not know the selector.
void AVSetCaptureAuthorizationForTests(int32_t status, bool answers = true);

struct AVFrameRateRange {
    double minFrameRate = 0, maxFrameRate = 0;
    CMTime minFrameDuration, maxFrameDuration;
};
using AVFrameRateRangeRef = std::shared_ptr<const AVFrameRateRange>;
// A range from min to max frames per second, with its durations.
AVFrameRateRangeRef AVMakeFrameRateRange(double minRate, double maxRate);

struct AVCaptureDeviceFormat {
    std::vector<AVFrameRateRangeRef> videoSupportedFrameRateRanges;
};
using AVCaptureDeviceFormatRef = std::shared_ptr<const AVCaptureDeviceFormat>;

extern const char AVCaptureSessionPreset352x288[];
extern const char AVCaptureSessionPreset640x480[];
extern const char AVCaptureSessionPreset1280x720[];
extern const char AVCaptureSessionPreset1920x1080[];
extern const char AVCaptureSessionPresetHigh[];

class AVCaptureDevice {
public:
    static int32_t authorizationStatusForMediaType(const char* mediaType);
    static bool RespondsToAuthorizationStatus();
    bool lockForConfiguration();
    void unlockForConfiguration() { m_Locked = false; }
    bool IsLocked() const { return m_Locked; }

    // What a test makes the device: may be null, or not answered at all.
    AVCaptureDeviceFormatRef activeFormat;
    bool answersActiveFormat = true;
    bool answersFrameDurations = true;
    bool lockable = true;
    CMTime activeVideoMinFrameDuration, activeVideoMaxFrameDuration;
    // The presets a session with this device accepts; empty: all.
    std::vector<std::string> supportedPresets;
    // Delivered in turn, from the first again after the last.
    std::vector<AVTestFrame> frames;

private:
    friend class AVCaptureSession;
    bool m_Locked = false;
    size_t m_NextFrame = 0;
};
using AVCaptureDeviceRef = std::shared_ptr<AVCaptureDevice>;

class AVCaptureDeviceInput {
public:
    // Null without a device.
    static std::shared_ptr<AVCaptureDeviceInput> deviceInputWithDevice(const AVCaptureDeviceRef& device);
    const AVCaptureDeviceRef& device() const { return m_Device; }

private:
    AVCaptureDeviceRef m_Device;
};
using AVCaptureDeviceInputRef = std::shared_ptr<AVCaptureDeviceInput>;

class AVCaptureVideoDataOutput;
class AVCaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutputDidOutputSampleBuffer(AVCaptureVideoDataOutput* output,
                                                    const CMSampleBufferRef& sampleBuffer, const void* connection) = 0;
};

class AVCaptureVideoDataOutput {
public:
    bool alwaysDiscardsLateVideoFrames = false;
    CMTime minFrameDuration;
    uint32_t videoPixelFormat = 0;
    // Frames go to the delegate on the main queue (the one queue here). Not owned.
    void setSampleBufferDelegate(AVCaptureVideoDataOutputSampleBufferDelegate* delegate) { m_Delegate = delegate; }
    AVCaptureVideoDataOutputSampleBufferDelegate* SampleBufferDelegate() const { return m_Delegate; }

private:
    AVCaptureVideoDataOutputSampleBufferDelegate* m_Delegate = nullptr;
};
using AVCaptureVideoDataOutputRef = std::shared_ptr<AVCaptureVideoDataOutput>;

class AVCaptureSession {
public:
    void addInput(const AVCaptureDeviceInputRef& input);
    void removeInput(const AVCaptureDeviceInputRef& input);
    void addOutput(const AVCaptureVideoDataOutputRef& output);
    void removeOutput(const AVCaptureVideoDataOutputRef& output);
    const std::vector<AVCaptureDeviceInputRef>& Inputs() const { return m_Inputs; }
    const std::vector<AVCaptureVideoDataOutputRef>& Outputs() const { return m_Outputs; }
    bool canSetSessionPreset(const char* preset) const;
    std::string sessionPreset;
    void startRunning() { m_Running = true; }
    void stopRunning() { m_Running = false; }
    bool isRunning() const { return m_Running; }
    // Tests: while running, the next frame of each input's device goes to the outputs' delegates on the
    // main queue's next turn. Answers whether a frame was sent.
    bool CaptureFrame();

private:
    std::vector<AVCaptureDeviceInputRef> m_Inputs;
    std::vector<AVCaptureVideoDataOutputRef> m_Outputs;
    bool m_Running = false;
};
using AVCaptureSessionRef = std::shared_ptr<AVCaptureSession>;
