#pragma once

#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>

namespace System {

// The runtime's subtractive pseudo-random generator: the same seed gives the same sequence.
class Random final : public Object {
    SCRIPT_OBJECT(Random, Object)

public:
    // Seeded from the system's millisecond tick count.
    Random();
    explicit Random(int32_t seed);

    // 0 up to but not including Int32.MaxValue.
    int32_t Next();
    // 0 up to but not including `maxValue`; raises ArgumentOutOfRangeException when it is negative.
    int32_t Next(int32_t maxValue);
    // `minValue` up to but not including `maxValue`; raises ArgumentOutOfRangeException when min > max.
    int32_t Next(int32_t minValue, int32_t maxValue);
    // 0 (inclusive) to 1 (exclusive).
    double NextDouble();

private:
    int32_t InternalSample();
    double Sample() { return InternalSample() * (1.0 / 2147483647); }

    int32_t m_Next = 0;
    int32_t m_NextPrevious = 21;
    int32_t m_Seeds[56] = {};
};

} // namespace System
