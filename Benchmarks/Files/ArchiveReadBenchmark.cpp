// Reading a 64 MiB LZ4 archive through the archive file system, against plain LZ4 decoding of the same
// blocks from memory (the floor any reader of this format has).
#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <benchmark/benchmark.h>
#include <lz4.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr size_t kSize = 64u << 20;
constexpr uint32_t kChunk = 131072;

struct Fixture {
    std::string folder;
    std::string archive;
    std::vector<std::vector<char>> packed; // the same blocks, compressed, in memory
    Fixture() {
        CreateFileSystem();
        char pattern[] = "/tmp/vesprin-bench-XXXXXX";
        folder = mkdtemp(pattern);
        archive = folder + "/data.direv3d";
        std::vector<uint8_t> data(kSize);
        uint32_t state = 1;
        for (size_t i = 0; i < kSize; ++i) {
            state = state * 1103515245u + 12345u;
            data[i] = uint8_t((i % 251) ^ ((state >> 28) & 3));
        }
        ArchiveStorageWriter writer;
        uint32_t crc;
        writer.Begin(archive, false, false);
        writer.BeginChunkedBlock(kCompressionLz4, 1, kChunk);
        writer.AddData(data.data(), data.size());
        writer.AddNode("blob", 0, 0, kSize);
        writer.End(crc);
        for (size_t at = 0; at < kSize; at += kChunk) {
            std::vector<char> out(LZ4_compressBound(kChunk));
            int n = LZ4_compress_default(reinterpret_cast<const char*>(data.data() + at), out.data(), kChunk,
                                         int(out.size()));
            out.resize(size_t(n));
            packed.push_back(std::move(out));
        }
        MountPlayerDataArchive(folder.c_str(), archive.c_str());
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

void BM_ArchiveFileSystemRead(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    std::vector<uint8_t> buffer(1 << 20);
    for (auto _ : state) {
        FileAccessor file;
        file.Open((fixture.folder + "/blob").c_str(), kFileRead);
        uint64_t got = 0, total = 0;
        while (file.Read(buffer.size(), buffer.data(), &got) && got > 0) {
            total += got;
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_ArchiveFileSystemRead)->Unit(benchmark::kMillisecond);

void BM_Lz4DecodeSameBlocks(benchmark::State& state) {
    Fixture& fixture = GetFixture();
    std::vector<char> out(kChunk);
    for (auto _ : state) {
        for (const std::vector<char>& block : fixture.packed) {
            benchmark::DoNotOptimize(LZ4_decompress_safe(block.data(), out.data(), int(block.size()), kChunk));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}
BENCHMARK(BM_Lz4DecodeSameBlocks)->Unit(benchmark::kMillisecond);

} // namespace
