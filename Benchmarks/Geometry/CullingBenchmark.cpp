// Box culling against a camera's six planes: the four-lane packed test against the plain plane loop,
// over the same boxes and planes in the same run.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Geometry/Culling.h"

#include <random>
#include <vector>

namespace {

constexpr int kBoxes = 100000;

struct Scene {
    std::vector<AABB> boxes;
    Plane planes[6];
    PackedPlanes4 packed[2];
    int packedCount = 0;

    Scene() {
        Matrix4x4f projection;
        projection.SetPerspective(60.0f, 1.5f, 0.3f, 1000.0f);
        ExtractFrustumPlanes(projection, planes);
        packedCount = PackPlanesForSimd(planes, 6, packed);
        // Boxes spread around the frustum so that about half are seen and the rest fail at varied planes.
        std::mt19937 engine(11);
        std::uniform_real_distribution<float> across(-600.0f, 600.0f), depth(-1100.0f, 100.0f), size(0.1f, 5.0f);
        boxes.reserve(kBoxes);
        for (int i = 0; i < kBoxes; ++i) {
            boxes.push_back(AABB({across(engine), across(engine) * 0.6f, depth(engine)},
                                 {size(engine), size(engine), size(engine)}));
        }
    }
};

const Scene& GetScene() {
    static const Scene scene;
    return scene;
}

void BoxInsidePlanesLoop(benchmark::State& state) {
    const Scene& scene = GetScene();
    for (auto _ : state) {
        int visible = 0;
        for (const AABB& box : scene.boxes) {
            visible += BoxInsidePlanes(box, scene.planes, 6);
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxes);
}
BENCHMARK(BoxInsidePlanesLoop)->Unit(benchmark::kMicrosecond);

void BoxInsidePackedPlanesLoop(benchmark::State& state) {
    const Scene& scene = GetScene();
    for (auto _ : state) {
        int visible = 0;
        for (const AABB& box : scene.boxes) {
            visible += BoxInsidePackedPlanes(box, scene.packed, scene.packedCount);
        }
        benchmark::DoNotOptimize(visible);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBoxes);
}
BENCHMARK(BoxInsidePackedPlanesLoop)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"BoxInsidePackedPlanesLoop", "BoxInsidePlanesLoop", 1.0 / 1.5,
                                      "packed-plane box test time against the plain loop's (at least 1.5x the rate)"},
                                 });
}
