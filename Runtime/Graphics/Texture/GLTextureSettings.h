#pragma once

#include <cstdint>

// How a texture is sampled; stored as a "GLTextureSettings" node of four 32-bit fields.
struct GLTextureSettings {
    int32_t m_FilterMode = 1; // 0 unfiltered (never anisotropic), 1 or 2
    int32_t m_Aniso = 1;      // requested anisotropy level; 0 disables it
    float m_MipBias = 0.0f;   // mip level bias
    int32_t m_WrapMode = 0;   // 0 repeat, 1 clamp

    void Reset() { *this = GLTextureSettings(); }
    // Filter mode into 0..2, wrap mode into 0..1.
    void CheckConsistency();
    // 1 when anisotropy or filtering is off, else the level within the user anisotropy range.
    int32_t GetEffectiveAniso() const;
    // Hands the settings to the current device (SetTextureParams). A 2D texture uploaded at a
    // non-power-of-two size is clamped on devices whose support of such sizes is not full, for this call only.
    void Apply(uint32_t textureID, int32_t dimension, bool hasMipMap, bool sRGB, int32_t depthCompareMode,
               bool nonPowerOfTwoUpload) const;

    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
    }
};

// The user anisotropy range that GetEffectiveAniso clamps to (initially 1..16). Values outside 1..16 are
// reported ("gUserMinAniso < 1", "gUserMaxAniso > 16") and kept all the same.
void SetAnisoLimits(int32_t minimum, int32_t maximum);
void GetAnisoLimits(int32_t& minimum, int32_t& maximum);
