// A collecting remap pass over 100,000 script objects of two reference fields against the same pass
// over 100,000 engine objects of two PPtr fields (target: within 2x), and the tolerant read of
// 100,000 script objects of mixed fields (a nested class and an array of it among them), each from its
// own stored range through the class's current type tree, against the binary read of the same ranges
// (target: within 3x). The medians are printed as ratios at the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Objects/PPtrTransfer.h"
#include "Runtime/Serialize/ReferenceRemapper.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ScriptFieldFixture.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr int kCount = 100000;

using ScriptFieldTest::Target;

class Linked : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Linked, VelaTest::VelaBehaviourScript)

public:
    Target* first = nullptr;
    Target* second = nullptr;
};

// An engine object of two PPtr fields, visited through its own remap routine.
class NativeLinked : public Object {
public:
    NativeLinked() : Object(kMemBaseObject, kCreateObjectDefault) {}
    void VirtualRedirectTransfer(ReferenceRemapper& transfer) override {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }

    PPtr<Object> first;
    PPtr<Object> second;
};

class Part : public System::Object {
    SCRIPT_OBJECT(Part, System::Object)

public:
    int32_t value = 0;
    float weight = 0;
};

class Stored : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Stored, VelaTest::VelaBehaviourScript)

public:
    int32_t count = 0;
    float speed = 0;
    ScriptFieldTest::Vec3 position{};
    System::String* name = nullptr;
    System::ArrayOf<int32_t>* values = nullptr;
    Part* part = nullptr;
    System::Array* parts = nullptr;
    ScriptFieldTest::Color tint{};
    ScriptFieldTest::LayerMask layers{};
    Target* target = nullptr;
};

// Keeps every visited identifier, as a collecting pass does.
class CollectingFunctor : public GenerateIDFunctor {
public:
    int32_t GenerateInstanceID(int32_t oldInstanceID, uint32_t) override {
        collected.push_back(oldInstanceID);
        return oldInstanceID;
    }
    std::vector<int32_t> collected;
};

struct World {
    TestSupport::ObjectHandle<VelaManager> manager;
    TestSupport::ObjectHandle<TimeManager> time;
    TestSupport::ObjectHandle<DelayedCallManager> delayed;
    VelaScriptCache linkedCache;
    VelaScriptCache storedCache;
    std::vector<Linked*> linked;
    std::vector<NativeLinked*> natives;
    std::vector<Stored*> stored;
    // Each stored object's range in the one byte array, and the class's current tree.
    dynamic_array<uint8_t> bytes{kMemDefault};
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    TypeTree tree;
};

// The collector scans static storage, not the engine's heap: these arrays keep the script objects alive.
System::ArrayOf<Linked*>* gLinked = nullptr;
System::ArrayOf<Stored*>* gStored = nullptr;

void RegisterClasses() {
    ScriptImage* game = ScriptImage::Load("VelaTestEngine");
    ScriptClassBuilder<Linked>(game, "Bench", "Linked")
        .Field("first", SCRIPT_FIELD(Linked, first))
        .Field("second", SCRIPT_FIELD(Linked, second));
    ScriptClassBuilder<Part>(game, "Bench", "Part")
        .Flags(ScriptClassFlags::kSerializable)
        .Field("value", SCRIPT_FIELD(Part, value))
        .Field("weight", SCRIPT_FIELD(Part, weight));
    ScriptClassBuilder<Stored>(game, "Bench", "Stored")
        .Field("count", SCRIPT_FIELD(Stored, count))
        .Field("speed", SCRIPT_FIELD(Stored, speed))
        .Field("position", SCRIPT_FIELD(Stored, position))
        .Field("name", SCRIPT_FIELD(Stored, name))
        .Field("values", SCRIPT_FIELD(Stored, values))
        .Field("part", SCRIPT_FIELD(Stored, part))
        .Field("parts", SCRIPT_ARRAY_FIELD(Stored, parts, Part*))
        .Field("tint", SCRIPT_FIELD(Stored, tint))
        .Field("layers", SCRIPT_FIELD(Stored, layers))
        .Field("target", SCRIPT_FIELD(Stored, target));
}

Part* NewPart(int32_t value) {
    auto* part = static_cast<Part*>(Part::StaticClass()->NewObject());
    part->value = value;
    part->weight = 0.5f;
    return part;
}

Stored* NewStored(int i) {
    auto* script = static_cast<Stored*>(Stored::StaticClass()->NewObject());
    script->count = i;
    script->speed = 1.5f;
    script->position = {1, 2, 3};
    script->name = System::String::NewUtf8("mover");
    script->values = System::ArrayOf<int32_t>::New(4);
    script->part = NewPart(i);
    script->parts = System::Array::New(Part::StaticClass(), 3);
    for (size_t k = 0; k < 3; ++k) {
        ScriptFieldTest::At<Part*>(script->parts, k) = NewPart(static_cast<int32_t>(k));
    }
    script->tint = {1, 0.5f, 0.25f, 1};
    script->layers = {0xFF};
    return script;
}

