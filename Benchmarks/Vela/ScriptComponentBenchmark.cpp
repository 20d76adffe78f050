// One frame's Update of 10,000 script components against 10,000 native Behaviour::Update overrides in
// the same update manager (target: within 3x), and 10,000 coroutines resumed from `yield null` by the
// delayed-call pass against direct MoveNext calls of the same enumerators (target: within 4x). The
// medians are printed as ratios at the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Managers/DelayedCallManager.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Vela/Coroutine.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/VelaFixture.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kCount = 10000;

int64_t gTicks = 0;

class UpdateScript : public VelaTest::VelaBehaviourScript {
    SCRIPT_OBJECT(UpdateScript, VelaTest::VelaBehaviourScript)

public:
    void Update() { ++gTicks; }
    System::Collections::IEnumerator* Forever() { return Endless(); }
    static System::Collections::Iterator Endless() {
        while (true) {
            ++gTicks;
            co_yield nullptr;
        }
    }
};

class NativeUpdate : public Behaviour {
public:
    NativeUpdate() : Behaviour(kMemBaseObject, kCreateObjectDefault) { m_Node.behaviour = this; }
    int32_t GetClassID() const override { return kBehaviourClassID; }
    void AddToManager() override { GetBehaviourManager().AddBehaviour(m_Node, 0); }
    void RemoveFromManager() override { m_Node.Unlink(); }
    void Update() override { ++gTicks; }

private:
    BehaviourListNode m_Node;
};

// The coroutine step's script-side classes as the engine names them.
class CoroutineStandIn : public System::Object {
    SCRIPT_OBJECT(CoroutineStandIn, System::Object)

public:
    Coroutine* m_Ptr = nullptr;
};
class SetupStandIn : public System::Object {
    SCRIPT_OBJECT(SetupStandIn, System::Object)

public:
    static void InvokeMoveNext(System::Collections::IEnumerator* enumerator, void* result) {
        *static_cast<uint8_t*>(result) = enumerator->MoveNext() ? 1 : 0;
    }
};

struct World {
    TestSupport::ObjectHandle<VelaManager> manager;
    TestSupport::ObjectHandle<TimeManager> time;
    TestSupport::ObjectHandle<DelayedCallManager> delayed;
    std::vector<Behaviour*> scripts;
    std::vector<Behaviour*> natives;
    VelaBehaviour* runner = nullptr;
};

World& GetWorld() {
    static World* world = [] {
        // The stand-in engine image lacks most of the common classes; their lookups stay quiet.
        static TestSupport::LogCapture quiet;
        ScriptRuntime::Initialize("ScriptComponentBenchmark");
        VelaTest::RegisterEngineClasses();
        ScriptImage* engine = VelaTest::EngineImage();
        ScriptClassBuilder<CoroutineStandIn>(engine, "RododOzavud", "Coroutine");
        ScriptClassBuilder<SetupStandIn>(engine, "RododOzavud", "SetupCoroutine")
            .Method<&SetupStandIn::InvokeMoveNext>("InvokeMoveNext");
        ScriptClassBuilder<UpdateScript>(ScriptImage::Load("VelaTestEngine"), "Game", "UpdateScript")
            .Method<&UpdateScript::Update>("Update")
            .Method<&UpdateScript::Forever>("Forever");
        TestSupport::EnsureObjectModel();
        auto* made = new World();
        made->manager = VelaTest::MakeVelaManager();
        made->time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        made->delayed = TestSupport::MakeManagerInSlot<DelayedCallManager>(kDelayedCallManager);
        for (int i = 0; i < kCount; ++i) {
            Transform& transform = TestSupport::MakeGameObject("g");
            GameObject& gameObject = transform.GetGameObject();
            made->scripts.push_back(&VelaTest::AddScriptComponent(transform, UpdateScript::StaticClass()));
            void* memory = EngineAllocate(sizeof(NativeUpdate), kMemBaseObject, 16, "", __LINE__);
            auto* native = static_cast<NativeUpdate*>(RegisterRuntimeObject(new (memory) NativeUpdate()));
            gameObject.AddComponentInternal(native);
            native->AfterLoad(kDefaultAwakeFromLoad);
            made->natives.push_back(native);
        }
        made->runner = static_cast<VelaBehaviour*>(made->scripts[0]);
        return made;
    }();
    return *world;
}

// Only one population is in the manager while a benchmark runs.
void EnableOnly(std::vector<Behaviour*>& on, std::vector<Behaviour*>& off) {
    for (Behaviour* behaviour : off) {
        behaviour->SetEnabled(false);
    }
    for (Behaviour* behaviour : on) {
        behaviour->SetEnabled(true);
    }
    GetBehaviourManager().Update(); // settles the pending lists
}

void FrameUpdate(benchmark::State& state, bool scripts) {
    World& world = GetWorld();
    EnableOnly(scripts ? world.scripts : world.natives, scripts ? world.natives : world.scripts);
    for (auto _ : state) {
        GetBehaviourManager().Update();
    }
    benchmark::DoNotOptimize(gTicks);
}
BENCHMARK_CAPTURE(FrameUpdate, Scripts, true)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FrameUpdate, Natives, false)->Unit(benchmark::kMicrosecond);

// The runner holds 10,000 endless coroutines that yield null every frame.
void StartCoroutines(World& world) {
    EnableOnly(world.natives, world.scripts);
    world.runner->SetEnabled(true);
    if (world.runner->CoroutineListHead() == nullptr) {
        for (int i = 0; i < kCount; ++i) {
            StartCoroutineByName(*world.runner, "Forever", nullptr);
        }
    }
}

void CoroutineResume(benchmark::State& state) {
    World& world = GetWorld();
    StartCoroutines(world);
    for (auto _ : state) {
        world.time->Update();
        world.delayed->Update(DelayedCallManager::kRunUpdatePass);
    }
    benchmark::DoNotOptimize(gTicks);
}
BENCHMARK(CoroutineResume)->Unit(benchmark::kMicrosecond);

void DirectMoveNext(benchmark::State& state) {
    World& world = GetWorld();
    StartCoroutines(world);
    std::vector<System::Collections::IEnumerator*> enumerators;
    for (Coroutine* c = world.runner->CoroutineListHead(); c != nullptr; c = c->next) {
        enumerators.push_back(dynamic_cast<System::Collections::IEnumerator*>(c->enumerator));
    }
    for (auto _ : state) {
        for (System::Collections::IEnumerator* enumerator : enumerators) {
            benchmark::DoNotOptimize(enumerator->MoveNext());
        }
    }
}
BENCHMARK(DirectMoveNext)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"FrameUpdate/Scripts", "FrameUpdate/Natives", 3.0,
                                      "one frame's Update of 10,000 script components over native overrides"},
                                     {"CoroutineResume", "DirectMoveNext", 4.0,
                                      "10,000 coroutines resumed from yield null over direct MoveNext calls"},
                                 });
}
