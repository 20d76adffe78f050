// Allocation and free of 16-256-byte blocks through the memory manager against the plain system heap,
// on one thread and on four.
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// The manager is active, as in the player after start-up: the main thread is recorded, then memory
// is initialised on it (static initialisation runs on the main thread).
bool StartMemory() {
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemory();
    return GetMemoryManager().IsActive();
}
const bool g_MemoryReady = StartMemory();

constexpr int kBatch = 64;

size_t BlockSize(int i) {
    return 16 + size_t((i * 37) % 16) * 16; // 16 to 256 bytes
}

template <typename Allocate, typename Free>
void Run(benchmark::State& state, Allocate allocate, Free free) {
    if (!g_MemoryReady) {
        state.SkipWithError("the memory manager is not active");
        return;
    }
    void* blocks[kBatch];
    for (auto _ : state) {
        for (int i = 0; i < kBatch; ++i) {
            blocks[i] = allocate(BlockSize(i));
        }
        benchmark::DoNotOptimize(blocks);
        for (int i = 0; i < kBatch; ++i) {
            free(blocks[i]);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void SystemHeap(benchmark::State& state) {
    Run(
        state, [](size_t size) { return std::malloc(size); }, [](void* block) { std::free(block); });
}

void ManagerDefaultLabel(benchmark::State& state) {
    Run(
        state, [](size_t size) { return EngineAllocate(size, kMemDefault, 16, "", 0); },
        [](void* block) { EngineFree(block, kMemDefault); });
}

void ManagerNewDelete(benchmark::State& state) {
    Run(
        state, [](size_t size) { return ::operator new(size); }, [](void* block) { ::operator delete(block); });
}

} // namespace

BENCHMARK(SystemHeap)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ManagerDefaultLabel)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ManagerNewDelete)->Threads(1)->Threads(4)->UseRealTime();
