#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalTextures.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using TestSupport::LogCapture;
using TestSupport::MetalDevice;

const char* const kVertexSource = "vertex float4 xlatMtlMain() { return float4(0); }\n";
const char* const kFragmentSource = "fragment half4 xlatMtlMain() { return half4(1); }\n";

// One stage's program with a constant buffer of the given size.
struct StageProgram {
    std::unique_ptr<GpuProgramMetal> program;
    GpuProgramParameters parameters;
    int32_t buffer = -1;

    StageProgram(int32_t type, int32_t constantBytes) {
        const char* source = type == kGpuProgramMetalVS ? kVertexSource : kFragmentSource;
        program.reset(CreateGpuProgramMetal(type, source, std::strlen(source)));
        if (constantBytes > 0) {
            buffer = parameters.AddConstantBuffer("Globals", constantBytes, 0);
        }
    }
};

void Bind(GfxDeviceMetal& device, StageProgram* vertex, StageProgram* fragment,
          const ShaderPropertySheet* sheet = nullptr, const ShaderPropertySheet* globals = nullptr) {
    GpuProgram* programs[kShaderStageCount] = {};
    const GpuProgramParameters* parameters[kShaderStageCount] = {};
    if (vertex != nullptr) {
        programs[kShaderStageVertex] = vertex->program.get();
        parameters[kShaderStageVertex] = &vertex->parameters;
    }
    if (fragment != nullptr) {
        programs[kShaderStageFragment] = fragment->program.get();
        parameters[kShaderStageFragment] = &fragment->parameters;
    }
    device.SetShadersThreadable(programs, parameters, sheet, globals);
}

template <class T>
T At(const uint8_t* base, size_t byteOffset) {
    T value;
    std::memcpy(&value, base + byteOffset, sizeof(T));
    return value;
}

TEST(MetalConstants, StagesTakeAlignedSubBlocksAndAreBoundAtTheirOffsets) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    device.StartFrame();
    StageProgram vertex(kGpuProgramMetalVS, 100), fragment(kGpuProgramMetalFS, 300);
    ConstantBufferRing& ring = device->GetConstantBuffers();
    Bind(*device, &vertex, &fragment);
    EXPECT_EQ(ring.GetStageOffset(1), 0);
    EXPECT_EQ(ring.GetStageOffset(2), 256);
    EXPECT_EQ(ring.GetBlockSize(), 768);
    EXPECT_TRUE(device->IsShaderActive(kShaderStageVertex));
    EXPECT_TRUE(device->IsShaderActive(kShaderStageFragment));
    EXPECT_FALSE(device->IsShaderActive(kShaderStageGeometry));

    const int32_t used = ring.GetUsed();
    device.Calls().Clear();
    device->BeforeDrawCall();
    const auto vertexBinds = device.Calls().Named("setVertexBuffer");
    const auto fragmentBinds = device.Calls().Named("setFragmentBuffer");
    ASSERT_EQ(vertexBinds.size(), 1u);
    ASSERT_EQ(fragmentBinds.size(), 1u);
    const mtl::Buffer* buffer = ring.GetBuffer(ring.GetCurrentSlot());
    EXPECT_EQ(vertexBinds[0].args[0].object, buffer);
    EXPECT_EQ(vertexBinds[0].Int(1), used);
    EXPECT_EQ(vertexBinds[0].Int(2), 0);
    EXPECT_EQ(fragmentBinds[0].Int(1), used + 256);
    EXPECT_EQ(fragmentBinds[0].Int(2), 0);
    // The next draw's block follows; the next pass's block after that.
    EXPECT_EQ(ring.GetUsed(), used + 768);
    Bind(*device, &vertex, nullptr);
    EXPECT_EQ(ring.GetUsed(), used + 2 * 768);
    EXPECT_EQ(ring.GetBlockSize(), 256);
    EXPECT_FALSE(device->IsShaderActive(kShaderStageFragment));
    device.FinishFrame();
}

