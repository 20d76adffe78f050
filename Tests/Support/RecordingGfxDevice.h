#pragma once

#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <string>
#include <vector>

namespace TestSupport {

// A null device that also records texture parameters and native-access brackets, installed as the
// current device while alive.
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

    std::vector<TextureParams> textureParams;
    std::vector<std::string> calls;
};

} // namespace TestSupport
