#include "Platform/Metal/Metal.h"
#include "Platform/Metal/MetalCpuPixels.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace mtl;

namespace {

Ref<TextureDescriptor> Describe(PixelFormat format, uint32_t width, uint32_t height, uint32_t levels = 1,
                                TextureType type = kTextureType2D, uint32_t samples = 1) {
    auto descriptor = Ref<TextureDescriptor>::Adopt(new TextureDescriptor());
    descriptor->pixelFormat = format;
    descriptor->width = width;
    descriptor->height = height;
    descriptor->mipmapLevelCount = levels;
    descriptor->textureType = type;
    descriptor->sampleCount = samples;
    return descriptor;
}

class MetalCpu : public ::testing::Test {
protected:
    Ref<Device> device = Device::CreateCpuDevice("Test GPU");
    Ref<CommandQueue> queue = device->NewCommandQueue();
    Ref<Bundle> bundle = Bundle::CreateCpuBundle();

    Ref<Texture> MakeTexture(PixelFormat format, uint32_t width, uint32_t height, uint32_t levels = 1,
                             TextureType type = kTextureType2D, uint32_t samples = 1) {
        return device->NewTextureWithDescriptor(Describe(format, width, height, levels, type, samples).Get());
    }
    uint32_t Pixel32(const Texture& texture, uint32_t x, uint32_t y, uint32_t level = 0, uint32_t slice = 0) {
        uint32_t value = 0;
        std::memcpy(&value, texture.Storage(level, slice).data() + (y * texture.LevelWidth(level) + x) * 4, 4);
        return value;
    }
};

struct Probe : Object {
    explicit Probe(bool* gone) : gone(gone) {}
    ~Probe() override { *gone = true; }
    bool* gone;
};

TEST_F(MetalCpu, ObjectsLiveUntilTheirLastReleaseAndReferencesHoldOneRetain) {
    bool gone = false;
    auto* probe = new Probe(&gone);
    {
        Ref<Probe> first = Ref<Probe>::Adopt(probe);
        Ref<Probe> second = first;
        EXPECT_EQ(probe->RetainCount(), 2);
        probe->Retain();
        first.Reset();
        second.Reset();
        EXPECT_FALSE(gone);
        EXPECT_EQ(probe->RetainCount(), 1);
    }
    probe->Release();
    EXPECT_TRUE(gone);
}

TEST_F(MetalCpu, TheBundleAnswersItsDescriptorClassesByNameAndNullForOthers) {
    for (const char* name :
         {"MTLDepthStencilDescriptor", "MTLStencilDescriptor", "MTLRenderPipelineDescriptor",
          "MTLRenderPipelineColorAttachmentDescriptor", "MTLRenderPassDescriptor", "MTLRenderPassAttachmentDescriptor",
          "MTLRenderPassColorAttachmentDescriptor", "MTLRenderPassDepthAttachmentDescriptor",
          "MTLRenderPassStencilAttachmentDescriptor", "MTLSamplerDescriptor", "MTLVertexDescriptor",
          "MTLVertexAttributeDescriptor", "MTLVertexBufferLayoutDescriptor", "MTLTextureDescriptor"}) {
        EXPECT_NE(bundle->ClassNamed(name), nullptr) << name;
    }
    EXPECT_EQ(bundle->ClassNamed("MTLHeapDescriptor"), nullptr);
    EXPECT_TRUE(New<SamplerDescriptor>(bundle->ClassNamed("MTLSamplerDescriptor")));
    // A missing class and a class of another type both give nothing.
    bundle->RemoveClass("MTLSamplerDescriptor");
    EXPECT_FALSE(New<SamplerDescriptor>(bundle->ClassNamed("MTLSamplerDescriptor")));
    EXPECT_FALSE(New<SamplerDescriptor>(bundle->ClassNamed("MTLTextureDescriptor")));
    EXPECT_FALSE(device->NewSamplerStateWithDescriptor(nullptr));
    EXPECT_FALSE(device->NewDepthStencilStateWithDescriptor(nullptr));
    EXPECT_FALSE(device->NewTextureWithDescriptor(nullptr));
}

TEST_F(MetalCpu, BuffersKeepTheirBytesInSharedStorage) {
    const uint8_t bytes[5] = {1, 2, 3, 4, 5};
    Ref<Buffer> copy = device->NewBufferWithBytes(bytes, sizeof bytes, kResourceStorageModeShared);
    ASSERT_EQ(copy->Length(), 5u);
    EXPECT_EQ(std::memcmp(copy->Contents(), bytes, 5), 0);
    Ref<Buffer> empty = device->NewBufferWithLength(64, kResourceStorageModeShared);
    EXPECT_EQ(empty->Length(), 64u);
    static_cast<uint8_t*>(empty->Contents())[63] = 7;
    EXPECT_EQ(static_cast<uint8_t*>(empty->Contents())[63], 7);
}

TEST_F(MetalCpu, TexturesReplaceAndReadRegionsOfEachLevelAndSlice) {
    Ref<Texture> cube = MakeTexture(kPixelFormatRGBA8Unorm, 4, 4, 3, kTextureTypeCube);
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->SliceCount(), 6u);
    const uint32_t texels[2] = {0x11223344u, 0x55667788u};
    cube->ReplaceRegion(Region::Make2D(1, 0, 1, 2), 1, 5, texels, 4, 0);
    EXPECT_EQ(Pixel32(*cube, 1, 0, 1, 5), texels[0]);
    EXPECT_EQ(Pixel32(*cube, 0, 0, 1, 5), 0u);
    uint32_t back[2] = {};
    cube->GetBytes(back, 4, 0, Region::Make2D(1, 0, 1, 2), 1, 5);
    EXPECT_EQ(back[1], texels[1]);
    // Other slices and levels are untouched, and regions outside the level are refused.
    EXPECT_EQ(Pixel32(*cube, 1, 0, 1, 4), 0u);
    cube->ReplaceRegion(Region::Make2D(1, 0, 1, 2), 2, 5, texels, 4, 0);
    EXPECT_EQ(cube->Storage(2, 5), std::vector<uint8_t>(4, 0));

