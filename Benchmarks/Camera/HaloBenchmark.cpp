// The geometry of 4,096 halos written by 64 jobs of 64 halos with two job workers (HaloGeometryJobs)
// against the same geometry written on one thread (HaloGeometryOneThread). Real time is measured.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/HaloManager.h"
#include "Runtime/Jobs/JobQueue.h"

#include <benchmark/benchmark.h>

#include <utility>
#include <vector>

namespace {

constexpr int32_t kHalos = 4096;
constexpr size_t kHaloBytes = size_t(HaloManager::kVerticesPerHalo) * HaloManager::kVertexStride;

struct Batch {
    const HaloManager::Halo* halos;
    uint8_t* out;
};

std::vector<HaloManager::Halo> MakeHalos() {
    std::vector<HaloManager::Halo> halos(kHalos);
    for (int32_t i = 0; i < kHalos; ++i) {
        halos[size_t(i)].viewPosition = Vector3f(float(i % 64), float(i / 64), -2.0f - float(i % 7) * 0.5f);
        halos[size_t(i)].size = 1.0f;
        halos[size_t(i)].color = ColorRGBA32(200, 150, 100, 255);
    }
    return halos;
}

void WriteBatch(void* data) {
    auto& batch = *static_cast<Batch*>(data);
    for (int32_t i = 0; i < HaloManager::kHalosPerBatch; ++i) {
        HaloManager::WriteHaloVertices(batch.halos[i], true, batch.out + size_t(i) * kHaloBytes);
    }
}

void HaloGeometryJobs(benchmark::State& state) {
    if (GetJobQueue() == nullptr) {
        StartJobSystem(3);
    }
    const std::vector<HaloManager::Halo> halos = MakeHalos();
    std::vector<uint8_t> out(size_t(kHalos) * kHaloBytes);
    std::vector<Batch> batches;
    std::vector<std::pair<JobFunc, void*>> jobs;
    for (int32_t b = 0; b < kHalos / HaloManager::kHalosPerBatch; ++b) {
        const size_t first = size_t(b) * HaloManager::kHalosPerBatch;
        batches.push_back({halos.data() + first, out.data() + first * kHaloBytes});
    }
    for (Batch& batch : batches) {
        jobs.emplace_back(&WriteBatch, &batch);
    }
    for (auto _ : state) {
        JobFence fence;
        ScheduleJobList(fence, jobs.data(), uint32_t(jobs.size()), JobFence());
        SyncFence(fence);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kHalos);
}
BENCHMARK(HaloGeometryJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

void HaloGeometryOneThread(benchmark::State& state) {
    const std::vector<HaloManager::Halo> halos = MakeHalos();
    std::vector<uint8_t> out(size_t(kHalos) * kHaloBytes);
    for (auto _ : state) {
        for (int32_t i = 0; i < kHalos; ++i) {
            HaloManager::WriteHaloVertices(halos[size_t(i)], true, out.data() + size_t(i) * kHaloBytes);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kHalos);
}
BENCHMARK(HaloGeometryOneThread)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"HaloGeometryJobs/real_time", "HaloGeometryOneThread/real_time", 1.0 / 1.5,
                                      "halo geometry in jobs with two workers against one thread (target: 1.5x the "
                                      "rate)"},
                                 });
}
