// The vector kernels against the plain scalar loops they replace. Compare each *Kernel line with its
// *Scalar line: the ratio of their times is the kernel's gain.

#include "Runtime/Math/VectorKernels.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace {

constexpr size_t kPoints = 1000000;
constexpr size_t kSkinVertices = 100000;
constexpr size_t kBones = 64;

Matrix4x4f SampleMatrix(float seed) {
    Matrix4x4f m;
    m.SetTRS({seed, 2.0f, -seed}, Normalize(Quaternionf(seed, 0.3f, -0.2f, 1.0f)), {1.0f, 1.5f, 0.5f + seed});
    return m;
}

std::vector<float> SampleFloats(size_t count) {
    std::vector<float> v(count);
    for (size_t i = 0; i < count; ++i) {
        v[i] = float(i % 101) * 0.01f - 0.5f;
    }
    return v;
}

void TransformPointsKernel(benchmark::State& state) {
    const Matrix4x4f m = SampleMatrix(0.3f);
    const std::vector<float> in = SampleFloats(kPoints * 3);
    std::vector<float> out(kPoints * 3);
    for (auto _ : state) {
        kStridedTransformKernels[0](in.data(), in.data() + in.size(), nullptr, m, out.data(), 12, nullptr);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(TransformPointsKernel)->Unit(benchmark::kMillisecond);

void TransformPointsScalar(benchmark::State& state) {
    const Matrix4x4f m = SampleMatrix(0.3f);
    const std::vector<float> in = SampleFloats(kPoints * 3);
    std::vector<float> out(kPoints * 3);
    for (auto _ : state) {
        for (size_t i = 0; i < kPoints; ++i) {
            Vector3f p;
            std::memcpy(&p, &in[i * 3], sizeof(p));
            p = m.MultiplyPoint3(p);
            std::memcpy(&out[i * 3], &p, sizeof(p));
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPoints));
}
BENCHMARK(TransformPointsScalar)->Unit(benchmark::kMillisecond);

struct SkinFixture {
    std::vector<Matrix4x4f> bones;
    std::vector<BoneWeights4> weights;
    std::vector<float> in = SampleFloats(kSkinVertices * 10);
    std::vector<float> out = std::vector<float>(kSkinVertices * 10);

    SkinFixture() {
        for (size_t i = 0; i < kBones; ++i) {
            bones.push_back(SampleMatrix(float(i) * 0.01f));
        }
        for (size_t i = 0; i < kSkinVertices; ++i) {
            const int32_t b = int32_t(i % kBones);
            weights.push_back({{0.4f, 0.3f, 0.2f, 0.1f}, {b, (b + 1) % 64, (b + 7) % 64, (b + 13) % 64}});
        }
    }
};

void Skin4BonesKernel(benchmark::State& state) {
    SkinFixture f;
    const SkinVerticesKernel kernel = GetSkinVerticesKernel(4, true, true);
    for (auto _ : state) {
        kernel(f.bones.data(), f.in.data(), f.in.data() + f.in.size(), f.weights.data(), f.out.data());
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSkinVertices));
}
BENCHMARK(Skin4BonesKernel)->Unit(benchmark::kMillisecond);

void Skin4BonesScalar(benchmark::State& state) {
    SkinFixture f;
    for (auto _ : state) {
        for (size_t v = 0; v < kSkinVertices; ++v) {
            const BoneWeights4& w = f.weights[v];
            Matrix4x4f b;
            for (int e = 0; e < 16; ++e) {
                b[e] = f.bones[size_t(w.boneIndex[0])][e] * w.weight[0] +
                       f.bones[size_t(w.boneIndex[1])][e] * w.weight[1] +
                       f.bones[size_t(w.boneIndex[2])][e] * w.weight[2] +
                       f.bones[size_t(w.boneIndex[3])][e] * w.weight[3];
            }
            const float* src = &f.in[v * 10];
            float* dst = &f.out[v * 10];
            const Vector3f p = b.MultiplyPoint3({src[0], src[1], src[2]});
            const Vector3f n = b.MultiplyVector3({src[3], src[4], src[5]});
            const Vector3f t = b.MultiplyVector3({src[6], src[7], src[8]});
            const float result[10] = {p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y, t.z, src[9]};
            std::memcpy(dst, result, sizeof(result));
        }
        benchmark::DoNotOptimize(f.out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kSkinVertices));
}
BENCHMARK(Skin4BonesScalar)->Unit(benchmark::kMillisecond);

} // namespace
