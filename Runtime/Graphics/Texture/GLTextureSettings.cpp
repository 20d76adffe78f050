#include "Runtime/Graphics/Texture/GLTextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogReporter.h"

#include <algorithm>

namespace {

int32_t gUserMinAniso = 1;
int32_t gUserMaxAniso = 16;

constexpr int32_t kTexDim2D = 2;

} // namespace

void SetAnisoLimits(int32_t minimum, int32_t maximum) {
    if (minimum < 1) {
        ReportError("gUserMinAniso < 1");
    }
    if (maximum > 16) {
        ReportError("gUserMaxAniso > 16");
    }
    gUserMinAniso = minimum;
    gUserMaxAniso = maximum;
}

void GetAnisoLimits(int32_t& minimum, int32_t& maximum) {
    minimum = gUserMinAniso;
    maximum = gUserMaxAniso;
}

void GLTextureSettings::CheckConsistency() {
    m_FilterMode = std::clamp(m_FilterMode, 0, 2);
    m_WrapMode = std::clamp(m_WrapMode, 0, 1);
}

int32_t GLTextureSettings::GetEffectiveAniso() const {
    if (m_Aniso == 0 || m_FilterMode == 0) {
        return 1;
    }
    // Minimum first, then maximum: a range given upside down ends at the maximum.
    return std::min(std::max(m_Aniso, gUserMinAniso), gUserMaxAniso);
}

void GLTextureSettings::Apply(uint32_t textureID, int32_t dimension, bool hasMipMap, bool sRGB,
                              int32_t depthCompareMode, bool nonPowerOfTwoUpload) const {
    int32_t wrap = m_WrapMode;
    if (nonPowerOfTwoUpload && dimension == kTexDim2D && GetGraphicsCaps().npot < 2) {
        wrap = 1;
    }
    GetGfxDevice().SetTextureParams(static_cast<int32_t>(textureID), dimension, m_FilterMode, wrap, GetEffectiveAniso(),
                                    m_MipBias, hasMipMap, sRGB, depthCompareMode);
}
