#include "Runtime/Graphics/Image/TextureDecompression.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Mutex.h"

#include <astcenc.h>

#include <algorithm>
#include <atomic>
#include <cstring>

bool IsCompressedFormatUnsupportedByDevice(int32_t format) {
    if (!IsBlockCompressedFormat(format)) {
        return false;
    }
    const GraphicsCaps& caps = GetGraphicsCaps();
    return format >= kTextureFormatFlagCount || !caps.textureFormatSupported[format];
}

void WarnUnsupportedTextureFormat(int32_t format) {
    const char* family = nullptr;
    if (IsDXTFormat(format)) {
        family = "DXT";
    } else if (IsPVRTCFormat(format)) {
        family = "PVRTC";
    } else if (format == kTexFormatETC1RGB) {
        family = "ETC";
    } else if (IsATCFormat(format)) {
        family = "ATC";
    } else if (IsEACFormat(format)) {
        family = "EAC";
    } else if (IsETC2Format(format)) {
        family = "ETC2";
    } else if (IsASTCFormat(format)) {
        family = "ASTC";
    } else if (IsCrunchFormat(format)) {
        family = "Crunch";
    }
    if (family != nullptr) {
        LogToConsoleF("WARNING: %s texture format is not supported, decompressing texture\n", family);
    } else {
        LogToConsoleF("WARNING: Compressed texture format (%d) is not supported, decompressing texture\n", format);
    }
}

