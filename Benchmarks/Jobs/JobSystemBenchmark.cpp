// The job system against oneTBB in one run, both on at most 4 threads (the caller and 3 workers):
// 10,000 empty jobs through ScheduleJobForEach against tbb::parallel_for and tbb::task_group, on 2, 3
// and 4 threads, and a parallel-for over 1M floats against the same loop on one thread and under
// tbb::parallel_for. The medians are printed as ratios and figures at the end.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Jobs/JobRanges.h"

#include <benchmark/benchmark.h>
#include <tbb/blocked_range.h>
#include <tbb/global_control.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>

#include <cmath>
#include <vector>

namespace {

constexpr uint32_t kEmptyJobs = 10000;
constexpr size_t kElements = 1 << 20;
constexpr int kMostThreads = 4;

// The main pool with `threads` - 1 workers, for one benchmark.
struct Pool {
    explicit Pool(int threads) { StartJobSystem(uint32_t(threads)); }
    ~Pool() { StopJobSystem(); }
};

void EmptyJob(void*, uint32_t) {}

void Work(float* values, size_t start, size_t length) {
    for (size_t i = start; i < start + length; ++i) {
        values[i] = std::sqrt(values[i] * 1.0001f + 1.0f);
    }
}

void JobSystemEmptyJobs(benchmark::State& state) {
    Pool pool(int(state.range(0)));
    for (auto _ : state) {
        JobFence fence;
        ScheduleJobForEach(fence, &EmptyJob, nullptr, kEmptyJobs, nullptr);
        SyncFence(fence);
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(JobSystemEmptyJobs)->Arg(2)->Arg(3)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void TbbParallelForEmptyJobs(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, kMostThreads);
    tbb::task_arena arena(int(state.range(0)));
    for (auto _ : state) {
        arena.execute([] { tbb::parallel_for(uint32_t(0), kEmptyJobs, [](uint32_t i) { EmptyJob(nullptr, i); }); });
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(TbbParallelForEmptyJobs)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

void TbbTaskGroupEmptyJobs(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, kMostThreads);
    tbb::task_arena arena(int(state.range(0)));
    for (auto _ : state) {
        arena.execute([] {
            tbb::task_group group;
            for (uint32_t i = 0; i < kEmptyJobs; ++i) {
                group.run([i] { EmptyJob(nullptr, i); });
            }
            group.wait();
        });
    }
    state.SetItemsProcessed(state.iterations() * kEmptyJobs);
}
BENCHMARK(TbbTaskGroupEmptyJobs)->Arg(4)->Unit(benchmark::kMicrosecond)->UseRealTime();

struct ParallelForData {
    float* values;
    JobRange ranges[16];
};

void SerialFor(benchmark::State& state) {
    std::vector<float> values(kElements, 1.0f);
    for (auto _ : state) {
        Work(values.data(), 0, kElements);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(SerialFor)->Unit(benchmark::kMicrosecond)->UseRealTime();

void JobSystemParallelFor(benchmark::State& state) {
    Pool pool(kMostThreads);
    std::vector<float> values(kElements, 1.0f);
    ParallelForData data{values.data(), {}};
    for (auto _ : state) {
        uint32_t count = SplitItemsIntoJobRanges(data.ranges, kElements, 4096);
        JobFence fence;
        ScheduleJobForEach(
            fence,
            [](void* d, uint32_t i) {
                auto* p = static_cast<ParallelForData*>(d);
                Work(p->values, p->ranges[i].start, p->ranges[i].length);
            },
            &data, count, nullptr);
        SyncFence(fence);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(JobSystemParallelFor)->Unit(benchmark::kMicrosecond)->UseRealTime();

void TbbParallelFor(benchmark::State& state) {
    tbb::global_control limit(tbb::global_control::max_allowed_parallelism, kMostThreads);
    tbb::task_arena arena(kMostThreads);
    std::vector<float> values(kElements, 1.0f);
    for (auto _ : state) {
        arena.execute([&] {
            tbb::parallel_for(tbb::blocked_range<size_t>(0, kElements),
                              [&](const tbb::blocked_range<size_t>& r) { Work(values.data(), r.begin(), r.size()); });
        });
        benchmark::DoNotOptimize(values.data());
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}
BENCHMARK(TbbParallelFor)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    const double perJob = 1.0 / kEmptyJobs; // microseconds per iteration -> per job
    return BenchmarkRatios::Main(
        argc, argv,
        {
            {"JobSystemEmptyJobs/4/real_time", nullptr, 0.05, "microseconds per empty job, 4 threads", perJob},
            {"JobSystemEmptyJobs/4/real_time", "TbbParallelForEmptyJobs/4/real_time", 0,
             "empty jobs, 4 threads, against tbb::parallel_for"},
            {"JobSystemEmptyJobs/4/real_time", "TbbTaskGroupEmptyJobs/4/real_time", 0,
             "empty jobs, 4 threads, against tbb::task_group"},
            {"JobSystemEmptyJobs/3/real_time", "JobSystemEmptyJobs/2/real_time", 1.0,
             "empty jobs, 3 threads against 2 (no slower with more workers)"},
            {"JobSystemEmptyJobs/4/real_time", "JobSystemEmptyJobs/3/real_time", 1.0,
             "empty jobs, 4 threads against 3 (no slower with more workers)"},
            {"SerialFor/real_time", "JobSystemParallelFor/real_time", 0,
             "parallel-for speed-up over serial, job system"},
            {"SerialFor/real_time", "TbbParallelFor/real_time", 0, "parallel-for speed-up over serial, oneTBB"},
            {"JobSystemParallelFor/real_time", "TbbParallelFor/real_time", 1.0 / 0.9,
             "parallel-for time against oneTBB's (the inverse of the speed-up share; at most 1/0.9)"},
        });
}
