// LoadImage of a 1024x1024 PNG and JPEG against decoding the same bytes with libpng and libjpeg alone
// into a plain buffer, in the same run.
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/TextureBenchmarkEngine.h"
#include "Runtime/Graphics/Texture/ImageLoading.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Tests/Support/ImageFiles.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kSize = 1024;

// A picture with gradients and detail, so that neither codec has it easy.
std::vector<uint8_t> Pixels(int channels) {
    std::vector<uint8_t> pixels(size_t(kSize) * kSize * size_t(channels));
    for (int32_t y = 0; y < kSize; ++y) {
        for (int32_t x = 0; x < kSize; ++x) {
            uint8_t* p = &pixels[(size_t(y) * kSize + size_t(x)) * size_t(channels)];
            p[0] = uint8_t(x);
            p[1] = uint8_t(y);
            p[2] = uint8_t((x * y) >> 6);
            if (channels == 4) {
                p[3] = uint8_t(x ^ y);
            }
        }
    }
    return pixels;
}

const std::vector<uint8_t>& Png() {
    static const std::vector<uint8_t> bytes = [] {
        TestSupport::PngPicture picture;
        picture.width = picture.height = kSize;
        picture.colorType = PNG_COLOR_TYPE_RGB_ALPHA;
        picture.rows = Pixels(4);
        return TestSupport::WritePng(picture);
    }();
    return bytes;
}

const std::vector<uint8_t>& Jpeg() {
    static const std::vector<uint8_t> bytes = TestSupport::WriteJpeg(kSize, kSize, Pixels(3));
    return bytes;
}

void LoadInto(benchmark::State& state, const std::vector<uint8_t>& bytes) {
    StartTextureBenchmarkEngine();
    auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    for (auto _ : state) {
        if (!LoadImage(*texture, bytes.data(), uint32_t(bytes.size()), false, false)) {
            state.SkipWithError("the image did not load");
            break;
        }
        benchmark::DoNotOptimize(texture->GetImageData());
        benchmark::ClobberMemory();
    }
    DestroySingleObject(texture);
}

void BM_LoadImagePng(benchmark::State& state) {
    LoadInto(state, Png());
}
BENCHMARK(BM_LoadImagePng)->Unit(benchmark::kMillisecond);

void BM_LoadImageJpeg(benchmark::State& state) {
    LoadInto(state, Jpeg());
}
BENCHMARK(BM_LoadImageJpeg)->Unit(benchmark::kMillisecond);

struct MemoryReader {
    const uint8_t* data;
    size_t left;
};

void BM_LibpngAlone(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Png();
    std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
    std::vector<png_bytep> rows(kSize);
    for (int32_t y = 0; y < kSize; ++y) {
        rows[size_t(y)] = out.data() + size_t(y) * kSize * 4;
    }
    for (auto _ : state) {
        MemoryReader reader{bytes.data(), bytes.size()};
        png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png_create_info_struct(png);
        if (setjmp(png_jmpbuf(png))) {
            png_destroy_read_struct(&png, &info, nullptr);
            state.SkipWithError("libpng failed");
            break;
        }
        png_set_read_fn(png, &reader, [](png_structp p, png_bytep destination, png_size_t count) {
            auto* r = static_cast<MemoryReader*>(png_get_io_ptr(p));
            const size_t n = count < r->left ? count : r->left;
            std::memcpy(destination, r->data, n);
            r->data += n;
            r->left -= n;
        });
        png_read_info(png, info);
        png_read_image(png, rows.data());
        png_read_end(png, nullptr);
        png_destroy_read_struct(&png, &info, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LibpngAlone)->Unit(benchmark::kMillisecond);

void BM_LibjpegAlone(benchmark::State& state) {
    const std::vector<uint8_t>& bytes = Jpeg();
    std::vector<uint8_t> out(size_t(kSize) * kSize * 3);
    for (auto _ : state) {
        jpeg_decompress_struct info = {};
        jpeg_error_mgr errors = {};
        info.err = jpeg_std_error(&errors);
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes.data(), bytes.size());
        jpeg_read_header(&info, TRUE);
        jpeg_start_decompress(&info);
        while (info.output_scanline < info.output_height) {
            JSAMPROW row = out.data() + size_t(info.output_scanline) * kSize * 3;
            jpeg_read_scanlines(&info, &row, 1);
        }
        jpeg_finish_decompress(&info);
        jpeg_destroy_decompress(&info);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_LibjpegAlone)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {{"BM_LoadImagePng", "BM_LibpngAlone", 1.3, "LoadImage of a 1024x1024 PNG against libpng into a buffer"},
         {"BM_LoadImageJpeg", "BM_LibjpegAlone", 1.3, "LoadImage of a 1024x1024 JPEG against libjpeg into a buffer"}});
}
