// Reading 20,000 objects (game objects with their transforms) from a serialized file through the
// persistent manager's batch read, against reading the same objects' bytes from memory with the
// binary stream reader into freshly produced objects.
#include "Benchmarks/SceneManager/GameObjectFile.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/SceneManager/SerializedFileWriter.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/FileHelpers.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kPairs = 10000;

struct Stored {
    int32_t classID;
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
};

struct Setup {
    TestSupport::TempFolder folder{"persistent-benchmark"};
    std::vector<Stored> objects;
    std::vector<int32_t> ids;

    Setup() {
        Benchmarks::StartPersistence(folder);
        Benchmarks::WriteGameObjectFile(folder, "objects", kPairs, [&](Object& object) {
            objects.emplace_back();
            objects.back().classID = object.GetClassID();
            WriteObjectToMemory(object, objects.back().bytes, 0);
        });
        for (int64_t localID = 1; localID <= 2 * kPairs; ++localID) {
            ids.push_back(GetPersistentManager()->InstanceIDForLocalID("objects", localID));
        }
    }
};

Setup& GetSetup() {
    static Setup setup;
    return setup;
}

void DeleteLoaded(const std::vector<int32_t>& ids) {
    for (int32_t id : ids) {
        if (Object* object = FindObjectByInstanceID(id)) {
            DeleteObject(object);
        }
    }
}

void BatchReadFromFile(benchmark::State& state) {
    Setup& setup = GetSetup();
    PersistentManager& manager = *GetPersistentManager();
    for (auto _ : state) {
        LoadProgress progress;
        progress.total = static_cast<float>(setup.ids.size());
        manager.ReadObjectsBatch(setup.ids.data(), setup.ids.size(), progress);
        state.PauseTiming();
        manager.IntegrateAllQueued();
        DeleteLoaded(setup.ids);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}

void StreamReadFromMemory(benchmark::State& state) {
    Setup& setup = GetSetup();
    std::vector<Object*> made(setup.objects.size());
    for (auto _ : state) {
        for (size_t i = 0; i < setup.objects.size(); ++i) {
            Stored& stored = setup.objects[i];
            MemoryCacheReader cacher(stored.bytes);
            Object* object = ProduceObject(stored.classID, static_cast<int32_t>(1000001 + 2 * i), kMemBaseObject,
                                           kCreateObjectFromNonMainThread);
            BinaryStreamReader reader(0, kMemBaseObject);
            reader.GetCachedReader().Begin(&cacher, 0, stored.bytes.size());
            object->VirtualRedirectTransfer(reader);
            reader.GetCachedReader().Finish();
            made[i] = object;
        }
        state.PauseTiming();
        for (Object* object : made) {
            DeleteUnregisteredObject(object);
        }
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * 2 * kPairs);
}

BENCHMARK(BatchReadFromFile)->Unit(benchmark::kMillisecond);
BENCHMARK(StreamReadFromMemory)->Unit(benchmark::kMillisecond);

} // namespace
