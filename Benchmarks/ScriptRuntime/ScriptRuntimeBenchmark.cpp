// Allocation of small script objects against new/delete of the same C++ struct, and the time of a full
// collection with one million live objects on the heap.

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <benchmark/benchmark.h>

namespace {

struct SmallStruct {
    void* reference;
    int32_t a;
    int32_t b;
};

class SmallObject : public System::Object {
    SCRIPT_OBJECT(SmallObject, System::Object)

public:
    void* reference = nullptr;
    int32_t a = 0;
    int32_t b = 0;
};

class Node : public System::Object {
    SCRIPT_OBJECT(Node, System::Object)

public:
    Node* next = nullptr;
    int64_t value = 0;
};

void StartRuntime() {
    ScriptRuntime::Initialize("QORVEX Root Domain");
}

void ScriptObjectAllocation(benchmark::State& state) {
    StartRuntime();
    for (auto _ : state) {
        benchmark::DoNotOptimize(new SmallObject());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ScriptObjectAllocation);

void CppNewDelete(benchmark::State& state) {
    for (auto _ : state) {
        auto* object = new SmallStruct();
        benchmark::DoNotOptimize(object);
        delete object;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(CppNewDelete);

Node* volatile s_LiveList = nullptr;

void FullCollectionOfOneMillionLiveObjects(benchmark::State& state) {
    StartRuntime();
    Node* head = nullptr;
    for (int64_t i = 0; i < 1000000; ++i) {
        auto* node = new Node();
        node->value = i;
        node->next = head;
        head = node;
    }
    s_LiveList = head;
    ScriptRuntime::Collect();
    for (auto _ : state) {
        ScriptRuntime::Collect();
    }
    s_LiveList = nullptr;
}
BENCHMARK(FullCollectionOfOneMillionLiveObjects)->Unit(benchmark::kMillisecond);

} // namespace
