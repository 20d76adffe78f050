#pragma once

#include "Classes/Direv/CMVideoSampling.h"
#include "Platform/AVFoundation/AVFoundation.h"

#include <cstdint>

// A capture session on one camera whose every frame becomes a native texture handed to the engine's
// web-cam texture record (`_userData`). Frames arrive on the main queue, so all of it runs on the main
// thread.
class CameraCaptureController : public AVCaptureVideoDataOutputSampleBufferDelegate {
public:
    CameraCaptureController() = default;
    ~CameraCaptureController() override;
    CameraCaptureController(const CameraCaptureController&) = delete;
    CameraCaptureController& operator=(const CameraCaptureController&) = delete;

    // NO, with nothing started, when capture is denied or restricted or the device gives no input.
    bool initCapture(const AVCaptureDeviceRef& device, int32_t width, int32_t height, float fps);
    void start();
    void pause();
    void stop();
    // The preset whose width is nearest among those the session accepts (the height is not used).
    const char* pickPresetFromWidth(int32_t width, int32_t height);
    // The active format's range nearest to fps (the first on ties); null without an active format.
    AVFrameRateRangeRef pickFrameRateRange(float fps);
    void captureOutputDidOutputSampleBuffer(AVCaptureVideoDataOutput* output, const CMSampleBufferRef& sampleBuffer,
                                            const void* connection) override;

    const AVCaptureDeviceRef& captureDevice() const { return _captureDevice; }
    const AVCaptureSessionRef& captureSession() const { return _captureSession; }
    const AVCaptureDeviceInputRef& captureInput() const { return _captureInput; }
    const AVCaptureVideoDataOutputRef& captureOutput() const { return _captureOutput; }
    // The engine's web-cam texture record (not owned; set by the engine).
    void* _userData = nullptr;
    uint64_t Width() const { return _width; }
    uint64_t Height() const { return _height; }

private:
    AVCaptureDeviceRef _captureDevice;
    AVCaptureSessionRef _captureSession;
    AVCaptureDeviceInputRef _captureInput;
    AVCaptureVideoDataOutputRef _captureOutput;
    CMVideoSampling _cmVideoSampling;
    uint64_t _width = 0, _height = 0;
};

// The engine's frame update, which sits above this library (installed by the shell at start-up): the
// native texture of a new frame for the web-cam texture record.
using WebCamFrameUpdate = void (*)(intptr_t nativeTexture, void* webCamTexture);
void SetWebCamFrameUpdate(WebCamFrameUpdate update);
