#include "Runtime/Graphics/GLTextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>

int32_t gUserMinAniso = 1;
int32_t gUserMaxAniso = 16;

namespace {
constexpr int32_t kTexDim2D = 2;
} // namespace

void GLTextureSettings::Reset() {
    *this = GLTextureSettings();
}

void GLTextureSettings::Validate() {
    filterMode = std::clamp(filterMode, 0, 2);
    wrapMode = std::clamp(wrapMode, 0, 1);
}

void GLTextureSettings::GetAnisoLimits(int32_t& minimum, int32_t& maximum) {
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

int32_t GLTextureSettings::GetEffectiveAniso() const {
    if (aniso == 0 || filterMode == 0) {
        return 1;
    }
    return std::min(std::max(aniso, gUserMinAniso), gUserMaxAniso);
}

void GLTextureSettings::ApplyToDevice(GfxDevice& device, int32_t textureID, int32_t dimension, bool hasMipMap,
                                      bool sRGB, int32_t depthCompareMode, bool isNonPowerOfTwo) const {
    int32_t wrap = wrapMode;
    if (isNonPowerOfTwo && dimension == kTexDim2D && GetGraphicsCaps().npot < 2) {
        wrap = 1;
    }
    device.SetTextureParams(textureID, dimension, filterMode, wrap, GetEffectiveAniso(), mipBias, hasMipMap, sRGB,
                            depthCompareMode);
}

void GLTextureSettings::ApplyToDevice(int32_t textureID, int32_t dimension, bool hasMipMap, bool sRGB,
                                      int32_t depthCompareMode, bool isNonPowerOfTwo) const {
    ApplyToDevice(GetGfxDevice(), textureID, dimension, hasMipMap, sRGB, depthCompareMode, isNonPowerOfTwo);
}
