// Reading 100,000 small objects from memory: the binary stream reader against the tolerant reader
// that finds every field through the stored type tree.
#include "Runtime/Serialize/TransferUtility.h"

#include <benchmark/benchmark.h>

namespace {

struct Small {
    int32_t id = 0;
    float position[3] = {};
    bool active = false;
    EngineString name;
    dynamic_array<int32_t> links{kMemDefault};

    static const char* GetTypeString() { return "Small"; }
    template <class K>
    void Transfer(K& t) {
        t.Transfer(id, "m_ID");
        t.Transfer(position[0], "x");
        t.Transfer(position[1], "y");
        t.Transfer(position[2], "z");
        t.Transfer(active, "m_Active");
        t.Align();
        t.Transfer(name, "m_Name");
        t.Transfer(links, "m_Links");
    }
};

constexpr int kObjects = 100000;

struct Data {
    dynamic_array<uint8_t> bytes;
    TypeTree tree;
    Data() {
        std::vector<Small> objects(kObjects);
        for (int i = 0; i < kObjects; ++i) {
            objects[i].id = i;
            objects[i].name = "object";
            objects[i].links.push_back(i);
            objects[i].links.push_back(i + 1);
        }
        WriteToMemory(objects, bytes, 0);
        BuildTypeTree(objects, tree, "vector", 0);
    }
};

const Data& GetData() {
    static Data data;
    return data;
}

void BinaryRead(benchmark::State& state) {
    Data& data = const_cast<Data&>(GetData());
    for (auto _ : state) {
        std::vector<Small> objects;
        ReadFromMemory(objects, data.bytes, 0);
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.bytes.size()));
}
BENCHMARK(BinaryRead)->Unit(benchmark::kMillisecond);

void TypeTreeRead(benchmark::State& state) {
    Data& data = const_cast<Data&>(GetData());
    for (auto _ : state) {
        std::vector<Small> objects;
        ReadTolerantFromMemory(objects, data.tree, data.bytes, 0, "vector");
        benchmark::DoNotOptimize(objects.data());
    }
    state.SetItemsProcessed(state.iterations() * kObjects);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.bytes.size()));
}
BENCHMARK(TypeTreeRead)->Unit(benchmark::kMillisecond);

} // namespace
