#pragma once

#include "Runtime/Math/Color.h"

#include <cstdint>

// Colour and alpha samples of a gradient merged at every key time, for evaluation with integer
// arithmetic only (the particle system's colour over lifetime).
struct GradientSampleTable {
    uint32_t colors[16];        // r + (g << 8) + (b << 16) + (a << 24) at each merged time
    uint32_t times[16];         // merged key times 0..65535, ascending
    uint32_t inverseDeltas[16]; // entry k >= 1: 0x1000000 / (times[k] - times[k-1]) + 1; entry 0 unused
    uint32_t count;             // merged times in use
};

// Up to eight colour keys and eight alpha keys sharing eight colour slots: the r, g, b of slot i belong
// to colour key i, its a to alpha key i. Times 0..65535 stand for 0..1.
//
// The serialised form (fields in this order, every node with meta flags 1): "key0".."key7" as
// "ColorRGBA" version 2 with one child "rgba" ("unsigned int", the four bytes as they lie in memory, also
// in byte-swapped files), "ctime0".."ctime7" and "atime0".."atime7" ("UInt16"), "m_NumColorKeys" and
// "m_NumAlphaKeys" ("UInt8"), then padding to 4 bytes. Every reading transfer ends with FixColorKeys and
// FixAlphaKeys.
class Gradient {
public:
    enum { kMaxKeys = 8 };

    static const char* GetTypeString() { return "Gradient"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

    ColorRGBA32 m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;

    // Opaque white from time 0 to 1: two keys of each kind.
    Gradient();

    // Repair data with fewer than two keys of a kind by repeating key 0 over 0..1.
    void FixColorKeys();
    void FixAlphaKeys();

    void BuildSampleTable(GradientSampleTable& table) const;
};

template <class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer) {
    static const char* const kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static const char* const kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                          "ctime4", "ctime5", "ctime6", "ctime7"};
    static const char* const kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                          "atime4", "atime5", "atime6", "atime7"};
    for (int i = 0; i < kMaxKeys; ++i) {
        transfer.Transfer(m_Keys[i], kKeyNames[i], 1);
    }
    for (int i = 0; i < kMaxKeys; ++i) {
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i], 1);
    }
    for (int i = 0; i < kMaxKeys; ++i) {
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i], 1);
    }
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys", 1);
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys", 1);
    transfer.Align();
    if constexpr (TransferFunction::kIsReading) {
        FixColorKeys();
        FixAlphaKeys();
    }
}
