#pragma once

#include "Runtime/GfxDevice/GfxDevice.h"

#include <string>
#include <vector>

namespace TestSupport {

// A device that records what it is asked to do, installed as the current device while alive.
class RecordingGfxDevice : public GfxDevice {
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
    void BeginPluginEvent() override { calls.push_back("begin"); }
    void EndPluginEvent() override { calls.push_back("end"); }

    std::vector<TextureParams> textureParams;
    std::vector<std::string> calls;
};

} // namespace TestSupport