World& GetWorld() {
    static World* world = [] {
        static TestSupport::LogCapture quiet;
        ScriptRuntime::Initialize("ScriptFieldRemapBenchmark");
        VelaTest::RegisterEngineClasses();
        ScriptFieldTest::RegisterScriptFieldClasses();
        RegisterClasses();
        TestSupport::EnsureObjectModel();
        auto* made = new World();
        made->manager = VelaTest::MakeVelaManager();
        made->time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        made->delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        GetCommonScriptingClasses().Build();
        made->linkedCache.scriptClass = Linked::StaticClass();
        made->storedCache.scriptClass = Stored::StaticClass();

        // Two live script components are the referred objects.
        Transform& root = TestSupport::MakeGameObject("Root");
        VelaBehaviour& a = VelaTest::AddScriptComponent(root, ScriptFieldTest::Empty::StaticClass());
        VelaBehaviour& b = VelaTest::AddScriptComponent(root, ScriptFieldTest::Empty::StaticClass());
        auto* targetA = static_cast<Target*>(a.GetInstance());
        auto* targetB = static_cast<Target*>(b.GetInstance());
        // Each population is made in one run, so that neither is spread over the other's memory.
        gLinked = System::ArrayOf<Linked*>::New(kCount);
        for (int i = 0; i < kCount; ++i) {
            auto* script = static_cast<Linked*>(Linked::StaticClass()->NewObject());
            script->first = targetA;
            script->second = targetB;
            gLinked->Data()[i] = script;
            made->linked.push_back(script);
        }
        for (int i = 0; i < kCount; ++i) {
            void* memory = EngineAllocate(sizeof(NativeLinked), kMemBaseObject, 16, "", __LINE__);
            auto* native = static_cast<NativeLinked*>(RegisterRuntimeObject(new (memory) NativeLinked()));
            native->first = PPtr<Object>(a.GetInstanceID());
            native->second = PPtr<Object>(b.GetInstanceID());
            made->natives.push_back(native);
        }
        gStored = System::ArrayOf<Stored*>::New(kCount);
        for (int i = 0; i < kCount; ++i) {
            Stored* stored = NewStored(i);
            gStored->Data()[i] = stored;
            made->stored.push_back(stored);
        }

        // Every stored object in its own range, four-byte aligned as objects in a file are.
        dynamic_array<uint8_t> one;
        for (Stored* stored : made->stored) {
            ScriptFieldTest::ScriptInstance holder{stored, Stored::StaticClass(), &made->storedCache};
            WriteToMemory(holder, one, 0);
            uint64_t start = made->bytes.size();
            if (made->bytes.capacity() < start + one.size() + 3) {
                made->bytes.reserve(2 * (start + one.size() + 3));
            }
            made->bytes.resize_initialized(start + ((one.size() + 3) & ~size_t{3}), 0);
            std::memcpy(made->bytes.data() + start, one.data(), one.size());
            made->ranges.emplace_back(start, one.size());
        }
        ScriptFieldTest::ScriptInstance holder{made->stored[0], Stored::StaticClass(), &made->storedCache};
        BuildTypeTree(holder, made->tree, "Script", 0);
        return made;
    }();
    return *world;
}

// One collecting pass per iteration: every object of the population visited by one remapper.
template <class Population, class Visit>
void CollectingPasses(benchmark::State& state, const Population& population, Visit visit) {
    CollectingFunctor functor;
    functor.collected.reserve(2 * kCount);
    for (auto _ : state) {
        functor.collected.clear();
        ReferenceRemapper remapper(0, false);
        remapper.SetGenerateIDFunctor(&functor);
        for (auto* object : population) {
            visit(remapper, object);
        }
        benchmark::DoNotOptimize(functor.collected.data());
    }
}

void RemapScripts(benchmark::State& state) {
    World& world = GetWorld();
    CollectingPasses(state, world.linked, [&](ReferenceRemapper& remapper, Linked* script) {
        TransferScriptObjectFields(remapper, script, Linked::StaticClass(), &world.linkedCache);
    });
}
BENCHMARK(RemapScripts)->Unit(benchmark::kMillisecond);

void RemapNatives(benchmark::State& state) {
    World& world = GetWorld();
    CollectingPasses(state, world.natives, [](ReferenceRemapper& remapper, NativeLinked* native) {
        native->VirtualRedirectTransfer(remapper);
    });
}
BENCHMARK(RemapNatives)->Unit(benchmark::kMillisecond);

// Every stored object read back from its own range per iteration.
template <class Read>
void ReadPasses(benchmark::State& state, World& world, Read read) {
    MemoryCacheReader cacher(world.bytes);
    for (auto _ : state) {
        for (size_t i = 0; i < world.stored.size(); ++i) {
            read(cacher, world.ranges[i].first, world.ranges[i].second, world.stored[i]);
        }
    }
}

void ReadTolerant(benchmark::State& state) {
    World& world = GetWorld();
    ReadPasses(state, world, [&](MemoryCacheReader& cacher, uint64_t start, uint64_t size, Stored* stored) {
        ScriptFieldTest::ScriptInstance holder{stored, Stored::StaticClass(), &world.storedCache};
        TolerantReader reader;
        reader.Begin(world.tree.Root(), start, size, 0, kMemDefault).Begin(&cacher, start, size);
        reader.TransferRoot(holder, "Script");
        reader.GetCachedReader().Finish();
    });
}
BENCHMARK(ReadTolerant)->Unit(benchmark::kMillisecond);

void ReadBinary(benchmark::State& state) {
    World& world = GetWorld();
    ReadPasses(state, world, [&](MemoryCacheReader& cacher, uint64_t start, uint64_t size, Stored* stored) {
        BinaryStreamReader reader(0, kMemDefault);
        reader.GetCachedReader().Begin(&cacher, start, size);
        TransferScriptObjectFields(reader, stored, Stored::StaticClass(), &world.storedCache);
        reader.GetCachedReader().Finish();
    });
}
BENCHMARK(ReadBinary)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"RemapScripts", "RemapNatives", 2.0,
                                      "collecting remap of 100,000 script objects of two references over engine "
                                      "objects of two PPtr fields"},
                                     {"ReadTolerant", "ReadBinary", 3.0,
                                      "tolerant read of 100,000 script objects in the current layout over the "
                                      "binary read of the same data"},
                                 });
}
