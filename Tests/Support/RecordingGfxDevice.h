#pragma once

#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <string>
#include <vector>

namespace TestSupport {

// A null device that also records texture parameters, native-access brackets and the frame's calls,
// installed as the current device while alive. `validState` and `recovers` choose what the device
// answers about its state: a device that does not recover stays lost.
class RecordingGfxDevice : public GfxDeviceNull {
public:
    struct TextureParams {
        int32_t textureID, dimension, filterMode, wrapMode, aniso;
        float mipBias;
        bool hasMipMap, sRGB;
        int32_t depthCompareMode;
    };
    RecordingGfxDevice() { SetGfxDevice(this); }
    ~RecordingGfxDevice() override { SetGfxDevice(nullptr); }

    void SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode, int32_t aniso,
                          float mipBias, bool hasMipMap, bool sRGB, int32_t depthCompareMode) override {
        textureParams.push_back(
            {textureID, dimension, filterMode, wrapMode, aniso, mipBias, hasMipMap, sRGB, depthCompareMode});
    }
    void BeginNativeAccess() override {
        calls.push_back("begin");
        GfxDeviceNull::BeginNativeAccess();
    }
    void EndNativeAccess() override {
        calls.push_back("end");
        GfxDeviceNull::EndNativeAccess();
    }

    bool IsValidState() override { return validState; }
    bool HandleInvalidState() override {
        calls.push_back("recover");
        validState = validState || recovers;
        return validState;
    }
    void BeginFrame() override {
        calls.push_back("beginFrame");
        GfxDeviceNull::BeginFrame();
    }
    void EndFrame() override {
        calls.push_back("endFrame");
        GfxDeviceNull::EndFrame();
    }
    void PresentFrame() override {
        calls.push_back("present");
        GfxDeviceNull::PresentFrame();
    }

    bool validState = true;
    bool recovers = true;
    std::vector<TextureParams> textureParams;
    std::vector<std::string> calls;
};

} // namespace TestSupport
