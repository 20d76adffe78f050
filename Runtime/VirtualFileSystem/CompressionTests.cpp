#include "Runtime/VirtualFileSystem/Compression.h"

#include "Tests/Support/LzmaTestEncoder.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

namespace {

struct CompressorDeleter {
    void operator()(ICompressor* c) const { DestroyCompressor(c, kMemFile); }
};
struct DecompressorDeleter {
    void operator()(IDecompressor* d) const { DestroyDecompressor(d, kMemFile); }
};
using CompressorPtr = std::unique_ptr<ICompressor, CompressorDeleter>;
using DecompressorPtr = std::unique_ptr<IDecompressor, DecompressorDeleter>;

std::vector<uint8_t> Compressible(size_t size) {
    std::vector<uint8_t> data(size);
    for (size_t i = 0; i < size; ++i) {
        data[i] = static_cast<uint8_t>("the quick brown fox "[i % 20] + (i / 4096) % 3);
    }
    return data;
}

std::vector<uint8_t> Random(size_t size, unsigned seed = 7) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> data(size);
    for (auto& b : data) {
        b = static_cast<uint8_t>(rng());
    }
    return data;
}

TEST(Compression, FactoriesMapKindsToImplementations) {
    struct Case {
        int kind;
        bool hasCompressor;
        int decompressorKind; // -1: none
    };
    const Case cases[] = {{0, false, -1}, {1, false, 1}, {2, true, 2}, {3, false, 2}, {4, false, -1}, {63, false, -1}};
    for (const Case& c : cases) {
        CompressorPtr compressor(CreateCompressor(c.kind, kMemFile));
        DecompressorPtr decompressor(CreateDecompressor(c.kind, kMemFile));
        EXPECT_EQ(compressor != nullptr, c.hasCompressor) << "kind " << c.kind;
        EXPECT_EQ(decompressor ? decompressor->GetCompressionKind() : -1, c.decompressorKind) << "kind " << c.kind;
    }
}

TEST(Compression, Lz4RoundTripsAndRefusesOutputThatDoesNotFit) {
    CompressorPtr compressor(CreateCompressor(kCompressionLz4, kMemFile));
    DecompressorPtr decompressor(CreateDecompressor(kCompressionLz4, kMemFile));
    std::vector<uint8_t> input = Compressible(100000);
    std::vector<uint8_t> packed(compressor->GetMaxCompressedSize(input.size()));
    size_t packedSize = packed.size();
    ASSERT_TRUE(compressor->Compress(input.data(), input.size(), packed.data(), packedSize, 1));
    EXPECT_LT(packedSize, input.size());

    std::vector<uint8_t> output(input.size());
    size_t inSize = packedSize, outSize = output.size();
    ASSERT_TRUE(decompressor->Decompress(packed.data(), inSize, output.data(), outSize));
    EXPECT_EQ(outSize, input.size());
    EXPECT_EQ(output, input);

    // Damaged input never writes past the capacity and fails.
    packed[packedSize / 2] ^= 0xff;
    std::vector<uint8_t> small(1000);
    outSize = small.size();
    inSize = packedSize;
    EXPECT_FALSE(decompressor->Decompress(packed.data(), inSize, small.data(), outSize));

    std::vector<uint8_t> noise = Random(4096);
    packedSize = noise.size();
    EXPECT_FALSE(compressor->Compress(noise.data(), noise.size(), packed.data(), packedSize, 1));
    void* state = nullptr;
    EXPECT_FALSE(compressor->BeginStream(state, 1));
}

TEST(Compression, LzmaOneCallReportsPropertyBytesAsConsumed) {
    DecompressorPtr decompressor(CreateDecompressor(kCompressionLzma, kMemFile));
    std::vector<uint8_t> input = Compressible(50000);
    std::vector<uint8_t> packed = TestSupport::LzmaEncode(input);
    std::vector<uint8_t> output(input.size());
    size_t inSize = packed.size(), outSize = output.size();
    ASSERT_TRUE(decompressor->Decompress(packed.data(), inSize, output.data(), outSize));
    EXPECT_EQ(inSize, packed.size());
    EXPECT_EQ(output, input);

    inSize = 4;
    EXPECT_FALSE(decompressor->Decompress(packed.data(), inSize, output.data(), outSize));
}

TEST(Compression, LzmaStreamNeedsPropertiesFirstThenDecodesInPieces) {
    DecompressorPtr decompressor(CreateDecompressor(kCompressionLzma, kMemFile));
    std::vector<uint8_t> input = Compressible(70000);
    std::vector<uint8_t> packed = TestSupport::LzmaEncode(input, true);

    void* state = nullptr;
    ASSERT_TRUE(decompressor->BeginStream(state, input.size()));
    uint8_t scratch[16];
    size_t inSize = 4, outSize = sizeof scratch;
    EXPECT_FALSE(decompressor->DecompressStream(state, packed.data(), inSize, scratch, outSize, false));
    inSize = 5;
    ASSERT_TRUE(decompressor->DecompressStream(state, packed.data(), inSize, scratch, outSize, false));
    EXPECT_EQ(inSize, 5u);
    EXPECT_EQ(outSize, 0u);

    // Feed the rest in uneven slices; the decoder keeps its place between calls.
    std::vector<uint8_t> output;
    size_t at = 5;
    uint8_t window[3000];
    while (at < packed.size() || output.size() < input.size()) {
        size_t in = std::min<size_t>(777, packed.size() - at);
        size_t out = sizeof window;
        ASSERT_TRUE(decompressor->DecompressStream(state, packed.data() + at, in, window, out, false));
        if (in == 0 && out == 0) {
            break;
        }
        at += in;
        output.insert(output.end(), window, window + out);
    }
    EXPECT_EQ(output, input);

    // A restart forgets the properties; a reset state needs them again.
    ASSERT_TRUE(decompressor->BeginStream(state, input.size()));
    inSize = 4;
    outSize = sizeof scratch;
    EXPECT_FALSE(decompressor->DecompressStream(state, packed.data(), inSize, scratch, outSize, false));
    decompressor->EndStream(state);
    decompressor->EndStream(nullptr);
    inSize = 5;
    EXPECT_FALSE(decompressor->DecompressStream(nullptr, packed.data(), inSize, scratch, outSize, false));
}

} // namespace
