#pragma once

#include <cstdint>

// A 32-bit colour, bytes r, g, b, a in memory order; as a word r is bits 0-7 and a bits 24-31.
struct ColorRGBA32 {
    uint8_t r;
    uint8_t g;
    uint8_t b;
    uint8_t a;

    constexpr ColorRGBA32() = default;
    constexpr ColorRGBA32(uint8_t inR, uint8_t inG, uint8_t inB, uint8_t inA) : r(inR), g(inG), b(inB), a(inA) {}
    static constexpr ColorRGBA32 FromWord(uint32_t w) {
        return {uint8_t(w), uint8_t(w >> 8), uint8_t(w >> 16), uint8_t(w >> 24)};
    }

    constexpr uint32_t ToWord() const { return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24; }
    friend constexpr bool operator==(const ColorRGBA32&, const ColorRGBA32&) = default;
};
