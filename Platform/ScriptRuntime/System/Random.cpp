#include "Platform/ScriptRuntime/System/Random.h"

#include "Platform/ScriptRuntime/System/Exception.h"

#include <ctime>

namespace System {

namespace {

int32_t TickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int32_t>(static_cast<uint32_t>(now.tv_sec * 1000 + now.tv_nsec / 1000000));
}

constexpr int32_t kBig = 2147483647;
constexpr int32_t kSeed = 161803398;

} // namespace

Random::Random() : Random(TickCount()) {}

Random::Random(int32_t seed) {
    int32_t subtraction = seed == INT32_MIN ? kBig : (seed < 0 ? -seed : seed);
    int32_t mj = kSeed - subtraction;
    m_Seeds[55] = mj;
    int32_t mk = 1;
    for (int32_t i = 1; i < 55; ++i) {
        int32_t ii = (21 * i) % 55;
        m_Seeds[ii] = mk;
        mk = mj - mk;
        if (mk < 0) {
            mk += kBig;
        }
        mj = m_Seeds[ii];
    }
    for (int32_t k = 1; k < 5; ++k) {
        for (int32_t i = 1; i < 56; ++i) {
            m_Seeds[i] -= m_Seeds[1 + (i + 30) % 55];
            if (m_Seeds[i] < 0) {
                m_Seeds[i] += kBig;
            }
        }
    }
}

int32_t Random::InternalSample() {
    int32_t next = m_Next + 1 >= 56 ? 1 : m_Next + 1;
    int32_t previous = m_NextPrevious + 1 >= 56 ? 1 : m_NextPrevious + 1;
    int32_t value = m_Seeds[next] - m_Seeds[previous];
    if (value == kBig) {
        --value;
    }
    if (value < 0) {
        value += kBig;
    }
    m_Seeds[next] = value;
    m_Next = next;
    m_NextPrevious = previous;
    return value;
}

int32_t Random::Next() {
    return InternalSample();
}

int32_t Random::Next(int32_t maxValue) {
    if (maxValue < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("'maxValue' must be greater than zero.", "maxValue");
    }
    return static_cast<int32_t>(Sample() * maxValue);
}

int32_t Random::Next(int32_t minValue, int32_t maxValue) {
    if (minValue > maxValue) {
        ScriptThrow<ArgumentOutOfRangeException>("'minValue' cannot be greater than maxValue.", "minValue");
    }
    int64_t range = static_cast<int64_t>(maxValue) - minValue;
    if (range <= kBig) {
        return static_cast<int32_t>(Sample() * static_cast<double>(range)) + minValue;
    }
    // A range wider than one sample covers: two samples make a wider one.
    int32_t sample = InternalSample();
    double wide = (InternalSample() % 2 == 0 ? -sample : sample) + 2147483646.0;
    return static_cast<int32_t>(static_cast<int64_t>(wide / (2.0 * 2147483646.0 + 1) * static_cast<double>(range)) +
                                minValue);
}

double Random::NextDouble() {
    return Sample();
}

} // namespace System
