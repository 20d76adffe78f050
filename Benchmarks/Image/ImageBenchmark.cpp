// Image blits against their baselines in the same run: a 2048x2048 RGB24 to ARGB32 conversion against a
// memcpy of the destination's bytes, and the bilinear 2048 -> 1024 ARGB32 scaler against the high-quality
// resampler (stb_image_resize) on the same images.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Graphics/Image/ImageView.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSize = 2048;

void Fill(const ImageView& image) {
    const size_t bytes = static_cast<size_t>(image.GetRowBytes()) * image.GetHeight();
    for (size_t i = 0; i < bytes; ++i) {
        image.GetImageData()[i] = static_cast<uint8_t>(i * 31 + (i >> 11));
    }
}

void BM_BlitRGB24ToARGB32(benchmark::State& state) {
    ImageBuffer source(kSize, kSize, kTexFormatRGB24);
    ImageBuffer destination(kSize, kSize, kTexFormatARGB32);
    Fill(source);
    for (auto _ : state) {
        BlitImage(destination, source);
        benchmark::DoNotOptimize(destination.GetImageData());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize * kSize * 4);
}
BENCHMARK(BM_BlitRGB24ToARGB32)->Unit(benchmark::kMillisecond);

void BM_MemcpyARGB32(benchmark::State& state) {
    std::vector<uint8_t> source(static_cast<size_t>(kSize) * kSize * 4, 1);
    std::vector<uint8_t> destination(source.size());
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_MemcpyARGB32)->Unit(benchmark::kMillisecond);

void Downscale(benchmark::State& state, int32_t mode) {
    ImageBuffer source(kSize, kSize, kTexFormatARGB32);
    ImageBuffer destination(kSize / 2, kSize / 2, kTexFormatARGB32);
    Fill(source);
    for (auto _ : state) {
        BlitImage(destination, source, false, mode);
        benchmark::DoNotOptimize(destination.GetImageData());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * (kSize / 2) * (kSize / 2));
}

void BM_DownscaleBilinear(benchmark::State& state) {
    Downscale(state, BlitBilinear);
}
BENCHMARK(BM_DownscaleBilinear)->Unit(benchmark::kMillisecond);

void BM_DownscaleHighQuality(benchmark::State& state) {
    Downscale(state, BlitHighQuality);
}
BENCHMARK(BM_DownscaleHighQuality)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {{"BM_BlitRGB24ToARGB32", "BM_MemcpyARGB32", 3.0,
          "RGB24 to ARGB32 conversion against a memcpy of the same bytes"},
         {"BM_DownscaleBilinear", "BM_DownscaleHighQuality", 0.5,
          "bilinear 2048 -> 1024 against stb_image_resize: at most half its time (twice its throughput)"}});
}
