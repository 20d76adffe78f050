// A whole 2048x2048 RGBA32 texture with its mip chain uploaded through the device, against the same
// level uploads made with bare glTexSubImage2D calls into storage allocated beforehand, on Mesa's
// software rasteriser (run with EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1).
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GfxDeviceGLES/BenchmarkDeviceGLES.h"
#include "Runtime/Graphics/Image/TextureFormat.h"

#include <cstdlib>
#include <vector>

namespace {

constexpr int32_t kEdge = 2048;

GfxDeviceGLES& Device() {
    return BenchmarkDeviceGLES();
}

int32_t MipCount() {
    return CalculateMipCount(kEdge, kEdge, 1);
}

const std::vector<uint8_t>& Pixels() {
    static const std::vector<uint8_t> pixels(size_t(ComputeMipChainSize(kEdge, kEdge, kTexFormatRGBA32, MipCount())),
                                             0x5A);
    return pixels;
}

void DeviceUpload(benchmark::State& state) {
    GfxDeviceGLES& device = Device();
    const std::vector<uint8_t>& pixels = Pixels();
    const uint32_t id = device.CreateTextureID();
    for (auto _ : state) {
        device.UploadTexture2D(id, 2, pixels.data(), pixels.size(), kTexFormatRGBA32, kEdge, kEdge, MipCount(), 3, 0,
                               0);
        device.GetApi().glFinish();
    }
    device.DeleteTexture(id);
}
BENCHMARK(DeviceUpload)->Unit(benchmark::kMillisecond);

void BareSubImageUploads(benchmark::State& state) {
    GfxDeviceGLES& device = Device();
    GLApiGLES& api = device.GetApi();
    const std::vector<uint8_t>& pixels = Pixels();
    GLuint name = 0;
    api.glGenTextures(1, &name);
    api.BindTexture(name, 2);
    api.glTexStorage2D(GL_TEXTURE_2D, MipCount(), GL_RGBA8, kEdge, kEdge);
    for (auto _ : state) {
        const uint8_t* level = pixels.data();
        for (int32_t j = 0; j < MipCount(); ++j) {
            const int32_t edge = std::max(1, kEdge >> j);
            api.glTexSubImage2D(GL_TEXTURE_2D, j, 0, 0, edge, edge, GL_RGBA, GL_UNSIGNED_BYTE, level);
            level += size_t(edge) * size_t(edge) * 4;
        }
        api.glFinish();
    }
    uint32_t deleted = name;
    api.DeleteTextureGL(deleted);
}
BENCHMARK(BareSubImageUploads)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"DeviceUpload", "BareSubImageUploads", 1.5,
                                      "a 2048x2048 RGBA32 mip chain through the device, against bare level uploads"},
                                 });
}
