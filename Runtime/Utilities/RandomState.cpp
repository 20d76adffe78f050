#include "Runtime/Utilities/RandomState.h"

#include <ctime>

namespace {

// Seeded by a static constructor, not the static initialisation registry: script code may draw numbers
// before the registry's first pass.
struct SeededRandomState {
    RandomState state;
    SeededRandomState() { SeedRandomState(state, static_cast<uint32_t>(std::time(nullptr))); }
};

SeededRandomState g_RandomState;

} // namespace

RandomState& GetRandomState() {
    return g_RandomState.state;
}

void SeedRandomState(RandomState& state, uint32_t seed) {
    state.x = seed;
    state.y = state.x * 1812433253u + 1;
    state.z = state.y * 1812433253u + 1;
    state.w = state.z * 1812433253u + 1;
}

uint32_t RandomStateNext(RandomState& s) {
    uint32_t t = s.x ^ (s.x << 11);
    s.x = s.y;
    s.y = s.z;
    s.z = s.w;
    s.w = s.w ^ (s.w >> 19) ^ t ^ (t >> 8);
    return s.w;
}

float RandomStateNextFloat01(RandomState& state) {
    return static_cast<float>(RandomStateNext(state) & 0x7FFFFF) * (1.0f / 8388608.0f);
}
