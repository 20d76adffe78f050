// Appending the render nodes of 10,000 registered mesh renderers whose transforms did not change
// (AppendRenderNodesUnchanged) against the same renderers after each transform was moved
// (AppendRenderNodesTransformsChanged: every node then recomputes its matrix and bounds). Both release
// the queue each round. The argument is the depth of each renderer below its own root: 0 for renderers
// at the scene's root, 3 for renderers three levels down a prefab-like chain whose root is the one moved.
// The ratios printed at the end are what the lazy refresh saves a node.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Renderers/MeshRenderer.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

constexpr int kRenderers = 10000;

struct Scene {
    std::vector<MeshRenderer*> renderers;
    std::vector<Transform*> roots; // the transform moved for each renderer
    RenderNodeQueue queue;
};

Direv::Material* gMaterial = nullptr;
Mesh* gMesh = nullptr;

void SetUpEngine() {
    static bool done = [] {
        RunStaticInitializers();
        TestSupport::EnsureObjectModel();
        SetDesiredColorSpaceFunction([] { return int32_t(0); });
        SetGfxDevice(new GfxDeviceNull());
        auto* shader = static_cast<Shader*>(ProduceObject(Shader::kClassID, 0, kMemShader, kCreateObjectDefault));
        shader->SetScript("shader \"Bench\" { properties { _Color (\"Color\", color) = (1, 1, 1, 1) }\n"
                          " subshader { pass { program \"vp\" { subprogram \"gles3 \" { \"vertex\" } }"
                          " program \"fp\" { subprogram \"gles3 \" { \"fragment\" } } } } }");
        gMaterial = Direv::Material::CreateForShader(shader, 0);
        gMesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
        gMesh->Reset();
        const Vector3f positions[4] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
        const uint32_t indices[6] = {0, 1, 2, 2, 1, 3};
        gMesh->SetVertices(positions, 4);
        gMesh->SetTriangles(indices, 6, 0);
        return true;
    }();
    (void)done;
}

Scene& SceneOfDepth(int depth) {
    static Scene* scenes[4] = {};
    if (scenes[depth] != nullptr) {
        return *scenes[depth];
    }
    SetUpEngine();
    auto* made = new Scene();
    for (int i = 0; i < kRenderers; ++i) {
        Transform* root = &TestSupport::MakeGameObject("Root");
        root->SetLocalPosition(Vector3f(float(i % 100), float(i / 100), 0));
        Transform* parent = root;
        for (int level = 1; level < depth; ++level) {
            parent = &TestSupport::MakeGameObject("Part", parent);
            parent->SetLocalPosition(Vector3f(0, 0, 1));
        }
        Transform& transform = depth == 0 ? *root : TestSupport::MakeGameObject("Renderer", parent);
        auto* renderer = static_cast<MeshRenderer*>(AddComponentByClassName(transform.GetGameObject(), "MeshRenderer"));
        renderer->SetMesh(gMesh->GetInstanceID());
        renderer->SetMaterialID(gMaterial->GetInstanceID(), 0);
        made->renderers.push_back(renderer);
        made->roots.push_back(root);
    }
    ProcessPendingRendererRefreshes(true);
    // Every matrix and bound computed once, as after a first frame.
    for (MeshRenderer* renderer : made->renderers) {
        renderer->GetWorldBounds();
    }
    scenes[depth] = made;
    return *made;
}

void AppendAll(benchmark::State& state, Scene& scene) {
    for (MeshRenderer* renderer : scene.renderers) {
        if (renderer->AppendRenderNode(scene.queue, -1, -1, -1) < 0) {
            state.SkipWithError("a renderer wrote no node");
            return;
        }
    }
    scene.queue.Release();
}

void AppendRenderNodesUnchanged(benchmark::State& state) {
    Scene& scene = SceneOfDepth(int(state.range(0)));
    for (auto _ : state) {
        AppendAll(state, scene);
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(AppendRenderNodesUnchanged)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

void AppendRenderNodesTransformsChanged(benchmark::State& state) {
    Scene& scene = SceneOfDepth(int(state.range(0)));
    float offset = 0.0f;
    for (auto _ : state) {
        state.PauseTiming();
        offset = offset == 0.0f ? 0.5f : 0.0f;
        for (size_t i = 0; i < scene.roots.size(); ++i) {
            scene.roots[i]->SetLocalPosition(Vector3f(float(i % 100), float(i / 100), offset));
        }
        state.ResumeTiming();
        AppendAll(state, scene);
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(AppendRenderNodesTransformsChanged)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"AppendRenderNodesUnchanged/0", "AppendRenderNodesTransformsChanged/0", 1.0 / 3.0,
                                      "nodes of unchanged renderers against moved ones, renderers at the scene's root"},
                                     {"AppendRenderNodesUnchanged/3", "AppendRenderNodesTransformsChanged/3", 1.0 / 3.0,
                                      "the same, renderers three levels below the moved root"},
                                 });
}
