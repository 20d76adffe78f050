// Culling 20,000 registered renderers (about half of them in view) with two job workers (CullWorkers/3)
// against the same cull with none (CullWorkers/1), and the forward path's sort of 20,000 opaque pass
// records with its parallel sort (ForwardSortParallel) against one thread with the same order
// (ForwardSortOneThread). Real time is measured, since the work runs on the workers.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/BaseRenderer.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/RenderLoop.h"
#include "Runtime/Camera/SceneCullingRegistry.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kRenderers = 20000;

class BoxRenderer : public BaseRenderer {
public:
    explicit BoxRenderer(const Vector3f& position) : BaseRenderer(kRendererMesh), m_Position(position) {}
    void DrawSubset(int32_t, const ChannelAssigns&) override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    int32_t GetMaterialID(int32_t) const override { return 0; }
    void RefreshTransformAndBounds() override {
        m_WorldMatrix.SetIdentity();
        m_WorldBounds = AABB(m_Position, Vector3f(0.5f, 0.5f, 0.5f));
        m_LocalBounds = AABB(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.5f, 0.5f, 0.5f));
        m_TransformDirty = 0;
        m_BoundsDirty = 0;
    }

private:
    Vector3f m_Position;
};

struct Scene {
    std::vector<std::unique_ptr<BoxRenderer>> renderers;
    Camera* camera = nullptr;
};

Scene& GetScene() {
    static Scene scene = [] {
        RunStaticInitializers();
        TestSupport::EnsureObjectModel();
        Scene made;
        Transform& transform = TestSupport::MakeGameObject("Camera");
        made.camera = static_cast<Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
        made.camera->SetFar(500.0f);
        std::mt19937 random(3);
        std::uniform_real_distribution<float> spread(-300.0f, 300.0f);
        for (int i = 0; i < kRenderers; ++i) {
            made.renderers.push_back(std::make_unique<BoxRenderer>(
                Vector3f(spread(random), spread(random) * 0.3f, spread(random) + 250.0f)));
            made.renderers.back()->RefreshTransformAndBounds();
            GetSceneCullingRegistry().AddRenderer(*made.renderers.back());
        }
        return made;
    }();
    return scene;
}

void UseProcessors(uint32_t processors) {
    if (GetJobQueue() != nullptr && GetWorkerThreadCount() + 1 == processors) {
        return;
    }
    if (GetJobQueue() != nullptr) {
        StopJobSystem();
    }
    StartJobSystem(processors);
}

void CullWorkers(benchmark::State& state) {
    Scene& scene = GetScene();
    UseProcessors(uint32_t(state.range(0)));
    size_t visible = 0;
    for (auto _ : state) {
        CullResults results;
        Camera::StandardCull(*scene.camera, results);
        visible = results.visibleNodes.size();
        benchmark::DoNotOptimize(visible);
    }
    state.counters["visible"] = double(visible);
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(CullWorkers)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMicrosecond);

struct SortInput {
    std::vector<RenderQueueEntry> entries;
    std::vector<ForwardPassRecord> records;
};

const SortInput& GetSortInput() {
    static SortInput input = [] {
        SortInput made;
        std::mt19937 random(5);
        made.entries.resize(kRenderers);
        for (RenderQueueEntry& entry : made.entries) {
            entry = RenderQueueEntry{};
            entry.queue = 2000;
            entry.sortingValue = 0x80008000u;
            entry.sortDistance = -float(random() % 100000);
            entry.lightmapIndices = random() % 4;
        }
        for (int i = 0; i < kRenderers; ++i) {
            made.records.push_back({nullptr, i, 1u << 24});
        }
        std::shuffle(made.records.begin(), made.records.end(), random);
        return made;
    }();
    return input;
}

void SortRecords(benchmark::State& state, bool parallel) {
    UseProcessors(5);
    const SortInput& input = GetSortInput();
    std::vector<ForwardPassRecord> records;
    for (auto _ : state) {
        state.PauseTiming();
        records = input.records;
        state.ResumeTiming();
        SortForwardPassRecords(records.data(), records.size(), input.entries.data(), true, true, parallel);
        benchmark::DoNotOptimize(records.data());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}

void ForwardSortParallel(benchmark::State& state) {
    SortRecords(state, true);
}
BENCHMARK(ForwardSortParallel)->UseRealTime()->Unit(benchmark::kMicrosecond);

void ForwardSortOneThread(benchmark::State& state) {
    SortRecords(state, false);
}
BENCHMARK(ForwardSortOneThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"CullWorkers/3/real_time", "CullWorkers/1/real_time", 1.0 / 1.5,
                                      "culling time with two job workers against none (target: 1.5x the rate)"},
                                     {"ForwardSortParallel/real_time", "ForwardSortOneThread/real_time", 1.0 / 1.3,
                                      "parallel pass sort against one thread (target: 1.3x the rate)"},
                                 });
}
