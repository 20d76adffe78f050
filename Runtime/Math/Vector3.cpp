#include "Runtime/Math/Vector3.h"

Vector3f NormalizeRobust(const Vector3f& v, float& factor, float& largest) {
    Vector3f c = v;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(c[i]) <= 1e-5f) {
            c[i] = 0.0f;
        }
    }
    const float ax = std::fabs(c.x);
    const float ay = std::fabs(c.y);
    const float az = std::fabs(c.z);
    int big = 0;
    if (ay > ax || az > ax) {
        big = az > ay ? 2 : 1;
    }
    const float magnitude = std::fabs(c[big]);
    if (magnitude == 0.0f) {
        factor = 0.0f;
        largest = 1.0f;
        return {0.0f, 1.0f, 0.0f};
    }
    const int i1 = (big + 1) % 3;
    const int i2 = (big + 2) % 3;
    const float a = c[i1] / magnitude;
    const float b = c[i2] / magnitude;
    factor = static_cast<float>(1.0 / std::sqrt(1.0 + double(a) * a + double(b) * b));
    largest = magnitude;
    Vector3f result;
    result[big] = c[big] < 0.0f ? -factor : factor;
    result[i1] = a * factor;
    result[i2] = b * factor;
    return result;
}

Vector3f NormalizeRobustWithInverseLength(const Vector3f& v, float& inverseLength) {
    float factor;
    float largest;
    const Vector3f result = NormalizeRobust(v, factor, largest);
    inverseLength = factor / largest;
    return result;
}
