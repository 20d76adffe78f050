// A call of an empty script method through the engine's call object against the runtime's own call of
// the same method: what the call object adds (argument list, exception check) should stay small.

#include "Platform/ScriptRuntime/ScriptClassBuilder.h"
#include "Platform/ScriptRuntime/ScriptImage.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Vela/ScriptingInvocation.h"

#include <benchmark/benchmark.h>

namespace {

class Target : public System::Object {
    SCRIPT_OBJECT(Target, System::Object)

public:
    void Empty() {}
};

struct Fixture {
    ScriptMethod* method;
    Target* target;
};

Fixture& Setup() {
    static Fixture fixture = [] {
        ScriptRuntime::Initialize("QORVEX Root Domain");
        ScriptClassBuilder<Target>(ScriptImage::Load("VelaBenchmark"), "Bench", "Target")
            .Method<&Target::Empty>("Empty");
        return Fixture{Target::StaticClass()->GetMethods()[0],
                       static_cast<Target*>(Target::StaticClass()->NewObject())};
    }();
    return fixture;
}

void InvocationNoArgs(benchmark::State& state) {
    Fixture& fixture = Setup();
    for (auto _ : state) {
        ScriptingInvocationNoArgs invocation(fixture.method);
        invocation.object = fixture.target;
        System::Exception* exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(InvocationNoArgs);

void RuntimeInvoke(benchmark::State& state) {
    Fixture& fixture = Setup();
    for (auto _ : state) {
        System::Exception* exception = nullptr;
        benchmark::DoNotOptimize(fixture.method->Invoke(fixture.target, nullptr, &exception));
    }
}
BENCHMARK(RuntimeInvoke);

} // namespace
