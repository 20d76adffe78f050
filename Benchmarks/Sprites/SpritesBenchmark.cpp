// Batched vertex transformation: 100,000 position-normal-uv vertices through the strided entry point
// (which takes a vector routine for this layout) against the portable loops on the same data.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Math/Quaternion.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kVertices = 100000;
constexpr uint32_t kStride = 32; // position, normal, uv

struct TransformFixture {
    std::vector<float> source;
    std::vector<uint8_t> destination;
    Matrix4x4f matrix;
    TransformFixture() : source(size_t(kVertices) * kStride / 4), destination(size_t(kVertices) * kStride) {
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = float(i % 97) * 0.01f;
        }
        matrix.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.2f, 0.4f, 0.6f), kOrderZXY), Vector3f(1, 1, 1));
    }
    const uint8_t* Source() const { return reinterpret_cast<const uint8_t*>(source.data()); }
};

TransformFixture& Fixture() {
    static TransformFixture fixture;
    return fixture;
}

template <bool kStrided>
void Transform(benchmark::State& state) {
    TransformFixture& f = Fixture();
    const uint8_t* in = f.Source();
    for (auto _ : state) {
        if (kStrided) {
            TransformVerticesStrided(f.destination.data(), f.matrix, kVertices, in, 12, -1, kStride, in + 24,
                                     MakeExtrasDescription(8, kStride), 0);
        } else {
            TransformVerticesGeneric(f.destination.data(), f.matrix, kVertices, in, 12, -1, kStride, in + 24,
                                     MakeExtrasDescription(8, kStride), 0);
        }
        benchmark::DoNotOptimize(f.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

void TransformVerticesStridedFast(benchmark::State& state) {
    Transform<true>(state);
}
void TransformVerticesGenericLoops(benchmark::State& state) {
    Transform<false>(state);
}
BENCHMARK(TransformVerticesStridedFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(TransformVerticesGenericLoops)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"TransformVerticesStridedFast", "TransformVerticesGenericLoops", 1.0 / 1.5,
                                      "strided transform time against the generic loops' (at least 1.5x the rate)"},
                                 });
}
