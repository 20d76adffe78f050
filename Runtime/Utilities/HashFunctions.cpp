#include "Runtime/Utilities/HashFunctions.h"

#include <array>
#include <cstring>

namespace {

constexpr std::array<uint32_t, 256> MakeCrc32Table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int bit = 0; bit < 8; ++bit) {
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        }
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrc32Table = MakeCrc32Table();

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

inline uint64_t Rotate(uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}

} // namespace

uint32_t Crc32Init() {
    return 0xFFFFFFFFu;
}

uint32_t Crc32Update(uint32_t crc, const void* bytes, size_t count) {
    const uint8_t* p = static_cast<const uint8_t*>(bytes);
    for (size_t i = 0; i < count; ++i) {
        crc = kCrc32Table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    }
    return crc;
}

uint32_t Crc32Finish(uint32_t crc) {
    return ~crc;
}

uint32_t HashString(const char* text) {
    uint32_t h = 0x811C9DC5u;
    for (const char* c = text; *c != 0; ++c) {
        h ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(*c)));
        h *= 16777619u;
    }
    h += h << 13;
    h ^= h >> 7;
    h += h << 3;
    h ^= h >> 17;
    h += h << 5;
    return h;
}

uint64_t Hash64WithSeed(const void* data, size_t length, uint64_t seed) {
    constexpr uint64_t m = 0xC6A4A7935BD1E995ull;
    constexpr int r = 47;
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint64_t h = seed ^ (length * m);
    const uint8_t* end = p + (length & ~size_t(7));
    for (; p != end; p += 8) {
        uint64_t k = Load64(p);
        k *= m;
        k ^= k >> r;
        k *= m;
        h ^= k;
        h *= m;
    }
    switch (length & 7) {
        case 7:
            h ^= uint64_t(p[6]) << 48;
            [[fallthrough]];
        case 6:
            h ^= uint64_t(p[5]) << 40;
            [[fallthrough]];
        case 5:
            h ^= uint64_t(p[4]) << 32;
            [[fallthrough]];
        case 4:
            h ^= uint64_t(p[3]) << 24;
            [[fallthrough]];
        case 3:
            h ^= uint64_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            h ^= uint64_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            h ^= uint64_t(p[0]);
            h *= m;
    }
    h ^= h >> r;
    h *= m;
    h ^= h >> r;
    return h;
}

uint32_t Hash32WithSeed(const void* data, size_t length, uint32_t seed) {
    constexpr uint32_t m = 0x5BD1E995u;
    constexpr int r = 24;
    auto mix = [](uint32_t& h, uint32_t k) {
        k *= m;
        k ^= k >> r;
        k *= m;
        h *= m;
        h ^= k;
    };
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t h = seed;
    size_t rest = length;
    for (; rest >= 4; rest -= 4, p += 4) {
        mix(h, Load32(p));
    }
    uint32_t tail = 0;
    switch (rest) {
        case 3:
            tail ^= uint32_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            tail ^= uint32_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            tail ^= uint32_t(p[0]);
    }
    mix(h, tail);
    mix(h, static_cast<uint32_t>(length));
    h ^= h >> 13;
    h *= m;
    h ^= h >> 15;
    return h;
}

