#include "Runtime/Graphics/Procedural/ProceduralCache.h"

#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Tests/Support/ProceduralFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using TestSupport::ProceduralFixture;

std::vector<uint8_t> ReadBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) | uint32_t(bytes[at + 1]) << 8 | uint32_t(bytes[at + 2]) << 16 |
           uint32_t(bytes[at + 3]) << 24;
}

class ProceduralCacheTest : public ProceduralFixture {
protected:
    // A state that keeps its outputs in the cache, with one RGBA32 output of package UID 201.
    static ProceduralMaterialState CachedState() {
        ProceduralMaterialState state;
        state.loadingBehavior = LoadGenerateCached;
        state.hash.bytes[0] = 7;
        ProceduralOutputDesc output;
        output.textureID = 42;
        output.substanceTextureUID = uint64_t(201) << 32;
        output.textureFormat = kTexFormatRGBA32;
        state.outputs.push_back(output);
        return state;
    }

    std::string CacheFile(const ProceduralMaterialState& state, uint32_t uid) const {
        return ProceduralCache::FolderName(state.hash) + "/" + std::to_string(uid) + ".cache";
    }
    // The last upload's bytes of each of a material's textures.
    std::vector<std::vector<uint8_t>> LastUploads(ProceduralMaterial& material) {
        std::vector<std::vector<uint8_t>> bytes;
        for (const PPtr<ProceduralTexture>& texture : material.GetTextures()) {
            auto uploads = UploadsOf(*texture.Dereference());
            bytes.push_back(uploads.empty() ? std::vector<uint8_t>() : uploads.back().bytes);
        }
        return bytes;
    }
};

TEST_F(ProceduralCacheTest, FolderNamesAreTheHashBytesInDecimal) {
    Hash128 hash;
    hash.bytes[0] = 1;
    hash.bytes[1] = 255;
    EXPECT_EQ(ProceduralCache::FolderLeafName(hash), "12550" + std::string(13, '0'));
    EXPECT_EQ(ProceduralCache::FolderLeafName(Hash128()), std::string(16, '0'));
    EXPECT_EQ(ProceduralCache::FolderName(hash), GetCachePath("12550" + std::string(13, '0'), false));
    EXPECT_TRUE(std::filesystem::is_directory(ProceduralCache::FolderName(hash)));
}

TEST_F(ProceduralCacheTest, AFileIsTheHeaderThenTheLZ4BlockOfTheWholeChain) {
    ProceduralMaterialState state = CachedState();
    const int32_t size = ComputeMipChainSize(256, 256, kTexFormatRGBA32, 9);
    std::vector<uint8_t> pixels(static_cast<size_t>(size));
    for (size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(i * 7 / 5);
    }
    SubstanceGeneratedOutput generated;
    generated.pixels = pixels.data();
    generated.width = 256;
    generated.height = 256;
    generated.format = 0;
    generated.mipCount = 0;
    std::string path;
    const std::string folder = ProceduralCache::FolderName(state.hash);
    ASSERT_TRUE(ProceduralCache::WriteTexture(state, path, folder, state.outputs[0], generated));
    EXPECT_EQ(path, CacheFile(state, 201));

    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_GT(file.size(), 20u);
    EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{0x01, 0x0D, 0x00, 0xF0}));
    EXPECT_EQ(file[4] | file[5] << 8, 256);
    EXPECT_EQ(file[6] | file[7] << 8, 256);
    const uint32_t compressed = U32At(file, 12);
    EXPECT_EQ(compressed + 20, file.size());
    EXPECT_EQ(U32At(file, 16), static_cast<uint32_t>(size));
    std::vector<uint8_t> unpacked(pixels.size());
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
    size_t in = compressed;
    size_t out = unpacked.size();
    EXPECT_TRUE(decompressor->Decompress(file.data() + 20, in, unpacked.data(), out));
    DestroyDecompressor(decompressor, kMemTempAlloc);
    EXPECT_EQ(unpacked, pixels);

    // Read back whole, as the worker would.
    std::map<int32_t, SubstanceGeneratedOutput> results;
    ASSERT_TRUE(ProceduralCache::ReadTexture(state, path, results, folder, state.outputs[0], false));
    SubstanceGeneratedOutput& read = results[42];
    EXPECT_EQ(read.width, 256);
    EXPECT_EQ(read.mipCount, 0);
    EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), read.pixels));
    FreeSubstanceOutputPixels(read);
}

