#include "Runtime/Graphics/Image/TextureDecompression.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kSentinel = 0xDEADBEEF;

uint32_t RGBA(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) {
    return r | g << 8 | b << 16 | a << 24;
}

void PutBigEndian(uint64_t word, uint8_t* out) {
    for (int32_t i = 7; i >= 0; --i) {
        out[i] = uint8_t(word);
        word >>= 8;
    }
}

std::vector<uint32_t> Decode(int32_t format, int32_t width, int32_t height, const std::vector<uint8_t>& blocks,
                             int32_t destinationWidth, int32_t destinationHeight) {
    std::vector<uint32_t> out(static_cast<size_t>(destinationWidth) * destinationHeight + 4, kSentinel);
    EXPECT_EQ(static_cast<int32_t>(blocks.size()), ComputeImageDataSize(width, height, format));
    EXPECT_TRUE(DecompressNativeTextureFormat(format, width, height, blocks.data(), destinationWidth, destinationHeight,
                                              out.data(), blocks.size()));
    for (size_t i = out.size() - 4; i < out.size(); ++i) {
        EXPECT_EQ(out[i], kSentinel) << "written past the destination";
    }
    return out;
}

// One 4x4 ETC block decoded; texels row by row.
std::vector<uint32_t> DecodeBlock(int32_t format, std::vector<uint8_t> bytes) {
    return Decode(format, 4, 4, bytes, 4, 4);
}

TEST(TextureDecompression, EtcBlocksDecodeInEveryMode) {
    struct Texel {
        int32_t x, y;
        uint32_t rgba;
    };
    struct Case {
        const char* name;
        int32_t format;
        std::vector<uint8_t> block;
        std::vector<Texel> texels;
    } const cases[] = {
        // Individual: colours (A,3,0) and (5,C,F) x 17, tables 0 and 7, side by side.
        {"individual",
         kTexFormatETC1RGB,
         {0xA5, 0x3C, 0x0F, 0x1C, 0x81, 0x00, 0x01, 0x10},
         {{0, 0, RGBA(0xAC, 0x35, 0x02)}, // index 0: +2
          {1, 0, RGBA(0xB2, 0x3B, 0x08)}, // index 1: +8
          {2, 0, RGBA(0, 21, 72)},        // index 3: -183, clamped
          {3, 3, RGBA(38, 157, 208)},     // index 2: -47
          {1, 3, RGBA(0xAC, 0x35, 0x02)}}},
        // Differential: 5-bit (16, 8, 31) and deltas (+3, -4, 0), tables 1 and 2, flipped (top and bottom).
        {"differential",
         kTexFormatETC2RGB,
         {0x83, 0x44, 0xF8, 0x2B, 0x00, 0x00, 0x00, 0x08},
         {{0, 0, RGBA(137, 71, 255)},
          {3, 1, RGBA(137, 71, 255)},
          {0, 3, RGBA(185, 62, 255)},
          {2, 2, RGBA(165, 42, 255)}}},
        // T: C1 = (6, 9, 3) x 17, C2 = 8 x 17 = 136 grey, distance 32; paint colours C1, C2 + d, C2, C2 - d.
        {"T",
         kTexFormatETC2RGB,
         {0x0E, 0x93, 0x88, 0x8B, 0x00, 0x0C, 0x00, 0x0A},
         {{0, 0, RGBA(102, 153, 51)},
          {0, 1, RGBA(168, 168, 168)},
          {0, 2, RGBA(136, 136, 136)},
          {0, 3, RGBA(104, 104, 104)}}},
        // H: C1 = (C, B, 1) x 17, C2 = (2, 4, 6) x 17, distance 32 (C1 >= C2 sets the low index bit).
        {"H",
         kTexFormatETC2RGB,
         {0x65, 0x14, 0x92, 0x36, 0x00, 0x0C, 0x00, 0x0A},
         {{0, 0, RGBA(236, 219, 49)}, {0, 1, RGBA(172, 155, 0)}, {0, 2, RGBA(66, 100, 134)}, {0, 3, RGBA(2, 36, 70)}}},
        // Planar: red 0 to 255 across, green 255 to 0 down, blue 0.
        {"planar",
         kTexFormatETC2RGB,
         {0x01, 0x7E, 0x04, 0x7F, 0xFE, 0x00, 0x00, 0x00},
         {{0, 0, RGBA(0, 255, 0)}, {1, 0, RGBA(64, 255, 0)}, {3, 3, RGBA(191, 64, 0)}, {0, 3, RGBA(0, 64, 0)}}},
        // Punch-through, not opaque: index 2 is transparent black, index 0 takes no modifier.
        {"punch-through",
         kTexFormatETC2RGBA1,
         {0x83, 0x44, 0xF8, 0x29, 0x00, 0x10, 0x00, 0x08},
         {{0, 0, RGBA(132, 66, 255)}, {1, 0, 0}, {0, 3, RGBA(185, 62, 255)}}},
        // Opaque punch-through blocks decode as differential ones.
        {"punch-through opaque",
         kTexFormatETC2RGBA1,
         {0x83, 0x44, 0xF8, 0x2B, 0x00, 0x10, 0x00, 0x08},
         {{0, 0, RGBA(137, 71, 255)}, {1, 0, RGBA(127, 61, 250)}}},
    };
    for (const Case& c : cases) {
        const std::vector<uint32_t> texels = DecodeBlock(c.format, c.block);
        for (const Texel& t : c.texels) {
            EXPECT_EQ(texels[t.y * 4 + t.x], t.rgba) << c.name << " texel " << t.x << "," << t.y;
        }
    }
}