namespace {

inline uint32_t PackRGBA(int32_t r, int32_t g, int32_t b, int32_t a) {
    return uint32_t(r) | uint32_t(g) << 8 | uint32_t(b) << 16 | uint32_t(a) << 24;
}

inline int32_t Clamp255(int32_t v) {
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

uint64_t ReadBigEndian64(const uint8_t* p) {
    uint64_t v = 0;
    for (int32_t i = 0; i < 8; ++i) {
        v = v << 8 | p[i];
    }
    return v;
}

inline uint32_t Bits(uint64_t word, int32_t low, int32_t count) {
    return static_cast<uint32_t>((word >> low) & ((uint64_t(1) << count) - 1));
}

inline int32_t Extend4(uint32_t v) {
    return static_cast<int32_t>(v * 17);
}
inline int32_t Extend5(uint32_t v) {
    return static_cast<int32_t>((v << 3) | (v >> 2));
}
inline int32_t Extend6(uint32_t v) {
    return static_cast<int32_t>((v << 2) | (v >> 4));
}
inline int32_t Extend7(uint32_t v) {
    return static_cast<int32_t>((v << 1) | (v >> 6));
}

// ---- ETC1 / ETC2 colour blocks: texels in column order, texel (x, y) is index 4x + y.

const int32_t kEtcModifiers[8][4] = {{2, 8, -2, -8},       {5, 17, -5, -17},    {9, 29, -9, -29},
                                     {13, 42, -13, -42},   {18, 60, -18, -60},  {24, 80, -24, -80},
                                     {33, 106, -33, -106}, {47, 183, -47, -183}};
const int32_t kEtcDistances[8] = {3, 6, 11, 16, 23, 32, 41, 64};

inline uint32_t TexelIndex(uint64_t block, int32_t texel) {
    return (Bits(block, texel + 16, 1) << 1) | Bits(block, texel, 1);
}

struct Rgb {
    int32_t r, g, b;
};

inline uint32_t Offset(const Rgb& c, int32_t d, int32_t alpha = 255) {
    return PackRGBA(Clamp255(c.r + d), Clamp255(c.g + d), Clamp255(c.b + d), alpha);
}

// Decodes one 8-byte colour block into 16 texels (index 4x + y). punchThrough: bit 33 is the opaque bit.
void DecodeEtcColorBlock(uint64_t block, bool punchThrough, uint32_t (&texels)[16]) {
    const bool differential = punchThrough || Bits(block, 33, 1) != 0;
    const bool opaque = !punchThrough || Bits(block, 33, 1) != 0;
    if (!differential) {
        const Rgb colors[2] = {{Extend4(Bits(block, 60, 4)), Extend4(Bits(block, 52, 4)), Extend4(Bits(block, 44, 4))},
                               {Extend4(Bits(block, 56, 4)), Extend4(Bits(block, 48, 4)), Extend4(Bits(block, 40, 4))}};
        const uint32_t tables[2] = {Bits(block, 37, 3), Bits(block, 34, 3)};
        const bool flip = Bits(block, 32, 1) != 0;
        for (int32_t t = 0; t < 16; ++t) {
            const int32_t x = t / 4, y = t % 4;
            const int32_t sub = flip ? (y >= 2) : (x >= 2);
            texels[t] = Offset(colors[sub], kEtcModifiers[tables[sub]][TexelIndex(block, t)]);
        }
        return;
    }
    const int32_t r = static_cast<int32_t>(Bits(block, 59, 5));
    const int32_t g = static_cast<int32_t>(Bits(block, 51, 5));
    const int32_t b = static_cast<int32_t>(Bits(block, 43, 5));
    auto signed3 = [](uint32_t v) { return static_cast<int32_t>(v) - (v & 4 ? 8 : 0); };
    const int32_t r2 = r + signed3(Bits(block, 56, 3));
    const int32_t g2 = g + signed3(Bits(block, 48, 3));
    const int32_t b2 = b + signed3(Bits(block, 40, 3));
    if (r2 < 0 || r2 > 31 || g2 < 0 || g2 > 31) {
        Rgb paint[4];
        if (r2 < 0 || r2 > 31) { // T mode
            const Rgb c1 = {Extend4(Bits(block, 59, 2) << 2 | Bits(block, 56, 2)), Extend4(Bits(block, 52, 4)),
                            Extend4(Bits(block, 48, 4))};
            const Rgb c2 = {Extend4(Bits(block, 44, 4)), Extend4(Bits(block, 40, 4)), Extend4(Bits(block, 36, 4))};
            const int32_t d = kEtcDistances[Bits(block, 34, 2) << 1 | Bits(block, 32, 1)];
            paint[0] = c1;
            paint[1] = {c2.r + d, c2.g + d, c2.b + d};
            paint[2] = c2;
            paint[3] = {c2.r - d, c2.g - d, c2.b - d};
        } else { // H mode
            const uint32_t r1 = Bits(block, 59, 4);
            const uint32_t g1 = Bits(block, 56, 3) << 1 | Bits(block, 52, 1);
            const uint32_t b1 = Bits(block, 51, 1) << 3 | Bits(block, 47, 3);
            const uint32_t r2h = Bits(block, 43, 4), g2h = Bits(block, 39, 4), b2h = Bits(block, 35, 4);
            const uint32_t order = ((r1 << 8 | g1 << 4 | b1) >= (r2h << 8 | g2h << 4 | b2h)) ? 1 : 0;
            const int32_t d = kEtcDistances[Bits(block, 34, 1) << 2 | Bits(block, 32, 1) << 1 | order];
            const Rgb c1 = {Extend4(r1), Extend4(g1), Extend4(b1)};
            const Rgb c2 = {Extend4(r2h), Extend4(g2h), Extend4(b2h)};
            paint[0] = {c1.r + d, c1.g + d, c1.b + d};
            paint[1] = {c1.r - d, c1.g - d, c1.b - d};
            paint[2] = {c2.r + d, c2.g + d, c2.b + d};
            paint[3] = {c2.r - d, c2.g - d, c2.b - d};
        }
        for (int32_t t = 0; t < 16; ++t) {
            const uint32_t index = TexelIndex(block, t);
            texels[t] = !opaque && index == 2 ? 0 : Offset(paint[index], 0);
        }
        return;
    }
    if (b2 < 0 || b2 > 31) { // planar mode; always opaque
        const int32_t ro = Extend6(Bits(block, 57, 6));
        const int32_t go = Extend7(Bits(block, 56, 1) << 6 | Bits(block, 49, 6));
        const int32_t bo = Extend6(Bits(block, 48, 1) << 5 | Bits(block, 43, 2) << 3 | Bits(block, 39, 3));
        const int32_t rh = Extend6(Bits(block, 34, 5) << 1 | Bits(block, 32, 1));
        const int32_t gh = Extend7(Bits(block, 25, 7));
        const int32_t bh = Extend6(Bits(block, 19, 6));
        const int32_t rv = Extend6(Bits(block, 13, 6));
        const int32_t gv = Extend7(Bits(block, 6, 7));
        const int32_t bv = Extend6(Bits(block, 0, 6));
        for (int32_t t = 0; t < 16; ++t) {
            const int32_t x = t / 4, y = t % 4;
            auto plane = [&](int32_t o, int32_t h, int32_t v) {
                return Clamp255((x * (h - o) + y * (v - o) + 4 * o + 2) >> 2);
            };
            texels[t] = PackRGBA(plane(ro, rh, rv), plane(go, gh, gv), plane(bo, bh, bv), 255);
        }
        return;
    }
    const Rgb colors[2] = {{Extend5(r), Extend5(g), Extend5(b)}, {Extend5(r2), Extend5(g2), Extend5(b2)}};
    const uint32_t tables[2] = {Bits(block, 37, 3), Bits(block, 34, 3)};
    const bool flip = Bits(block, 32, 1) != 0;
    for (int32_t t = 0; t < 16; ++t) {
        const int32_t x = t / 4, y = t % 4;
        const int32_t sub = flip ? (y >= 2) : (x >= 2);
        const uint32_t index = TexelIndex(block, t);
        if (!opaque && index == 2) {
            texels[t] = 0;
        } else {
            const int32_t modifier = !opaque && index == 0 ? 0 : kEtcModifiers[tables[sub]][index];
            texels[t] = Offset(colors[sub], modifier);
        }
    }
}

const int32_t kEacModifiers[16][8] = {
    {-3, -6, -9, -15, 2, 5, 8, 14}, {-3, -7, -10, -13, 2, 6, 9, 12}, {-2, -5, -8, -13, 1, 4, 7, 12},
    {-2, -4, -6, -13, 1, 3, 5, 12}, {-3, -6, -8, -12, 2, 5, 7, 11},  {-3, -7, -9, -11, 2, 6, 8, 10},
    {-4, -7, -8, -11, 3, 6, 7, 10}, {-3, -5, -8, -11, 2, 4, 7, 10},  {-2, -6, -8, -10, 1, 5, 7, 9},
    {-2, -5, -8, -10, 1, 4, 7, 9},  {-2, -4, -8, -10, 1, 3, 7, 9},   {-2, -5, -7, -10, 1, 4, 6, 9},
    {-3, -4, -7, -10, 2, 3, 6, 9},  {-1, -2, -3, -10, 0, 1, 2, 9},   {-4, -6, -8, -9, 3, 5, 7, 8},
    {-3, -5, -7, -9, 2, 4, 6, 8}};

void ApplyEacAlpha(uint64_t block, uint32_t (&texels)[16]) {
    const int32_t base = static_cast<int32_t>(Bits(block, 56, 8));
    const int32_t multiplier = static_cast<int32_t>(Bits(block, 52, 4));
    const int32_t* table = kEacModifiers[Bits(block, 48, 4)];
    for (int32_t t = 0; t < 16; ++t) {
        const int32_t alpha = Clamp255(base + table[Bits(block, 45 - 3 * t, 3)] * multiplier);
        texels[t] = (texels[t] & 0x00FFFFFF) | uint32_t(alpha) << 24;
    }
}

void DecodeEtc(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
               int32_t destinationHeight, uint32_t* destination) {
    const int32_t blocksX = (width + 3) / 4;
    const int32_t blocksY = (height + 3) / 4;
    const int32_t blockBytes = format == kTexFormatETC2RGBA8 ? 16 : 8;
    for (int32_t by = 0; by < blocksY; ++by) {
        for (int32_t bx = 0; bx < blocksX; ++bx) {
            const uint8_t* block = source + (static_cast<size_t>(by) * blocksX + bx) * blockBytes;
            uint32_t texels[16];
            if (format == kTexFormatETC2RGBA8) {
                DecodeEtcColorBlock(ReadBigEndian64(block + 8), false, texels);
                ApplyEacAlpha(ReadBigEndian64(block), texels);
            } else {
                DecodeEtcColorBlock(ReadBigEndian64(block), format == kTexFormatETC2RGBA1, texels);
            }
            const int32_t w = std::min(4, destinationWidth - 4 * bx);
            const int32_t h = std::min(4, destinationHeight - 4 * by);
            for (int32_t y = 0; y < h; ++y) {
                uint32_t* row = destination + static_cast<size_t>(4 * by + y) * destinationWidth + 4 * bx;
                for (int32_t x = 0; x < w; ++x) {
                    row[x] = texels[4 * x + y];
                }
            }
        }
    }
}

// ---- PVRTC: 64-bit blocks (modulation word, then colour word) in Morton order over the block grid.

struct PvrtcColor {
    int32_t r, g, b, a; // 5-bit colour, 4-bit alpha
};

// Colour B (high half of the colour word) has full blue precision, colour A one bit less.
PvrtcColor UnpackPvrtcColor(uint32_t bits, bool isB) {
    if (bits & 0x8000) {
        const int32_t r = (bits >> 10) & 0x1F;
        const int32_t g = (bits >> 5) & 0x1F;
        int32_t b = bits & 0x1F;
        if (!isB) {
            b = ((bits >> 1) & 0xF);
            b = (b << 1) | (b >> 3);
        }
        return {r, g, b, 0xF};
    }
    const int32_t a = ((bits >> 12) & 0x7) << 1;
    const int32_t r4 = (bits >> 8) & 0xF;
    const int32_t g4 = (bits >> 4) & 0xF;
    int32_t b;
    if (isB) {
        const int32_t b4 = bits & 0xF;
        b = (b4 << 1) | (b4 >> 3);
    } else {
        const int32_t b3 = (bits >> 1) & 0x7;
        b = (b3 << 2) | (b3 >> 1);
    }
    return {(r4 << 1) | (r4 >> 3), (g4 << 1) | (g4 >> 3), b, a};
}

uint32_t MortonIndex(uint32_t x, uint32_t y, uint32_t blocksX, uint32_t blocksY) {
    const uint32_t smaller = std::min(blocksX, blocksY);
    uint32_t index = 0;
    uint32_t bit = 1;
    uint32_t shift = 0;
    while (bit < smaller) {
        if (y & bit) {
            index |= 1u << (2 * shift);
        }
        if (x & bit) {
            index |= 1u << (2 * shift + 1);
        }
        bit <<= 1;
        ++shift;
    }
    const uint32_t longer = blocksX > blocksY ? x : y;
    return index | ((longer >> shift) << (2 * shift));
}

struct PvrtcBlock {
    uint32_t modulation;
    PvrtcColor a, b;
    bool modeFlag;
};

void DecodePvrtc(bool twoBit, bool /*hasAlpha*/, int32_t width, int32_t height, const uint8_t* source,
                 int32_t destinationWidth, int32_t destinationHeight, uint32_t* destination) {
    const int32_t blockWidth = twoBit ? 8 : 4;
    const int32_t blocksX = std::max(width / blockWidth, 2);
    const int32_t blocksY = std::max(height / 4, 2);
    const int32_t blockCount = blocksX * blocksY;
    auto fetch = [&](int32_t bx, int32_t by) {
        bx = ((bx % blocksX) + blocksX) % blocksX;
        by = ((by % blocksY) + blocksY) % blocksY;
        const uint32_t index = MortonIndex(bx, by, blocksX, blocksY);
        PvrtcBlock block{};
        if (index < static_cast<uint32_t>(blockCount)) {
            uint32_t words[2];
            std::memcpy(words, source + static_cast<size_t>(index) * 8, 8);
            block.modulation = words[0];
            block.modeFlag = (words[1] & 1) != 0;
            block.a = UnpackPvrtcColor(words[1] & 0xFFFF, false);
            block.b = UnpackPvrtcColor(words[1] >> 16, true);
        }
        return block;
    };
    // The modulation weight (0..8) of texel (x, y) in its block, and whether it is punched through.
    auto weightOf = [&](int32_t x, int32_t y, int32_t bx, int32_t by, bool& punch) -> int32_t {
        const PvrtcBlock block = fetch(bx, by);
        punch = false;
        if (!twoBit) {
            const uint32_t value = (block.modulation >> (2 * (y * 4 + x))) & 3;
            if (block.modeFlag) {
                static const int32_t kPunch[4] = {0, 4, 4, 8};
                punch = value == 2;
                return kPunch[value];
            }
            static const int32_t kWeights[4] = {0, 3, 5, 8};
            return kWeights[value];
        }
        if (!block.modeFlag) {
            return (block.modulation >> (y * 8 + x)) & 1 ? 8 : 0;
        }
        static const int32_t kWeights[4] = {0, 3, 5, 8};
        // Stored values sit where x + y is even, in row order; bits 0 and 20 choose how the others are
        // derived: both neighbour pairs, the horizontal pair, or the vertical pair.
        auto stored = [&](int32_t sx, int32_t sy, int32_t sbx, int32_t sby) {
            if (sx < 0) {
                sx += 8, --sbx;
            } else if (sx > 7) {
                sx -= 8, ++sbx;
            }
            if (sy < 0) {
                sy += 4, --sby;
            } else if (sy > 3) {
                sy -= 4, ++sby;
            }
            const PvrtcBlock other = fetch(sbx, sby);
            if (!other.modeFlag) {
                return (other.modulation >> (sy * 8 + sx)) & 1 ? 8 : 0;
            }
            const int32_t slot = (sy * 8 + sx) / 2;
            return kWeights[(other.modulation >> (2 * slot)) & 3];
        };
        if (((x + y) & 1) == 0) {
            return stored(x, y, bx, by);
        }
        const bool twoNeighbours = (block.modulation & 1) != 0;
        const bool vertical = (block.modulation & (1u << 20)) != 0;
        if (twoNeighbours && vertical) {
            return (stored(x, y - 1, bx, by) + stored(x, y + 1, bx, by) + 1) / 2;
        }
        if (twoNeighbours) {
            return (stored(x - 1, y, bx, by) + stored(x + 1, y, bx, by) + 1) / 2;
        }
        return (stored(x - 1, y, bx, by) + stored(x + 1, y, bx, by) + stored(x, y - 1, bx, by) +
                stored(x, y + 1, bx, by) + 2) /
               4;
    };

    const int32_t halfWidth = blockWidth / 2;
    const int32_t w = std::min(width, destinationWidth);
    const int32_t h = std::min(height, destinationHeight);
    for (int32_t py = 0; py < h; ++py) {
        const int32_t v = py - 2;
        const int32_t by0 = v >= 0 ? v / 4 : -1;
        const int32_t fy = v - by0 * 4;
        for (int32_t px = 0; px < w; ++px) {
            const int32_t u = px - halfWidth;
            const int32_t bx0 = u >= 0 ? u / blockWidth : -1;
            const int32_t fx = u - bx0 * blockWidth;
            const PvrtcBlock p = fetch(bx0, by0), q = fetch(bx0 + 1, by0);
            const PvrtcBlock r = fetch(bx0, by0 + 1), s = fetch(bx0 + 1, by0 + 1);
            const int32_t wp = (blockWidth - fx) * (4 - fy), wq = fx * (4 - fy);
            const int32_t wr = (blockWidth - fx) * fy, ws = fx * fy;
            const int32_t scale = twoBit ? 1 : 2; // to 5 fractional bits
            auto mixChannel = [&](int32_t PvrtcColor::*channel, bool isB, bool alpha) {
                const PvrtcColor& cp = isB ? p.b : p.a;
                const PvrtcColor& cq = isB ? q.b : q.a;
                const PvrtcColor& cr = isB ? r.b : r.a;
                const PvrtcColor& cs = isB ? s.b : s.a;
                const int32_t value =
                    (cp.*channel * wp + cq.*channel * wq + cr.*channel * wr + cs.*channel * ws) * scale;
                return alpha ? (value >> 5) + (value >> 1) : (value >> 7) + (value >> 2);
            };
            const int32_t ar = mixChannel(&PvrtcColor::r, false, false), br = mixChannel(&PvrtcColor::r, true, false);
            const int32_t ag = mixChannel(&PvrtcColor::g, false, false), bg = mixChannel(&PvrtcColor::g, true, false);
            const int32_t ab = mixChannel(&PvrtcColor::b, false, false), bb = mixChannel(&PvrtcColor::b, true, false);
            const int32_t aa = mixChannel(&PvrtcColor::a, false, true), ba = mixChannel(&PvrtcColor::a, true, true);
            const int32_t tbx = ((px / blockWidth) % blocksX + blocksX) % blocksX;
            const int32_t tby = ((py / 4) % blocksY + blocksY) % blocksY;
            bool punch = false;
            const int32_t weight = weightOf(px % blockWidth, py % 4, tbx, tby, punch);
            auto mix = [weight](int32_t a, int32_t b) { return (a * 8 + (b - a) * weight) / 8; };
            destination[static_cast<size_t>(py) * destinationWidth + px] =
                PackRGBA(mix(ar, br), mix(ag, bg), mix(ab, bb), punch ? 0 : mix(aa, ba));
        }
    }
}

// ---- ASTC through the codec; the shared configurations are made once.

Mutex gAstcMutex;
std::atomic<bool> gAstcInitialised{false};
astcenc_config gAstcConfigs[6];
astcenc_error gAstcConfigStatus[6];
const int32_t kAstcEdges[6] = {4, 5, 6, 8, 10, 12};

void InitialiseAstc() {
    if (gAstcInitialised.load(std::memory_order_acquire)) {
        return;
    }
    gAstcMutex.Lock();
    if (!gAstcInitialised.load(std::memory_order_relaxed)) {
        for (int32_t i = 0; i < 6; ++i) {
            gAstcConfigStatus[i] =
                astcenc_config_init(ASTCENC_PRF_LDR, kAstcEdges[i], kAstcEdges[i], 1, ASTCENC_PRE_FASTEST,
                                    ASTCENC_FLG_DECOMPRESS_ONLY, &gAstcConfigs[i]);
        }
        gAstcInitialised.store(true, std::memory_order_release);
    }
    gAstcMutex.Unlock();
}

void ReportAstcError(const char* file, int32_t line) {
    LogToConsoleF("ASTCenc: Internal error: File=%s Line=%d\n", file, line);
}

void DecodeAstc(int32_t format, int32_t width, int32_t height, const uint8_t* source, int32_t destinationWidth,
                int32_t destinationHeight, uint32_t* destination) {
    InitialiseAstc();
    const int32_t edge = GetASTCBlockEdge(format);
    const int32_t configIndex = static_cast<int32_t>(std::find(kAstcEdges, kAstcEdges + 6, edge) - kAstcEdges);
    if (gAstcConfigStatus[configIndex] != ASTCENC_SUCCESS) {
        ReportAstcError(__FILE__, __LINE__);
        return;
    }
    astcenc_context* context = nullptr;
    if (astcenc_context_alloc(&gAstcConfigs[configIndex], 1, &context) != ASTCENC_SUCCESS) {
        ReportAstcError(__FILE__, __LINE__);
        return;
    }
    const size_t imageBytes = static_cast<size_t>(width) * height * 4;
    uint8_t* pixels = static_cast<uint8_t*>(ENGINE_MALLOC(kMemTempAlloc, imageBytes));
    std::memset(pixels, 0, imageBytes);
    void* slices[1] = {pixels};
    astcenc_image image;
    image.dim_x = static_cast<unsigned int>(width);
    image.dim_y = static_cast<unsigned int>(height);
    image.dim_z = 1;
    image.data_type = ASTCENC_TYPE_U8;
    image.data = slices;
    const astcenc_swizzle identity = {ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    const size_t sourceBytes = static_cast<size_t>(ComputeImageDataSize(width, height, format));
    if (astcenc_decompress_image(context, source, sourceBytes, &image, &identity, 0) != ASTCENC_SUCCESS) {
        ReportAstcError(__FILE__, __LINE__);
    } else {
        const int32_t rows = std::min(height, destinationHeight);
        const size_t rowBytes = static_cast<size_t>(std::min(width, destinationWidth)) * 4;
        for (int32_t y = 0; y < rows; ++y) {
            std::memcpy(destination + static_cast<size_t>(y) * destinationWidth,
                        pixels + static_cast<size_t>(y) * width * 4, rowBytes);
        }
    }
    ENGINE_FREE(kMemTempAlloc, pixels);
    astcenc_context_free(context);
}

} // namespace

bool DecompressNativeTextureFormat(int32_t format, int32_t width, int32_t height, const void* source,
                                   int32_t destinationWidth, int32_t destinationHeight, uint32_t* destination,
                                   size_t sourceBytes) {
    const uint8_t* blocks = static_cast<const uint8_t*>(source);
    const bool decodable = IsPVRTCFormat(format) || IsETCColorFormat(format) || IsASTCFormat(format);
    if (!decodable) {
        return false;
    }
    if (width <= 0 || height <= 0 || destinationWidth <= 0 || destinationHeight <= 0) {
        return true;
    }
    VESPRIN_ASSERT(sourceBytes >= static_cast<size_t>(ComputeImageDataSize(width, height, format)),
                   "%zu bytes of blocks for a %dx%d image of format %d", sourceBytes, width, height, format);
    if (IsPVRTCFormat(format)) {
        const bool twoBit = format == kTexFormatPVRTC2RGB || format == kTexFormatPVRTC2RGBA;
        const bool alpha = format == kTexFormatPVRTC2RGBA || format == kTexFormatPVRTC4RGBA;
        DecodePvrtc(twoBit, alpha, width, height, blocks, destinationWidth, destinationHeight, destination);
    } else if (IsETCColorFormat(format)) {
        DecodeEtc(format, width, height, blocks, destinationWidth, destinationHeight, destination);
    } else {
        DecodeAstc(format, width, height, blocks, destinationWidth, destinationHeight, destination);
    }
    return true;
}

void FillUndecodedTextureImage(int32_t width, int32_t height, uint32_t* destination) {
    if (width <= 0 || height <= 0) {
        return;
    }
    const uint8_t texel[4] = {128, 128, 255, 255};
    uint32_t value = 0;
    std::memcpy(&value, texel, sizeof(value));
    std::fill(destination, destination + static_cast<size_t>(width) * static_cast<size_t>(height), value);
}