    // PVRTC rows are given as 0 and taken tight: 4 bpp is 8 bytes per 4 x 4 block, two blocks at least.
    Ref<Texture> pvrtc = MakeTexture(kPixelFormatPVRTC_RGBA_4BPP, 8, 8, 2);
    ASSERT_TRUE(pvrtc);
    EXPECT_EQ(pvrtc->Storage(0, 0).size(), 32u);
    EXPECT_EQ(pvrtc->Storage(1, 0).size(), 32u);
    std::vector<uint8_t> blocks(32);
    for (size_t i = 0; i < blocks.size(); ++i) {
        blocks[i] = uint8_t(i);
    }
    pvrtc->ReplaceRegion(Region::Make2D(0, 0, 8, 8), 0, 0, blocks.data(), 0, 0);
    EXPECT_EQ(pvrtc->Storage(0, 0), blocks);
}

TEST_F(MetalCpu, TextureCreationRefusesUnusableDescriptors) {
    EXPECT_FALSE(MakeTexture(kPixelFormatInvalid, 4, 4));
    EXPECT_FALSE(MakeTexture(kPixelFormatRGBA8Unorm, 0, 4));
    EXPECT_FALSE(MakeTexture(kPixelFormatRGBA8Unorm, 4, 4, 1, kTextureType2D, 4));
    EXPECT_TRUE(MakeTexture(kPixelFormatRGBA8Unorm, 4, 4, 1, kTextureType2DMultisample, 4));
}

