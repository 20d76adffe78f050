// The per-frame skinning pass over 100 visible skinned renderers of 2,000 vertices each (positions,
// normals and tangents, four bones per vertex, four bones in each renderer's list) with two job workers
// (UpdateAllSkinnedMeshesWorkers/3) against the same pass with none (UpdateAllSkinnedMeshesWorkers/1).
// Each round ends when every renderer's geometry job has finished, so the figure is the pass's
// throughput, not the time to hand the jobs out.

#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/ObjectModel.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

namespace {

constexpr int kRenderers = 100;
constexpr uint32_t kVertices = 2000;
constexpr int kBones = 4;

struct Scene {
    std::vector<SkinnedMeshRenderer*> renderers;
    std::vector<Transform*> bones;
};

Mesh* MakeSkinnedMesh() {
    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    std::vector<Vector3f> positions(kVertices), normals(kVertices);
    std::vector<Vector4f> tangents(kVertices);
    std::vector<BoneInfluence> skin(kVertices);
    for (uint32_t v = 0; v < kVertices; ++v) {
        const float a = float(v) * 0.01f;
        positions[v] = Vector3f(std::cos(a), float(v) / float(kVertices), std::sin(a));
        normals[v] = Vector3f(std::cos(a), 0.0f, std::sin(a));
        tangents[v] = Vector4f(-std::sin(a), 0.0f, std::cos(a), 1.0f);
        skin[v] = {{0.4f, 0.3f, 0.2f, 0.1f},
                   {int32_t(v % 4), int32_t((v + 1) % 4), int32_t((v + 2) % 4), int32_t((v + 3) % 4)}};
    }
    mesh->SetVertices(positions.data(), kVertices);
    mesh->SetNormals(normals.data(), kVertices);
    mesh->SetTangents(tangents.data(), kVertices);
    mesh->SetBoneWeights(skin.data(), kVertices);
    Matrix4x4f poses[kBones];
    mesh->SetBindPoses(poses, kBones);
    std::vector<uint32_t> indices(kVertices / 3 * 3);
    for (size_t i = 0; i < indices.size(); ++i) {
        indices[i] = uint32_t(i);
    }
    mesh->SetTriangles(indices.data(), uint32_t(indices.size()), 0);
    return mesh;
}

Scene& GetScene() {
    static Scene scene = [] {
        RunStaticInitializers();
        TestSupport::EnsureObjectModel();
        SetDesiredColorSpaceFunction([] { return int32_t(0); });
        SetGfxDevice(new GfxDeviceNull());
        Scene made;
        Mesh* mesh = MakeSkinnedMesh();
        for (int r = 0; r < kRenderers; ++r) {
            Transform& transform = TestSupport::MakeGameObject("Skinned");
            int32_t ids[kBones];
            for (int b = 0; b < kBones; ++b) {
                Transform& bone = TestSupport::MakeGameObject("Bone", &transform);
                bone.SetLocalPosition(Vector3f(0.1f * float(b), 0.2f * float(b), 0.0f));
                ids[b] = bone.GetInstanceID();
                made.bones.push_back(&bone);
            }
            auto* renderer = static_cast<SkinnedMeshRenderer*>(
                AddComponentByClassName(transform.GetGameObject(), "SkinnedMeshRenderer"));
            renderer->SetBones(ids, kBones);
            renderer->SetQuality(4);
            renderer->SetMesh(mesh);
            renderer->BecameVisibleSkinned();
            made.renderers.push_back(renderer);
        }
        return made;
    }();
    return scene;
}

void UseProcessors(uint32_t processors) {
    if (GetJobQueue() != nullptr && GetWorkerThreadCount() + 1 == processors) {
        return;
    }
    if (GetJobQueue() != nullptr) {
        StopJobSystem();
    }
    StartJobSystem(processors);
}

void UpdateAllSkinnedMeshesWorkers(benchmark::State& state) {
    Scene& scene = GetScene();
    UseProcessors(uint32_t(state.range(0)));
    dynamic_array<SkinnedMeshRenderer*> processed(kMemTempAlloc);
    for (auto _ : state) {
        UpdateAllSkinnedMeshes(SkinningPass::kRendering, &processed);
        for (SkinnedMeshRenderer* renderer : scene.renderers) {
            renderer->FinishGeometryJob();
        }
    }
    if (processed.size() != size_t(kRenderers)) {
        state.SkipWithError("not every renderer was skinned");
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(UpdateAllSkinnedMeshesWorkers)->Arg(1)->Arg(3)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {
            {"UpdateAllSkinnedMeshesWorkers/3/real_time", "UpdateAllSkinnedMeshesWorkers/1/real_time", 1.0 / 1.5,
             "time of the pass with two job workers against none (target: 1.5x the rate)"},
        });
}
