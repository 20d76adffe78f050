// Loading a scene of 20,000 objects (root game objects with their transforms) through the loading
// thread and the scene activation, against the persistent manager reading the same file's objects and
// integrating them directly on the calling thread.
#include "Benchmarks/SceneManager/GameObjectFile.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/SceneManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPairs = 10000;

struct Setup {
    TestSupport::TempFolder folder{"scene-benchmark"};

    Setup() {
        Benchmarks::StartPersistence(folder);
        Benchmarks::WriteGameObjectFile(folder, "level0", kPairs, [](Object&) {});
        Object* preload = ProduceObject(kPreloadDataClassID, 0, kMemBaseObject, kCreateObjectDefault);
        SerializedFileWriter shared;
        shared.Add(*preload, 1);
        shared.Write((folder / "sharedassets0.assets").string().c_str(), "sharedassets0.assets",
                     SerializedFileWriteOptions{});
        DestroySingleObject(preload);
    }
};

Setup& GetSetup() {
    static Setup setup;
    return setup;
}

void DeleteGameObjects() {
    dynamic_array<Object*> objects(kMemTempAlloc);
    FindAllObjectsOfClass(kGameObjectClassID, objects, false);
    for (Object* object : objects) {
        TestSupport::DestroyGameObjectTree(*static_cast<GameObject*>(object)->GetTransformComponent());
    }
}

void LoadSceneThroughTheLoadingThread(benchmark::State& state) {
    GetSetup();
    RuntimeSceneManager& scenes = GetRuntimeSceneManager();
    for (auto _ : state) {
        RuntimeScene* scene =
            scenes.LoadScene("Assets/Level.direv", "level0", "sharedassets0.assets", nullptr, 0, kSceneLoadAdditive);
        state.PauseTiming();
        DeleteGameObjects();
        scenes.RemoveScene(scene);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}

void ReadStreamAndIntegrate(benchmark::State& state) {
    GetSetup();
    PersistentManager& manager = *GetPersistentManager();
    for (auto _ : state) {
        LoadProgress progress;
        manager.ReadStreamObjects("level0", nullptr, nullptr, -1, true, progress);
        manager.IntegrateAllQueued();
        state.PauseTiming();
        DeleteGameObjects();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}

BENCHMARK(LoadSceneThroughTheLoadingThread)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadStreamAndIntegrate)->Unit(benchmark::kMillisecond);

} // namespace
