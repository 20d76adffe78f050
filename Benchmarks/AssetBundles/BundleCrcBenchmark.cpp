// The CRC check of a bundle opened in place (a 64 MiB stored archive read back through its reader in
// 32 KiB pieces), against the CRC of the same bytes already in memory.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/AssetBundles/AssetBundleLoadOperations.h"
#include "Runtime/Utilities/HashFunctions.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/Compression.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kSize = 64u << 20;

struct Fixture {
    std::string folder;
    std::string archive;
    std::vector<uint8_t> data;
    uint32_t crc = 0;
    Fixture() : data(kSize) {
        CreateFileSystem();
        char pattern[] = "/tmp/vesprin-bench-XXXXXX";
        folder = mkdtemp(pattern);
        archive = folder + "/bundle.direv3d";
        uint32_t state = 1;
        for (size_t i = 0; i < kSize; ++i) {
            state = state * 1103515245u + 12345u;
            data[i] = uint8_t(state >> 24);
        }
        ArchiveStorageWriter writer;
        uint32_t written;
        writer.Begin(archive, true, false);
        writer.BeginChunkedBlock(kCompressionNone, 0, 131072);
        writer.AddData(data.data(), data.size());
        writer.AddNode("CAB-bench", 4, 0, kSize);
        writer.End(written);
        crc = Crc32Finish(Crc32Update(Crc32Init(), data.data(), data.size()));
    }
    ~Fixture() {
        std::remove(archive.c_str());
        rmdir(folder.c_str());
        DestroyFileSystem();
    }
};

Fixture& GetFixture() {
    static Fixture fixture;
    return fixture;
}

void BM_VerifyCrcStoredArchive(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    for (auto _ : state) {
        auto* operation = new AssetBundleLoadFromFileAsyncOperation(fixture.archive.c_str(), 0);
        operation->SetExpectedCrc(fixture.crc);
        benchmark::DoNotOptimize(operation->OpenArchive(fixture.archive.c_str(), 0));
        operation->Release();
        operation->Release();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_VerifyCrcStoredArchive)->Unit(benchmark::kMillisecond);

void BM_Crc32InMemory(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Crc32Finish(Crc32Update(Crc32Init(), fixture.data.data(), fixture.data.size())));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_Crc32InMemory)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {{"BM_VerifyCrcStoredArchive", "BM_Crc32InMemory", 1.5,
          "CRC check of a 64 MiB stored bundle through its reader, against the bytes in memory"}});
}
