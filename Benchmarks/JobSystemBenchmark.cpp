// Job system against plain std::thread splits: scheduling and joining many empty jobs, and a
// parallel-for over 1M elements. Both sides use the same number of threads (workers + the caller).

#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobRanges.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

namespace {

constexpr uint32_t kEmptyJobs = 10000;
constexpr size_t kElements = 1 << 20;

struct Pool {
    Pool() { StartJobSystem(); }
    ~Pool() { StopJobSystem(); }
};

uint32_t ThreadCount() {
    return GetWorkerThreadCount() + 1;
}

void EmptyJob(void*, uint32_t) {}

void BM_JobSystemEmptyJobs(benchmark::State& state) {
    Pool pool;
    for (auto _ : state) {
        JobFence fence;
        ScheduleJobForEach(fence, &EmptyJob, nullptr, kEmptyJobs, nullptr);
        SyncFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(BM_JobSystemEmptyJobs)->Unit(benchmark::kMicrosecond);

void BM_StdThreadEmptyJobs(benchmark::State& state) {
    Pool pool; // same machine load: the pool's workers sleep meanwhile
    uint32_t threads = ThreadCount();
    for (auto _ : state) {
        // One thread per job would be absurd; a plain split hands each thread an equal share.
        std::atomic<uint32_t> next{0};
        std::vector<std::thread> spawned;
        for (uint32_t t = 1; t < threads; ++t) {
            spawned.emplace_back([&] {
                while (next.fetch_add(1) < kEmptyJobs) {
                    EmptyJob(nullptr, 0);
                }
            });
        }
        while (next.fetch_add(1) < kEmptyJobs) {
            EmptyJob(nullptr, 0);
        }
        for (auto& t : spawned) {
            t.join();
        }
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(BM_StdThreadEmptyJobs)->Unit(benchmark::kMicrosecond);

struct ParallelForData {
    std::vector<float>* values;
    JobRange ranges[16];
};

void Work(float* values, size_t start, size_t length) {
    for (size_t i = start; i < start + length; ++i) {
        values[i] = std::sqrt(values[i] * 1.0001f + 1.0f);
    }
}

void BM_JobSystemParallelFor(benchmark::State& state) {
    Pool pool;
    std::vector<float> values(kElements, 1.0f);
    ParallelForData data{&values, {}};
    for (auto _ : state) {
        uint32_t count = SplitItemsIntoJobRanges(data.ranges, kElements, 4096);
        JobFence fence;
        ScheduleJobForEach(
            fence,
            [](void* d, uint32_t i) {
                auto* p = static_cast<ParallelForData*>(d);
                Work(p->values->data(), p->ranges[i].start, p->ranges[i].length);
            },
            &data, count, nullptr);
        SyncFence(fence);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_JobSystemParallelFor)->Unit(benchmark::kMicrosecond);

void BM_StdThreadParallelFor(benchmark::State& state) {
    Pool pool;
    uint32_t threads = ThreadCount();
    std::vector<float> values(kElements, 1.0f);
    for (auto _ : state) {
        size_t per = (kElements + threads - 1) / threads;
        std::vector<std::thread> spawned;
        for (uint32_t t = 1; t < threads; ++t) {
            spawned.emplace_back([&, t] { Work(values.data(), t * per, std::min(per, kElements - t * per)); });
        }
        Work(values.data(), 0, per);
        for (auto& t : spawned) {
            t.join();
        }
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(BM_StdThreadParallelFor)->Unit(benchmark::kMicrosecond);

} // namespace
