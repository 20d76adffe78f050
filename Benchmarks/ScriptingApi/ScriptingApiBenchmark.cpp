// The two hot paths of the script-facing API against what the engine does without the boundary:
// GetComponent<T> through its wrapper against the engine's first-component-of-class lookup on the same
// game object (target: within 2x), and the bool conversion of a live wrapper against reading its native
// pointer directly (target: within 3x); Transform's position through its wrappers against the engine's
// transform calls (within 2x); and 1M script-side Vector3 and Quaternion operations against the engine's
// Vector3f and Quaternionf (within 1.2x); a listener event of four runtime listeners against calling the
// four callbacks directly (within 3x); and starting 10,000 coroutines that finish in their first step
// against stepping the same enumerators with MoveNext (within 5x). The medians are printed as ratios at
// the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptGCHandle.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/System/Collections/IEnumerator.h"
#include "Runtime/ScriptingApi/ScriptSide/EngineObjects.h"
#include "Runtime/ScriptingApi/ScriptSide/ListenerEvents.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformInternal.h"
#include "Runtime/Vela/CommonScriptingClasses.h"
#include "Runtime/Vela/ScriptingBridge.h"
#include "Runtime/Vela/ScriptingManager.h"
#include "Runtime/Vela/ScriptingWrappers.h"
#include "Runtime/Vela/VelaBehaviour.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace Api = RododOzavud;

class LookedUp : public Api::VelaBehaviour {
    SCRIPT_OBJECT(LookedUp, Api::VelaBehaviour)
};

struct World {
    TestSupport::ObjectHandle<VelaManager> manager;
    GameObject* gameObject = nullptr;
    Api::GameObject* wrapper = nullptr;
    Api::VelaBehaviour* script = nullptr;
};

World& GetWorld() {
    static World* world = [] {
        // The engine classes of other areas are not there yet: their missing entries are reported.
        static TestSupport::LogCapture quiet;
        const char* arguments[] = {"ScriptingApiBenchmark"};
        StartScriptingRuntime("Managed", "Managed", 1, arguments);
        ScriptClassBuilder<LookedUp>(ScriptImage::Load("ScriptingApiBenchmarkGame"), "Game", "LookedUp");
        TestSupport::EnsureObjectModel();
        auto* made = new World();
        made->manager = TestSupport::MakeManagerInSlot<VelaManager>(kVelaManager);
        made->manager->SetAssemblyNames(
            {EngineString("RododOzavud.dll"), EngineString("ScriptingApiBenchmarkGame.dll")});
        made->manager->AfterLoad(kDefaultAwakeFromLoad);
        GetCommonScriptingClasses().Build();
        made->gameObject = &TestSupport::MakeGameObject("Looked").GetGameObject();
        // The searched class sits behind the transform and two other components.
        for (int i = 0; i < 3; ++i) {
            auto* behaviour = static_cast<VelaBehaviour*>(
                ProduceObject(VelaBehaviour::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
            made->gameObject->AddComponentInternal(behaviour);
            behaviour->SetScriptClass(LookedUp::StaticClass());
            behaviour->AfterLoad(kDefaultAwakeFromLoad);
            made->script = static_cast<Api::VelaBehaviour*>(behaviour->GetInstance());
        }
        made->wrapper = static_cast<Api::GameObject*>(GetOrCreateManagedWrapper(*made->gameObject));
        return made;
    }();
    return *world;
}

void GetComponentThroughWrapper(benchmark::State& state) {
    World& world = GetWorld();
    Api::GameObject* wrapper = world.wrapper;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper);
        benchmark::DoNotOptimize(wrapper->GetComponent<Api::VelaBehaviour>());
    }
}
BENCHMARK(GetComponentThroughWrapper);

void FirstComponentOfClass(benchmark::State& state) {
    World& world = GetWorld();
    GameObject* gameObject = world.gameObject;
    for (auto _ : state) {
        benchmark::DoNotOptimize(gameObject);
        benchmark::DoNotOptimize(gameObject->QueryComponentDerivedFrom(kVelaBehaviourClassID));
    }
}
BENCHMARK(FirstComponentOfClass);

void BoolConversion(benchmark::State& state) {
    Api::Object* wrapper = GetWorld().wrapper;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper);
        benchmark::DoNotOptimize(Api::Object::op_Implicit(wrapper));
    }
}
BENCHMARK(BoolConversion);

void NativePointerRead(benchmark::State& state) {
    Api::Object* wrapper = GetWorld().wrapper;
    for (auto _ : state) {
        benchmark::DoNotOptimize(wrapper);
        benchmark::DoNotOptimize(wrapper->m_CachedPtr);
    }
}
BENCHMARK(NativePointerRead);

Api::Transform* TransformWrapper() {
    return static_cast<Api::Transform*>(GetOrCreateManagedWrapper(*GetWorld().gameObject->GetTransformComponent()));
}

