#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Graphics/Image/TextureFormat.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

using TestSupport::GLEntryOverride;
using TestSupport::GLESDevice;

namespace {

std::vector<uint32_t> gBarriers;
void RecordBarrier(GLbitfield bits) {
    gBarriers.push_back(bits);
    GLEntryOverride<&GLEntryPointsGLES::glMemoryBarrier>::Real(bits);
}

size_t CountBarriers(uint32_t bit) {
    size_t count = 0;
    for (uint32_t bits : gBarriers) {
        count += (bits & bit) != 0 ? 1 : 0;
    }
    return count;
}

// A level 3 (OpenGL ES 3.1) device and a record of every glMemoryBarrier it sends.
struct ComputeDevice {
    ComputeDevice() : device(kGfxRendererOpenGLES3x, 4) {
        if (device.IsCreated()) {
            barriers =
                std::make_unique<GLEntryOverride<&GLEntryPointsGLES::glMemoryBarrier>>(device.Api(), &RecordBarrier);
        }
        gBarriers.clear();
    }
    bool Ready() const { return device.IsCreated() && GetGraphicsCaps().gles.hasComputeShader; }
    ComputeProgramHandle Program(const char* text) {
        return device->CreateComputeProgram(Bytes(text), std::strlen(text));
    }
    static const uint8_t* Bytes(const char* text) { return reinterpret_cast<const uint8_t*>(text); }

    GLESDevice device;
    std::unique_ptr<GLEntryOverride<&GLEntryPointsGLES::glMemoryBarrier>> barriers;
};

const char* const kWriteBuffer =
    "#version 310 es\n"
    "layout(local_size_x = 4) in;\n"
    "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
    "void main() { values[gl_GlobalInvocationID.x] = gl_GlobalInvocationID.x * 3u + 1u; }\n";

const char* const kReadTexture = "#version 310 es\n"
                                 "layout(local_size_x = 1) in;\n"
                                 "uniform highp sampler2D tex;\n"
                                 "layout(std430, binding = 0) buffer Out { vec4 value; };\n"
                                 "void main() { value = texelFetch(tex, ivec2(0), 0); }\n";

const char* const kWriteImage = "#version 310 es\n"
                                "layout(local_size_x = 1) in;\n"
                                "layout(rgba8, binding = 0) writeonly uniform highp image2D target;\n"
                                "void main() { imageStore(target, ivec2(gl_GlobalInvocationID.xy), vec4(1.0)); }\n";

} // namespace

TEST(GfxDeviceComputeGLES, AWrittenBufferIsReadBackAfterOneBufferUpdateBarrier) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    ComputeProgramHandle program = compute.Program(kWriteBuffer);
    ASSERT_NE(program, nullptr);
    const ComputeBufferID id = device.CreateComputeBufferID();
    device.CreateComputeBuffer(id, 8, 4, 0);
    const ComputeResourcesGLES::Buffer written{0, id};
    ComputeResourcesGLES resources;
    resources.writes = &written;
    resources.writeCount = 1;
    device.UpdateComputeResources(&resources, nullptr, nullptr);
    device.DispatchComputeProgram(program, 2, 1, 1);
    uint32_t values[8] = {};
    device.GetComputeBufferData(id, values, sizeof(values));
    EXPECT_EQ(CountBarriers(GL_BUFFER_UPDATE_BARRIER_BIT), 1u);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(values[i], i * 3 + 1);
    }
    // Read again: nothing was written since.
    device.GetComputeBufferData(id, values, sizeof(values));
    EXPECT_EQ(CountBarriers(GL_BUFFER_UPDATE_BARRIER_BIT), 1u);
    device.DestroyComputeBuffer(id);
    device.DestroyComputeProgram(program);
    EXPECT_EQ(program, nullptr);
}

