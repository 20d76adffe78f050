#pragma once

#include "Runtime/Math/Vector3.h"

// Second-order spherical harmonics of an RGB signal: 9 coefficients for red, then 9 for green, then 9
// for blue. Within a channel: 0 constant, 1 y, 2 z, 3 x, 4 xy, 5 yz, 6 3z^2-1, 7 xz, 8 x^2-y^2.
class SphericalHarmonicsL2 {
public:
    enum { kCoefficientCount = 9, kChannelCount = 3, kFloatCount = 27 };

    float m_Coefficients[kFloatCount] = {};

    float& Get(int channel, int coefficient) { return m_Coefficients[channel * kCoefficientCount + coefficient]; }
    float Get(int channel, int coefficient) const { return m_Coefficients[channel * kCoefficientCount + coefficient]; }

    void Clear();
    void Add(const SphericalHarmonicsL2& other);
    void AddWeighted(const SphericalHarmonicsL2& other, float weight);
    // Adds the colour to each channel's constant coefficient, unscaled.
    void AddAmbientLight(float r, float g, float b);
    // Light arriving from the unit direction, projected with the engine's irradiance weights.
    void AddDirectionalLight(const Vector3f& direction, float r, float g, float b);
};
