#include "Classes/Direv/CameraCapture.h"

#include "Platform/Shell/ShellRunLoop.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

WebCamFrameUpdate g_FrameUpdate = nullptr;

struct PresetRow {
    int32_t width;
    const char* preset;
};
const PresetRow kPresets[] = {
    {352, AVCaptureSessionPreset352x288},
    {640, AVCaptureSessionPreset640x480},
    {1280, AVCaptureSessionPreset1280x720},
    {1920, AVCaptureSessionPreset1920x1080},
};

} // namespace

void SetWebCamFrameUpdate(WebCamFrameUpdate update) {
    g_FrameUpdate = update;
}

CameraCaptureController::~CameraCaptureController() {
    if (_captureOutput != nullptr) {
        _captureOutput->setSampleBufferDelegate(nullptr);
    }
    ReleaseVideoSampling(&_cmVideoSampling);
}

bool CameraCaptureController::initCapture(const AVCaptureDeviceRef& device, int32_t width, int32_t height, float fps) {
    if (AVCaptureDevice::RespondsToAuthorizationStatus()) {
        const int32_t status = AVCaptureDevice::authorizationStatusForMediaType(AVMediaTypeVideo);
        if (status == AVAuthorizationStatusDenied || status == AVAuthorizationStatusRestricted) {
            return false;
        }
    }
    _captureDevice = device;
    _captureInput = AVCaptureDeviceInput::deviceInputWithDevice(device);
    _captureOutput = std::make_shared<AVCaptureVideoDataOutput>();
    if (_captureInput == nullptr || _captureOutput == nullptr) {
        return false;
    }
    _captureOutput->alwaysDiscardsLateVideoFrames = true;
    if (_captureDevice->lockForConfiguration()) {
        AVFrameRateRangeRef range = pickFrameRateRange(fps);
        if (range != nullptr) {
            if (_captureDevice->answersFrameDurations) {
                _captureDevice->activeVideoMinFrameDuration = range->minFrameDuration;
                _captureDevice->activeVideoMaxFrameDuration = range->maxFrameDuration;
            }
        } else {
            _captureOutput->minFrameDuration = CMTimeMake(1, static_cast<int32_t>(fps));
        }
        _captureDevice->unlockForConfiguration();
    }
    _captureOutput->setSampleBufferDelegate(this);
    _captureOutput->videoPixelFormat = kCVPixelFormatType_32BGRA;

    _captureSession = std::make_shared<AVCaptureSession>();
    _captureSession->addInput(_captureInput);
    _captureSession->addOutput(_captureOutput);
    _captureSession->sessionPreset = pickPresetFromWidth(width, height);

    // A second set-up must not leak the first one's cache.
    ReleaseVideoSampling(&_cmVideoSampling);
    InitVideoSampling(&_cmVideoSampling);
    _width = _height = 0;
    return true;
}

void CameraCaptureController::start() {
    if (_captureSession != nullptr) {
        _captureSession->startRunning();
    }
}

void CameraCaptureController::pause() {
    if (_captureSession != nullptr) {
        _captureSession->stopRunning();
    }
}

void CameraCaptureController::stop() {
    if (_captureSession != nullptr) {
        _captureSession->stopRunning();
        _captureSession->removeInput(_captureInput);
        _captureSession->removeOutput(_captureOutput);
    }
    if (_captureOutput != nullptr) {
        _captureOutput->setSampleBufferDelegate(nullptr);
    }
    _captureDevice = nullptr;
    _captureInput = nullptr;
    _captureOutput = nullptr;
    _captureSession = nullptr;
    ReleaseVideoSampling(&_cmVideoSampling);
}

const char* CameraCaptureController::pickPresetFromWidth(int32_t width, int32_t) {
    int32_t bestWidth = -10000;
    int32_t bestIndex = -1;
    for (int32_t i = 0; i < 4; ++i) {
        const PresetRow& row = kPresets[i];
        if (std::abs(width - row.width) < std::abs(width - bestWidth) && _captureSession != nullptr &&
            _captureSession->canSetSessionPreset(row.preset)) {
            bestWidth = row.width;
            bestIndex = i;
        }
    }
    if (bestIndex < 0) {
        PlatformAssertionFailure("Cannot pick capture preset");
        return AVCaptureSessionPresetHigh;
    }
    return kPresets[bestIndex].preset;
}

AVFrameRateRangeRef CameraCaptureController::pickFrameRateRange(float fps) {
    if (_captureDevice == nullptr || !_captureDevice->answersActiveFormat || _captureDevice->activeFormat == nullptr) {
        return nullptr;
    }
    AVFrameRateRangeRef best;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const AVFrameRateRangeRef& range : _captureDevice->activeFormat->videoSupportedFrameRateRanges) {
        const double rate = fps;
        const double fitted = rate < range->minFrameRate ? range->minFrameRate
                                                         : (rate > range->maxFrameRate ? range->maxFrameRate : rate);
        const double distance = std::fabs(rate - fitted);
        if (distance < bestDistance) {
            best = range;
            bestDistance = distance;
        }
    }
    if (best == nullptr) {
        PlatformAssertionFailure("Cannot pick frame rate range");
    }
    return best;
}

void CameraCaptureController::captureOutputDidOutputSampleBuffer(AVCaptureVideoDataOutput*,
                                                                 const CMSampleBufferRef& sampleBuffer, const void*) {
    size_t width = 0, height = 0;
    const intptr_t texture = SampleVideoBuffer(&_cmVideoSampling, sampleBuffer, &width, &height);
    _width = width;
    _height = height;
    if (g_FrameUpdate != nullptr) {
        g_FrameUpdate(texture, _userData);
    }
}
