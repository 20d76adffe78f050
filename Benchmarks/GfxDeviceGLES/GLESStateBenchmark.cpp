// Setting render state that is already current against setting two states in turn, on the OpenGL ES
// device over Mesa's software rasteriser (run with EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1).
// Each iteration makes 1M state sets: blend, depth and raster objects and a texture on unit 0.
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GfxDeviceGLES/BenchmarkDeviceGLES.h"

#include <cstdlib>

namespace {

constexpr int32_t kSetsPerIteration = 1000000;

struct StatePair {
    const DeviceBlendState* blend[2];
    const DeviceDepthState* depth[2];
    const DeviceRasterState* raster[2];
    uint32_t texture[2];
};

GfxDeviceGLES& Device() {
    return BenchmarkDeviceGLES();
}

StatePair MakePair(GfxDeviceGLES& device) {
    StatePair pair{};
    GfxBlendState blend;
    pair.blend[0] = device.CreateBlendState(blend);
    blend.srcBlend = 5;
    blend.dstBlend = 10;
    pair.blend[1] = device.CreateBlendState(blend);
    GfxDepthState depth;
    pair.depth[0] = device.CreateDepthState(depth);
    depth.depthFunc = 2;
    depth.depthWrite = 0;
    pair.depth[1] = device.CreateDepthState(depth);
    GfxRasterState raster;
    pair.raster[0] = device.CreateRasterState(raster);
    raster.cullMode = 0;
    raster.depthBias = 1;
    pair.raster[1] = device.CreateRasterState(raster);
    for (uint32_t& texture : pair.texture) {
        texture = device.GetApi().CreateTexture(2, 3, 1, 4, 4, 1);
    }
    return pair;
}

void SetStates(benchmark::State& state, bool alternate) {
    GfxDeviceGLES& device = Device();
    static const StatePair pair = MakePair(device);
    DeviceStateGLES& record = device.GetState();
    for (auto _ : state) {
        for (int32_t i = 0; i < kSetsPerIteration / 4; ++i) {
            const int32_t which = alternate ? (i & 1) : 0;
            device.SetBlendState(pair.blend[which]);
            device.SetDepthState(pair.depth[which]);
            device.SetRasterState(pair.raster[which]);
            SetTextureOnUnit(record, pair.texture[which], 2, 0, 0);
        }
    }
    state.SetItemsProcessed(state.iterations() * kSetsPerIteration);
}

void RepeatCurrentState(benchmark::State& state) {
    SetStates(state, false);
}
BENCHMARK(RepeatCurrentState)->Unit(benchmark::kMillisecond);

void AlternateTwoStates(benchmark::State& state) {
    SetStates(state, true);
}
BENCHMARK(AlternateTwoStates)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"RepeatCurrentState", "AlternateTwoStates", 0.1,
                                      "1M state sets that repeat the current state, against 1M that alternate"},
                                 });
}
