// The deferred paths' opaque sort of 4,096 entries with two job workers (ParallelQueueSortJobs) against
// a one-thread sort with the same order (OneThreadSort). Both copy the unsorted entries first; real time.
// ParallelQueueSortNoJobs is the same introsort kept on the calling thread: the jobs' own share of the
// gain, apart from the inlined order the introsort uses.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Camera/ParallelQueueSort.h"
#include "Runtime/Jobs/JobQueue.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <vector>

namespace {

constexpr size_t kEntries = 4096;

std::vector<RenderQueueEntry> MakeEntries() {
    std::mt19937 random(5);
    std::vector<RenderQueueEntry> entries(kEntries);
    for (RenderQueueEntry& entry : entries) {
        entry = RenderQueueEntry{};
        entry.sortingValue = 0x80008000u;
        entry.queue = int16_t(2000 + random() % 2);
        entry.sortDistance = float(random() % 100000) * 0.01f;
        entry.lightmapIndices = random() % 4;
        entry.staticBatchIndex = int32_t(random() % 2);
    }
    return entries;
}

void ParallelQueueSortJobs(benchmark::State& state) {
    if (GetJobQueue() == nullptr) {
        StartJobSystem(3);
    }
    const std::vector<RenderQueueEntry> source = MakeEntries();
    std::vector<RenderQueueEntry> entries(kEntries);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), entries.begin());
        JobFence fence;
        ParallelQueueSort::Start(fence, entries.data(), entries.data() + kEntries, true, &CompareDeferredQueueEntries);
        SyncFence(fence);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kEntries));
}
BENCHMARK(ParallelQueueSortJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

void ParallelQueueSortNoJobs(benchmark::State& state) {
    const std::vector<RenderQueueEntry> source = MakeEntries();
    std::vector<RenderQueueEntry> entries(kEntries);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), entries.begin());
        ParallelQueueSort* record = ParallelQueueSort::Create(kEntries, &CompareDeferredQueueEntries);
        record->allowedJobs = 0;
        ParallelQueueSort::Sort(record, entries.data(), entries.data() + kEntries, int32_t(kEntries), true);
        ParallelQueueSort::Finish(record);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kEntries));
}
BENCHMARK(ParallelQueueSortNoJobs)->UseRealTime()->Unit(benchmark::kMicrosecond);

void OneThreadSort(benchmark::State& state) {
    const std::vector<RenderQueueEntry> source = MakeEntries();
    std::vector<RenderQueueEntry> entries(kEntries);
    for (auto _ : state) {
        std::copy(source.begin(), source.end(), entries.begin());
        std::sort(entries.begin(), entries.end(), [](const RenderQueueEntry& a, const RenderQueueEntry& b) {
            return CompareDeferredQueueEntries(true, a, b);
        });
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kEntries));
}
BENCHMARK(OneThreadSort)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {{"ParallelQueueSortJobs/real_time", "OneThreadSort/real_time", 1.0 / 1.3,
          "two-worker sort time over one-thread sort time (<= 0.77 is a speed-up of 1.3x or more)"},
         {"ParallelQueueSortJobs/real_time", "ParallelQueueSortNoJobs/real_time", 0.0,
          "two-worker sort time over the same introsort on one thread (for information)"}});
}
