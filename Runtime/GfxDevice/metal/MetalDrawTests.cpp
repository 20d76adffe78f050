#include "Runtime/GfxDevice/GenericDynamicVBO.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/MetalFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using TestSupport::LogCapture;
using TestSupport::MetalDevice;
using TestSupport::MetalTargets;

const char* const kVertexSource = "vertex float4 xlatMtlMain() { return float4(0); }\n";
const char* const kFragmentSource = "fragment half4 xlatMtlMain() { return half4(1); }\n";

// A frame with a bound vertex and fragment program and a mesh of positions (stream 0, stride 12) with an
// index buffer.
class MetalDraws : public ::testing::Test {
protected:
    MetalDraws() {
        vertex.reset(CreateGpuProgramMetal(kGpuProgramMetalVS, kVertexSource, std::strlen(kVertexSource)));
        fragment.reset(CreateGpuProgramMetal(kGpuProgramMetalFS, kFragmentSource, std::strlen(kFragmentSource)));
        device.StartFrame();
        GpuProgram* programs[kShaderStageCount] = {vertex.get(), fragment.get()};
        const GpuProgramParameters* parameters[kShaderStageCount] = {&vertexParameters, &fragmentParameters};
        device->SetShadersThreadable(programs, parameters, nullptr, nullptr);

        VertexChannelsLayout layout;
        layout.channels[kShaderChannelVertex] = {0, 0, 0, 3};
        declaration = device->GetVertexDeclaration(layout);
        vertices = device->CreateVertexBuffer();
        std::vector<float> positions(3 * 16, 0.5f);
        device->UpdateBuffer(vertices, 0, 0, positions.size() * 4, positions.data(), 0);
        indices = device->CreateIndexBuffer();
        std::vector<uint16_t> list(24, 0);
        device->UpdateBuffer(indices, 0, 0, list.size() * 2, list.data(), 0);
        stream.buffer = static_cast<VertexBuffer*>(vertices);
        stream.stride = 12;
        channels.Bind(kShaderChannelVertex, 12); // the program's input 0
    }
    ~MetalDraws() override {
        device.FinishFrame();
        device->DeleteBuffer(vertices);
        device->DeleteBuffer(indices);
    }

    void Draw(std::vector<DrawBuffersRange> ranges) {
        device->DrawBuffers(indices, &stream, 1, ranges.data(), int32_t(ranges.size()), declaration, channels);
    }
    static DrawBuffersRange Range(int32_t topology, uint32_t indexCount, uint32_t baseVertex = 0) {
        DrawBuffersRange range;
        range.topology = topology;
        range.indexCount = indexCount;
        range.baseVertex = baseVertex;
        range.vertexCount = 4;
        return range;
    }
    const mtl::RenderPipelineDescriptor& LastPipeline() const {
        const auto calls = device.Calls().Named("setRenderPipelineState");
        return static_cast<const mtl::RenderPipelineState*>(calls.back().args[0].object)->Descriptor();
    }

    MetalDevice device;
    std::unique_ptr<GpuProgramMetal> vertex, fragment;
    GpuProgramParameters vertexParameters, fragmentParameters;
    VertexDeclaration* declaration = nullptr;
    GfxBuffer* vertices = nullptr;
    GfxBuffer* indices = nullptr;
    VertexStreamSource stream;
    ChannelAssigns channels;
};

TEST_F(MetalDraws, TheRenderTargetsPixelFormatIsPartOfThePipelineKey) {
    RenderSurfaceMetal* rgba = device.MakeSurface(true, 16, 16);
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(device->GetPipelineStateCount(), 1u);
    EXPECT_EQ(LastPipeline().colorAttachments.Find(0)->pixelFormat, mtl::kPixelFormatBGRA8Unorm);
    device->SetRenderTargets(MetalTargets(rgba, nullptr));
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(device->GetPipelineStateCount(), 2u);
    EXPECT_EQ(LastPipeline().colorAttachments.Find(0)->pixelFormat, mtl::kPixelFormatRGBA8Unorm);
    // The same combination again takes the cached state.
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(device->GetPipelineStateCount(), 2u);
    const mtl::RenderPipelineDescriptor& made = LastPipeline();
    EXPECT_EQ(made.vertexFunction.Get(), vertex->GetFunction());
    EXPECT_EQ(made.fragmentFunction.Get(), fragment->GetFunction());
    const mtl::VertexAttributeDescriptor* position = made.vertexDescriptor->attributes.Find(0);
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->format, mtl::kVertexFormatFloat3);
    EXPECT_EQ(position->bufferIndex, 1u);
    EXPECT_EQ(made.vertexDescriptor->layouts.Find(1)->stride, 12u);
}

TEST_F(MetalDraws, AnInputTheMeshLacksReadsOnesFromBufferIndex5) {
    channels.Bind(kShaderChannelColor, 13); // input 1: colour, which the mesh has not
    device.Calls().Clear();
    Draw({Range(kPrimitiveTriangles, 3)});
    bool sawDefault = false;
    for (const mtl::Call& call : device.Calls().Named("setVertexBuffer")) {
        if (call.Int(2) == 5) {
            sawDefault = true;
            EXPECT_EQ(call.args[0].object, device->GetDefaultAttributeBuffer());
            EXPECT_EQ(call.Int(1), 0);
        }
    }
    EXPECT_TRUE(sawDefault);
    float ones[4] = {};
    std::memcpy(ones, device->GetDefaultAttributeBuffer()->Contents(), sizeof ones);
    EXPECT_EQ(ones[0], 1.0f);
    EXPECT_EQ(ones[3], 1.0f);
    const mtl::RenderPipelineDescriptor& made = LastPipeline();
    const mtl::VertexAttributeDescriptor* color = made.vertexDescriptor->attributes.Find(1);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->bufferIndex, 5u);
    EXPECT_EQ(color->format, mtl::kVertexFormatFloat4);
    const mtl::VertexBufferLayoutDescriptor* layout = made.vertexDescriptor->layouts.Find(5);
    ASSERT_NE(layout, nullptr);
    EXPECT_EQ(layout->stride, 16u);
    EXPECT_EQ(layout->stepFunction, mtl::kVertexStepFunctionConstant);
    EXPECT_EQ(layout->stepRate, 0u);
}