TEST(GfxDeviceComputeGLES, DispatchesThatOnlyReadTexturesIssueNoBarrier) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    ComputeProgramHandle program = compute.Program(kReadTexture);
    ASSERT_NE(program, nullptr);
    const uint32_t texture = device.CreateTextureID();
    const uint8_t texel[4] = {10, 20, 30, 40};
    device.UploadTexture2D(texture, 2, texel, 4, kTexFormatRGBA32, 1, 1, 1, 3, 0, 0);
    const ComputeResourcesGLES::Texture read{0, texture, 2, 0};
    ComputeResourcesGLES resources;
    resources.textures = &read;
    resources.textureCount = 1;
    for (int32_t i = 0; i < 2; ++i) {
        device.UpdateComputeResources(&resources, nullptr, nullptr);
        device.DispatchComputeProgram(program, 1, 1, 1);
    }
    EXPECT_TRUE(gBarriers.empty());
    device.DeleteTexture(texture);
    device.DestroyComputeProgram(program);
}

TEST(GfxDeviceComputeGLES, ATextureWrittenByADispatchIsMadeVisibleOnce) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    ComputeProgramHandle program = compute.Program(kWriteImage);
    ASSERT_NE(program, nullptr);
    const uint32_t texture = device.CreateTextureID();
    RenderSurfaceBase* surface = device.CreateRenderColorSurface(texture, 4, 4, 1, 1, 2, 0, 0);
    ASSERT_TRUE(GetGraphicsCaps().gles.randomWriteFormats[0]);
    const ComputeResourcesGLES::Buffer image{int32_t(0x80000000u | 0u), texture};
    ComputeResourcesGLES resources;
    resources.writes = &image;
    resources.writeCount = 1;
    device.UpdateComputeResources(&resources, nullptr, nullptr);
    device.DispatchComputeProgram(program, 4, 4, 1);

    const GfxTextureBinding binding{0, 0, texture};
    for (int32_t draw = 0; draw < 2; ++draw) {
        device.SetTextures(kShaderStageFragment, 1, &binding);
        device.BeforeDrawCall();
        EXPECT_EQ(CountBarriers(GL_TEXTURE_FETCH_BARRIER_BIT), 1u) << draw;
    }
    const size_t fetches = gBarriers.size();
    // With nothing pending a draw sends nothing.
    device.BeforeDrawCall();
    EXPECT_EQ(gBarriers.size(), fetches);

    // A CPU upload after the write waits once for it; the next one does not.
    std::vector<uint8_t> pixels(4 * 4 * 4, 0x11);
    for (int32_t upload = 0; upload < 2; ++upload) {
        device.UploadTextureSubData2D(texture, pixels.data(), pixels.size(), 0, 0, 0, 4, 4, kTexFormatRGBA32);
        EXPECT_EQ(CountBarriers(GL_TEXTURE_UPDATE_BARRIER_BIT), 1u) << upload;
    }
    device.DestroyRenderSurface(surface);
    device.DeleteTexture(texture);
    device.DestroyComputeProgram(program);
}

TEST(GfxDeviceComputeGLES, RandomWriteTargetsBeyondTheLastIndexAreRefused) {
    ComputeDevice compute;
    ASSERT_TRUE(compute.device.IsCreated());
    GfxDeviceGLES& device = *compute.device;
    TestSupport::LogCapture log;
    device.SetRandomWriteTargetTexture(8, 5);
    EXPECT_TRUE(log.Has("Random write target index out of bounds"));
    EXPECT_FALSE(device.HasRandomWriteTargets());
    device.SetRandomWriteTargetBuffer(7, 3);
    EXPECT_TRUE(device.HasRandomWriteTargets());
    device.ClearRandomWriteTargets();
    EXPECT_FALSE(device.HasRandomWriteTargets());
}

TEST(GfxDeviceComputeGLES, UniformsTakeTheExpectedElementCount) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    const char* text = "#version 310 es\n"
                       "layout(local_size_x = 1) in;\n"
                       "uniform highp vec4 offset;\n"
                       "layout(std430, binding = 0) buffer Out { vec4 value; };\n"
                       "void main() { value = offset; }\n";
    ComputeProgramHandle program = compute.Program(text);
    ASSERT_NE(program, nullptr);
    const uint32_t name = *static_cast<uint32_t*>(program);
    const ComputeUniformGLES uniform{device.GetApi().glGetUniformLocation(name, "offset"), kComputeUniformFloat, 1, 4,
                                     1};
    ASSERT_GE(uniform.location, 0);
    auto current = [&] {
        std::vector<float> values(4);
        device.GetApi().glGetUniformfv(name, uniform.location, values.data());
        return values;
    };
    TestSupport::LogCapture log;
    const float five[5] = {1, 2, 3, 4, 5};
    device.SetComputeUniform(program, &uniform, sizeof(five), five);
    EXPECT_TRUE(log.Has("ComputeShader: Trying to set uniform with 5 elements whereas only 4 were expected. The "
                        "excess data is being discarded."));
    EXPECT_EQ(current(), (std::vector<float>{1, 2, 3, 4}));
    const float two[2] = {9, 9};
    device.SetComputeUniform(program, &uniform, sizeof(two), two);
    EXPECT_TRUE(log.Has("ComputeShader: Trying to set uniform with 2 elements whereas 4 were expected. Could not set "
                        "uniform."));
    EXPECT_EQ(current(), (std::vector<float>{1, 2, 3, 4}));
    device.DestroyComputeProgram(program);
}

