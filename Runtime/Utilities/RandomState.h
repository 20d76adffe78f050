#pragma once

#include <cstdint>

// The process-wide xorshift128 state behind the script-facing random functions.
struct RandomState {
    uint32_t x, y, z, w;
};

// Seeded from the calendar time when the program starts; main thread only.
RandomState& GetRandomState();

// Fills the state from a 32-bit seed (x = seed, each further word = previous × 1812433253 + 1).
void SeedRandomState(RandomState& state, uint32_t seed);

// One xorshift128 step; returns the new w.
uint32_t RandomStateNext(RandomState& state);

// One step, taken as a value in [0, 1) from the low 23 bits of w.
float RandomStateNextFloat01(RandomState& state);
