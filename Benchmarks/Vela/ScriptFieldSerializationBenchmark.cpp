// Binary reading of 100,000 script objects of ten mixed fields through their command lists against the
// same fields of a native structure read through the stream reader (target: within 3x), and the same
// for writing. Both read and write the same stream layout. The medians are printed as ratios at the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Utilities/BitField.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ScriptFieldFixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCount = 100000;

class Mixed : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(Mixed, VelaTest::VelaBehaviourScript)

public:
    int32_t count = 0;
    float speed = 0;
    bool active = false;
    ScriptFieldTest::Vec3 position{};
    System::String* name = nullptr;
    System::ArrayOf<int32_t>* values = nullptr;
    double time = 0;
    ScriptFieldTest::Color tint{};
    uint8_t level = 0;
    ScriptFieldTest::LayerMask layers{};
};

struct Native {
    int32_t count = 0;
    float speed = 0;
    bool active = false;
    Vector3f position{0, 0, 0};
    EngineString name;
    dynamic_array<int32_t> values;
    double time = 0;
    ColorRGBAf tint;
    uint8_t level = 0;
    BitField layers;

    static const char* GetTypeString() { return "Native"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer) {
        transfer.Transfer(count, "count");
        transfer.Transfer(speed, "speed");
        transfer.Transfer(active, "active");
        transfer.Align();
        transfer.Transfer(position, "position");
        transfer.Transfer(name, "name");
        transfer.Transfer(values, "values");
        transfer.Transfer(time, "time");
        transfer.Transfer(tint, "tint");
        transfer.Transfer(level, "level");
        transfer.Align();
        transfer.Transfer(layers, "layers");
    }
};

struct World {
    TestSupport::ObjectHandle<VelaManager> manager;
    VelaScriptCache cache;
    std::vector<Mixed*> scripts;
    std::vector<Native> natives;
    dynamic_array<uint8_t> stream{kMemDefault};
};

// The collector scans static storage, not the engine's heap: this array keeps the script objects alive.
System::ArrayOf<Mixed*>* gScripts = nullptr;

World& GetWorld() {
    static World* world = [] {
        static TestSupport::LogCapture quiet;
        ScriptRuntime::Initialize("ScriptFieldSerializationBenchmark");
        VelaTest::RegisterEngineClasses();
        ScriptFieldTest::RegisterScriptFieldClasses();
        ScriptClassBuilder<Mixed>(ScriptImage::Load("VelaTestEngine"), "Bench", "Mixed")
            .Field("count", SCRIPT_FIELD(Mixed, count))
            .Field("speed", SCRIPT_FIELD(Mixed, speed))
            .Field("active", SCRIPT_FIELD(Mixed, active))
            .Field("position", SCRIPT_FIELD(Mixed, position))
            .Field("name", SCRIPT_FIELD(Mixed, name))
            .Field("values", SCRIPT_FIELD(Mixed, values))
            .Field("time", SCRIPT_FIELD(Mixed, time))
            .Field("tint", SCRIPT_FIELD(Mixed, tint))
            .Field("level", SCRIPT_FIELD(Mixed, level))
            .Field("layers", SCRIPT_FIELD(Mixed, layers));
        auto* made = new World();
        made->manager = VelaTest::MakeVelaManager();
        GetCommonScriptingClasses().Build();
        made->cache.scriptClass = Mixed::StaticClass();
        made->natives.resize(kCount);
        gScripts = System::ArrayOf<Mixed*>::New(kCount);
        for (int i = 0; i < kCount; ++i) {
            auto* script = static_cast<Mixed*>(Mixed::StaticClass()->NewObject());
            script->count = i;
            script->speed = 1.5f;
            script->active = (i & 1) != 0;
            script->position = {1, 2, 3};
            script->name = System::String::NewUtf8("mover");
            script->values = System::ArrayOf<int32_t>::New(4);
            script->time = 0.25;
            script->tint = {1, 0.5f, 0.25f, 1};
            script->level = 3;
            script->layers = {0xFF};
            gScripts->Data()[i] = script;
            made->scripts.push_back(script);
            Native& native = made->natives[static_cast<size_t>(i)];
            native.count = i;
            native.speed = 1.5f;
            native.active = (i & 1) != 0;
            native.position = {1, 2, 3};
            native.name = "mover";
            native.values.resize_initialized(4, 0);
            native.time = 0.25;
            native.tint = {1, 0.5f, 0.25f, 1};
            native.level = 3;
            native.layers.m_Bits = 0xFF;
        }
        return made;
    }();
    return *world;
}

template <class Write>
void WriteAll(dynamic_array<uint8_t>& bytes, Write write) {
    bytes.clear();
    MemoryCacheWriter cacher(bytes);
    BinaryStreamWriter writer(0);
    writer.GetCachedWriter().Begin(&cacher);
    write(writer);
    writer.GetCachedWriter().Finish();
}

template <class Read>
void ReadAll(dynamic_array<uint8_t>& bytes, Read read) {
    MemoryCacheReader cacher(bytes);
    BinaryStreamReader reader(0, kMemDefault);
    reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
    read(reader);
    reader.GetCachedReader().Finish();
}

void WriteScripts(benchmark::State& state) {
    World& world = GetWorld();
    dynamic_array<uint8_t> bytes;
    for (auto _ : state) {
        WriteAll(bytes, [&](BinaryStreamWriter& writer) {
            for (Mixed* script : world.scripts) {
                TransferScriptObjectFields(writer, script, Mixed::StaticClass(), &world.cache);
            }
        });
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(WriteScripts)->Unit(benchmark::kMillisecond);

void WriteNatives(benchmark::State& state) {
    World& world = GetWorld();
    dynamic_array<uint8_t> bytes;
    for (auto _ : state) {
        WriteAll(bytes, [&](BinaryStreamWriter& writer) {
            for (Native& native : world.natives) {
                writer.Transfer(native, "Base");
            }
        });
        benchmark::DoNotOptimize(bytes.data());
    }
}
BENCHMARK(WriteNatives)->Unit(benchmark::kMillisecond);

dynamic_array<uint8_t>& Stream(World& world) {
    if (world.stream.empty()) {
        WriteAll(world.stream, [&](BinaryStreamWriter& writer) {
            for (Native& native : world.natives) {
                writer.Transfer(native, "Base");
            }
        });
    }
    return world.stream;
}

void ReadScripts(benchmark::State& state) {
    World& world = GetWorld();
    dynamic_array<uint8_t>& bytes = Stream(world);
    for (auto _ : state) {
        ReadAll(bytes, [&](BinaryStreamReader& reader) {
            for (Mixed* script : world.scripts) {
                TransferScriptObjectFields(reader, script, Mixed::StaticClass(), &world.cache);
            }
        });
    }
}
BENCHMARK(ReadScripts)->Unit(benchmark::kMillisecond);

void ReadNatives(benchmark::State& state) {
    World& world = GetWorld();
    dynamic_array<uint8_t>& bytes = Stream(world);
    for (auto _ : state) {
        ReadAll(bytes, [&](BinaryStreamReader& reader) {
            for (Native& native : world.natives) {
                reader.Transfer(native, "Base");
            }
        });
    }
}
BENCHMARK(ReadNatives)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"ReadScripts", "ReadNatives", 3.0,
                                      "binary read of 100,000 script objects of ten fields over native structures"},
                                     {"WriteScripts", "WriteNatives", 3.0,
                                      "binary write of 100,000 script objects of ten fields over native structures"},
                                 });
}
