#include "Runtime/Math/SphericalHarmonicsL2.h"

#include <gtest/gtest.h>

namespace {

TEST(SphericalHarmonicsL2, DirectionalLightFillsItsChannelOnly) {
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight({0, 0, 1}, 0, 2, 0);
    const float k = 2.0f * 2.956793f;
    // Straight up +Z: only the constant, z and 3z^2-1 terms are non-zero.
    EXPECT_FLOAT_EQ(sh.Get(1, 0), k * 0.282094806f * 0.282094777f);
    EXPECT_FLOAT_EQ(sh.Get(1, 2), k * 0.48860252f * 0.32573497f);
    EXPECT_FLOAT_EQ(sh.Get(1, 6), k * 0.94617468f * (1.0f - 0.33333334f) * 0.078847892f);
    for (int i : {1, 3, 4, 5, 7, 8}) {
        EXPECT_EQ(sh.Get(1, i), 0.0f) << i;
    }
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(sh.Get(0, i), 0.0f);
        EXPECT_EQ(sh.Get(2, i), 0.0f);
    }

    SphericalHarmonicsL2 sum;
    sum.AddAmbientLight(1, 2, 3);
    sum.AddWeighted(sh, 0.5f);
    EXPECT_EQ(sum.Get(2, 0), 3.0f);
    EXPECT_FLOAT_EQ(sum.Get(1, 0), 2.0f + 0.5f * sh.Get(1, 0));
    sum.Add(sh);
    EXPECT_FLOAT_EQ(sum.Get(1, 2), 1.5f * sh.Get(1, 2));
    sum.Clear();
    EXPECT_EQ(sum.Get(1, 0), 0.0f);
}

} // namespace
