// Reading a stored 2048x2048 RGBA32 texture with its mip chain from memory through the binary reader,
// against a memcpy of its image bytes, in one run; the medians are printed as a ratio at the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/TextureBenchmarkEngine.h"
#include "Runtime/Graphics/Texture/SharedTextureData.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSize = 2048;

// The stored bytes of the texture, made once.
dynamic_array<uint8_t>& StoredTexture(size_t& imageBytes) {
    static dynamic_array<uint8_t> bytes(kMemDefault);
    static size_t image = 0;
    if (bytes.empty()) {
        StartTextureBenchmarkEngine();
        auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->InitTexture(kSize, kSize, kTexFormatRGBA32);
        SharedTextureData* data = texture->GetImageData();
        image = size_t(data->GetImageSize());
        for (size_t i = 0; i < image; ++i) {
            data->GetImageData()[i] = uint8_t(i * 31 + (i >> 11));
        }
        WriteObjectToMemory(*texture, bytes, 0);
        DestroySingleObject(texture);
    }
    imageBytes = image;
    return bytes;
}

void BM_ReadStoredTexture(benchmark::State& state) {
    size_t imageBytes = 0;
    dynamic_array<uint8_t>& bytes = StoredTexture(imageBytes);
    auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
    for (auto _ : state) {
        MemoryCacheReader cacher(bytes);
        BinaryStreamReader reader(0, kMemTexture);
        reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
        texture->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().Finish();
        benchmark::DoNotOptimize(texture->GetImageData());
        benchmark::ClobberMemory();
    }
    if (texture->GetImageData() == nullptr || size_t(texture->GetImageData()->GetImageSize()) != imageBytes) {
        state.SkipWithError("the texture was not read back");
    }
    DestroySingleObject(texture);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageBytes));
}
BENCHMARK(BM_ReadStoredTexture)->Unit(benchmark::kMillisecond);

void BM_MemcpyImageBytes(benchmark::State& state) {
    size_t imageBytes = 0;
    StoredTexture(imageBytes);
    std::vector<uint8_t> source(imageBytes, 1);
    std::vector<uint8_t> destination(imageBytes);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(imageBytes));
}
BENCHMARK(BM_MemcpyImageBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {{"BM_ReadStoredTexture", "BM_MemcpyImageBytes", 2.0,
                                   "binary read of a stored 2048x2048 RGBA32 texture with mips against a memcpy of "
                                   "its image bytes"}});
}