TEST_F(MetalDraws, RangesCountPrimitivesAndSendVertexBuffersOnlyWhenTheBaseVertexChanges) {
    device->ResetFrameStats();
    device.Calls().Clear();
    Draw({Range(kPrimitiveQuads, 8), Range(kPrimitiveTriangles, 6), Range(kPrimitiveTriangleStrip, 5, 2)});
    const GfxDeviceStats::FrameStats& frame = device->GetFrameStats().frame;
    EXPECT_EQ(frame.draws.calls, 3);
    EXPECT_EQ(frame.batches.calls, 1);
    EXPECT_EQ(frame.draws.primitives, 4 + 2 + 3);
    EXPECT_EQ(frame.draws.vertices, 12);
    const auto draws = device.Calls().Named("drawIndexedPrimitives");
    ASSERT_EQ(draws.size(), 3u);
    EXPECT_EQ(draws[0].Int(0), mtl::kPrimitiveTypeTriangle);
    EXPECT_EQ(draws[2].Int(0), mtl::kPrimitiveTypeTriangleStrip);
    std::vector<int64_t> offsets;
    for (const mtl::Call& call : device.Calls().Named("setVertexBuffer")) {
        if (call.Int(2) == 1) {
            offsets.push_back(call.Int(1));
        }
    }
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 24}));
    // The next draw with the same buffers and base sends nothing again.
    device.Calls().Clear();
    Draw({Range(kPrimitiveTriangles, 3, 2)});
    EXPECT_EQ(device.Calls().Count("setRenderPipelineState"), 0u);
    size_t streamBinds = 0;
    for (const mtl::Call& call : device.Calls().Named("setVertexBuffer")) {
        streamBinds += call.Int(2) == 1 ? 1 : 0;
    }
    EXPECT_EQ(streamBinds, 0u);
}

TEST_F(MetalDraws, APipelineThatFailsIsReportedOnceAndItsKeyStaysCached) {
    device.Gpu().SetFailPipelineCreation(true);
    LogCapture log;
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(log.ConsoleCount("Metal: Error creating pipeline state: "), 1u);
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(log.ConsoleCount("Metal: Error creating pipeline state: "), 1u);
    EXPECT_EQ(device->GetPipelineStateCount(), 1u);
    device.Gpu().SetFailPipelineCreation(false);
}

TEST_F(MetalDraws, RefusedConstantsDrawNothing) {
    GpuProgramParameters huge;
    huge.AddConstantBuffer("Globals", 600000, 0);
    GpuProgram* programs[kShaderStageCount] = {vertex.get(), fragment.get()};
    const GpuProgramParameters* parameters[kShaderStageCount] = {&huge, &fragmentParameters};
    LogCapture log;
    device->SetShadersThreadable(programs, parameters, nullptr, nullptr);
    device.Calls().Clear();
    Draw({Range(kPrimitiveTriangles, 3)});
    EXPECT_EQ(device.Calls().Count("drawIndexedPrimitives"), 0u);
}

} // namespace

TEST_F(MetalDraws, DynamicChunksShareTheFrameBuffersOfTheirMinimumSizes) {
    DynamicVBO& vbo = device->GetDynamicVBO();
    auto* generic = dynamic_cast<GenericDynamicVBO*>(&vbo);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->GetBufferMode(), GenericDynamicVBO::kModeSharedBuffers);
    DynamicVBOChunk first, second;
    for (DynamicVBOChunk* chunk : {&first, &second}) {
        ASSERT_TRUE(vbo.GetChunk(12, 4, 6, kPrimitiveTriangles, chunk));
        std::vector<float> positions(12, 0.25f);
        std::memcpy(chunk->vertexData, positions.data(), 48);
        const uint16_t list[6] = {0, 1, 2, 2, 1, 3};
        std::memcpy(chunk->indexData, list, sizeof(list));
        vbo.ReleaseChunk(*chunk, 4, 6);
    }
    ASSERT_EQ(generic->GetBufferCount(kGfxBufferVertex), 1u);
    EXPECT_EQ(generic->GetBuffer(kGfxBufferVertex, 0)->GetBufferSize(), 4194304u);
    EXPECT_EQ(generic->GetBuffer(kGfxBufferIndex, 0)->GetBufferSize(), 65536u);
    EXPECT_EQ(vbo.GetChunkInfo(second, false)->vertexOffset, 48u);
    EXPECT_EQ(vbo.GetChunkInfo(second, false)->indexOffset, 12u);
    device.Calls().Clear();
    vbo.DrawChunk(first, channels, 1u << kShaderChannelVertex, declaration, nullptr, 0);
    vbo.DrawChunk(second, channels, 1u << kShaderChannelVertex, declaration, nullptr, 0);
    const auto draws = device.Calls().Named("drawIndexedPrimitives");
    ASSERT_EQ(draws.size(), 2u);
    std::vector<int64_t> offsets;
    for (const mtl::Call& call : device.Calls().Named("setVertexBuffer")) {
        if (call.Int(2) == 1) {
            offsets.push_back(call.Int(1));
        }
    }
    EXPECT_EQ(offsets, (std::vector<int64_t>{0, 48}));
}
