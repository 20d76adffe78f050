// Time.deltaTime and Input.GetKey through their script-side wrappers and internal calls against the
// TimeManager and InputManager calls they make, made directly (target: within 2x each). The medians are
// printed as ratios at the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/ScriptingApi/ScriptSide/InputApi.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

namespace {

namespace Api = RododOzavud;

constexpr int32_t kKey = 97;

struct World {
    TestSupport::ObjectHandle<VelaManager> manager;
    TestSupport::ObjectHandle<TimeManager> time;
    TestSupport::ObjectHandle<InputManager> input;
};

World& GetWorld() {
    static World* world = [] {
        // The engine classes of other areas are not there yet: their missing entries are reported.
        static TestSupport::LogCapture quiet;
        const char* arguments[] = {"TimeInputBenchmark"};
        StartScriptingRuntime("Managed", "Managed", 1, arguments);
        TestSupport::EnsureObjectModel();
        auto* made = new World();
        made->manager = TestSupport::MakeManagerInSlot<VelaManager>(kVelaManager);
        made->manager->SetAssemblyNames({EngineString("RododOzavud.dll")});
        made->manager->AfterLoad(kDefaultAwakeFromLoad);
        GetCommonScriptingClasses().Build();
        made->time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
        made->input = TestSupport::MakeManagerInSlot<InputManager>(kInputManager);
        made->input->SetKeyState(kKey, true);
        // The wrappers resolve their calls on first use, not in the timed loop.
        Api::Time::get_deltaTime();
        Api::Input::GetKey(static_cast<Api::KeyCode>(kKey));
        return made;
    }();
    return *world;
}

void DeltaTimeThroughWrapper(benchmark::State& state) {
    GetWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(Api::Time::get_deltaTime());
    }
}
BENCHMARK(DeltaTimeThroughWrapper);

void DeltaTimeOfTheManager(benchmark::State& state) {
    GetWorld();
    for (auto _ : state) {
        benchmark::DoNotOptimize(GetTimeManager().GetDeltaTime());
    }
}
BENCHMARK(DeltaTimeOfTheManager);

void GetKeyThroughWrapper(benchmark::State& state) {
    GetWorld();
    auto key = static_cast<Api::KeyCode>(kKey);
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(Api::Input::GetKey(key));
    }
}
BENCHMARK(GetKeyThroughWrapper);

void KeyTestOfTheManager(benchmark::State& state) {
    GetWorld();
    int32_t key = kKey;
    for (auto _ : state) {
        benchmark::DoNotOptimize(key);
        benchmark::DoNotOptimize(GetInputManager().IsKeyOrButtonDown(key));
    }
}
BENCHMARK(KeyTestOfTheManager);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"DeltaTimeThroughWrapper", "DeltaTimeOfTheManager", 2.0,
                                      "Time.deltaTime through its wrapper over the time manager's delta time"},
                                     {"GetKeyThroughWrapper", "KeyTestOfTheManager", 2.0,
                                      "Input.GetKey through its wrapper over the input manager's held test"},
                                 });
}