TEST(TextureDecompression, EacAlphaBlockWritesTheAlphaOfEtc2Rgba8) {
    // Alpha: base 100, multiplier 3, table 13 (-1 -2 -3 -10 0 1 2 9); texel 4x + y's index at bit 45 - 3t.
    uint8_t indices[16];
    std::fill(std::begin(indices), std::end(indices), 4);
    indices[0] = 7; // (0, 0): 100 + 27
    indices[1] = 3; // (0, 1): 100 - 30
    indices[5] = 0; // (1, 1): 100 - 3
    uint64_t alpha = uint64_t(100) << 56 | uint64_t(3) << 52 | uint64_t(13) << 48;
    for (int32_t t = 0; t < 16; ++t) {
        alpha |= uint64_t(indices[t]) << (45 - 3 * t);
    }
    std::vector<uint8_t> block(16);
    PutBigEndian(alpha, block.data());
    const uint8_t color[8] = {0xA5, 0x3C, 0x0F, 0x1C, 0x81, 0x00, 0x01, 0x10};
    std::memcpy(block.data() + 8, color, 8);
    const std::vector<uint32_t> texels = DecodeBlock(kTexFormatETC2RGBA8, block);
    EXPECT_EQ(texels[0], RGBA(0xAC, 0x35, 0x02, 127));
    EXPECT_EQ(texels[4] >> 24, 70u);
    EXPECT_EQ(texels[5] >> 24, 97u);
    EXPECT_EQ(texels[15], RGBA(38, 157, 208, 100));

    // Sums beyond a byte are clamped.
    PutBigEndian(uint64_t(250) << 56 | uint64_t(15) << 52 | uint64_t(13) << 48 | uint64_t(7) << 45, block.data());
    EXPECT_EQ(DecodeBlock(kTexFormatETC2RGBA8, block)[0] >> 24, 255u);
}

std::vector<uint8_t> SolidEtcBlocks(const std::vector<std::array<uint8_t, 3>>& colors) {
    // Differential blocks without deltas, table 0, every index 0: each texel is the colour + 2.
    std::vector<uint8_t> blocks;
    for (const auto& c : colors) {
        const uint8_t block[8] = {uint8_t(c[0] << 3), uint8_t(c[1] << 3), uint8_t(c[2] << 3), 0x02, 0, 0, 0, 0};
        blocks.insert(blocks.end(), block, block + 8);
    }
    return blocks;
}

TEST(TextureDecompression, EtcEdgeBlocksWriteAsFarAsTheDestinationReaches) {
    const std::vector<uint8_t> blocks = SolidEtcBlocks({{0, 0, 0}, {8, 0, 0}, {0, 8, 0}, {0, 0, 8}});
    const uint32_t colors[4] = {RGBA(2, 2, 2), RGBA(68, 2, 2), RGBA(2, 68, 2), RGBA(2, 2, 68)};
    const std::vector<uint32_t> small = Decode(kTexFormatETC2RGB, 6, 6, blocks, 6, 6);
    EXPECT_EQ(small[0], colors[0]);
    EXPECT_EQ(small[5], colors[1]);
    EXPECT_EQ(small[4 * 6 + 3], colors[2]);
    EXPECT_EQ(small[5 * 6 + 5], colors[3]);
    const std::vector<uint32_t> large = Decode(kTexFormatETC2RGB, 6, 6, blocks, 8, 8);
    EXPECT_EQ(large[7], colors[1]);
    EXPECT_EQ(large[7 * 8 + 0], colors[2]);
    EXPECT_EQ(large[7 * 8 + 7], colors[3]);
}