TEST(MetalConstants, ASlotIsReusedOnlyWhenTheGpuFinishedItsFrame) {
    for (bool held : {false, true}) {
        MetalDevice device;
        ASSERT_TRUE(device.IsCreated());
        device.Gpu().HoldCompletions(held);
        ConstantBufferRing& ring = device->GetConstantBuffers();
        const mtl::Buffer* first = nullptr;
        for (int32_t frame = 0; frame < 5; ++frame) {
            device.StartFrame();
            if (frame == 0) {
                first = ring.GetBuffer(ring.GetCurrentSlot());
            }
            if (frame < 4) {
                device.FinishFrame();
            }
        }
        const mtl::Buffer* fifth = ring.GetBuffer(ring.GetCurrentSlot());
        ASSERT_NE(fifth, nullptr);
        if (held) {
            EXPECT_NE(fifth, first);
            char label[32];
            std::snprintf(label, sizeof label, "ConstBuffer_%i", GetMetalContext().frameNumber.load());
            EXPECT_EQ(fifth->GetLabel(), label);
        } else {
            EXPECT_EQ(fifth, first);
        }
        device.FinishFrame();
        device.Gpu().HoldCompletions(false);
        device.Gpu().CompleteHeldCommandBuffers();
    }
}

TEST(MetalConstants, ValuesAreStoredInTheDeclaredDataTypes) {
    uint8_t out[64] = {};
    const float half[3] = {1.0f, 65520.0f, 65536.0f};
    WriteConstantValue(out, GpuProgramParameters::kTypeHalf, 3, half);
    EXPECT_EQ(At<uint16_t>(out, 0), 0x3C00);
    EXPECT_EQ(At<uint16_t>(out, 2), 0x7BFF);
    EXPECT_EQ(At<uint16_t>(out, 4), 0x7C00);

    const float mixed[4] = {-3.0f, 2.5f, 0.0f, 70000.0f};
    WriteConstantValue(out, GpuProgramParameters::kTypeShort, 4, mixed);
    EXPECT_EQ(At<int16_t>(out, 0), -3);
    EXPECT_EQ(At<int16_t>(out, 2), 2);
    WriteConstantValue(out, GpuProgramParameters::kTypeBool, 4, mixed);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[1], 1);
    EXPECT_EQ(out[2], 0);
    WriteConstantValue(out, GpuProgramParameters::kTypeInt, 2, mixed);
    EXPECT_EQ(At<int32_t>(out, 0), -3);
    EXPECT_EQ(At<int32_t>(out, 4), 2);

    float matrix[16] = {-3.0f, 5.0f};
    std::memset(out, 0xAB, sizeof out);
    WriteConstantMatrix(out, GpuProgramParameters::kTypeShort, matrix);
    EXPECT_EQ(At<uint16_t>(out, 0), 0);
    EXPECT_EQ(At<uint16_t>(out, 2), 5);
    EXPECT_EQ(At<uint16_t>(out, 30), 0);
    EXPECT_EQ(out[32], 0xAB); // 16 elements of 2 bytes
    std::memset(out, 0xAB, sizeof out);
    WriteConstantMatrix(out, GpuProgramParameters::kTypeBool, matrix);
    EXPECT_EQ(out[0], 1);
    EXPECT_EQ(out[2], 0);
    EXPECT_EQ(out[16], 0xAB);
}