// SpookyHash V2. Inputs below 192 bytes take the short form (four 64-bit lanes); longer ones run the
// 12-lane block mix over 96-byte blocks and pad the last partial block with zeros and its length.
namespace {

constexpr uint64_t kSpookyConst = 0xDEADBEEFDEADBEEFull;
constexpr size_t kSpookyNumVars = 12;
constexpr size_t kSpookyBlockSize = kSpookyNumVars * 8;
constexpr size_t kSpookyBufSize = 2 * kSpookyBlockSize;

inline void ShortMix(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3) {
    h2 = Rotate(h2, 50);
    h2 += h3;
    h0 ^= h2;
    h3 = Rotate(h3, 52);
    h3 += h0;
    h1 ^= h3;
    h0 = Rotate(h0, 30);
    h0 += h1;
    h2 ^= h0;
    h1 = Rotate(h1, 41);
    h1 += h2;
    h3 ^= h1;
    h2 = Rotate(h2, 54);
    h2 += h3;
    h0 ^= h2;
    h3 = Rotate(h3, 48);
    h3 += h0;
    h1 ^= h3;
    h0 = Rotate(h0, 38);
    h0 += h1;
    h2 ^= h0;
    h1 = Rotate(h1, 37);
    h1 += h2;
    h3 ^= h1;
    h2 = Rotate(h2, 62);
    h2 += h3;
    h0 ^= h2;
    h3 = Rotate(h3, 34);
    h3 += h0;
    h1 ^= h3;
    h0 = Rotate(h0, 5);
    h0 += h1;
    h2 ^= h0;
    h1 = Rotate(h1, 36);
    h1 += h2;
    h3 ^= h1;
}

inline void ShortEnd(uint64_t& h0, uint64_t& h1, uint64_t& h2, uint64_t& h3) {
    h3 ^= h2;
    h2 = Rotate(h2, 15);
    h3 += h2;
    h0 ^= h3;
    h3 = Rotate(h3, 52);
    h0 += h3;
    h1 ^= h0;
    h0 = Rotate(h0, 26);
    h1 += h0;
    h2 ^= h1;
    h1 = Rotate(h1, 51);
    h2 += h1;
    h3 ^= h2;
    h2 = Rotate(h2, 28);
    h3 += h2;
    h0 ^= h3;
    h3 = Rotate(h3, 9);
    h0 += h3;
    h1 ^= h0;
    h0 = Rotate(h0, 47);
    h1 += h0;
    h2 ^= h1;
    h1 = Rotate(h1, 54);
    h2 += h1;
    h3 ^= h2;
    h2 = Rotate(h2, 32);
    h3 += h2;
    h0 ^= h3;
    h3 = Rotate(h3, 25);
    h0 += h3;
    h1 ^= h0;
    h0 = Rotate(h0, 63);
    h1 += h0;
}

void SpookyShort(const uint8_t* p, size_t length, uint64_t* hash1, uint64_t* hash2) {
    size_t remainder = length % 32;
    uint64_t a = *hash1;
    uint64_t b = *hash2;
    uint64_t c = kSpookyConst;
    uint64_t d = kSpookyConst;

    if (length > 15) {
        const uint8_t* end = p + (length / 32) * 32;
        for (; p < end; p += 32) {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            a += Load64(p + 16);
            b += Load64(p + 24);
        }
        if (remainder >= 16) {
            c += Load64(p);
            d += Load64(p + 8);
            ShortMix(a, b, c, d);
            p += 16;
            remainder -= 16;
        }
    }

    d += uint64_t(length) << 56;
    switch (remainder) {
        case 15:
            d += uint64_t(p[14]) << 48;
            [[fallthrough]];
        case 14:
            d += uint64_t(p[13]) << 40;
            [[fallthrough]];
        case 13:
            d += uint64_t(p[12]) << 32;
            [[fallthrough]];
        case 12:
            d += Load32(p + 8);
            c += Load64(p);
            break;
        case 11:
            d += uint64_t(p[10]) << 16;
            [[fallthrough]];
        case 10:
            d += uint64_t(p[9]) << 8;
            [[fallthrough]];
        case 9:
            d += uint64_t(p[8]);
            [[fallthrough]];
        case 8:
            c += Load64(p);
            break;
        case 7:
            c += uint64_t(p[6]) << 48;
            [[fallthrough]];
        case 6:
            c += uint64_t(p[5]) << 40;
            [[fallthrough]];
        case 5:
            c += uint64_t(p[4]) << 32;
            [[fallthrough]];
        case 4:
            c += Load32(p);
            break;
        case 3:
            c += uint64_t(p[2]) << 16;
            [[fallthrough]];
        case 2:
            c += uint64_t(p[1]) << 8;
            [[fallthrough]];
        case 1:
            c += uint64_t(p[0]);
            break;
        case 0:
            c += kSpookyConst;
            d += kSpookyConst;
    }
    ShortEnd(a, b, c, d);
    *hash1 = a;
    *hash2 = b;
}

inline void SpookyMix(const uint64_t* data, uint64_t* s) {
    // Rotation amounts of the published block mix, lane by lane.
    static constexpr int kRot[kSpookyNumVars] = {11, 32, 43, 31, 17, 28, 39, 57, 55, 54, 22, 46};
    for (size_t i = 0; i < kSpookyNumVars; ++i) {
        s[i] += data[i];
        s[(i + 2) % kSpookyNumVars] ^= s[(i + 10) % kSpookyNumVars];
        s[(i + 11) % kSpookyNumVars] ^= s[i];
        s[i] = Rotate(s[i], kRot[i]);
        s[(i + 11) % kSpookyNumVars] += s[(i + 1) % kSpookyNumVars];
    }
}

inline void SpookyEndPartial(uint64_t* h) {
    static constexpr int kRot[kSpookyNumVars] = {44, 15, 34, 21, 38, 33, 10, 13, 38, 53, 42, 54};
    for (size_t i = 0; i < kSpookyNumVars; ++i) {
        size_t j = (i + 11) % kSpookyNumVars;
        h[j] += h[(i + 1) % kSpookyNumVars];
        h[(i + 2) % kSpookyNumVars] ^= h[j];
        h[(i + 1) % kSpookyNumVars] = Rotate(h[(i + 1) % kSpookyNumVars], kRot[i]);
    }
}

inline void SpookyEnd(const uint64_t* data, uint64_t* h) {
    for (size_t i = 0; i < kSpookyNumVars; ++i) {
        h[i] += data[i];
    }
    SpookyEndPartial(h);
    SpookyEndPartial(h);
    SpookyEndPartial(h);
}

} // namespace

void SpookyHash128(const void* data, size_t length, uint64_t* seed1, uint64_t* seed2) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    if (length < kSpookyBufSize) {
        SpookyShort(p, length, seed1, seed2);
        return;
    }

    uint64_t h[kSpookyNumVars];
    for (size_t i = 0; i < kSpookyNumVars; i += 3) {
        h[i] = *seed1;
        h[i + 1] = *seed2;
        h[i + 2] = kSpookyConst;
    }

    uint64_t block[kSpookyNumVars];
    const uint8_t* end = p + (length / kSpookyBlockSize) * kSpookyBlockSize;
    for (; p < end; p += kSpookyBlockSize) {
        std::memcpy(block, p, kSpookyBlockSize);
        SpookyMix(block, h);
    }

    size_t remainder = length - size_t(end - static_cast<const uint8_t*>(data));
    uint8_t last[kSpookyBlockSize] = {};
    std::memcpy(last, end, remainder);
    last[kSpookyBlockSize - 1] = static_cast<uint8_t>(remainder);
    std::memcpy(block, last, kSpookyBlockSize);
    SpookyEnd(block, h);
    *seed1 = h[0];
    *seed2 = h[1];
}
