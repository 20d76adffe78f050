// Camera capture on registered devices: preset and frame-rate choice, authorisation, the device's
// configuration, and captured frames into the web-cam texture record through the texture cache on Mesa.
#include "Classes/Direv/CameraCapture.h"
#include "Platform/AVFoundation/AVFoundation.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/Texture/WebCamTexture.h"
#include "Tests/Support/ShellTextureFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gAssertions;

AVCaptureDeviceRef Camera(std::vector<std::pair<double, double>> ranges) {
    auto format = std::make_shared<AVCaptureDeviceFormat>();
    for (auto [low, high] : ranges) {
        format->videoSupportedFrameRateRanges.push_back(AVMakeFrameRateRange(low, high));
    }
    auto device = std::make_shared<AVCaptureDevice>();
    device->activeFormat = format;
    return device;
}

class CameraTest : public testing::Test {
protected:
    void SetUp() override {
        gAssertions.clear();
        SetPlatformAssertionHandler([](const char* description) { gAssertions.push_back(description); });
        // No texture cache here (the texture tests install the shell's).
        SetVideoSamplingServices({});
    }
    void TearDown() override {
        SetPlatformAssertionHandler(nullptr);
        AVSetCaptureAuthorizationForTests(AVAuthorizationStatusAuthorized);
        GetMainRunLoop().Reset();
    }
};

TEST_F(CameraTest, ThePresetIsTheNearestWidthTheSessionAccepts) {
    struct Case {
        int32_t width;
        std::vector<std::string> accepted;
        const char* preset;
    } const cases[] = {
        {1000, {}, AVCaptureSessionPreset1280x720},
        {0, {}, AVCaptureSessionPreset352x288},
        {5000, {}, AVCaptureSessionPreset1920x1080},
        {1000, {AVCaptureSessionPreset352x288, AVCaptureSessionPreset640x480}, AVCaptureSessionPreset640x480},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        AVCaptureDeviceRef device = Camera({{2, 30}});
        device->supportedPresets = c.accepted;
        CameraCaptureController capture;
        ASSERT_TRUE(capture.initCapture(device, c.width, 0, 30));
        EXPECT_EQ(capture.captureSession()->sessionPreset, c.preset);
    }
    EXPECT_TRUE(gAssertions.empty());

    AVCaptureDeviceRef picky = Camera({{2, 30}});
    picky->supportedPresets = {"AVCaptureSessionPresetPhoto"};
    CameraCaptureController capture;
    ASSERT_TRUE(capture.initCapture(picky, 640, 480, 30));
    EXPECT_EQ(capture.captureSession()->sessionPreset, AVCaptureSessionPresetHigh);
    EXPECT_EQ(gAssertions, std::vector<std::string>{"Cannot pick capture preset"});
}

TEST_F(CameraTest, TheFrameRateRangeIsTheNearestOneAndTheFirstOnTies) {
    struct Case {
        float fps;
        size_t expected;
    } const cases[] = {{30, 0}, {120, 1}, {45, 1}, {1, 0}};
    for (const Case& c : cases) {
        CameraCaptureController capture;
        AVCaptureDeviceRef device = Camera({{2, 30}, {2, 60}});
        ASSERT_TRUE(capture.initCapture(device, 640, 480, c.fps));
        EXPECT_EQ(capture.pickFrameRateRange(c.fps), device->activeFormat->videoSupportedFrameRateRanges[c.expected])
            << c.fps;
    }

    AVCaptureDeviceRef noFormat = Camera({});
    noFormat->activeFormat = nullptr;
    CameraCaptureController withoutFormat;
    ASSERT_TRUE(withoutFormat.initCapture(noFormat, 640, 480, 30));
    EXPECT_EQ(withoutFormat.pickFrameRateRange(30), nullptr);
    EXPECT_TRUE(gAssertions.empty());

    CameraCaptureController withoutRanges;
    ASSERT_TRUE(withoutRanges.initCapture(Camera({}), 640, 480, 30));
    EXPECT_EQ(gAssertions, std::vector<std::string>{"Cannot pick frame rate range"});
}

TEST_F(CameraTest, TheDeviceTakesTheRangesDurationsOrTheOutputLimitsTheRate) {
    AVCaptureDeviceRef device = Camera({{2, 60}});
    CameraCaptureController capture;
    ASSERT_TRUE(capture.initCapture(device, 640, 480, 30));
    EXPECT_EQ(CMTimeCompare(device->activeVideoMinFrameDuration, CMTimeMake(1, 60)), 0);
    EXPECT_EQ(CMTimeCompare(device->activeVideoMaxFrameDuration, CMTimeMake(1, 2)), 0);
    EXPECT_FALSE(device->IsLocked());
    EXPECT_TRUE(capture.captureOutput()->alwaysDiscardsLateVideoFrames);
    EXPECT_EQ(capture.captureOutput()->videoPixelFormat, kCVPixelFormatType_32BGRA);
    EXPECT_EQ(capture.captureOutput()->SampleBufferDelegate(), &capture);
    EXPECT_EQ(capture.captureSession()->Inputs().size(), 1u);

    AVCaptureDeviceRef noFormat = Camera({});
    noFormat->activeFormat = nullptr;
    CameraCaptureController fallback;
    ASSERT_TRUE(fallback.initCapture(noFormat, 640, 480, 24));
    EXPECT_EQ(CMTimeCompare(fallback.captureOutput()->minFrameDuration, CMTimeMake(1, 24)), 0);

    AVCaptureDeviceRef locked = Camera({{2, 60}});
    locked->lockable = false;
    CameraCaptureController own;
    ASSERT_TRUE(own.initCapture(locked, 640, 480, 30));
    EXPECT_FALSE(CMTimeIsValid(locked->activeVideoMinFrameDuration));
    EXPECT_FALSE(CMTimeIsValid(own.captureOutput()->minFrameDuration));
}