TEST_F(ProceduralCacheTest, AHeaderIsValidOnlyWhenItDescribesItsFileExactly) {
    ProceduralCache::FileHeader good;
    good.magic = ProceduralCache::kMagic;
    good.width = 16;
    good.height = 8;
    good.format = 0;
    good.mipCount = 1;
    good.compressedSize = 100;
    good.uncompressedSize = 16 * 8 * 4;
    ASSERT_TRUE(ProceduralCache::IsValidFile(good, 120));
    EXPECT_FALSE(ProceduralCache::IsValidFile(good, 121)) << "C + 21 bytes";

    struct Case {
        const char* what;
        void (*change)(ProceduralCache::FileHeader&);
    };
    const Case cases[] = {
        {"magic", [](ProceduralCache::FileHeader& h) { h.magic ^= 1; }},
        {"U of another size", [](ProceduralCache::FileHeader& h) { h.uncompressedSize += 4; }},
        {"U of the full chain", [](ProceduralCache::FileHeader& h) { h.mipCount = 0; }},
        {"more levels than the chain has", [](ProceduralCache::FileHeader& h) { h.mipCount = 46; }},
        {"no compressed bytes", [](ProceduralCache::FileHeader& h) { h.compressedSize = 0; }},
        {"beyond LZ4's reach", [](ProceduralCache::FileHeader& h) { h.compressedSize = 1; }},
        {"no width", [](ProceduralCache::FileHeader& h) { h.width = 0; }},
        {"too wide", [](ProceduralCache::FileHeader& h) { h.width = 32768; }},
    };
    for (const Case& c : cases) {
        ProceduralCache::FileHeader header = good;
        c.change(header);
        EXPECT_FALSE(ProceduralCache::IsValidFile(header, uint64_t(header.compressedSize) + 20)) << c.what;
    }
    // The full chain of 16x8 is five levels: 512 + 128 + 32 + 8 + 4 bytes.
    ProceduralCache::FileHeader chain = good;
    chain.mipCount = 0;
    chain.uncompressedSize = 684;
    EXPECT_TRUE(ProceduralCache::IsValidFile(chain, 120));
}

TEST_F(ProceduralCacheTest, ABlockThatDoesNotFillItsSizeIsRefused) {
    std::vector<uint8_t> pixels(64, 0x5A);
    ICompressor* compressor = CreateCompressor(kCompressionLz4, kMemTempAlloc);
    std::vector<uint8_t> file(20 + compressor->GetMaxCompressedSize(pixels.size()));
    size_t compressed = file.size() - 20;
    ASSERT_TRUE(compressor->Compress(pixels.data(), pixels.size(), file.data() + 20, compressed, 1));
    DestroyCompressor(compressor, kMemTempAlloc);
    ProceduralCache::FileHeader header;
    header.magic = ProceduralCache::kMagic;
    header.width = 4;
    header.height = 4;
    header.mipCount = 1;
    header.compressedSize = static_cast<uint32_t>(compressed);
    header.uncompressedSize = 64;
    SubstanceGeneratedOutput output;
    ASSERT_TRUE(ProceduralCache::DecompressFile(file.data(), header, output));
    EXPECT_EQ(output.pixels[63], 0x5A);
    FreeSubstanceOutputPixels(output);
    header.uncompressedSize = 68; // more than the block holds
    EXPECT_FALSE(ProceduralCache::DecompressFile(file.data(), header, output));
    EXPECT_EQ(output.pixels, nullptr);
}

TEST_F(ProceduralCacheTest, OutputsReadFromTheCacheAreNeitherComputedNorWrittenAgain) {
    StartSystem();
    ProceduralMaterial* first = MakeMaterial("Rock", {201, 202}, LoadGenerateCached);
    ASSERT_TRUE(Drain());
    ASSERT_TRUE(first->GetState().IsLinked());
    EXPECT_TRUE(first->HasFlag(kProceduralCacheWritten));
    const std::string file201 = CacheFile(first->GetState(), 201);
    const std::string file202 = CacheFile(first->GetState(), 202);
    ASSERT_TRUE(std::filesystem::exists(file201));
    ASSERT_TRUE(std::filesystem::exists(file202));
    const auto written = std::filesystem::last_write_time(file201);
    const auto generated = LastUploads(*first);
    const uint32_t computed = substanceTestCallCount("substanceHandlePushOutputs");

    // A second material of the same hash takes both outputs from the files.
    ProceduralMaterial* second = MakeMaterial("Rock", {201, 202}, LoadGenerateCached);
    ASSERT_TRUE(Drain());
    EXPECT_EQ(substanceTestCallCount("substanceHandlePushOutputs"), computed);
    EXPECT_FALSE(second->HasFlag(kProceduralRegenerateAll));
    EXPECT_FALSE(second->HasFlag(kProceduralCacheWritten));
    EXPECT_EQ(LastUploads(*second), generated);
    EXPECT_EQ(std::filesystem::last_write_time(file201), written);

    // The first has written once: a missing file is computed but not written again.
    std::filesystem::remove(file202);
    first->GetState().flags |= kProceduralRegenerateAll;
    first->Rebuild();
    ASSERT_TRUE(Drain());
    EXPECT_GT(substanceTestCallCount("substanceHandlePushOutputs"), computed);
    EXPECT_FALSE(std::filesystem::exists(file202));
}

