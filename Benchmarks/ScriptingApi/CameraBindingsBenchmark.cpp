// Camera.WorldToScreenPoint through its internal call (receiver check, value arguments by reference)
// against the camera's own conversion of the same point (target: within 2x). The camera's matrices are
// cached after the first call, so both sides measure the conversion itself.
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/ScriptingApi/ScriptSide/CameraClasses.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/SizedScreen.h"

#include <benchmark/benchmark.h>

namespace {

namespace Api = RododOzavud;

struct World {
    TestSupport::ObjectHandle<VelaManager> manager;
    ::Camera* camera = nullptr;
    Api::Camera* wrapper = nullptr;
};

World& GetWorld() {
    static World* world = [] {
        static TestSupport::LogCapture quiet;
        const char* arguments[] = {"CameraBindingsBenchmark"};
        StartScriptingRuntime("Managed", "Managed", 1, arguments);
        TestSupport::EnsureObjectModel();
        TestSupport::InstallSizedScreen(800, 600);
        auto* made = new World();
        made->manager = TestSupport::MakeManagerInSlot<VelaManager>(kVelaManager);
        made->manager->SetAssemblyNames({EngineString("RododOzavud.dll")});
        made->manager->AfterLoad(kDefaultAwakeFromLoad);
        GetCommonScriptingClasses().Build();
        Transform& transform = TestSupport::MakeGameObject("Eye");
        transform.SetLocalPosition(Vector3f(1.0f, 2.0f, -10.0f));
        made->camera = static_cast<::Camera*>(AddComponentByClassName(transform.GetGameObject(), "Camera"));
        made->wrapper = static_cast<Api::Camera*>(GetOrCreateManagedWrapper(*made->camera));
        return made;
    }();
    return *world;
}

void WorldToScreenPointThroughBinding(benchmark::State& state) {
    Api::Camera* camera = GetWorld().wrapper;
    auto convert = SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_WorldToScreenPoint);
    Vector3f point(0.5f, 1.0f, 3.0f), screen;
    for (auto _ : state) {
        benchmark::DoNotOptimize(point);
        convert(camera, point, screen);
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(WorldToScreenPointThroughBinding);

void WorldToScreenPointOfTheCamera(benchmark::State& state) {
    ::Camera* camera = GetWorld().camera;
    Vector3f point(0.5f, 1.0f, 3.0f), screen;
    for (auto _ : state) {
        benchmark::DoNotOptimize(point);
        screen = camera->WorldToScreenPoint(point);
        benchmark::DoNotOptimize(screen);
    }
}
BENCHMARK(WorldToScreenPointOfTheCamera);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {{"WorldToScreenPointThroughBinding", "WorldToScreenPointOfTheCamera", 2.0,
                                   "Camera.WorldToScreenPoint through its binding / the camera's own conversion"}});
}