TEST(GfxDeviceComputeGLES, EachUniformShapeReachesItsEntry) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    const char* text = "#version 310 es\n"
                       "layout(local_size_x = 1) in;\n"
                       "uniform highp float f1;\n"
                       "uniform highp ivec3 i3;\n"
                       "uniform highp uvec2 u2;\n"
                       "uniform highp mat3 m33;\n"
                       "uniform highp mat2x3 m23;\n"
                       "uniform highp mat3x2 m32;\n"
                       "uniform highp mat4x3 m43;\n"
                       "layout(std430, binding = 0) buffer Out { vec4 value; };\n"
                       "void main() { value = vec4(f1) + vec4(vec3(i3), 0.0) + vec4(vec2(u2), 0.0, 0.0) +\n"
                       "    vec4(m33[2] + m23[1] + m43[3], 0.0) + vec4(m32[2], 0.0, 0.0); }\n";
    ComputeProgramHandle program = compute.Program(text);
    ASSERT_NE(program, nullptr);
    const uint32_t name = *static_cast<uint32_t*>(program);
    struct Case {
        const char* name;
        int32_t baseType, rows, columns;
    };
    // A wrong entry (say 3x2 for 2x3) is refused by the GL and leaves the uniform at zero.
    const Case cases[] = {{"f1", kComputeUniformFloat, 1, 1},  {"i3", kComputeUniformInt, 1, 3},
                          {"u2", kComputeUniformUInt, 1, 2},   {"m33", kComputeUniformFloat, 3, 3},
                          {"m23", kComputeUniformFloat, 3, 2}, {"m32", kComputeUniformFloat, 2, 3},
                          {"m43", kComputeUniformFloat, 3, 4}};
    for (const Case& c : cases) {
        const ComputeUniformGLES uniform{device.GetApi().glGetUniformLocation(name, c.name), c.baseType, c.rows,
                                         c.columns, 1};
        ASSERT_GE(uniform.location, 0) << c.name;
        const int32_t n = c.rows * c.columns;
        std::vector<int32_t> ints(static_cast<size_t>(n));
        std::vector<float> floats(static_cast<size_t>(n));
        for (int32_t k = 0; k < n; ++k) {
            ints[static_cast<size_t>(k)] = k + 1;
            floats[static_cast<size_t>(k)] = static_cast<float>(k + 1);
        }
        const void* data = c.baseType == kComputeUniformFloat ? static_cast<const void*>(floats.data()) : ints.data();
        device.SetComputeUniform(program, &uniform, static_cast<size_t>(n) * 4, data);
        std::vector<float> read(16, 0.0f);
        device.GetApi().glGetUniformfv(name, uniform.location, read.data());
        read.resize(static_cast<size_t>(n));
        EXPECT_EQ(read, floats) << c.name;
    }
    device.DestroyComputeProgram(program);
}

TEST(GfxDeviceComputeGLES, AProgramThatFailsToLinkGivesNoHandle) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    // Compiles, but a compute program without a work-group size does not link.
    const char* text = "#version 310 es\nvoid main() {}\n";
    TestSupport::LogCapture log;
    EXPECT_EQ(compute.Program(text), nullptr);
    EXPECT_TRUE(log.Has("ERROR: Unable to link compute shader!"));
}

