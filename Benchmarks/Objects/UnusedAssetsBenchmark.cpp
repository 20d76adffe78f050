// CollectUnusedAssets over 100,000 objects (25,000 scene game objects with their transforms, 50,000
// run-time assets of which the scene marks half) against one FindAllObjectsOfClass pass over the same
// objects. The "ratio" counter is the collection's time over the pass's; the target is 10 or less.
#include "Runtime/Objects/NamedObject.h"
#include "Runtime/Objects/ObjectTransfer.h"
#include "Runtime/Objects/UnusedAssetCollection.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/CallbackListScope.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

class BenchMaterial : public NamedObject {
public:
    using NamedObject::NamedObject;
    int32_t GetClassID() const override { return kMaterialClassID; }
    void VirtualRedirectTransfer(ReferenceRemapper& transfer) override { NamedObject::Transfer(transfer); }
};

std::vector<int32_t> gSceneAssets;

void MarkSceneAssets(GenericSlowGarbageCollector& collector) {
    for (int32_t id : gSceneAssets) {
        collector.MarkByInstanceID(id);
    }
}

int32_t MakeAsset() {
    return ProduceObject(kMaterialClassID, 0, kMemBaseObject, kCreateObjectDefault)->GetInstanceID();
}

void BM_CollectUnusedAssets(benchmark::State& state) {
    constexpr int kGameObjects = 25000;
    constexpr int kAssets = 50000;
    TestSupport::ClassFactoryScope factories;
    factories.Add(kMaterialClassID, &ProduceObjectOfClass<BenchMaterial>);
    TestSupport::CallbackListScope scope(GetGlobalCallbacks().unusedAssetScan);
    CallbackArray_Register(GetGlobalCallbacks().unusedAssetScan, &MarkSceneAssets);
    TestSupport::LogCapture quiet;

    std::vector<Transform*> scene;
    for (int i = 0; i < kGameObjects; ++i) {
        scene.push_back(&TestSupport::MakeGameObject("g"));
    }
    for (int i = 0; i < kAssets / 2; ++i) {
        gSceneAssets.push_back(MakeAsset());
    }
    double collect = 0;
    double pass = 0;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < kAssets / 2; ++i) {
            MakeAsset(); // unreferenced: this round's garbage
        }
        dynamic_array<Object*> all;
        double start = GetTimeSinceStartupSeconds();
        FindAllObjectsOfClass(kObjectClassID, all, false);
        pass += GetTimeSinceStartupSeconds() - start;
        benchmark::DoNotOptimize(all.data());
        state.ResumeTiming();

        start = GetTimeSinceStartupSeconds();
        CollectUnusedAssets(true);
        collect += GetTimeSinceStartupSeconds() - start;
    }
    state.counters["ratio"] = pass > 0 ? collect / pass : 0;
    for (int32_t id : gSceneAssets) {
        DestroySingleObject(FindObjectByInstanceID(id));
    }
    gSceneAssets.clear();
    for (Transform* transform : scene) {
        TestSupport::DestroyGameObjectTree(*transform);
    }
}
BENCHMARK(BM_CollectUnusedAssets)->Unit(benchmark::kMillisecond);

} // namespace
