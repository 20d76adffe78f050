#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstdint>
#include <vector>

// The face of the graphics device that the engine's small modules use before the back ends exist:
// sampling state of textures and the bracket around native plug-in rendering. Back ends derive.
class GfxDevice {
public:
    virtual ~GfxDevice() = default;

    // Sampling parameters of a texture; the last three values are the texture's own, passed through.
    virtual void SetTextureParams(int32_t textureID, int32_t dimension, int32_t filterMode, int32_t wrapMode,
                                  int32_t anisoLevel, float mipBias, bool hasMipMap, bool sRGB,
                                  int32_t depthCompareMode) = 0;
    // Around a native plug-in's render event; the device forgets its cached state.
    virtual void BeginPluginEvent() {}
    virtual void EndPluginEvent() {}
    // After a single scene load: cached render state is dropped and read again on next use.
    virtual void ForgetCachedState() {}
    // Engine clean-up: queued rendering is completed before the objects it uses go.
    virtual void FinishRendering() {}
};

// Capabilities of the current device.
struct GraphicsCaps {
    int32_t npot = 2;             // non-power-of-two support: 0 none, 1 limited, 2 full
    bool hasSRGBReadWrite = true; // without it only the gamma colour space is used
    // Shader-platform names the OpenGL ES device lists; sub-programs for these renderers are kept when
    // their platform text contains one of them.
    std::vector<EngineString> shaderPlatformNames;
};
GraphicsCaps& GetGraphicsCaps();

// The device is installed by graphics start-up (and by tests); null removes it.
void SetGfxDevice(GfxDevice* device);
bool IsGfxDeviceCreated();
// Only while a device exists; without one an assert, and a device that ignores every call.
GfxDevice& GetGfxDevice();
// The API device itself; the same as GetGfxDevice in this system.
GfxDevice& GetRealGfxDevice();
