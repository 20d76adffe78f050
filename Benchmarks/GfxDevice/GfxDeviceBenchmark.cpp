// Preparing a program's values from two property sheets against copying the same twenty values out of
// an array prepared before (PrepareValues against CopyPreparedValues), and dynamic batching of 100
// sprite-like meshes of 100 vertices (position, colour, one texture coordinate) into one chunk against copying the same
// vertex bytes (DynamicBatching against CopyBatchVertices). Compare each pair of lines: the ratio of their times is
// what the lookups and the vertex transform cost over plain copies.

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/ShaderPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

struct ProgramFixture {
    ProgramFixture() : material(kMemShader), globals(kMemShader) {
        if (!ShaderPropertyName::IsTableInitialized()) {
            ShaderPropertyName::InitializeTable();
        }
        for (int32_t i = 0; i < 12; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "_Vector%d", int(i));
            params.AddVectorParam(name, i * 16, GpuProgramParameters::kTypeFloat, 4, -1, nullptr);
            (i % 2 == 0 ? material : globals).SetVector(FastPropertyName(name), Vector4f(float(i), 1, 2, 3), 0);
        }
        float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
        for (int32_t i = 0; i < 4; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "_Matrix%d", int(i));
            params.AddMatrixParam(name, 192 + i * 64, GpuProgramParameters::kTypeFloat, 4, -1, nullptr);
            (i % 2 == 0 ? material : globals).SetMatrix(FastPropertyName(name), matrix);
        }
        for (int32_t i = 0; i < 4; ++i) {
            char name[16];
            std::snprintf(name, sizeof(name), "_Texture%d", int(i));
            params.AddTextureParam(name, i, i, 2, nullptr);
            (i % 2 == 0 ? material : globals).SetTextureID(FastPropertyName(name), 10 + i, 2);
        }
        params.MakeReady();
        params.PrepareValues(&material, &globals, prepared, 0, nullptr, nullptr);
    }
    GfxDeviceNull device;
    GpuProgramParameters params;
    ShaderPropertySheet material;
    ShaderPropertySheet globals;
    dynamic_array<uint8_t> prepared;
};

ProgramFixture& Program() {
    static ProgramFixture* fixture = new ProgramFixture();
    return *fixture;
}

void PrepareValues(benchmark::State& state) {
    ProgramFixture& f = Program();
    SetGfxDevice(&f.device);
    dynamic_array<uint8_t> stream;
    for (auto _ : state) {
        stream.clear();
        f.params.PrepareValues(&f.material, &f.globals, stream, 0, nullptr, nullptr);
        benchmark::DoNotOptimize(stream.data());
    }
    SetGfxDevice(nullptr);
}
BENCHMARK(PrepareValues);

// The same twenty values, each with its position word, copied record by record from the prepared stream.
void CopyPreparedValues(benchmark::State& state) {
    ProgramFixture& f = Program();
    const dynamic_array<uint8_t>& source = f.prepared;
    struct Record {
        size_t offset, size;
    };
    std::vector<Record> records;
    size_t at = 0;
    for (int32_t i = 0; i < 12; ++i, at += 20) {
        records.push_back({at, 20});
    }
    for (int32_t i = 0; i < 4; ++i, at += 68) {
        records.push_back({at, 68});
    }
    at += 8; // terminator and count
    for (int32_t i = 0; i < 4; ++i, at += 12) {
        records.push_back({at, 12});
    }
    dynamic_array<uint8_t> stream;
    stream.reserve(source.size());
    for (auto _ : state) {
        stream.resize_uninitialized(source.size());
        for (const Record& r : records) {
            std::memcpy(stream.data() + r.offset, source.data() + r.offset, r.size);
        }
        benchmark::DoNotOptimize(stream.data());
    }
}
BENCHMARK(CopyPreparedValues);

struct BatchFixture {
    BatchFixture() : vertices(100 * 100) {
        for (size_t i = 0; i < vertices.size(); ++i) {
            vertices[i] = {{float(i), 1, 2}, 0xFFFFFFFFu, {0.5f, 0.5f}};
        }
        for (uint16_t i = 0; i < 99 * 3; ++i) {
            indices.push_back(uint16_t(i % 100));
        }
        channels.Bind(kShaderChannelVertex, 0);
        channels.Bind(kShaderChannelColor, 1);
        channels.Bind(kShaderChannelTexCoord0, 4);
    }
    struct Vertex {
        float position[3];
        uint32_t color;
        float uv[2];
    };
    std::vector<Vertex> vertices;
    std::vector<uint16_t> indices;
    ChannelAssigns channels;
};

void DynamicBatching(benchmark::State& state) {
    static BatchFixture fixture;
    GfxDeviceNull device;
    BatchVertexSource source;
    source.stride = sizeof(BatchFixture::Vertex);
    source.extraOffset = 12;
    source.extraBytes = 12;
    Matrix4x4f matrix;
    matrix[12] = 3.0f;
    for (auto _ : state) {
        device.BeginDynamicBatching(fixture.channels, 0x0D, sizeof(BatchFixture::Vertex), nullptr, 100 * 100,
                                    100 * uint32_t(fixture.indices.size()), kPrimitiveTriangles);
        for (int32_t mesh = 0; mesh < 100; ++mesh) {
            source.data = reinterpret_cast<const uint8_t*>(fixture.vertices.data() + mesh * 100);
            device.DynamicBatchMesh(matrix, source, 0, 100, fixture.indices.data(), uint32_t(fixture.indices.size()),
                                    0);
        }
        state.PauseTiming();
        device.EndDynamicBatching(0);
        device.draws.clear();
        device.NotifyDynamicVBOFrame(static_cast<uint16_t>(DynamicVBO::AdvanceFrame()));
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) *
                            int64_t(fixture.vertices.size() * sizeof(BatchFixture::Vertex)));
}
BENCHMARK(DynamicBatching)->Unit(benchmark::kMicrosecond);

void CopyBatchVertices(benchmark::State& state) {
    static BatchFixture fixture;
    std::vector<uint8_t> chunk(fixture.vertices.size() * sizeof(BatchFixture::Vertex));
    for (auto _ : state) {
        for (int32_t mesh = 0; mesh < 100; ++mesh) {
            std::memcpy(chunk.data() + size_t(mesh) * 100 * sizeof(BatchFixture::Vertex),
                        fixture.vertices.data() + mesh * 100, 100 * sizeof(BatchFixture::Vertex));
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(chunk.size()));
}
BENCHMARK(CopyBatchVertices)->Unit(benchmark::kMicrosecond);

} // namespace
