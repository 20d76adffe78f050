#pragma once

#include <cstdint>
#include <cstring>

// Four floats r, g, b, a.
struct ColorRGBAf {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    constexpr ColorRGBAf() = default;
    constexpr ColorRGBAf(float inR, float inG, float inB, float inA) : r(inR), g(inG), b(inB), a(inA) {}
    friend constexpr bool operator==(const ColorRGBAf&, const ColorRGBAf&) = default;

    // Stored as "ColorRGBA": r, g, b, a floats, its memory bytes.
    static constexpr bool kBulkCopy = true;
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(r, "r");
        transfer.Transfer(g, "g");
        transfer.Transfer(b, "b");
        transfer.Transfer(a, "a");
    }
};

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

    // Stored as "ColorRGBA" version 2 with one "rgba" word holding the four bytes in memory order, in
    // files of either byte order: a reader that reverses words gets its word turned back.
    static const char* GetTypeString() { return "ColorRGBA"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.SetVersion(2);
        uint32_t rgba;
        std::memcpy(&rgba, this, sizeof(rgba));
        transfer.Transfer(rgba, "rgba", 1);
        if constexpr (TransferFunction::kIsReading) {
            if (transfer.ReadsSwappedBytes()) {
                rgba = __builtin_bswap32(rgba);
            }
            std::memcpy(this, &rgba, sizeof(rgba));
        }
    }
};
