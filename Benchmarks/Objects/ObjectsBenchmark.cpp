#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GameObjectBuilder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

void BM_CreateAndDestroyGameObjects(benchmark::State& state) {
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
