// 1M device commands of a fixed mix (world matrix, viewport, blend state, two texture bindings, a
// one-range draw) on the OpenGL ES device over Mesa's software rasteriser: made directly, against the
// same calls through the threaded client and its render thread (to a final finish and CPU fence), the
// client thread's issue time alone, and the bare stream into a device whose operations do nothing.
// Run with EGL_PLATFORM=surfaceless LIBGL_ALWAYS_SOFTWARE=1 (set here when absent).
#include "Benchmarks/BenchmarkRatios.h"
#include "Runtime/GfxDevice/ChannelAssigns.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/Utilities/StaticInitialize.h"

#include <chrono>
#include <cstdlib>

namespace {

constexpr int32_t kCommands = 1000000;
constexpr int32_t kMix = 5;
constexpr int32_t kNoOpRenderer = 30;

const char* const kPlainProgram =
    "#version 300 es\n"
    "#ifdef VERTEX\nin highp vec4 _glesVertex;\nuniform highp mat4 _Object2World;\n"
    "void main() { gl_Position = _Object2World * _glesVertex; }\n"
    "#endif\n#ifdef FRAGMENT\nuniform lowp sampler2D _MainTex;\nuniform lowp sampler2D _SecondTex;\n"
    "out lowp vec4 c;\nvoid main() { c = texture(_MainTex, vec2(0.5)) + texture(_SecondTex, vec2(0.5)); }\n"
    "#endif\n";

// A device whose operations of the mix do nothing: what is left is the stream itself.
class NoOpDevice : public GfxDeviceNull {
public:
    void SetWorldMatrix(const Matrix4x4f&) override {}
    void SetViewport(const RectInt&) override {}
    void SetBlendState(const DeviceBlendState*) override {}
    void SetTextures(int32_t, int32_t, const GfxTextureBinding*) override {}
    void DrawBuffers(GfxBuffer*, const VertexStreamSource*, int32_t, const DrawBuffersRange*, int32_t,
                     VertexDeclaration*, const ChannelAssigns&) override {}
};

// What the mix draws with, made through the device it runs on; the program is made by the thread that
// holds the real device.
struct Scene {
    Scene(GfxDevice& device, bool gles) : device(device), client(dynamic_cast<GfxDeviceClient*>(&device)) {
        GfxBlendState blend;
        blends[0] = device.CreateBlendState(blend);
        blend.srcBlend = 5;
        blend.dstBlend = 10;
        blends[1] = device.CreateBlendState(blend);
        for (int32_t i = 0; i < 8; ++i) {
            matrices[i].SetIdentity();
            matrices[i].m_Data[12] = 0.01f * float(i);
        }
        for (uint32_t& texture : textures) {
            texture = device.CreateTextureID();
            const uint8_t texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
            device.UploadTexture2D(texture, 2, texels, sizeof(texels), 4, 2, 2, 1, 0, 0, 0);
        }
        for (int32_t set = 0; set < 2; ++set) {
            bindings[set][0] = {0, 0, textures[set]};
            bindings[set][1] = {1, 1, textures[1 - set]};
        }
        const float positions[9] = {0, 0, 0, 0.01f, 0, 0, 0, 0.01f, 0};
        vertices = device.CreateVertexBuffer();
        device.UpdateBuffer(vertices, 0, 0, sizeof(positions), positions, 0);
        const uint16_t list[3] = {0, 1, 2};
        indices = device.CreateIndexBuffer();
        device.UpdateBuffer(indices, 0, 0, sizeof(list), list, 0);
        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        declaration = device.GetVertexDeclaration(layout);
        stream = {vertices, 12};
        channels.Bind(kShaderChannelVertex, 0);
        range.indexCount = 3;
        range.vertexCount = 3;
        if (gles) {
            Hold();
            program = CreateGlslGpuProgramGLES(kPlainProgram, output);
            Unhold();
        }
        device.BeginFrame();
        GpuProgram* programs[kShaderStageCount] = {program};
        const GpuProgramParameters* parameters[kShaderStageCount] = {output.parameters};
        if (program != nullptr) {
            SetShadersOnDevice(device, programs, parameters, nullptr, nullptr);
        }
        device.FinishRendering();
    }
    ~Scene() {
        device.EndFrame();
        device.DeleteBuffer(vertices);
        device.DeleteBuffer(indices);
        for (uint32_t texture : textures) {
            device.DeleteTexture(texture);
        }
        Hold();
        if (program != nullptr) {
            GetRealGfxDevice().DestroyGpuProgram(program);
        }
        ReleaseGpuProgramOutput(output);
        Unhold();
        device.FinishRendering();
    }