namespace {

// Binds one written buffer (with its counter at binding 0, offset 0 when asked) and dispatches.
void DispatchWriting(GfxDeviceGLES& device, ComputeProgramHandle program, ComputeBufferID id, int32_t groups,
                     bool counter) {
    ComputeResourcesGLES::Buffer written{0, id};
    if (counter) {
        written.counterBinding = 0;
        written.counterOffset = 0;
    }
    ComputeResourcesGLES resources;
    resources.writes = &written;
    resources.writeCount = 1;
    device.UpdateComputeResources(&resources, nullptr, nullptr);
    device.DispatchComputeProgram(program, groups, 1, 1);
}

// Appends its invocation numbers through the counter at binding 0, offset 0.
const char* const kAppend = "#version 310 es\n"
                            "layout(local_size_x = 4) in;\n"
                            "layout(binding = 0, offset = 0) uniform atomic_uint count;\n"
                            "layout(std430, binding = 0) buffer Out { uint values[]; };\n"
                            "void main() { values[atomicCounterIncrement(count)] = gl_GlobalInvocationID.x; }\n";

} // namespace

TEST(GfxDeviceComputeGLES, AppendBuffersSharingACounterSlotKeepTheirOwnCounts) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    ComputeProgramHandle program = compute.Program(kAppend);
    ASSERT_NE(program, nullptr);
    const ComputeBufferID first = device.CreateComputeBufferID();
    const ComputeBufferID second = device.CreateComputeBufferID();
    const ComputeBufferID unbound = device.CreateComputeBufferID();
    const ComputeBufferID counts = device.CreateComputeBufferID();
    for (ComputeBufferID id : {first, second, unbound}) {
        device.CreateComputeBuffer(id, 16, 4, 2);
    }
    device.CreateComputeBuffer(counts, 4, 4, 0);
    auto dispatch = [&](ComputeBufferID id, int32_t groups) { DispatchWriting(device, program, id, groups, true); };
    dispatch(first, 2);
    device.CopyComputeBufferCount(first, counts, 0);
    // The second buffer takes the slot: the first one's 8 are saved, the second starts from its own 0.
    dispatch(second, 1);
    device.CopyComputeBufferCount(first, counts, 4);
    device.CopyComputeBufferCount(second, counts, 8);
    // A buffer never bound with a counter copies nothing.
    device.CopyComputeBufferCount(unbound, counts, 12);
    uint32_t copied[4] = {};
    device.GetComputeBufferData(counts, copied, sizeof(copied));
    EXPECT_EQ(copied[0], 8u);
    EXPECT_EQ(copied[1], 8u);
    EXPECT_EQ(copied[2], 4u);
    EXPECT_EQ(copied[3], 0u);

    // Back in the slot, the first buffer appends after its eight.
    dispatch(first, 1);
    device.CopyComputeBufferCount(first, counts, 0);
    device.GetComputeBufferData(counts, copied, sizeof(copied));
    EXPECT_EQ(copied[0], 12u);
    uint32_t values[16] = {};
    device.GetComputeBufferData(first, values, sizeof(values));
    std::vector<uint32_t> appended(values, values + 12);
    std::sort(appended.begin(), appended.end());
    EXPECT_EQ(appended, (std::vector<uint32_t>{0, 0, 1, 1, 2, 2, 3, 3, 4, 5, 6, 7}));
    for (ComputeBufferID id : {first, second, unbound, counts}) {
        device.DestroyComputeBuffer(id);
    }
    device.DestroyComputeProgram(program);
}

TEST(GfxDeviceComputeGLES, AnIndirectDrawReadsArgumentsADispatchWroteAfterOneCommandBarrier) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    const char* text = "#version 310 es\n"
                       "layout(local_size_x = 1) in;\n"
                       "layout(std430, binding = 0) buffer Args { uint args[4]; };\n"
                       "void main() { args[0] = 3u; args[1] = 1u; args[2] = 0u; args[3] = 0u; }\n";
    ComputeProgramHandle program = compute.Program(text);
    ASSERT_NE(program, nullptr);
    const ComputeBufferID arguments = device.CreateComputeBufferID();
    device.CreateComputeBuffer(arguments, 4, 4, 256);
    DispatchWriting(device, program, arguments, 1, false);

    TestSupport::GLCallCounter<&GLEntryPointsGLES::glDrawArraysIndirect> draws(device.GetApi());
    device.DrawNullGeometryIndirect(kPrimitivePoints, device.CreateComputeBufferID(), 0);
    EXPECT_EQ(draws.Count(), 0);
    for (int32_t draw = 0; draw < 2; ++draw) {
        device.DrawNullGeometryIndirect(kPrimitivePoints, arguments, 0);
        EXPECT_EQ(CountBarriers(GL_COMMAND_BARRIER_BIT), 1u) << draw;
    }
    EXPECT_EQ(draws.Count(), 2);
    device.DestroyComputeBuffer(arguments);
    device.DestroyComputeProgram(program);
}