// A PVRTC colour word with colour A and colour B both opaque (r, g, b) in 5 bits, modulation mode bit
// clear. Colour A keeps four blue bits, which widen to b again when b is (b4 << 1) | (b4 >> 3).
uint32_t PvrtcOpaqueColors(uint32_t r, uint32_t g, uint32_t b) {
    const uint32_t colorB = 0x8000 | r << 10 | g << 5 | b;
    const uint32_t colorA = 0x8000 | r << 10 | g << 5 | (b >> 1) << 1;
    return colorB << 16 | colorA;
}

std::vector<uint8_t> PvrtcBlocks(const std::vector<std::pair<uint32_t, uint32_t>>& words) {
    std::vector<uint8_t> bytes(words.size() * 8);
    for (size_t i = 0; i < words.size(); ++i) {
        std::memcpy(&bytes[i * 8], &words[i].first, 4);
        std::memcpy(&bytes[i * 8 + 4], &words[i].second, 4);
    }
    return bytes;
}

TEST(TextureDecompression, UniformPvrtcBlocksDecodeToTheirColour) {
    // (20, 10, 25): replicated to 8 bits (165, 82, 206); the modulation does not matter when A equals B.
    const uint32_t color = PvrtcOpaqueColors(20, 10, 25);
    const std::vector<uint8_t> four = PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {0xE4E41B1B, color}));
    const std::vector<uint32_t> out4 = Decode(kTexFormatPVRTC4RGB, 8, 8, four, 8, 8);
    const std::vector<uint32_t> out2 = Decode(kTexFormatPVRTC2RGB, 16, 8, four, 16, 8);
    for (int32_t i = 0; i < 64; ++i) {
        ASSERT_EQ(out4[i], RGBA(165, 82, 206)) << i;
    }
    for (int32_t i = 0; i < 128; ++i) {
        ASSERT_EQ(out2[i], RGBA(165, 82, 206)) << i;
    }

    // Translucent colours: 3-bit alpha 5 becomes 4-bit 10, 170 in 8 bits.
    const uint32_t translucentA = 5 << 12 | 9 << 8 | 9 << 4 | 4 << 1;
    const uint32_t translucentB = 5 << 12 | 9 << 8 | 9 << 4 | 9;
    const std::vector<uint8_t> alpha =
        PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {0x12345678, translucentB << 16 | translucentA}));
    const std::vector<uint32_t> outAlpha = Decode(kTexFormatPVRTC2RGBA, 16, 8, alpha, 16, 8);
    EXPECT_EQ(outAlpha[0] >> 24, 170u);
    EXPECT_EQ(outAlpha[0] & 0xFF, outAlpha[127] & 0xFF);
}

TEST(TextureDecompression, PvrtcTexelsInterpolateTheNeighbouringBlocks) {
    // A 1x1 image reads a 2x2 grid; its texel lies between all four block centres (wrapping), so it is the
    // mean of the four colours: red 0, 8, 16, 24 -> 12, replicated 99.
    const std::vector<uint8_t> blocks = PvrtcBlocks({{0, PvrtcOpaqueColors(0, 0, 0)},
                                                     {0, PvrtcOpaqueColors(8, 0, 0)},
                                                     {0, PvrtcOpaqueColors(16, 0, 0)},
                                                     {0, PvrtcOpaqueColors(24, 0, 0)}});
    const std::vector<uint32_t> out = Decode(kTexFormatPVRTC4RGB, 1, 1, blocks, 1, 1);
    EXPECT_EQ(out[0], RGBA(99, 0, 0));

    // Modulation weights mix colour A (black) and B (white): values 0-3 weigh 0, 3, 5, 8 eighths; in
    // punch-through mode 0, 4, 4, 8 with value 2 transparent.
    const uint32_t blackWhite = (0x8000u | 31 << 10 | 31 << 5 | 31) << 16 | 0x8000;
    const std::vector<uint8_t> mixed = PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {0xE4, blackWhite}));
    const std::vector<uint32_t> weights = Decode(kTexFormatPVRTC4RGBA, 8, 8, mixed, 8, 8);
    EXPECT_EQ(weights[0] & 0xFF, 0u);
    EXPECT_EQ(weights[1] & 0xFF, 95u);  // 255 x 3 / 8
    EXPECT_EQ(weights[2] & 0xFF, 159u); // 255 x 5 / 8
    EXPECT_EQ(weights[3] & 0xFF, 255u);
    const std::vector<uint8_t> punch =
        PvrtcBlocks(std::vector<std::pair<uint32_t, uint32_t>>(4, {0xE4, blackWhite | 1}));
    const std::vector<uint32_t> punched = Decode(kTexFormatPVRTC4RGBA, 8, 8, punch, 8, 8);
    EXPECT_EQ(punched[1] & 0xFF, 127u);
    EXPECT_EQ(punched[2], RGBA(127, 127, 127, 0));
    EXPECT_EQ(punched[3] >> 24, 255u);
}