TEST_F(MetalCpu, APassAppliesItsClearLoadActionsAndResolvesAtItsEnd) {
    Ref<Texture> color = MakeTexture(kPixelFormatBGRA8Unorm, 2, 2, 1, kTextureType2DMultisample, 4);
    Ref<Texture> resolve = MakeTexture(kPixelFormatBGRA8Unorm, 2, 2);
    Ref<Texture> kept = MakeTexture(kPixelFormatRGBA8Unorm, 2, 2);
    Ref<Texture> depth = MakeTexture(kPixelFormatDepth32Float, 2, 2);
    Ref<Texture> stencil = MakeTexture(kPixelFormatStencil8, 2, 2);
    std::memset(kept->Storage(0, 0).data(), 9, 16);

    auto pass = New<RenderPassDescriptor>(bundle->ClassNamed("MTLRenderPassDescriptor"));
    RenderPassColorAttachmentDescriptor* first = pass->colorAttachments[0];
    first->texture = color;
    first->loadAction = kLoadActionClear;
    first->clearColor = {1.0, 0.5, 0.0, 1.0};
    first->storeAction = kStoreActionMultisampleResolve;
    first->resolveTexture = resolve;
    pass->colorAttachments[1]->texture = kept;
    pass->colorAttachments[1]->loadAction = kLoadActionLoad;
    pass->depthAttachment[0]->texture = depth;
    pass->depthAttachment[0]->loadAction = kLoadActionClear;
    pass->depthAttachment[0]->clearDepth = 0.25;
    pass->stencilAttachment[0]->texture = stencil;
    pass->stencilAttachment[0]->loadAction = kLoadActionClear;
    pass->stencilAttachment[0]->clearStencil = 3;

    Ref<CommandBuffer> buffer = queue->NewCommandBuffer();
    Ref<RenderCommandEncoder> encoder = buffer->RenderCommandEncoderWithDescriptor(pass.Get());
    // BGRA in memory: blue, green, red, alpha.
    EXPECT_EQ(Pixel32(*color, 1, 1), 0xFFFF8000u);
    EXPECT_EQ(Pixel32(*resolve, 1, 1), 0u);
    EXPECT_EQ(kept->Storage(0, 0), std::vector<uint8_t>(16, 9));
    float clearedDepth = 0.0f;
    std::memcpy(&clearedDepth, depth->Storage(0, 0).data() + 12, 4);
    EXPECT_EQ(clearedDepth, 0.25f);
    EXPECT_EQ(stencil->Storage(0, 0), std::vector<uint8_t>(4, 3));
    encoder->EndEncoding();
    EXPECT_EQ(Pixel32(*resolve, 1, 1), 0xFFFF8000u);
}

TEST_F(MetalCpu, ClearValuesAreWrittenInTheTargetsFormat) {
    struct Case {
        PixelFormat format;
        std::vector<uint8_t> bytes;
    };
    const ClearColor color{1.0, 0.5, 0.0, 0.25};
    const Case cases[] = {
        {kPixelFormatRGBA8Unorm, {255, 128, 0, 64}},
        {kPixelFormatRGBA8Unorm_sRGB, {255, 188, 0, 64}}, // colour channels encoded, alpha linear
        {kPixelFormatR8Unorm, {255}},
        {kPixelFormatA8Unorm, {64}},
        {kPixelFormatRGBA16Float, {0x00, 0x3C, 0x00, 0x38, 0x00, 0x00, 0x00, 0x34}},
        {kPixelFormatR32Float, {0x00, 0x00, 0x80, 0x3F}},
    };
    for (const Case& c : cases) {
        uint8_t pixel[16] = {};
        ASSERT_TRUE(cpu::EncodeColor(c.format, color, pixel)) << c.format;
        EXPECT_EQ(std::vector<uint8_t>(pixel, pixel + c.bytes.size()), c.bytes) << c.format;
    }
    uint8_t pixel[16];
    EXPECT_FALSE(cpu::EncodeColor(kPixelFormatETC2_RGB8, color, pixel));
}

TEST_F(MetalCpu, BlitsMakeMipMapsAndCopyRegions) {
    Ref<Texture> texture = MakeTexture(kPixelFormatRGBA8Unorm, 4, 2, 3);
    const uint32_t top[8] = {0x00000000u, 0x04040404u, 0x08080808u, 0x0C0C0C0Cu,
                             0x10101010u, 0x14141414u, 0x18181818u, 0x1C1C1C1Cu};
    texture->ReplaceRegion(Region::Make2D(0, 0, 4, 2), 0, top, 16);
    Ref<Texture> copy = MakeTexture(kPixelFormatRGBA8Unorm, 4, 4);

    Ref<CommandBuffer> buffer = queue->NewCommandBuffer();
    Ref<BlitCommandEncoder> blit = buffer->NewBlitCommandEncoder();
    blit->GenerateMipmapsForTexture(texture.Get());
    blit->CopyFromTexture(texture.Get(), 0, 0, {2, 0, 0}, {2, 2, 1}, copy.Get(), 0, 0, {0, 2, 0});
    blit->EndEncoding();

    EXPECT_EQ(Pixel32(*texture, 0, 0, 1), 0x0A0A0A0Au); // mean of 0, 4, 16, 20
    EXPECT_EQ(Pixel32(*texture, 1, 0, 1), 0x12121212u);
    EXPECT_EQ(Pixel32(*texture, 0, 0, 2), 0x0E0E0E0Eu);
    EXPECT_EQ(Pixel32(*copy, 0, 2), 0x08080808u);
    EXPECT_EQ(Pixel32(*copy, 1, 3), 0x1C1C1C1Cu);
    EXPECT_EQ(Pixel32(*copy, 0, 0), 0u);
}

