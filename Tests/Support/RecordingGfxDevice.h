#pragma once

#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <cstdint>
#include <functional>

#include <string>
#include <vector>

namespace TestSupport {

// A null device that also records texture parameters, uploads (with copies of their bytes), names and
// deletions, read-backs, native-access brackets and the frame's calls, installed as the current device
// while alive. `validState` and `recovers` choose what the device answers about its state: a device that
// does not recover stays lost. A read-back answers true and lets `fillReadback` (when set) write the
// rectangle it was asked for.
class RecordingGfxDevice : public GfxDeviceNull {
public:
    struct TextureParams {
        int32_t textureID, dimension, filterMode, wrapMode, aniso;
        float mipBias;
        bool hasMipMap, sRGB;
        int32_t depthCompareMode;
    };
    struct TextureUpload {
        uint32_t textureID;
        int32_t dimension; // 2, 3 or 4
        std::vector<uint8_t> bytes;
        int32_t format, width, height, depth, mipCount;
        uint32_t uploadFlags;
        int32_t usageMode, colorSpace;
        size_t faceSize; // cube maps
    };
    struct Readback {
        int32_t left, bottom, width, height, destX, destY;
    };
    RecordingGfxDevice() { SetGfxDevice(this); }
    ~RecordingGfxDevice() override { SetGfxDevice(nullptr); }

    void SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode, int32_t aniso,
                          float mipBias, bool hasMipMap, bool sRGB, int32_t depthCompareMode) override {
        textureParams.push_back(
            {textureID, dimension, filterMode, wrapMode, aniso, mipBias, hasMipMap, sRGB, depthCompareMode});
    }
    void UploadTexture2D(uint32_t textureID, int32_t dimension, const uint8_t* pixels, size_t size, int32_t format,
                         int32_t width, int32_t height, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                         int32_t colorSpace) override {
        uploads.push_back({textureID, dimension, Copy(pixels, size), format, width, height, 1, mipCount, uploadFlags,
                           usageMode, colorSpace, 0});
        GfxDeviceNull::UploadTexture2D(textureID, dimension, pixels, size, format, width, height, mipCount, uploadFlags,
                                       usageMode, colorSpace);
    }
    void UploadTextureCube(uint32_t textureID, const uint8_t* pixels, size_t faceSize, size_t size, int32_t edge,
                           int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace) override {
        uploads.push_back(
            {textureID, 4, Copy(pixels, size), format, edge, edge, 1, mipCount, uploadFlags, 0, colorSpace, faceSize});
        GfxDeviceNull::UploadTextureCube(textureID, pixels, faceSize, size, edge, format, mipCount, uploadFlags,
                                         colorSpace);
    }
    void UploadTexture3D(uint32_t textureID, const uint8_t* pixels, size_t size, int32_t width, int32_t height,
                         int32_t depth, int32_t format, int32_t mipCount, uint32_t uploadFlags) override {
        uploads.push_back(
            {textureID, 3, Copy(pixels, size), format, width, height, depth, mipCount, uploadFlags, 0, 0, 0});
        GfxDeviceNull::UploadTexture3D(textureID, pixels, size, width, height, depth, format, mipCount, uploadFlags);
    }
    void DeleteTexture(uint32_t textureID) override {
        deletedTextures.push_back(textureID);
        GfxDeviceNull::DeleteTexture(textureID);
    }
    void SetTextureName(uint32_t textureID, const char* name) override {
        textureNames.emplace_back(textureID, name != nullptr ? name : "");
    }
    bool ReadbackImage(void* image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                       int32_t destY) override {
        readbacks.push_back({left, bottom, width, height, destX, destY});
        if (fillReadback) {
            fillReadback(image, destX, destY, width, height);
        }
        return true;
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

    // Called by ReadbackImage with the image (the caller's ImageView) and the destination rectangle.
    std::function<void(void* image, int32_t x, int32_t y, int32_t width, int32_t height)> fillReadback;
    std::vector<TextureUpload> uploads;
    std::vector<uint32_t> deletedTextures;
    std::vector<std::pair<uint32_t, std::string>> textureNames;
    std::vector<Readback> readbacks;
    bool validState = true;
    bool recovers = true;
    std::vector<TextureParams> textureParams;
    std::vector<std::string> calls;

private:
    static std::vector<uint8_t> Copy(const uint8_t* pixels, size_t size) {
        return pixels != nullptr ? std::vector<uint8_t>(pixels, pixels + size) : std::vector<uint8_t>();
    }
};

} // namespace TestSupport
