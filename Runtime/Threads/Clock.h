#pragma once

#include <cstdint>

// Seconds since the first call of this function in the process (monotonic; never decreases).
double GetTimeSinceStartupSeconds();
// Test support: forgets the first call, so that the next one starts the count again at 0.
void ResetTimeSinceStartupForTests();

// The monotonic tick count (CLOCK_MONOTONIC nanoseconds here); any thread. Only differences mean
// anything: turn them into nanoseconds with MachTicksToNanoseconds.
uint64_t GetTicks();

// ticks x numerator / denominator of the platform's tick timebase (1/1 here), multiplied first in
// unsigned 64 bits; 0 when the denominator is 0. The timebase is read once, at the first call from
// any thread.
uint64_t MachTicksToNanoseconds(uint64_t ticks);

// Test support: where the timebase comes from. Setting a source (null: the platform's) also forgets
// the cached timebase, so the next MachTicksToNanoseconds reads it again. Not while others convert.
using TimebaseSource = void (*)(uint32_t* numerator, uint32_t* denominator);
void SetTimebaseSourceForTests(TimebaseSource source);