TEST_F(MetalCpu, CompletionHandlersRunAtCommitUnlessTheDeviceHoldsThemBack) {
    std::vector<int> completed;
    Ref<CommandBuffer> now = queue->NewCommandBuffer();
    now->AddCompletedHandler([&](CommandBuffer&) { completed.push_back(0); });
    now->Commit();
    EXPECT_EQ(completed, std::vector<int>{0});
    EXPECT_EQ(now->Status(), kCommandBufferStatusCompleted);

    device->HoldCompletions(true);
    Ref<Buffer> used = device->NewBufferWithLength(16, 0);
    Ref<CommandBuffer> later[3];
    for (int i = 0; i < 3; ++i) {
        later[i] = queue->NewCommandBuffer();
        later[i]->AddCompletedHandler([&completed, i](CommandBuffer&) { completed.push_back(i + 1); });
        Ref<RenderCommandEncoder> encoder = later[i]->RenderCommandEncoderWithDescriptor(
            New<RenderPassDescriptor>(bundle->ClassNamed("MTLRenderPassDescriptor")).Get());
        encoder->SetVertexBuffer(used.Get(), 0, 1);
        encoder->EndEncoding();
        later[i]->Commit();
    }
    // The GPU still needs the buffer: each pending command buffer holds it.
    EXPECT_EQ(used->RetainCount(), 4);
    EXPECT_EQ(completed.size(), 1u);
    EXPECT_EQ(device->CompleteHeldCommandBuffers(1), 1u);
    EXPECT_EQ(completed, (std::vector<int>{0, 1}));
    // Waiting on the last completes the one before it first.
    later[2]->WaitUntilCompleted();
    EXPECT_EQ(completed, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(used->RetainCount(), 1);
}

TEST_F(MetalCpu, EveryCallIsRecordedWithItsArgumentsInOrder) {
    Ref<CommandBuffer> buffer = queue->NewCommandBuffer();
    Ref<RenderCommandEncoder> encoder = buffer->RenderCommandEncoderWithDescriptor(
        New<RenderPassDescriptor>(bundle->ClassNamed("MTLRenderPassDescriptor")).Get());
    device->Calls().Clear();
    encoder->SetViewport({0.0, 350.0, 100.0, 50.0, 0.0, 1.0});
    encoder->SetCullMode(kCullModeFront);
    encoder->DrawPrimitives(kPrimitiveTypeTriangle, 3, 6);
    encoder->EndEncoding();
    const std::vector<Call> calls = device->Calls().Calls();
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].name, "setViewport");
    EXPECT_EQ(calls[0].receiver, encoder.Get());
    EXPECT_EQ(calls[0].Real(1), 350.0);
    EXPECT_EQ(calls[0].Real(3), 50.0);
    EXPECT_EQ(calls[1].name, "setCullMode");
    EXPECT_EQ(calls[1].Int(0), kCullModeFront);
    EXPECT_EQ(calls[2].name, "drawPrimitives");
    EXPECT_EQ(calls[2].Int(2), 6);
    EXPECT_EQ(calls[3].name, "endEncoding");
}

