// Reading a generated 1024x1024 RGBA32 output (its whole mip chain) back from its cache file, as the
// worker does before computing anything, against LZ4-decompressing the same block alone from memory
// into a block that is already there.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Procedural/ProceduralCache.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint16_t kSide = 1024;

struct Fixture {
    std::string folder;
    std::string path;
    ProceduralMaterialState state;
    ProceduralOutputDesc output;
    std::vector<uint8_t> file;
    std::vector<uint8_t> pixels;
    Fixture() {
        CreateFileSystem();
        char pattern[] = "/tmp/vesprin-bench-XXXXXX";
        folder = mkdtemp(pattern);
        const int32_t levels = CalculateMipCount(kSide, kSide, 1);
        pixels.resize(size_t(ComputeMipChainSize(kSide, kSide, kTexFormatRGBA32, levels)));
        // A generated material's kind of texture: a noisy red over a green gradient, a checker of 32 in
        // blue and an opaque alpha; the levels below the first repeat the pattern at their size.
        size_t at = 0;
        uint32_t noise = 1;
        for (int32_t level = 0; level < levels; ++level) {
            const int32_t side = std::max(1, kSide >> level);
            for (int32_t y = 0; y < side; ++y) {
                for (int32_t x = 0; x < side; ++x) {
                    noise = noise * 1103515245u + 12345u;
                    pixels[at++] = uint8_t(x / 8 + y / 16 + ((noise >> 27) & 7));
                    pixels[at++] = uint8_t((x + y) / 8);
                    pixels[at++] = uint8_t((((x / 32) ^ (y / 32)) & 1) * 200);
                    pixels[at++] = 255;
                }
            }
        }
        SubstanceGeneratedOutput generated;
        generated.pixels = pixels.data();
        generated.width = kSide;
        generated.height = kSide;
        generated.mipCount = 0;
        size_t size = 0;
        uint8_t* encoded = ProceduralCache::EncodeFile(generated, kTexFormatRGBA32, size);
        file.assign(encoded, encoded + size);
        EngineFree(encoded, kMemTempAlloc);
        output.textureID = 1;
        output.substanceTextureUID = uint64_t(201) << 32;
        output.textureFormat = kTexFormatRGBA32;
        path = folder + "/" + ProceduralCache::FileName(output);
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(size));
        std::printf("cache file: %zu bytes for %zu bytes of pixels\n", file.size(), pixels.size());
    }
    ~Fixture() {
        std::remove(path.c_str());
        rmdir(folder.c_str());
        DestroyFileSystem();
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_ReadCachedOutput(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    std::map<int32_t, SubstanceGeneratedOutput> results;
    for (auto _ : state) {
        std::string path;
        if (!ProceduralCache::ReadTexture(fixture.state, path, results, fixture.folder, fixture.output, false)) {
            state.SkipWithError("the cache file was not read");
            break;
        }
        benchmark::DoNotOptimize(results[1].pixels);
        FreeSubstanceOutputPixels(results[1]);
        results.clear();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.pixels.size()));
}
BENCHMARK(BM_ReadCachedOutput)->Unit(benchmark::kMicrosecond);

void BM_Lz4DecompressAlone(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> out(fixture.pixels.size());
    IDecompressor* decompressor = CreateDecompressor(kCompressionLz4, kMemTempAlloc);
    for (auto _ : state) {
        size_t in = fixture.file.size() - ProceduralCache::kHeaderSize;
        size_t produced = out.size();
        benchmark::DoNotOptimize(
            decompressor->Decompress(fixture.file.data() + ProceduralCache::kHeaderSize, in, out.data(), produced));
        benchmark::ClobberMemory();
    }
    DestroyDecompressor(decompressor, kMemTempAlloc);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(fixture.pixels.size()));
}
BENCHMARK(BM_Lz4DecompressAlone)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // Throughput at least 0.8x the decompressor's is time at most 1.25x.
    return BenchmarkRatios::Main(argc, argv,
                                 {{"BM_ReadCachedOutput", "BM_Lz4DecompressAlone", 1.25,
                                   "reading a 1024x1024 RGBA32 chain from its cache file, against LZ4 alone"}});
}