    // The calling thread takes the real device from the render thread (a direct device it has already).
    void Hold() {
        if (client != nullptr) {
            client->AcquireThreadOwnership();
        }
    }
    void Unhold() {
        if (client != nullptr) {
            client->ReleaseThreadOwnership();
        }
    }

    void Issue() {
        for (int32_t i = 0; i < kCommands / kMix; ++i) {
            device.SetWorldMatrix(matrices[i & 7]);
            device.SetViewport({0, 0, 64 - (i & 1), 64});
            device.SetBlendState(blends[i & 1]);
            device.SetTextures(kShaderStageFragment, 2, bindings[i & 1]);
            device.DrawBuffers(indices, &stream, 1, &range, 1, declaration, channels);
        }
    }
    // Until everything issued has run: the device's finish and, threaded, a CPU fence behind it.
    void Finish() {
        device.FinishRendering();
        device.WaitForCpuFence(device.PushCpuFence());
    }

    GfxDevice& device;
    GfxDeviceClient* client;
    const DeviceBlendState* blends[2] = {};
    Matrix4x4f matrices[8];
    uint32_t textures[2] = {};
    GfxTextureBinding bindings[2][2] = {};
    VertexBuffer* vertices = nullptr;
    IndexBuffer* indices = nullptr;
    VertexDeclaration* declaration = nullptr;
    VertexStreamSource stream;
    ChannelAssigns channels;
    DrawBuffersRange range;
    GpuProgram* program = nullptr;
    CreateGpuProgramOutput output;
};

GfxDevice* MakeDevice(int32_t renderer, uint32_t flags) {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
    RunStaticInitializers();
    RegisterGfxDeviceFactory(kNoOpRenderer, [](int32_t) -> GfxDevice* { return new NoOpDevice(); });
    SetChosenRenderingInterface(3);
    GfxDevice* device = CreateGfxDeviceForFlags(renderer, flags);
    SetChosenRenderingInterface(0);
    if (device == nullptr) {
        std::abort();
    }
    SetGfxDevice(device);
    return device;
}

void DestroyDevice(GfxDevice* device) {
    SetGfxDevice(nullptr);
    device->DeleteDevice();
    SetGfxClientMode(0);
}

// End to end: issuing and waiting until the device has run it all.
void Run(benchmark::State& state, int32_t renderer, uint32_t flags) {
    GfxDevice* device = MakeDevice(renderer, flags);
    {
        Scene scene(*device, renderer != kNoOpRenderer);
        for (auto _ : state) {
            scene.Issue();
            scene.Finish();
        }
    }
    DestroyDevice(device);
    state.SetItemsProcessed(state.iterations() * kCommands);
}

void DirectGLES(benchmark::State& state) {
    Run(state, kGfxRendererOpenGLES3x, kGfxCreateDirect);
}
BENCHMARK(DirectGLES)->Unit(benchmark::kMillisecond)->Iterations(1);

void ThreadedGLES(benchmark::State& state) {
    Run(state, kGfxRendererOpenGLES3x, kGfxCreateThreaded);
}
BENCHMARK(ThreadedGLES)->Unit(benchmark::kMillisecond)->Iterations(1);

// The client thread's part: until the last command is written, the worker still running behind it.
void ThreadedGLESIssue(benchmark::State& state) {
    GfxDevice* device = MakeDevice(kGfxRendererOpenGLES3x, kGfxCreateThreaded);
    {
        Scene scene(*device, true);
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            scene.Issue();
            const auto issued = std::chrono::steady_clock::now();
            scene.Finish();
            state.SetIterationTime(std::chrono::duration<double>(issued - start).count());
        }
    }
    DestroyDevice(device);
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(ThreadedGLESIssue)->Unit(benchmark::kMillisecond)->Iterations(1)->UseManualTime();

void BareStream(benchmark::State& state) {
    Run(state, kNoOpRenderer, kGfxCreateThreaded);
}
BENCHMARK(BareStream)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    return BenchmarkRatios::Main(
        argc, argv,
        {
            {"ThreadedGLES/iterations:1", "DirectGLES/iterations:1", 1.25,
             "1M commands end to end through client and render thread, against the same calls made directly "
             "(<= 1.25: at least 0.8x the direct rate)"},
            {"ThreadedGLESIssue/iterations:1/manual_time", "DirectGLES/iterations:1", 0.5,
             "the client thread's issue time of the 1M commands, against the direct time"},
            {"BareStream/iterations:1", nullptr, 0,
             "milliseconds for 1M commands through the stream into a device that does nothing (the rate is its "
             "items_per_second)"},
        });
}