void PositionThroughWrapper(benchmark::State& state) {
    Api::Transform* transform = TransformWrapper();
    Api::Vector3 position{1.0f, 2.0f, 3.0f};
    for (auto _ : state) {
        benchmark::DoNotOptimize(transform);
        transform->set_position(position);
        position = transform->get_position();
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(PositionThroughWrapper);

void PositionOfTheEngine(benchmark::State& state) {
    Transform* transform = GetWorld().gameObject->GetTransformComponent();
    Vector3f position(1.0f, 2.0f, 3.0f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(transform);
        transform->SetWorldPosition(position);
        position = transform->ComputeWorldPosition();
        benchmark::DoNotOptimize(position);
    }
}
BENCHMARK(PositionOfTheEngine);

constexpr int kArithmeticOperations = 1000000;

void ScriptArithmetic(benchmark::State& state) {
    const Api::Quaternion q{0.0f, 0.38268343f, 0.0f, 0.9238795f};
    for (auto _ : state) {
        Api::Vector3 v{1.0f, 2.0f, 3.0f};
        Api::Quaternion r = Api::Quaternion::get_identity();
        for (int i = 0; i < kArithmeticOperations / 4; ++i) {
            v = Api::Vector3::op_Addition(Api::Quaternion::op_Multiply(q, v), Api::Vector3::op_Multiply(v, 0.5f));
            r = Api::Quaternion::op_Multiply(r, q);
            benchmark::DoNotOptimize(v);
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(ScriptArithmetic);

void EngineArithmetic(benchmark::State& state) {
    const Quaternionf q(0.0f, 0.38268343f, 0.0f, 0.9238795f);
    for (auto _ : state) {
        Vector3f v(1.0f, 2.0f, 3.0f);
        Quaternionf r = Quaternionf::Identity();
        for (int i = 0; i < kArithmeticOperations / 4; ++i) {
            v = TransformMath::Rotate(q, v) + v * 0.5f;
            r = r * q;
            benchmark::DoNotOptimize(v);
        }
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(EngineArithmetic);

using IntAction = Api::Events::ListenerAction<int32_t>;

int64_t gHeard = 0;

// Four callbacks, as game code adds them.
std::vector<IntAction*>& Callbacks() {
    static std::vector<IntAction*>* callbacks = [] {
        auto* made = new std::vector<IntAction*>{
            IntAction::New([](int32_t value) { gHeard += value; }),
            IntAction::New([](int32_t value) { gHeard ^= value; }),
            IntAction::New([](int32_t value) { gHeard -= value / 2; }),
            IntAction::New([](int32_t value) { gHeard += value & 3; }),
        };
        static std::vector<uint32_t> handles;
        for (IntAction* callback : *made) {
            handles.push_back(ScriptGCHandleNew(callback));
        }
        return made;
    }();
    return *callbacks;
}

void ListenerEventInvoke(benchmark::State& state) {
    GetWorld();
    static auto* event = Api::Events::ListenerEvent<int32_t>::New();
    static const uint32_t handle = ScriptGCHandleNew(event);
    (void)handle;
    if (event->callList->runtimeCalls->get_Count() == 0) {
        for (IntAction* callback : Callbacks()) {
            event->AddListener(callback);
        }
    }
    int32_t value = 0;
    for (auto _ : state) {
        event->Invoke(++value);
    }
    benchmark::DoNotOptimize(gHeard);
}
BENCHMARK(ListenerEventInvoke);

void CallbacksDirectly(benchmark::State& state) {
    GetWorld();
    std::vector<IntAction*>& callbacks = Callbacks();
    int32_t value = 0;
    for (auto _ : state) {
        ++value;
        for (IntAction* callback : callbacks) {
            benchmark::DoNotOptimize(callback);
            callback->Invoke(value);
        }
    }
    benchmark::DoNotOptimize(gHeard);
}
BENCHMARK(CallbacksDirectly);

constexpr int kCoroutines = 10000;

System::Collections::Iterator OneStep(int32_t value) {
    gHeard += value;
    co_return;
}

void StartOneStepCoroutines(benchmark::State& state) {
    Api::VelaBehaviour* script = GetWorld().script;
    for (auto _ : state) {
        for (int32_t i = 0; i < kCoroutines; ++i) {
            benchmark::DoNotOptimize(script->StartCoroutine(OneStep(i)));
        }
    }
    benchmark::DoNotOptimize(gHeard);
}
BENCHMARK(StartOneStepCoroutines);

void StepEnumeratorsDirectly(benchmark::State& state) {
    GetWorld();
    for (auto _ : state) {
        for (int32_t i = 0; i < kCoroutines; ++i) {
            System::Collections::IEnumerator* enumerator = OneStep(i);
            benchmark::DoNotOptimize(enumerator->MoveNext());
        }
    }
    benchmark::DoNotOptimize(gHeard);
}
BENCHMARK(StepEnumeratorsDirectly);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {
            {"GetComponentThroughWrapper", "FirstComponentOfClass", 2.0,
             "GetComponent<T> through the wrapper over the engine's first-component-of-class lookup"},
            {"BoolConversion", "NativePointerRead", 3.0,
             "the bool conversion of a live wrapper over reading its native pointer"},
            {"PositionThroughWrapper", "PositionOfTheEngine", 2.0,
             "Transform's position set and read through the wrappers over the engine's calls"},
            {"ScriptArithmetic", "EngineArithmetic", 1.2,
             "1M script-side Vector3 and Quaternion operations over the engine's Vector3f and Quaternionf"},
            {"ListenerEventInvoke", "CallbacksDirectly", 3.0,
             "a ListenerEvent<int> of four runtime listeners over calling the four callbacks directly"},
            {"StartOneStepCoroutines", "StepEnumeratorsDirectly", 5.0,
             "starting 10,000 coroutines that finish in their first step over stepping them with MoveNext"},
        });
}
