// The software texture decoders: every decodable format, and the rectangle reads that decode regions.
// Blocks are handed over in a buffer of exactly the image's data size, so a decoder that reads past its
// blocks shows under AddressSanitizer; the destination is exactly as large as it says, with a guard
// after it that must stay intact.
//
// Input: one byte of format (index into the decodable and undecodable formats), width and height bytes
// (1-64), destination slack bytes, a rectangle (four bytes), then the block bytes (zeros once they run out).
#include "Runtime/Graphics/Image/ImagePixels.h"
#include "Runtime/Graphics/Image/TextureDecompression.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tools/Fuzz/FuzzSupport.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int32_t kFormats[] = {
    kTexFormatPVRTC2RGB,    kTexFormatPVRTC2RGBA,   kTexFormatPVRTC4RGB,     kTexFormatPVRTC4RGBA,
    kTexFormatETC1RGB,      kTexFormatETC2RGB,      kTexFormatETC2RGBA1,     kTexFormatETC2RGBA8,
    kTexFormatASTCRGB4x4,   kTexFormatASTCRGB5x5,   kTexFormatASTCRGB6x6,    kTexFormatASTCRGB8x8,
    kTexFormatASTCRGB10x10, kTexFormatASTCRGB12x12, kTexFormatASTCRGBA4x4,   kTexFormatASTCRGBA5x5,
    kTexFormatASTCRGBA6x6,  kTexFormatASTCRGBA8x8,  kTexFormatASTCRGBA10x10, kTexFormatASTCRGBA12x12,
    kTexFormatDXT1,         kTexFormatDXT5,         kTexFormatEACR,          kTexFormatEACRG,
    kTexFormatATCRGBA,      kTexFormatCrunch1,
};
constexpr uint32_t kGuard = 0xA5A5A5A5;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    StartFuzzEngine();
    FuzzInput input(data, size);
    const int32_t format = kFormats[input.Byte() % (sizeof(kFormats) / sizeof(kFormats[0]))];
    const int32_t width = 1 + input.Byte() % 64;
    const int32_t height = 1 + input.Byte() % 64;
    const uint8_t slack = input.Byte();
    const int32_t destinationWidth = width + (slack & 7);
    const int32_t destinationHeight = height + (slack >> 3 & 7);
    const int32_t x = input.Byte() % width;
    const int32_t y = input.Byte() % height;
    const int32_t w = 1 + input.Byte() % (width - x);
    const int32_t h = 1 + input.Byte() % (height - y);

    const std::span<const uint8_t> rest = input.Rest();
    std::vector<uint8_t> blocks(static_cast<size_t>(ComputeImageDataSize(width, height, format)));
    if (!rest.empty() && !blocks.empty()) {
        std::memcpy(blocks.data(), rest.data(), std::min(rest.size(), blocks.size()));
    }

    std::vector<uint32_t> destination(static_cast<size_t>(destinationWidth) * destinationHeight + 1, kGuard);
    const bool decoded = DecompressNativeTextureFormat(format, width, height, blocks.data(), destinationWidth,
                                                       destinationHeight, destination.data(), blocks.size());
    FUZZ_CHECK(destination.back() == kGuard);
    const bool hasDecoder = IsPVRTCFormat(format) || IsETCColorFormat(format) || IsASTCFormat(format);
    FUZZ_CHECK(decoded == hasDecoder);
    if (!decoded) {
        FUZZ_CHECK(std::all_of(destination.begin(), destination.end(), [](uint32_t v) { return v == kGuard; }));
    }

    std::vector<ColorRGBA32> pixels(static_cast<size_t>(width) * height);
    const bool whole = IsPVRTCFormat(format);
    const bool read = GetImagePixels32(blocks.data(), width, height, format, whole ? 0 : x, whole ? 0 : y,
                                       whole ? width : w, whole ? height : h, pixels.data());
    FUZZ_CHECK(read == hasDecoder);
    if (hasDecoder && !whole) {
        GetImagePixelBilinear(blocks.data(), width, height, format, rest.empty() ? 0 : rest[0] & 1,
                              static_cast<float>(x) / width, static_cast<float>(y) / height);
    }
    return 0;
}