TEST(GfxDeviceComputeGLES, BuffersOfDrawsAreBoundWhereTheProgramHasItsStorageBlock) {
    ComputeDevice compute;
    if (!compute.Ready()) {
        GTEST_SKIP() << "no compute on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    // A storage block at binding 1 whose counter sits at binding 0, offset 4.
    const char* text = "#version 310 es\n"
                       "#ifdef VERTEX\n"
                       "in highp vec4 _glesVertex;\n"
                       "void main() { gl_Position = _glesVertex; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "layout(binding = 0, offset = 4) uniform atomic_uint Hits_counter;\n"
                       "layout(std430, binding = 1) buffer Hits { uint hits[]; };\n"
                       "out lowp vec4 color;\n"
                       "void main() { hits[atomicCounterIncrement(Hits_counter)] = 1u; color = vec4(1.0); }\n"
                       "#endif\n";
    TestSupport::GLSLTestProgram made(text);
    ASSERT_EQ(made.Parameters().GetBufferParams().size(), 2u);
    GpuProgram* programs[kShaderStageCount] = {made.program};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&made.Parameters()};
    device.SetShadersThreadable(programs, parameters, nullptr, nullptr);

    // A count the draw must start again from 0.
    ComputeProgramHandle append = compute.Program(kAppend);
    const ComputeBufferID target = device.CreateComputeBufferID();
    const ComputeBufferID counts = device.CreateComputeBufferID();
    device.CreateComputeBuffer(target, 16, 4, 2);
    device.CreateComputeBuffer(counts, 1, 4, 0);
    DispatchWriting(device, append, target, 1, true);

    auto bound = [&](uint32_t target, uint32_t index) {
        GLint name = 0;
        device.GetApi().glGetIntegeri_v(target, index, &name);
        return name;
    };
    const GLint storage = bound(GL_SHADER_STORAGE_BUFFER_BINDING, 0);
    ASSERT_NE(storage, 0);
    device.SetRandomWriteTargetBuffer(1, target);
    device.BeforeDrawCall();
    EXPECT_EQ(bound(GL_SHADER_STORAGE_BUFFER_BINDING, 1), storage);
    EXPECT_NE(bound(GL_ATOMIC_COUNTER_BUFFER_BINDING, 0), 0);
    uint32_t count = 99;
    device.CopyComputeBufferCount(target, counts, 0);
    device.GetComputeBufferData(counts, &count, sizeof(count));
    EXPECT_EQ(count, 0u);

    // The program has no storage entry at binding 3: nothing is bound there.
    device.ClearRandomWriteTargets();
    device.SetRandomWriteTargetBuffer(3, target);
    device.BeforeDrawCall();
    EXPECT_EQ(bound(GL_SHADER_STORAGE_BUFFER_BINDING, 3), 0);
    device.ClearRandomWriteTargets();

    // A buffer of the value stream goes to its block's binding, its counter to the block's counter.
    device.GetApi().BindShaderStorageBufferBase(1, 0);
    device.GetApi().BindAtomicCounterBufferBase(0, 0);
    TestSupport::ValueStream stream;
    ApplyGlslProgramParameters(*made.program, made.Parameters(), stream.Finish(0, {{1, target}}));
    EXPECT_EQ(bound(GL_SHADER_STORAGE_BUFFER_BINDING, 1), storage);
    EXPECT_NE(bound(GL_ATOMIC_COUNTER_BUFFER_BINDING, 0), 0);
    device.DestroyComputeBuffer(target);
    device.DestroyComputeBuffer(counts);
    device.DestroyComputeProgram(append);
}