TEST_F(ProceduralCacheTest, ChangedInputsNeitherReadNorWrite) {
    StartSystem();
    ProceduralMaterial* first = MakeMaterial("Rock", {201, 202}, LoadGenerateCached);
    ASSERT_TRUE(Drain());
    const std::string file201 = CacheFile(first->GetState(), 201);
    const auto written = std::filesystem::last_write_time(file201);
    const uint32_t computed = substanceTestCallCount("substanceHandlePushOutputs");

    ProceduralMaterial* changed = MakeMaterial("Rock", {201, 202}, LoadGenerateCached, kProceduralInputsChanged, false);
    changed->AfterLoad(kDidLoadFromDisk);
    ASSERT_TRUE(Drain());
    EXPECT_GT(substanceTestCallCount("substanceHandlePushOutputs"), computed);
    EXPECT_FALSE(changed->HasFlag(kProceduralCacheWritten));
    EXPECT_EQ(std::filesystem::last_write_time(file201), written);

    // Nothing is made for a material with a hash of its own.
    ProceduralMaterial* fresh = MakeMaterial("Rock", {201}, LoadGenerateCached, kProceduralInputsChanged, false);
    fresh->GetState().hash.bytes[5] = 3;
    fresh->AfterLoad(kDidLoadFromDisk);
    ASSERT_TRUE(Drain());
    EXPECT_FALSE(std::filesystem::exists(CacheFile(fresh->GetState(), 201)));
}

TEST_F(ProceduralCacheTest, DamagedFilesAreDeletedAndComputedAgainAndForeignIndexLinesAreDropped) {
    StartSystem();
    ProceduralMaterial* first = MakeMaterial("Rock", {201, 202}, LoadGenerateCached);
    ASSERT_TRUE(Drain());
    const auto generated = LastUploads(*first);
    const std::string folder = ProceduralCache::FolderName(first->GetState().hash);
    const std::string file201 = CacheFile(first->GetState(), 201);
    const std::string file202 = CacheFile(first->GetState(), 202);

    std::vector<uint8_t> longer = ReadBytes(file201);
    longer.push_back(0); // C + 21 bytes
    WriteBytes(file201, longer);
    std::vector<uint8_t> wrongSize = ReadBytes(file202);
    wrongSize[16] ^= 4; // U no longer the size of an 8x8 chain
    WriteBytes(file202, wrongSize);
    const std::string victim = library.WriteFile("victim.cache", "keep").string();
    uint64_t time = 0;
    std::vector<std::string> lines;
    ASSERT_TRUE(ReadEntryInfo(folder, time, &lines));
    lines.push_back("../../x");
    lines.push_back(folder + "/../victim.cache");
    lines.push_back(victim);
    WriteEntryInfo(folder, lines, time);

    const uint32_t computed = substanceTestCallCount("substanceHandlePushOutputs");
    ProceduralMaterial* second = MakeMaterial("Rock", {201, 202}, LoadGenerateCached);
    ASSERT_TRUE(Drain());
    EXPECT_GT(substanceTestCallCount("substanceHandlePushOutputs"), computed);
    EXPECT_EQ(LastUploads(*second), generated);
    EXPECT_TRUE(second->HasFlag(kProceduralCacheWritten));
    for (const std::string& path : {file201, file202}) {
        const std::vector<uint8_t> bytes = ReadBytes(path);
        ProceduralCache::FileHeader header;
        ASSERT_TRUE(ProceduralCache::ParseHeader(bytes.data(), bytes.size(), header)) << path;
        EXPECT_TRUE(ProceduralCache::IsValidFile(header, bytes.size())) << path;
    }
    EXPECT_TRUE(std::filesystem::exists(victim));
    ASSERT_TRUE(ReadEntryInfo(folder, time, &lines));
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, (std::vector<std::string>{file201, file202}));
}

} // namespace
