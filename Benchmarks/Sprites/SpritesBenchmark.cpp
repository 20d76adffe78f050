// Batched vertex transformation: 100,000 position-normal-uv vertices through the strided entry point
// (which takes a vector routine for this layout) against the portable loops on the same data. Sprite
// batches: 1,000 quad sprite renderers drawn as one run (SpriteRenderer::DrawBatch, geometry jobs on the
// job workers) against the same renderers drawn one by one (DrawSubset), on the null device, one frame
// of the dynamic vertex buffer per round.
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/TransformVertices.h"
#include "Runtime/Graphics/Renderers/SpriteRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Utilities/StaticInitialize.h"
#include "Tests/Support/ObjectModel.h"

#include <cstdint>
#include <vector>

namespace {

constexpr uint32_t kVertices = 100000;
constexpr uint32_t kStride = 32; // position, normal, uv

struct TransformFixture {
    std::vector<float> source;
    std::vector<uint8_t> destination;
    Matrix4x4f matrix;
    TransformFixture() : source(size_t(kVertices) * kStride / 4), destination(size_t(kVertices) * kStride) {
        for (size_t i = 0; i < source.size(); ++i) {
            source[i] = float(i % 97) * 0.01f;
        }
        matrix.SetTRS(Vector3f(1, 2, 3), EulerToQuaternion(Vector3f(0.2f, 0.4f, 0.6f), kOrderZXY), Vector3f(1, 1, 1));
    }
    const uint8_t* Source() const { return reinterpret_cast<const uint8_t*>(source.data()); }
};

TransformFixture& Fixture() {
    static TransformFixture fixture;
    return fixture;
}

template <bool kStrided>
void Transform(benchmark::State& state) {
    TransformFixture& f = Fixture();
    const uint8_t* in = f.Source();
    for (auto _ : state) {
        if (kStrided) {
            TransformVerticesStrided(f.destination.data(), f.matrix, kVertices, in, 12, -1, kStride, in + 24,
                                     MakeExtrasDescription(8, kStride), 0);
        } else {
            TransformVerticesGeneric(f.destination.data(), f.matrix, kVertices, in, 12, -1, kStride, in + 24,
                                     MakeExtrasDescription(8, kStride), 0);
        }
        benchmark::DoNotOptimize(f.destination.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kVertices);
}

void TransformVerticesStridedFast(benchmark::State& state) {
    Transform<true>(state);
}
void TransformVerticesGenericLoops(benchmark::State& state) {
    Transform<false>(state);
}
BENCHMARK(TransformVerticesStridedFast)->Unit(benchmark::kMicrosecond);
BENCHMARK(TransformVerticesGenericLoops)->Unit(benchmark::kMicrosecond);

constexpr int32_t kSprites = 1000;

struct SpriteScene {
    GfxDeviceNull* device = nullptr;
    std::vector<BatchEntry> entries;
    ChannelAssigns channels;
};

SpriteScene& Sprites() {
    static SpriteScene* scene = [] {
        RunStaticInitializers();
        TestSupport::EnsureObjectModel();
        SetDesiredColorSpaceFunction([] { return int32_t(0); });
        if (GetJobQueue() == nullptr) {
            StartJobSystem();
        }
        auto* made = new SpriteScene();
        made->device = new GfxDeviceNull();
        SetGfxDevice(made->device);
        auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        texture->InitTexture(32, 32, kTexFormatRGBA32, 0);
        auto* sprite = static_cast<Sprite*>(ProduceObject(kSpriteClassID, 0, kMemBaseObject, kCreateObjectDefault));
        sprite->Reset();
        sprite->Initialize(texture, Rectf(0, 0, 32, 32), Vector2f(0.5f, 0.5f), 0, Sprite::kMeshTypeFullRect,
                           Vector4f(0, 0, 0, 0), false, 100.0f);
        sprite->AfterLoad(kDefaultAwakeFromLoad);
        for (int32_t i = 0; i < kSprites; ++i) {
            GameObject* object = CreateGameObjectWithComponents("Sprite", {"Transform", "SpriteRenderer"});
            auto* renderer = static_cast<SpriteRenderer*>(object->QueryComponentByClassID(kSpriteRendererClassID));
            renderer->SetSprite(sprite->GetInstanceID());
            Matrix4x4f world;
            world.SetTranslate(Vector3f(float(i % 40), float(i / 40), 0));
            made->entries.push_back({world, renderer, -1, 0, 2});
        }
        made->channels.Bind(kShaderChannelVertex, 0);
        made->channels.Bind(kShaderChannelColor, 1);
        made->channels.Bind(kShaderChannelTexCoord0, 4);
        return made;
    }();
    return *scene;
}

// A new frame of the dynamic buffer; the null device's draw records of the last round go.
void NextFrame(SpriteScene& scene) {
    scene.device->draws.clear();
    scene.device->NotifyDynamicVBOFrame(static_cast<uint16_t>(DynamicVBO::AdvanceFrame()));
}

void SpriteDrawBatch(benchmark::State& state) {
    SpriteScene& scene = Sprites();
    RenderNodeBatch batch;
    batch.entries = scene.entries.data();
    batch.count = int32_t(scene.entries.size());
    auto* first = static_cast<SpriteRenderer*>(scene.entries[0].renderer);
    for (auto _ : state) {
        NextFrame(scene);
        first->DrawBatch(batch, scene.channels);
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}

void SpriteDrawSubsetEach(benchmark::State& state) {
    SpriteScene& scene = Sprites();
    for (auto _ : state) {
        NextFrame(scene);
        for (const BatchEntry& entry : scene.entries) {
            scene.device->SetWorldMatrix(entry.worldMatrix);
            entry.renderer->DrawSubset(0, scene.channels);
        }
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSprites);
}
BENCHMARK(SpriteDrawBatch)->Unit(benchmark::kMicrosecond);
BENCHMARK(SpriteDrawSubsetEach)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(argc, argv,
                                 {
                                     {"TransformVerticesStridedFast", "TransformVerticesGenericLoops", 1.0 / 1.5,
                                      "strided transform time against the generic loops' (at least 1.5x the rate)"},
                                     {"SpriteDrawBatch", "SpriteDrawSubsetEach", 1.0 / 4.0,
                                      "sprite batch time against drawing one by one (at least 4x the rate)"},
                                 });
}
