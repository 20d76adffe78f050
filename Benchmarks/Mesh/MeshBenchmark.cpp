// Reading a stored 65,535-vertex mesh (positions, normals, one uv set, one sub-mesh of 196,605 indices)
// from memory through the binary reader, against a memcpy of its vertex and index bytes, and the same
// mesh stored at compression level 2, in one run; the medians are printed as ratios at the end.
#include "Benchmarks/BenchmarkRatios.h"
#include "Benchmarks/TextureBenchmarkEngine.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/TransferUtility.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

constexpr uint32_t kVertices = 65535;
constexpr uint32_t kIndices = 196605;

struct StoredMeshes {
    dynamic_array<uint8_t> plain{kMemDefault};
    dynamic_array<uint8_t> compressed{kMemDefault};
    size_t payload = 0; // vertex and index bytes
};

const StoredMeshes& Stored() {
    static StoredMeshes stored;
    if (stored.plain.empty()) {
        StartTextureBenchmarkEngine();
        auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<Vector3f> positions(kVertices), normals(kVertices);
        std::vector<float> uv(2 * kVertices);
        for (uint32_t i = 0; i < kVertices; ++i) {
            const float a = float(i) * 0.001f;
            positions[i] = Vector3f(std::cos(a) * 10, float(i % 256) * 0.1f, std::sin(a) * 10);
            normals[i] = Vector3f(std::cos(a), 0, std::sin(a));
            uv[2 * i] = float(i % 256) / 255;
            uv[2 * i + 1] = float(i / 256) / 255;
        }
        mesh->SetVertices(positions.data(), kVertices);
        mesh->SetNormals(normals.data(), kVertices);
        mesh->SetUv(0, uv.data(), kVertices);
        std::vector<uint32_t> indices(kIndices);
        for (uint32_t i = 0; i < kIndices; ++i) {
            indices[i] = (i * 7919u) % kVertices;
        }
        mesh->SetTriangles(indices.data(), kIndices, 0);
        WriteObjectToMemory(*mesh, stored.plain, 0);
        mesh->SetMeshCompression(2);
        WriteObjectToMemory(*mesh, stored.compressed, 0);
        stored.payload = mesh->GetVertexData().GetDataSize() + mesh->GetIndexBuffer().size();
        DestroySingleObject(mesh);
    }
    return stored;
}

void ReadMesh(benchmark::State& state, bool compressed) {
    const StoredMeshes& stored = Stored();
    dynamic_array<uint8_t> bytes(kMemDefault);
    bytes.assign(compressed ? stored.compressed.begin() : stored.plain.begin(),
                 compressed ? stored.compressed.end() : stored.plain.end());
    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    for (auto _ : state) {
        MemoryCacheReader cacher(bytes);
        BinaryStreamReader reader(0, kMemBaseObject);
        reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
        mesh->VirtualRedirectTransfer(reader);
        reader.GetCachedReader().Finish();
        benchmark::DoNotOptimize(mesh->GetVertexData().GetData());
        benchmark::ClobberMemory();
    }
    if (mesh->GetVertexCount() != kVertices || mesh->GetSubMesh(0).indexCount != kIndices) {
        state.SkipWithError("the mesh was not read back");
    }
    DestroySingleObject(mesh);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stored.payload));
}

void BM_ReadStoredMesh(benchmark::State& state) {
    ReadMesh(state, false);
}
BENCHMARK(BM_ReadStoredMesh)->Unit(benchmark::kMillisecond);

void BM_ReadCompressedMesh(benchmark::State& state) {
    ReadMesh(state, true);
}
BENCHMARK(BM_ReadCompressedMesh)->Unit(benchmark::kMillisecond);

void BM_MemcpyMeshBytes(benchmark::State& state) {
    const size_t payload = Stored().payload;
    std::vector<uint8_t> source(payload, 1);
    std::vector<uint8_t> destination(payload);
    for (auto _ : state) {
        std::memcpy(destination.data(), source.data(), source.size());
        benchmark::DoNotOptimize(destination.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(payload));
}
BENCHMARK(BM_MemcpyMeshBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {{"BM_ReadStoredMesh", "BM_MemcpyMeshBytes", 2.0,
          "binary read of a stored 65,535-vertex mesh against a memcpy of its vertex and index bytes"},
         {"BM_ReadCompressedMesh", "BM_ReadStoredMesh", 4.0,
          "the same mesh at compression level 2 against the uncompressed read (at least a quarter of its rate)"}});
}
