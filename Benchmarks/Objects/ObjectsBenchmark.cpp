// Game objects with a transform, created and destroyed through the object model, against the same
// shapes as plain C++ structs on the system heap, in one run; and world matrices of a deep hierarchy.
// The medians are printed as ratios at the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GameObjectBuilder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// As in the player after start-up: the memory manager routes labels to its allocators.
bool StartMemory() {
    SetMainThreadID(GetCurrentThreadID());
    InitializeMemory();
    return GetMemoryManager().IsActive();
}
const bool g_MemoryReady = StartMemory();

// The baseline's containers use the system heap directly (operator new belongs to the engine here).
template <typename T>
struct SystemHeapAllocator {
    using value_type = T;
    SystemHeapAllocator() = default;
    template <typename U>
    SystemHeapAllocator(const SystemHeapAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(std::malloc(n * sizeof(T))); }
    void deallocate(T* p, size_t) { std::free(p); }
    bool operator==(const SystemHeapAllocator&) const { return true; }
};

struct PlainComponent;
struct PlainGameObject {
    std::basic_string<char, std::char_traits<char>, SystemHeapAllocator<char>> name;
    std::vector<PlainComponent*, SystemHeapAllocator<PlainComponent*>> components;
    int32_t instanceID = 0;
    uint32_t layer = 0;
    bool active = false;
};
struct PlainComponent {
    PlainGameObject* gameObject = nullptr;
    int32_t instanceID = 0;
};
struct PlainTransform : PlainComponent {
    float position[3] = {0, 0, 0};
    float rotation[4] = {0, 0, 0, 1};
    float scale[3] = {1, 1, 1};
    PlainTransform* parent = nullptr;
    std::vector<PlainTransform*, SystemHeapAllocator<PlainTransform*>> children;
};

template <typename T>
T* MakePlain() {
    return new (std::malloc(sizeof(T))) T();
}

template <typename T>
void DestroyPlain(T* object) {
    object->~T();
    std::free(object);
}

void BM_CreateAndDestroyPlainStructs(benchmark::State& state) {
    std::vector<PlainTransform*> made;
    made.reserve(100000);
    int32_t id = -12;
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            auto* gameObject = MakePlain<PlainGameObject>();
            gameObject->name = "g";
            gameObject->instanceID = id -= 2;
            auto* transform = MakePlain<PlainTransform>();
            transform->instanceID = id -= 2;
            transform->gameObject = gameObject;
            gameObject->components.push_back(transform);
            gameObject->active = true;
            made.push_back(transform);
        }
        benchmark::DoNotOptimize(made.data());
        for (PlainTransform* t : made) {
            PlainGameObject* gameObject = t->gameObject;
            gameObject->components.pop_back();
            DestroyPlain(t);
            DestroyPlain(gameObject);
        }
        made.clear();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CreateAndDestroyPlainStructs)->Unit(benchmark::kMillisecond);

void BM_CreateAndDestroyGameObjects(benchmark::State& state) {
    if (!g_MemoryReady) {
        state.SkipWithError("the memory manager is not active");
        return;
    }
    std::vector<Transform*> made;
    made.reserve(100000);
    for (auto _ : state) {
        for (int i = 0; i < 100000; ++i) {
            made.push_back(&TestSupport::MakeGameObject("g"));
        }
        for (Transform* t : made) {
            TestSupport::DestroyGameObjectTree(*t);
        }
        made.clear();
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}
BENCHMARK(BM_CreateAndDestroyGameObjects)->Unit(benchmark::kMillisecond);

// 10k nodes: a root with 100 chains of 100 below it; the root moves, every leaf's matrix is read.
void BM_WorldMatricesAfterRootMove(benchmark::State& state) {
    Transform& root = TestSupport::MakeGameObject("root");
    std::vector<Transform*> all;
    for (int chain = 0; chain < 100; ++chain) {
        Transform* parent = &root;
        for (int depth = 0; depth < 99; ++depth) {
            parent = &TestSupport::MakeGameObject("n", parent);
            parent->SetLocalPosition({0.1f, 0, 0});
            all.push_back(parent);
        }
    }
    float x = 0;
    for (auto _ : state) {
        root.SetLocalPosition({x += 1.0f, 0, 0});
        for (Transform* t : all) {
            Matrix4x4f m;
            t->ComputeLocalToWorldMatrix(m);
            benchmark::DoNotOptimize(m);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(all.size() + 1));
    TestSupport::DestroyGameObjectTree(root);
}
BENCHMARK(BM_WorldMatricesAfterRootMove)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"BM_CreateAndDestroyGameObjects", "BM_CreateAndDestroyPlainStructs", 2.0,
                                      "100k game objects with a transform, create and destroy, against plain structs"},
                                     {"BM_CreateAndDestroyGameObjects", nullptr, 0,
                                      "microseconds per game object with its transform", 1000.0 / 100000},
                                 });
}
