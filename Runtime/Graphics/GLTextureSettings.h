#pragma once

#include <cstdint>

class GfxDevice;

// Global anisotropy limits, set by the texture system's anisotropic-filtering mode.
extern int32_t gUserMinAniso;
extern int32_t gUserMaxAniso;

// How a texture is sampled.
struct GLTextureSettings {
    int32_t filterMode = 1; // 0 point (no anisotropy), 1 bilinear, 2 trilinear
    int32_t aniso = 1;      // requested anisotropy level
    float mipBias = 0.0f;   // mip-map level bias
    int32_t wrapMode = 0;   // 0 repeat, 1 clamp

    void Reset();
    // filterMode into 0..2, wrapMode into 0..1.
    void Validate();
    static void GetAnisoLimits(int32_t& minimum, int32_t& maximum);
    // 1 without anisotropic filtering, else aniso within the global limits.
    int32_t GetEffectiveAniso() const;
    // Hands the settings to the device; a non-power-of-two 2D texture is clamped on devices with
    // limited support, for this call only.
    void ApplyToDevice(GfxDevice& device, int32_t textureID, int32_t dimension, bool hasMipMap, bool sRGB,
                       int32_t depthCompareMode, bool isNonPowerOfTwo) const;
    // The same on the current device.
    void ApplyToDevice(int32_t textureID, int32_t dimension, bool hasMipMap, bool sRGB, int32_t depthCompareMode,
                       bool isNonPowerOfTwo) const;
};
