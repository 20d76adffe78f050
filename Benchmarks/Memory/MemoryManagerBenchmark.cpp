// Allocation and free of 16-256-byte blocks in batches of 64 through the memory manager (the default
// label and operator new/delete) against the plain system heap (glibc malloc) and mimalloc, on one
// thread and on four, in one run; the medians are printed as ratios to glibc at the end.
//
// mimalloc is loaded with dlopen and called by its own names: linked the ordinary way, Debian's
// library replaces malloc for the whole program, and the engine (which sits on the system heap) would
// be measured on mimalloc too.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <dlfcn.h>

namespace {

// The manager is active, as in the player after start-up: the main thread is recorded, then memory
// is initialised on it (static initialisation runs on the main thread).
bool StartMemory() {
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemory();
    return GetMemoryManager().IsActive();
}
const bool g_MemoryReady = StartMemory();

struct Mimalloc {
    Mimalloc() {
        library = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
        if (library != nullptr) {
            allocate = reinterpret_cast<void* (*)(size_t)>(dlsym(library, "mi_malloc"));
            free = reinterpret_cast<void (*)(void*)>(dlsym(library, "mi_free"));
        }
    }
    void* library = nullptr;
    void* (*allocate)(size_t) = nullptr;
    void (*free)(void*) = nullptr;
};
const Mimalloc g_Mimalloc;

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

void MimallocHeap(benchmark::State& state) {
    if (g_Mimalloc.allocate == nullptr || g_Mimalloc.free == nullptr) {
        state.SkipWithError("libmimalloc.so.2 is not installed (libmimalloc-dev)");
        return;
    }
    Run(
        state, [](size_t size) { return g_Mimalloc.allocate(size); }, [](void* block) { g_Mimalloc.free(block); });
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

// The baselines run last: in one experiment the engine's one-thread figure measured 1.5 times slower
// after mimalloc's four threads had run in the same process.
BENCHMARK(ManagerDefaultLabel)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(ManagerNewDelete)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(SystemHeap)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(MimallocHeap)->Threads(1)->Threads(4)->UseRealTime();

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {
            {"ManagerDefaultLabel/real_time/threads:1", "SystemHeap/real_time/threads:1", 1.5,
             "labelled allocate+free, default label, 1 thread, against glibc"},
            {"ManagerDefaultLabel/real_time/threads:4", "SystemHeap/real_time/threads:4", 1.5,
             "the same on 4 threads (wall time per pair), against glibc"},
            {"ManagerDefaultLabel/real_time/threads:4", "ManagerDefaultLabel/real_time/threads:1", 1.0,
             "default label, 4 threads against 1 (wall time per pair; below 1 is faster)"},
            {"ManagerNewDelete/real_time/threads:1", "SystemHeap/real_time/threads:1", 1.2,
             "operator new/delete (label 8), 1 thread, against glibc"},
            {"ManagerNewDelete/real_time/threads:4", "SystemHeap/real_time/threads:4", 1.2,
             "operator new/delete, 4 threads, against glibc"},
            {"ManagerDefaultLabel/real_time/threads:1", "MimallocHeap/real_time/threads:1", 0,
             "default label, 1 thread, against mimalloc"},
            {"ManagerDefaultLabel/real_time/threads:4", "MimallocHeap/real_time/threads:4", 0,
             "default label, 4 threads, against mimalloc"},
            {"MimallocHeap/real_time/threads:1", "SystemHeap/real_time/threads:1", 0,
             "mimalloc against glibc, 1 thread"},
        });
}
