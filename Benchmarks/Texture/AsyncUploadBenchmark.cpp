// A streamed 2048x2048 RGBA32 texture uploaded through the upload manager (read into its ring buffer by
// the asynchronous reads, uploaded by ProcessFrame) against reading the same file into memory and
// uploading it directly.

#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/TextureBenchmarkEngine.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Runtime/Graphics/Texture/AsyncUploadManagerImpl.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int32_t kSize = 2048;
constexpr uint32_t kBytes = uint32_t(kSize) * kSize * 4;

const std::string& TextureFile() {
    static const std::string path = [] {
        StartTextureBenchmarkEngine();
        if (GetFileSystem() == nullptr) {
            CreateFileSystem();
        }
        if (GetAsyncReadManager() == nullptr) {
            CreateAsyncReadManager();
        }
        std::string file = (std::filesystem::temp_directory_path() / "vesprin-upload-benchmark.resS").string();
        std::vector<uint8_t> bytes(kBytes);
        for (uint32_t i = 0; i < kBytes; ++i) {
            bytes[i] = uint8_t(i * 7);
        }
        if (FILE* out = std::fopen(file.c_str(), "wb")) {
            std::fwrite(bytes.data(), 1, bytes.size(), out);
            std::fclose(out);
        }
        return file;
    }();
    return path;
}

void BM_ProcessFrameUpload(benchmark::State& state) {
    const std::string& path = TextureFile();
    AsyncUploadManagerImpl* manager = GetAsyncUploadManagerImpl();
    if (manager == nullptr) {
        state.SkipWithError("no upload manager");
        return;
    }
    GfxDevice& device = GetGfxDevice();
    const uint32_t textureID = device.CreateTextureID();
    for (auto _ : state) {
        AsyncUploadRequest* request = manager->AcquireRequest();
        request->textureID = textureID;
        request->path = path.c_str();
        request->imageSize = request->sourceImageSize = kBytes;
        request->width = request->height = kSize;
        request->format = request->sourceFormat = kTexFormatRGBA32;
        request->flags = 1u | (2u << kAsyncUploadDimensionShift);
        request->uploadFlags = 3;
        const AsyncUploadFence fence = manager->QueueRequest(request);
        while (!manager->IsRequestDone(fence)) {
            manager->ProcessFrame(device, 2, 16);
        }
        if (manager->DidRequestFail(fence)) {
            state.SkipWithError("the upload failed");
            break;
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_ProcessFrameUpload)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadAndUploadDirectly(benchmark::State& state) {
    const std::string& path = TextureFile();
    GfxDevice& device = GetGfxDevice();
    const uint32_t textureID = device.CreateTextureID();
    std::vector<uint8_t> bytes(kBytes);
    for (auto _ : state) {
        FILE* in = std::fopen(path.c_str(), "rb");
        const size_t read = in != nullptr ? std::fread(bytes.data(), 1, bytes.size(), in) : 0;
        if (in != nullptr) {
            std::fclose(in);
        }
        if (read != bytes.size()) {
            state.SkipWithError("short read");
            break;
        }
        device.UploadTexture2D(textureID, 2, bytes.data(), bytes.size(), kTexFormatRGBA32, kSize, kSize, 1, 3, 0, 0);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_ReadAndUploadDirectly)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {{"BM_ProcessFrameUpload/real_time", "BM_ReadAndUploadDirectly/real_time", 1.3,
                                   "a 2048x2048 RGBA32 texture uploaded from its file through the upload manager "
                                   "against reading the file and uploading it directly"}});
}