TEST(TextureDecompression, AstcVoidExtentBlocksDecodeToTheirColour) {
    // Void-extent blocks (LDR, no extent) of the UNORM16 colour (1, 0, 0.502, 1).
    std::vector<uint8_t> blocks;
    for (int32_t i = 0; i < 4; ++i) {
        const uint8_t block[16] = {0xFC, 0xFD, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                   0xFF, 0xFF, 0x00, 0x00, 0x80, 0x80, 0xFF, 0xFF};
        blocks.insert(blocks.end(), block, block + 16);
    }
    const std::vector<uint32_t> out = Decode(kTexFormatASTCRGBA4x4, 5, 5, blocks, 6, 6);
    for (int32_t y = 0; y < 6; ++y) {
        for (int32_t x = 0; x < 6; ++x) {
            EXPECT_EQ(out[y * 6 + x], x < 5 && y < 5 ? RGBA(255, 0, 128, 255) : kSentinel) << x << "," << y;
        }
    }
}

TEST(TextureDecompression, FormatsWithoutADecoderWriteNothing) {
    for (int32_t format :
         {kTexFormatDXT1, kTexFormatEACR, kTexFormatEACRG, kTexFormatATCRGB, kTexFormatCrunch1, kTexFormatRGBA32}) {
        std::vector<uint8_t> blocks(64, 0x55);
        std::vector<uint32_t> out(16, kSentinel);
        EXPECT_FALSE(DecompressNativeTextureFormat(format, 4, 4, blocks.data(), 4, 4, out.data())) << format;
        EXPECT_EQ(out, std::vector<uint32_t>(16, kSentinel));
    }
}

TEST(TextureDecompression, UndersizedBlocksAreAProgrammingError) {
    if (!kAssertsEnabled) {
        GTEST_SKIP() << "asserts are off in this build";
    }
    std::vector<uint8_t> blocks(24); // a 5x5 ETC2 image needs four blocks of 8 bytes
    std::vector<uint32_t> out(25);
    TestSupport::AssertCapture asserts(TestSupport::AssertCapture::kThrow);
    EXPECT_THROW(DecompressNativeTextureFormat(kTexFormatETC2RGB, 5, 5, blocks.data(), 5, 5, out.data(), blocks.size()),
                 TestSupport::AssertCapture::Thrown);
}

TEST(TextureDecompression, WarningsNameTheFamilyOnTheConsole) {
    struct Case {
        int32_t format;
        const char* family;
    } const cases[] = {{10, "DXT"}, {28, "Crunch"}, {30, "PVRTC"}, {34, "ETC"},
                       {35, "ATC"}, {41, "EAC"},    {45, "ETC2"},  {48, "ASTC"}};
    for (const Case& c : cases) {
        TestSupport::LogCapture log;
        WarnUnsupportedTextureFormat(c.format);
        ASSERT_EQ(log.Console().size(), 1u);
        EXPECT_EQ(log.Console()[0].text,
                  std::string("WARNING: ") + c.family + " texture format is not supported, decompressing texture\n");
        EXPECT_TRUE(log.Messages().empty());
    }
    TestSupport::LogCapture log;
    WarnUnsupportedTextureFormat(62);
    ASSERT_EQ(log.Console().size(), 1u);
    EXPECT_EQ(log.Console()[0].text,
              "WARNING: Compressed texture format (62) is not supported, decompressing texture\n");
}

TEST(TextureDecompression, DeviceSupportComesFromTheCapabilities) {
    GraphicsCaps& caps = GetGraphicsCaps();
    const GraphicsCaps saved = caps;
    EXPECT_FALSE(IsCompressedFormatUnsupportedByDevice(kTexFormatDXT1)); // ids up to 21 start supported
    EXPECT_TRUE(IsCompressedFormatUnsupportedByDevice(kTexFormatETC2RGB));
    caps.textureFormatSupported[kTexFormatETC2RGB] = true;
    caps.textureFormatSupported[kTexFormatRGBA32] = false;
    caps.textureFormatSupported[kTexFormatDXT1] = false;
    EXPECT_FALSE(IsCompressedFormatUnsupportedByDevice(kTexFormatETC2RGB));
    EXPECT_TRUE(IsCompressedFormatUnsupportedByDevice(kTexFormatDXT1));
    EXPECT_FALSE(IsCompressedFormatUnsupportedByDevice(kTexFormatRGBA32));
    EXPECT_FALSE(IsCompressedFormatUnsupportedByDevice(kTexFormatABGR32));
    caps = saved;
}

} // namespace