TEST(MetalConstants, ThePassValuesLandAtTheirOffsetsAndTheSheetOverridesThem) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    device.StartFrame();
    StageProgram fragment(kGpuProgramMetalFS, 64);
    fragment.parameters.AddVectorParam("_TintR6", 16, GpuProgramParameters::kTypeHalf, 4, fragment.buffer, nullptr);
    fragment.parameters.AddMatrixParam("_RotR6", 32, GpuProgramParameters::kTypeFloat, 4, fragment.buffer, nullptr);
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetVector(FastPropertyName("_TintR6"), Vector4f(1.0f, 2.0f, 0.5f, 0.0f), 0);
    float rotation[16] = {};
    rotation[5] = 7.0f;
    sheet.SetMatrix(FastPropertyName("_RotR6"), rotation);
    Bind(*device, nullptr, &fragment, &sheet);
    const uint8_t* block = device->GetStageConstants(2);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(At<uint16_t>(block, 16), 0x3C00);
    EXPECT_EQ(At<uint16_t>(block, 18), 0x4000);
    EXPECT_EQ(At<uint16_t>(block, 20), 0x3800);
    EXPECT_EQ(At<float>(block, 32 + 5 * 4), 7.0f);

    ShaderPropertySheet overriding(kMemShader);
    overriding.SetVector(FastPropertyName("_TintR6"), Vector4f(0.0f, 0.0f, 0.0f, 1.0f), 0);
    device->SetShaderPropertiesCopied(overriding);
    EXPECT_EQ(At<uint16_t>(block, 16), 0);
    EXPECT_EQ(At<uint16_t>(block, 22), 0x3C00);
    EXPECT_EQ(At<float>(block, 32 + 5 * 4), 7.0f); // not in the sheet: kept
    device.FinishFrame();
}

TEST(MetalConstants, TheProgramsTexturesAreBoundAfterItsValues) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    mtl::Ref<mtl::Texture> texture = device.MakeTexture(mtl::kPixelFormatRGBA8Unorm, 2, 2);
    RegisterMetalTexture(9201, texture.Get());
    device.StartFrame();
    StageProgram fragment(kGpuProgramMetalFS, 16);
    fragment.parameters.AddVectorParam("_GainR6", 0, GpuProgramParameters::kTypeFloat, 1, fragment.buffer, nullptr);
    fragment.parameters.AddTextureParam("_MainTexR6", 3, 2, 2, nullptr);
    ShaderPropertySheet sheet(kMemShader);
    sheet.SetFloat(FastPropertyName("_GainR6"), 0, 0.25f);
    sheet.SetTextureID(FastPropertyName("_MainTexR6"), 9201, 2);
    device.Calls().Clear();
    Bind(*device, nullptr, &fragment, &sheet);
    EXPECT_EQ(At<float>(device->GetStageConstants(2), 0), 0.25f);
    const auto textures = device.Calls().Named("setFragmentTexture");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].args[0].object, texture.Get());
    EXPECT_EQ(textures[0].Int(1), 3);
    const auto samplers = device.Calls().Named("setFragmentSamplerState");
    ASSERT_EQ(samplers.size(), 1u);
    EXPECT_EQ(samplers[0].Int(1), 2);
    device.FinishFrame();
    UnregisterMetalTexture(9201);
}

TEST(MetalConstants, WhatTheMaterialLacksComesFromTheGlobalsAndWhatItHoldsWins) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    mtl::Ref<mtl::Texture> texture = device.MakeTexture(mtl::kPixelFormatRGBA8Unorm, 2, 2);
    RegisterMetalTexture(9202, texture.Get());
    device.StartFrame();
    StageProgram fragment(kGpuProgramMetalFS, 16);
    fragment.parameters.AddVectorParam("_GainR6", 0, GpuProgramParameters::kTypeFloat, 1, fragment.buffer, nullptr);
    fragment.parameters.AddTextureParam("_GlobalTexR6", 1, 1, 2, nullptr);
    ShaderPropertySheet material(kMemShader), globals(kMemShader);
    material.SetFloat(FastPropertyName("_GainR6"), 0, 0.25f);
    globals.SetFloat(FastPropertyName("_GainR6"), 0, 9.0f);
    globals.SetTextureID(FastPropertyName("_GlobalTexR6"), 9202, 2);
    device.Calls().Clear();
    Bind(*device, nullptr, &fragment, &material, &globals);
    EXPECT_EQ(At<float>(device->GetStageConstants(2), 0), 0.25f);
    const auto textures = device.Calls().Named("setFragmentTexture");
    ASSERT_EQ(textures.size(), 1u);
    EXPECT_EQ(textures[0].args[0].object, texture.Get());
    device.FinishFrame();
    UnregisterMetalTexture(9202);
}