TEST_F(MetalCpu, TheCompilerFindsVertexAndFragmentFunctionsAndReportsErrorsAndWarnings) {
    const char* source = "#include <metal_stdlib>\n"
                         "struct V { float4 p [[position]]; };\n"
                         "vertex V xlatMtlMain (uint id [[vertex_id]]) { V v; return v; }\n"
                         "fragment half4 shade(V in [[stage_in]]) { return half4(1); }\n"
                         "float helper(float x) { return x; }\n";
    Ref<Error> error;
    Ref<Library> library = device->NewLibraryWithSource(source, nullptr, &error);
    ASSERT_TRUE(library);
    EXPECT_FALSE(error);
    Ref<Function> vertex = library->NewFunctionWithName("xlatMtlMain");
    ASSERT_TRUE(vertex);
    EXPECT_EQ(vertex->GetFunctionType(), kFunctionTypeVertex);
    EXPECT_EQ(library->NewFunctionWithName("shade")->GetFunctionType(), kFunctionTypeFragment);
    EXPECT_FALSE(library->NewFunctionWithName("helper"));

    Ref<Library> warned = device->NewLibraryWithSource("#warning \"old\"\nvertex float4 v() {}\n", nullptr, &error);
    EXPECT_TRUE(warned);
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->LocalizedDescription()).find("warning"), std::string::npos);

    Ref<Library> failed = device->NewLibraryWithSource("vertex float4 v() {}\n#error broken\n", nullptr, &error);
    EXPECT_FALSE(failed);
    ASSERT_TRUE(error);
    EXPECT_NE(std::string(error->LocalizedDescription()).find("program_source:2"), std::string::npos);
    EXPECT_STREQ(error->LocalizedFailureReason(), "Compilation failed");
}

TEST_F(MetalCpu, PipelineStatesFailWithAnErrorWithoutAUsableVertexStage) {
    Ref<Library> library =
        device->NewLibraryWithSource("vertex float4 v() {}\nfragment half4 f() {}\n", nullptr, nullptr);
    auto descriptor = New<RenderPipelineDescriptor>(bundle->ClassNamed("MTLRenderPipelineDescriptor"));
    descriptor->fragmentFunction = library->NewFunctionWithName("f");
    descriptor->label = "Opaque";
    Ref<Error> error;
    EXPECT_FALSE(device->NewRenderPipelineStateWithDescriptor(descriptor.Get(), &error));
    ASSERT_TRUE(error);
    EXPECT_NE(error->LocalizedDescription(), nullptr);
    EXPECT_NE(error->LocalizedFailureReason(), nullptr);

    descriptor->vertexFunction = library->NewFunctionWithName("v");
    descriptor->vertexDescriptor = New<VertexDescriptor>(bundle->ClassNamed("MTLVertexDescriptor"));
    descriptor->vertexDescriptor->attributes[0]->format = kVertexFormatFloat3;
    Ref<RenderPipelineState> state = device->NewRenderPipelineStateWithDescriptor(descriptor.Get(), &error);
    ASSERT_TRUE(state);
    EXPECT_FALSE(error);
    EXPECT_EQ(state->GetLabel(), "Opaque");

    descriptor->vertexDescriptor->attributes[1]->format = kVertexFormatInvalid;
    EXPECT_FALSE(device->NewRenderPipelineStateWithDescriptor(descriptor.Get(), &error));
    EXPECT_TRUE(error);
}

TEST_F(MetalCpu, TheSampleCountQueryCanBeAnsweredOrNot) {
    EXPECT_TRUE(device->RespondsToSampleCountQuery());
    EXPECT_TRUE(device->SupportsTextureSampleCount(4));
    EXPECT_FALSE(device->SupportsTextureSampleCount(8));
    device->SetSampleCountSupport(false, 0);
    EXPECT_FALSE(device->RespondsToSampleCountQuery());
    EXPECT_FALSE(device->SupportsTextureSampleCount(4));
}

TEST_F(MetalCpu, HalfFloatsCutTheMantissa) {
    EXPECT_EQ(cpu::FloatToHalf(1.0f), 0x3C00);
    EXPECT_EQ(cpu::FloatToHalf(65520.0f), 0x7BFF);
    EXPECT_EQ(cpu::FloatToHalf(65536.0f), 0x7C00);
    EXPECT_EQ(cpu::FloatToHalf(-2.0f), 0xC000);
    EXPECT_EQ(cpu::HalfToFloat(0x3555), cpu::HalfToFloat(cpu::FloatToHalf(cpu::HalfToFloat(0x3555))));
    EXPECT_EQ(cpu::HalfToFloat(0x0001), 1.0f / 16777216.0f);
}

} // namespace
