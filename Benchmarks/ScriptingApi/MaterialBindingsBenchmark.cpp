// Material.SetFloat through its binding on an unshared, built material (SetFloatThroughBinding) against
// Material::SetFloat called directly (SetFloatOfTheEngine); target: within 2x. The binding adds the
// receiver check and the identifier conversion to the engine's setter.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/ScriptingApi/ScriptSide/GraphicsObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/InternalCallTable.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

namespace {

struct World {
    TestSupport::ObjectHandle<VelaManager> manager;
    Direv::Material* material = nullptr;
    RododOzavud::Material* wrapper = nullptr;
};

World& GetWorld() {
    static World* world = [] {
        static TestSupport::LogCapture quiet;
        const char* arguments[] = {"MaterialBindingsBenchmark"};
        StartScriptingRuntime("Managed", "Managed", 1, arguments);
        RunStaticInitializers();
        TestSupport::EnsureObjectModel();
        SetDesiredColorSpaceFunction([] { return int32_t(0); });
        auto* made = new World();
        made->manager = TestSupport::MakeManagerInSlot<VelaManager>(kVelaManager);
        made->manager->SetAssemblyNames({EngineString("RododOzavud.dll")});
        made->manager->AfterLoad(kDefaultAwakeFromLoad);
        GetCommonScriptingClasses().Build();
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScript("shader \"Bench\" { properties { _Color (\"Color\", color) = (1, 1, 1, 1)\n"
                          " _Gloss (\"Gloss\", float) = 0.5 }\n"
                          " subshader { pass { program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }"
                          " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } } } }");
        made->material = Direv::Material::CreateForShader(shader, 0);
        made->wrapper = static_cast<RododOzavud::Material*>(GetOrCreateManagedWrapper(*made->material));
        return made;
    }();
    return *world;
}

void SetFloatThroughBinding(benchmark::State& state) {
    World& world = GetWorld();
    RododOzavud::Material* wrapper = world.wrapper;
    const int32_t name = FastPropertyName("_Gloss").index;
    auto* setFloat = SCRIPT_INTERNAL_CALL(Material, SetFloat);
    float value = 0.0f;
    for (auto _ : state) {
        setFloat(wrapper, name, value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(world.material->GetFloat(FastPropertyName(name)));
}
BENCHMARK(SetFloatThroughBinding);

void SetFloatOfTheEngine(benchmark::State& state) {
    World& world = GetWorld();
    Direv::Material& material = *world.material;
    const FastPropertyName name("_Gloss");
    float value = 0.0f;
    for (auto _ : state) {
        material.SetFloat(name, value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(material.GetFloat(name));
}
BENCHMARK(SetFloatOfTheEngine);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"SetFloatThroughBinding", "SetFloatOfTheEngine", 2.0,
                                      "Material.SetFloat through its binding over Material::SetFloat directly"},
                                 });
}