TEST(MetalConstants, BuiltinMatricesAreWrittenBeforeTheDrawAndTheBlockIsCopiedForward) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    device.StartFrame();
    StageProgram vertex(kGpuProgramMetalVS, 6 * 64);
    const char* names[6] = {
        "glstate_matrix_mvp", "glstate_matrix_modelview0",           "_Object2World",
        "_World2Object",      "glstate_matrix_transpose_modelview0", "glstate_matrix_invtrans_modelview0"};
    for (int32_t i = 0; i < 6; ++i) {
        vertex.parameters.AddMatrixParam(names[i], i * 64, GpuProgramParameters::kTypeFloat, 4, vertex.buffer, nullptr);
        ASSERT_EQ(vertex.parameters.GetBuiltinMatrixParam(i).index, i * 64) << names[i];
    }
    Matrix4x4f projection, view, world;
    projection.m_Data[0] = 2.0f;
    projection.m_Data[14] = -1.0f;
    view.m_Data[13] = 3.0f;
    world.m_Data[12] = 4.0f;
    world.m_Data[5] = 2.0f;
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    device->SetWorldMatrix(world);
    Bind(*device, &vertex, nullptr);
    uint8_t* block = device->GetStageConstants(1);
    ASSERT_NE(block, nullptr);
    device->BeforeDrawCall();

    Matrix4x4f worldView, mvp, inverseWorld, transposed, inverseTransposed;
    MultiplyMatrices4x4(view, world, worldView);
    MultiplyMatrices4x4(device->GetDeviceProjectionMatrix(), worldView, mvp);
    InvertMatrix4x4Full(world, inverseWorld);
    transposed = worldView;
    transposed.Transpose();
    InvertMatrix4x4Full(worldView, inverseTransposed);
    inverseTransposed.Transpose();
    const Matrix4x4f* expected[6] = {&mvp, &worldView, &world, &inverseWorld, &transposed, &inverseTransposed};
    for (int32_t i = 0; i < 6; ++i) {
        for (int32_t e = 0; e < 16; ++e) {
            EXPECT_FLOAT_EQ(At<float>(block, size_t(i * 64 + e * 4)), expected[i]->m_Data[e]) << names[i] << e;
        }
    }
    // The next draw's block starts as a copy.
    EXPECT_EQ(std::memcmp(device->GetStageConstants(1), block, 6 * 64), 0);
    EXPECT_EQ(device->GetStageConstants(1), block + 512);
    device.FinishFrame();
}

TEST(MetalConstants, ABlockLargerThanABufferIsRefused) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    device.StartFrame();
    LogCapture log;
    StageProgram vertex(kGpuProgramMetalVS, 300000), fragment(kGpuProgramMetalFS, 300000);
    Bind(*device, &vertex, &fragment);
    EXPECT_TRUE(log.Has("Metal: constant data of a draw exceeds 524288 bytes"));
    EXPECT_TRUE(device->AreConstantsRefused());
    EXPECT_EQ(device->GetStageConstants(1), nullptr);
    EXPECT_EQ(device->GetConstantBuffers().GetBlockSize(), 0);
    // A pass that fits is drawn again.
    StageProgram small(kGpuProgramMetalVS, 300000);
    Bind(*device, &small, nullptr);
    EXPECT_FALSE(device->AreConstantsRefused());
    EXPECT_NE(device->GetStageConstants(1), nullptr);
    device.FinishFrame();
}

TEST(MetalConstants, DestroyingABoundProgramUnbindsIt) {
    MetalDevice device;
    ASSERT_TRUE(device.IsCreated());
    device.StartFrame();
    StageProgram vertex(kGpuProgramMetalVS, 64);
    Bind(*device, &vertex, nullptr);
    EXPECT_TRUE(device->IsShaderActive(kShaderStageVertex));
    device->DestroyGpuProgram(vertex.program.release());
    EXPECT_FALSE(device->IsShaderActive(kShaderStageVertex));
    EXPECT_EQ(device->GetStageConstants(1), nullptr);
    device->BeforeDrawCall();
    device.FinishFrame();
}

} // namespace
