#include "Runtime/Math/Vector3.h"

#include "Runtime/Math/MathTestUtilities.h"

#include <gtest/gtest.h>

namespace {

TEST(NormalizeRobust, HandlesTinyHugeAndZeroVectors) {
    struct Case {
        Vector3f in;
        Vector3f out;
        float inverseLength;
    } cases[] = {
        {{0, 0, 0}, {0, 1, 0}, 0.0f},
        {{1e-6f, 0, 3}, {0, 0, 1}, 1.0f / 3.0f},
        {{1.2e38f, -1.6e38f, 0}, {0.6f, -0.8f, 0}, 0.5e-38f}, // the squared length would overflow
        {{-2, 2, 1}, {-2.0f / 3, 2.0f / 3, 1.0f / 3}, 1.0f / 3.0f},
        {{0, 0, -5}, {0, 0, -1}, 0.2f},
    };
    for (const Case& c : cases) {
        float inverseLength = -1.0f;
        EXPECT_TRUE(NearVector(NormalizeRobustWithInverseLength(c.in, inverseLength), c.out, 1e-6f));
        EXPECT_NEAR(inverseLength, c.inverseLength, 1e-6f);
    }
    float factor, largest;
    NormalizeRobust({0, 0, 0}, factor, largest);
    EXPECT_EQ(factor, 0.0f);
    EXPECT_EQ(largest, 1.0f);
}

} // namespace
