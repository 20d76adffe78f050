#include "Runtime/Math/SphericalHarmonicsL2.h"

void SphericalHarmonicsL2::Clear() {
    for (float& c : m_Coefficients) {
        c = 0.0f;
    }
}

void SphericalHarmonicsL2::Add(const SphericalHarmonicsL2& other) {
    for (int i = 0; i < kFloatCount; ++i) {
        m_Coefficients[i] += other.m_Coefficients[i];
    }
}

void SphericalHarmonicsL2::AddWeighted(const SphericalHarmonicsL2& other, float weight) {
    for (int i = 0; i < kFloatCount; ++i) {
        m_Coefficients[i] += other.m_Coefficients[i] * weight;
    }
}

void SphericalHarmonicsL2::AddAmbientLight(float r, float g, float b) {
    Get(0, 0) += r;
    Get(1, 0) += g;
    Get(2, 0) += b;
}

void SphericalHarmonicsL2::AddDirectionalLight(const Vector3f& d, float r, float g, float b) {
    const float x = d.x, y = d.y, z = d.z;
    const float basis[kCoefficientCount] = {0.282094806f,
                                            -0.48860252f * y,
                                            0.48860252f * z,
                                            -0.48860252f * x,
                                            1.0925485f * x * y,
                                            -1.0925485f * y * z,
                                            0.94617468f * (z * z - 0.33333334f),
                                            -1.0925485f * x * z,
                                            0.54627424f * (x * x - y * y)};
    // Band weights of the irradiance convolution; the first is one unit in the last place below basis[0].
    static const float kWeights[kCoefficientCount] = {0.282094777f, -0.32573497f, 0.32573497f,
                                                      -0.32573497f, 0.27313709f,  -0.27313709f,
                                                      0.078847892f, -0.27313709f, 0.13656855f};
    const float colour[kChannelCount] = {r, g, b};
    for (int c = 0; c < kChannelCount; ++c) {
        // 16 * pi / 17.
        const float k = colour[c] * 2.956793f;
        for (int i = 0; i < kCoefficientCount; ++i) {
            Get(c, i) += k * basis[i] * kWeights[i];
        }
    }
}
