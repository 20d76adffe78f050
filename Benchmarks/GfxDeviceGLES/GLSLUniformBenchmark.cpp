// Applying a prepared stream of 16 vector values whose values are already in GL, against one whose
// values all change, on one GLSL program of the OpenGL ES device over Mesa's software rasteriser (run
// with EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1). Each iteration applies 10,000 streams.
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/GfxDeviceGLES/BenchmarkDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int32_t kParameters = 16;
constexpr int32_t kAppliesPerIteration = 10000;

struct Setup {
    GlslGpuProgramGLES* program = nullptr;
    CreateGpuProgramOutput output;
    std::vector<uint8_t> streams[2]; // the same parameters with two sets of values
};

std::vector<uint8_t> MakeStream(const GpuProgramParameters& parameters, float base) {
    std::vector<uint8_t> bytes;
    auto append = [&bytes](const void* data, size_t size) {
        const size_t at = bytes.size();
        bytes.resize(at + size);
        std::memcpy(bytes.data() + at, data, size);
    };
    const auto& values = parameters.GetValueParams();
    for (int32_t i = 0; i < static_cast<int32_t>(values.size()); ++i) {
        append(&i, 4);
        const float value[4] = {base + float(i), base, base * 2.0f, 1.0f};
        append(value, 16);
    }
    const int32_t end = -1, noTextures = 0;
    append(&end, 4);
    append(&noTextures, 4);
    append(&end, 4);
    return bytes;
}

Setup& Get() {
    static Setup* setup = [] {
        RunStaticInitializers();
        BenchmarkDeviceGLES();
        std::string declarations, sum = "vec4(0.0)";
        for (int32_t i = 0; i < kParameters; ++i) {
            declarations += "uniform vec4 value" + std::to_string(i) + ";\n";
            sum += " + value" + std::to_string(i);
        }
        const std::string text = "#version 300 es\n#ifdef VERTEX\nin vec4 _glesVertex;\n"
                                 "void main() { gl_Position = _glesVertex; }\n#endif\n#ifdef FRAGMENT\n"
                                 "precision highp float;\n" +
                                 declarations + "out vec4 c;\nvoid main() { c = " + sum + "; }\n#endif\n";
        auto* record = new Setup();
        record->program = CreateGlslGpuProgramGLES(text.c_str(), record->output);
        if (!record->program->IsSupported() ||
            record->output.parameters->GetValueParams().size() != static_cast<size_t>(kParameters)) {
            std::abort();
        }
        record->streams[0] = MakeStream(*record->output.parameters, 1.0f);
        record->streams[1] = MakeStream(*record->output.parameters, 2.0f);
        return record;
    }();
    return *setup;
}

void Apply(benchmark::State& state, bool changing) {
    Setup& setup = Get();
    for (auto _ : state) {
        for (int32_t i = 0; i < kAppliesPerIteration; ++i) {
            const std::vector<uint8_t>& stream = setup.streams[changing ? (i & 1) : 0];
            ApplyGlslProgramParameters(*setup.program, *setup.output.parameters, stream.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kAppliesPerIteration);
}

void ApplyUnchangedValues(benchmark::State& state) {
    Apply(state, false);
}
BENCHMARK(ApplyUnchangedValues)->Unit(benchmark::kMillisecond);

void ApplyChangingValues(benchmark::State& state) {
    Apply(state, true);
}
BENCHMARK(ApplyChangingValues)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"ApplyUnchangedValues", "ApplyChangingValues", 0.2,
                                      "10,000 applies of 16 values already in GL, against 10,000 that change them all"},
                                 });
}