TEST(GfxDeviceComputeGLES, AKernelsTablesAreFilledFromItsProgramAndLaterOnlyRebound) {
    ComputeDevice compute;
    if (!compute.Ready() || !GetGraphicsCaps().gles.useUniformBuffers) {
        GTEST_SKIP() << "no compute or uniform buffers on this context";
    }
    GfxDeviceGLES& device = *compute.device;
    const char* text = "#version 310 es\n"
                       "layout(local_size_x = 1) in;\n"
                       "uniform highp float scale;\n"
                       "uniform highp sampler2D tex;\n"
                       "layout(std140) uniform Params { highp vec4 tint; highp vec4 offset; };\n"
                       "layout(std430, binding = 2) buffer Out { vec4 value; };\n"
                       "void main() { value = texelFetch(tex, ivec2(0), 0) * tint * scale + offset; }\n";
    ComputeProgramHandle program = compute.Program(text);
    ASSERT_NE(program, nullptr);
    auto id = [](const char* name) { return ShaderPropertyName::GetID(name); };
    using Tables = ComputeKernelTablesGLES;

    Tables kernel;
    std::vector<ComputeMemberGroupGLES> groups;
    std::vector<ComputeValueUniformGLES> values;
    device.ResolveComputeProgramResources(program, &kernel, &groups, &values, false);
    ASSERT_EQ(kernel.constantBuffers.size(), 1u);
    EXPECT_EQ(kernel.constantBuffers[0].name, id("Params"));
    ASSERT_EQ(kernel.constantBufferBindings.size(), 1u);
    EXPECT_EQ(kernel.constantBufferBindings[0].kind, 4);
    EXPECT_EQ(kernel.constantBufferBindings[0].binding, 0);
    ASSERT_EQ(kernel.uniformBlocks.size(), 1u);
    EXPECT_EQ(kernel.uniformBlocks[0].name, id("Params"));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, id("Params"));
    EXPECT_EQ(groups[0].size, 32);
    EXPECT_EQ(groups[0].members.size(), 2u);
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_EQ(kernel.textures[0].name, id("tex"));
    EXPECT_EQ(kernel.textures[0].sampler, -1);
    ASSERT_EQ(kernel.buffers.size(), 1u);
    EXPECT_EQ(kernel.buffers[0].name, id("Out"));
    EXPECT_EQ(kernel.buffers[0].binding, 2);
    ASSERT_EQ(values.size(), 1u);
    EXPECT_EQ(values[0].name, id("scale"));
    EXPECT_GE(values[0].location, 0);

    // Already resolved: bindings follow the program, entries it lacks go, the rest is kept.
    Tables earlier;
    earlier.constantBuffers = {{id("Params"), 0xABCD0007u}, {id("Gone"), 5}};
    earlier.constantBufferBindings = {{4, 7}, {4, 5}};
    earlier.textures = {{id("tex"), 9, 3, 1}};
    earlier.buffers = {{id("Out"), 7}};
    earlier.uniformBlocks = {{id("Stale"), 1}};
    std::vector<ComputeMemberGroupGLES> kept{{id("Params"), 32, {GpuProgramParameters::ValueParameter{}}}};
    device.ResolveComputeProgramResources(program, &earlier, &kept, nullptr, true);
    ASSERT_EQ(earlier.constantBuffers.size(), 1u);
    EXPECT_EQ(earlier.constantBuffers[0].value, 0xABCD0000u | uint32_t(kernel.constantBuffers[0].value));
    ASSERT_EQ(earlier.constantBufferBindings.size(), 1u);
    EXPECT_EQ(earlier.constantBufferBindings[0].binding, int32_t(kernel.constantBuffers[0].value));
    ASSERT_EQ(earlier.textures.size(), 1u);
    EXPECT_EQ(earlier.textures[0].binding, kernel.textures[0].binding);
    EXPECT_EQ(earlier.textures[0].sampler, -1);
    EXPECT_EQ(earlier.textures[0].flags, 1u);
    EXPECT_EQ(earlier.buffers[0].binding, 2);
    ASSERT_EQ(earlier.uniformBlocks.size(), 1u);
    EXPECT_EQ(earlier.uniformBlocks[0].name, id("Params"));
    EXPECT_EQ(kept[0].members.size(), 1u);
    device.DestroyComputeProgram(program);
}
