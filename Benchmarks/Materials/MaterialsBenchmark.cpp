// A material's float setter on an unshared, built material (MaterialSetFloat) against the setter of its
// built sheet alone (SheetSetFloat), and the batched drawing of 100 renderers of 100 vertices on the null
// device (BatchRenderMeshesDynamic, one draw) against drawing them singly (BatchRenderMeshesSingly, 100
// draws). The ratios printed at the end are what the material's bookkeeping and the batching cost.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GfxDevice/BatchRendering.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Shaders/ShaderTags.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/BatchTestMesh.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

GfxDeviceNull& Device() {
    static GfxDeviceNull* device = [] {
        auto* made = new GfxDeviceNull();
        SetGfxDevice(made);
        return made;
    }();
    return *device;
}

Direv::Material& BuiltMaterial() {
    static Direv::Material* material = [] {
        RunStaticInitializers();
        TestSupport::EnsureObjectModel();
        SetDesiredColorSpaceFunction([] { return int32_t(0); });
        Device();
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScript("shader \"Bench\" { properties { _Color (\"Color\", color) = (1, 1, 1, 1)\n"
                          " _MainTex (\"Base\", 2d) = \"white\" {}\n _Gloss (\"Gloss\", float) = 0.5\n"
                          " _Cutoff (\"Cutoff\", float) = 0.5 }\n"
                          " subshader { pass { program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }"
                          " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } } } }");
        return Direv::Material::CreateForShader(shader, 0);
    }();
    return *material;
}

void MaterialSetFloat(benchmark::State& state) {
    Direv::Material& material = BuiltMaterial();
    const FastPropertyName name("_Gloss");
    float value = 0.0f;
    for (auto _ : state) {
        material.SetFloat(name, value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(material.GetFloat(name));
}
BENCHMARK(MaterialSetFloat);

void SheetSetFloat(benchmark::State& state) {
    Direv::Material& material = BuiltMaterial();
    ShaderPropertySheet& sheet = material.PeekSharedData()->properties;
    const FastPropertyName name("_Gloss");
    float value = 0.0f;
    for (auto _ : state) {
        sheet.SetFloat(name, 0, value);
        value += 1.0f;
    }
    benchmark::DoNotOptimize(sheet.GetFloatAt(0));
}
BENCHMARK(SheetSetFloat);

constexpr int kRenderers = 100;
constexpr uint32_t kPositionNormal = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);

struct BatchScene {
    std::vector<std::unique_ptr<TestSupport::BatchTestMesh>> meshes;
    std::vector<BatchMeshRenderer> renderers;
    ChannelAssigns channels;
};

BatchScene& Scene() {
    static BatchScene* scene = [] {
        auto* made = new BatchScene();
        GfxDeviceNull& device = Device();
        for (int i = 0; i < kRenderers; ++i) {
            made->meshes.push_back(std::make_unique<TestSupport::BatchTestMesh>(
                device, 100, kPositionNormal, kPrimitiveTriangles, std::vector<uint32_t>{150}));
            BatchMeshRenderer renderer;
            renderer.mesh = made->meshes.back().get();
            renderer.worldMatrix.m_Data[12] = float(i);
            made->renderers.push_back(renderer);
        }
        made->channels.Bind(kShaderChannelVertex, 0);
        made->channels.Bind(kShaderChannelNormal, 1);
        return made;
    }();
    return *scene;
}

void RunBatch(benchmark::State& state, bool dynamic, size_t expectedDraws) {
    BatchScene& scene = Scene();
    GfxDeviceNull& device = Device();
    for (auto _ : state) {
        device.draws.clear();
        BatchRenderMeshes(scene.renderers.data(), kRenderers, scene.channels, dynamic, false);
        if (device.draws.size() != expectedDraws) {
            state.SkipWithError("unexpected number of draws");
            break;
        }
        device.GetDynamicVBO().OnNewFrame(static_cast<uint16_t>(DynamicVBO::AdvanceFrame()));
    }
}

void BatchRenderMeshesDynamic(benchmark::State& state) {
    RunBatch(state, true, 1);
}
BENCHMARK(BatchRenderMeshesDynamic)->Unit(benchmark::kMicrosecond);

void BatchRenderMeshesSingly(benchmark::State& state) {
    RunBatch(state, false, kRenderers);
}
BENCHMARK(BatchRenderMeshesSingly)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {
            {"MaterialSetFloat", "SheetSetFloat", 2.0, "a material's float setter against its built sheet's"},
            {"BatchRenderMeshesDynamic", "BatchRenderMeshesSingly", 1.5,
             "100 renderers in one dynamic batch against 100 single draws"},
        });
}