TEST_F(CameraTest, DeniedOrRestrictedCaptureOrNoDeviceStartsNothing) {
    for (int32_t status : {AVAuthorizationStatusDenied, AVAuthorizationStatusRestricted}) {
        AVSetCaptureAuthorizationForTests(status);
        CameraCaptureController capture;
        EXPECT_FALSE(capture.initCapture(Camera({{2, 30}}), 640, 480, 30));
        EXPECT_EQ(capture.captureSession(), nullptr);
    }
    // A class that cannot say counts as authorised, as does not determined.
    for (bool answers : {false, true}) {
        AVSetCaptureAuthorizationForTests(answers ? AVAuthorizationStatusNotDetermined : AVAuthorizationStatusDenied,
                                          answers);
        CameraCaptureController capture;
        EXPECT_TRUE(capture.initCapture(Camera({{2, 30}}), 640, 480, 30));
    }
    AVSetCaptureAuthorizationForTests(AVAuthorizationStatusAuthorized);
    CameraCaptureController capture;
    EXPECT_FALSE(capture.initCapture(nullptr, 640, 480, 30));
    EXPECT_EQ(capture.captureSession(), nullptr);
}

class CameraTextureTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        textures = std::make_unique<TestSupport::ShellTextureFixture>();
        ASSERT_TRUE(textures->IsReady());
    }
    void TearDown() override {
        textures.reset();
        CameraTest::TearDown();
    }
    std::unique_ptr<TestSupport::ShellTextureFixture> textures;
};

AVTestFrame Frame(uint8_t blue) {
    AVTestFrame frame;
    frame.width = 2;
    frame.height = 1;
    frame.bgra = {blue, 20, 30, 255, blue, 40, 50, 255};
    return frame;
}

TEST_F(CameraTextureTest, EachCapturedFrameUpdatesTheWebCamTextureWithANewRegisteredTexture) {
    AVCaptureDeviceRef device = Camera({{2, 30}});
    device->frames = {Frame(1), Frame(2)};
    CameraCaptureController capture;
    ASSERT_TRUE(capture.initCapture(device, 640, 480, 30));
    ASSERT_TRUE(capture.initCapture(device, 640, 480, 30)); // a second set-up replaces the first
    WebCamTextureData record;
    record.texID = textures->Device().CreateTextureID();
    capture._userData = &record;

    EXPECT_FALSE(capture.captureSession()->CaptureFrame()); // not running
    capture.start();
    ASSERT_TRUE(capture.captureSession()->CaptureFrame());
    EXPECT_FALSE(record.newFrameAvailable); // frames arrive on the main queue
    GetMainRunLoop().RunOnce();
    ASSERT_TRUE(record.newFrameAvailable);
    ASSERT_NE(record.nativeTexture, 0);
    EXPECT_EQ(capture.Width(), 2u);
    EXPECT_EQ(capture.Height(), 1u);
    const NativeTextureRecord* registered = TextureIdMap::Query(record.texID);
    ASSERT_NE(registered, nullptr);
    EXPECT_EQ(registered->name, record.nativeTexture);
    const std::vector<uint8_t> first = {30, 20, 1, 255, 50, 40, 1, 255};
    EXPECT_EQ(TestSupport::ShellTextureFixture::ReadTexture(static_cast<uint32_t>(record.nativeTexture), 2, 1), first);

    record.newFrameAvailable = false;
    ASSERT_TRUE(capture.captureSession()->CaptureFrame());
    GetMainRunLoop().RunOnce();
    EXPECT_TRUE(record.newFrameAvailable);
    EXPECT_EQ(TextureIdMap::Query(record.texID)->name, record.nativeTexture);
    const std::vector<uint8_t> second = {30, 20, 2, 255, 50, 40, 2, 255};
    EXPECT_EQ(TestSupport::ShellTextureFixture::ReadTexture(static_cast<uint32_t>(record.nativeTexture), 2, 1), second);

    capture.pause();
    EXPECT_FALSE(capture.captureSession()->isRunning());
    capture.start();
    capture.stop();
    EXPECT_EQ(capture.captureSession(), nullptr);
    EXPECT_EQ(capture.captureDevice(), nullptr);
    textures->Device().UnregisterNativeTexture(record.texID);
}

} // namespace
