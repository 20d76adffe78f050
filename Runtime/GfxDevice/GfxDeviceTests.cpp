#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/ImmediateModeData.h"
#include "Runtime/GfxDevice/TextureIdMap.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Managers/GraphicsDeviceHooks.h"
#include "Runtime/Player/GraphicsPluginEvents.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/ThreadSharedObject.h"

#include "Tests/Support/AssertCapture.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

Matrix4x4f Numbered() {
    Matrix4x4f m;
    for (int32_t i = 0; i < 16; ++i) {
        m[i] = float(i + 1);
    }
    return m;
}

// A device whose surfaces cannot be made, to see the failure mark.
class FailingSurfaceDevice : public GfxDeviceNull {
public:
    bool CreateColorSurfacePlatform(RenderSurfaceBase*, int32_t) override { return false; }
    bool CreateDepthSurfacePlatform(RenderSurfaceBase*, int32_t) override { return false; }
};

} // namespace

TEST(GfxDevice, AskingWithoutADeviceAssertsAndGivesOneThatIgnoresEveryCall) {
    ASSERT_FALSE(IsGfxDeviceCreated());
    TestSupport::AssertCapture capture;
    GfxDevice& stand = GetGfxDevice();
    stand.SetTextureParams(1, 2, 1, 0, 1, 0.0f, false, false, 0);
    stand.BeginNativeAccess();
    stand.EndNativeAccess();
    EXPECT_FALSE(IsGfxDeviceCreated());
    EXPECT_EQ(capture.Count(), kAssertsEnabled ? 1u : 0u);

    TestSupport::RecordingGfxDevice device;
    EXPECT_EQ(&GetGfxDevice(), &device);
    EXPECT_TRUE(device.textureParams.empty());
    EXPECT_EQ(capture.Count(), kAssertsEnabled ? 1u : 0u);
}

TEST(GfxDevice, BuiltinValuesStartNeutralAndTheProjectionFlipsOnce) {
    GfxDeviceNull device;
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    for (int32_t i = 0; i < BuiltinShaderParamNames::kVectorCount; ++i) {
        const float x = i >= 8 && i <= 15 ? 1.0f : 0.0f;
        EXPECT_EQ(values.vectors[i].x, x) << i;
        EXPECT_EQ(values.vectors[i].w, 0.0f) << i;
    }
    EXPECT_EQ(values.matrices[0][0], 0.0f);
    EXPECT_EQ(values.matrices[16][15], 0.0f);
    for (const BuiltinTextureSlot& slot : values.textures) {
        EXPECT_EQ(slot.textureID, 0);
        EXPECT_EQ(slot.dimension, 0);
        EXPECT_EQ(slot.requiredDimension, 5);
        EXPECT_EQ(slot.defaultTextureName, -1);
    }

    device.SetProjectionMatrix(Numbered());
    device.SetProjectionFlipY(true);
    device.SetProjectionFlipY(true);
    const Matrix4x4f& projection = values.matrices[kBuiltinMatrixProjection];
    EXPECT_EQ(values.vectors[kBuiltinVectorProjectionParams].x, -1.0f);
    EXPECT_EQ(projection[5], -6.0f);
    EXPECT_EQ(projection[13], -14.0f);
    EXPECT_EQ(projection[1], 2.0f);
    device.SetProjectionFlipY(false);
    EXPECT_EQ(values.vectors[kBuiltinVectorProjectionParams].x, 1.0f);
    EXPECT_EQ(projection[5], 6.0f);
    EXPECT_EQ(projection[13], 14.0f);

    GfxDeviceNull other;
    other.CopyBuiltinParamValues(device);
    EXPECT_EQ(other.GetBuiltinParamValues().matrices[kBuiltinMatrixProjection][13], 14.0f);
}

TEST(GfxDevice, LODFadeQuantisesToSixteenthsBelowOne) {
    struct Case {
        float fade, quantised;
    };
    const Case cases[] = {{0.5f, 0.5f}, {1.0f, 0.9375f}, {0.99f, 0.9375f}, {0.0f, 0.0f}, {-0.1f, -0.125f}};
    GfxDeviceNull device;
    for (const Case& c : cases) {
        device.SetLODFade(c.fade);
        const Vector4f& v = device.GetBuiltinParamValues().vectors[kBuiltinVectorLODFade];
        EXPECT_EQ(v.x, c.fade);
        EXPECT_EQ(v.y, c.quantised) << c.fade;
        EXPECT_EQ(v.z, 0.0f);
        EXPECT_EQ(v.w, 0.0f);
    }
}

TEST(GfxDevice, DeviceProjectionKeepsTheOpenGLConventionAndRemapsDepthOtherwise) {
    GfxDeviceNull device;
    Matrix4x4f m = Numbered();
    m[7] = std::nanf("");
    const Matrix4x4f before = m;
    device.CalculateDeviceProjectionMatrix(m, true, true);
    EXPECT_EQ(std::memcmp(&m, &before, sizeof(m)), 0);

    m = Numbered();
    device.CalculateDeviceProjectionMatrix(m, false, true);
    EXPECT_EQ(m[1], -2.0f);
    EXPECT_EQ(m[13], -14.0f);
    EXPECT_EQ(m[2], 0.5f * 3.0f + 0.5f * 4.0f);
    EXPECT_EQ(m[14], 0.5f * 15.0f + 0.5f * 16.0f);
    EXPECT_EQ(m[0], 1.0f);
}

TEST(GfxDevice, RenderSurfacesKeepTheirDescriptionAndBackBuffersSurviveDestruction) {
    GfxDeviceNull device;
    RenderSurfaceBase* color = device.CreateRenderColorSurface(7, 64, 32, 2, 1, 2, 0, 0x10);
    ASSERT_NE(color, nullptr);
    EXPECT_EQ(color->textureID, 7u);
    EXPECT_EQ(color->width, 64);
    EXPECT_EQ(color->height, 32);
    EXPECT_EQ(color->samples, 2);
    EXPECT_EQ(color->flags, 0x10u);
    EXPECT_EQ(color->colorSurface, 1);
    RenderSurfaceBase* depth = device.CreateRenderDepthSurface(8, 64, 32, 1, 2, 1, 0);
    EXPECT_EQ(depth->volumeDepth, 1);
    EXPECT_EQ(depth->colorSurface, 0);

    device.SetBackBufferSurfaces(color, depth);
    RenderSurfaceBase* back = device.GetBackBufferColorSurface();
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->width, 64);
    EXPECT_EQ(back->backBuffer, 1);
    device.DestroyRenderSurface(back);
    EXPECT_EQ(back, device.GetBackBufferColorSurface());
    EXPECT_EQ(back->width, 64);

    device.DestroyRenderSurface(color);
    device.DestroyRenderSurface(depth);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(depth, nullptr);
    RenderSurfaceBase* none = nullptr;
    device.DestroyRenderSurface(none);

    FailingSurfaceDevice failing;
    RenderSurfaceBase* failed = failing.CreateRenderColorSurface(1, 4, 4, 1, 1, 2, 0, 0x1);
    EXPECT_EQ(failed->flags, 0x41u);
    failing.DestroyRenderSurface(failed);

    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t saved = caps.maxRenderTargetSize;
    caps.maxRenderTargetSize = 4096;
    EXPECT_TRUE(device.IsRenderTargetSizeSupported(4096, 4096));
    EXPECT_FALSE(device.IsRenderTargetSizeSupported(4096, 4097));
    caps.maxRenderTargetSize = saved;
}

TEST(GfxDevice, CachedStateIsForgottenAndStateObjectsAreSharedPerDescription) {
    GfxDeviceNull device;
    device.SetUserBackfaceMode(true);
    device.SetForceCullMode(0);
    device.ImmediateColor(0.5f, 0.5f, 0.5f, 0.5f);
    device.ImmediateTexCoord(2, 1.0f, 2.0f, 3.0f);
    device.BeginNativeAccess();
    EXPECT_FALSE(device.GetUserBackfaceMode());
    EXPECT_EQ(device.GetForceCullMode(), -1);
    const ImmediateVertexData& current = device.GetImmediateModeData()->current;
    EXPECT_EQ(current.color[3], 1.0f);
    EXPECT_EQ(current.texCoords[2][1], 0.0f);

    GfxBlendState a;
    GfxBlendState b;
    b.srcBlend = 5;
    EXPECT_EQ(device.CreateBlendState(a), device.CreateBlendState(GfxBlendState()));
    EXPECT_NE(device.CreateBlendState(a), device.CreateBlendState(b));
    EXPECT_EQ(device.GetBlendStateCount(), 2u);
    EXPECT_EQ(device.CreateRasterState(GfxRasterState())->sourceState.cullMode, 2);
}

TEST(GfxDevice, StatisticsCountDrawsBatchesAndPassesAndAreSavedWhole) {
    GfxDeviceNull device;
    device.AddDrawCallStats(10, 30, 1);
    device.AddBatchStats(4, 12, 3);
    device.AddPassStats();
    device.SaveStats();
    device.AddDrawCallStats(1, 3, 1);
    const GfxDeviceStats::FrameStats& frame = device.GetFrameStats().frame;
    EXPECT_EQ(frame.draws.calls, 2);
    EXPECT_EQ(frame.draws.primitives, 11);
    EXPECT_EQ(frame.batches.objects, 3);
    EXPECT_EQ(frame.appliedPasses, 1);
    device.RestoreStats();
    EXPECT_EQ(frame.draws.calls, 1);
    EXPECT_EQ(frame.draws.vertices, 30);
    device.ResetFrameStats();
    EXPECT_EQ(frame.draws.calls, 0);
    EXPECT_EQ(frame.batches.calls, 0);
}

TEST(GfxDevice, DynamicBatchingJoinsQuadsAsTrianglesAndStripsWithDegenerates) {
    GfxDeviceNull device;
    ChannelAssigns channels;
    channels.Bind(kShaderChannelVertex, 0);
    const float quad[4][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    BatchVertexSource source;
    source.data = reinterpret_cast<const uint8_t*>(quad);
    source.stride = 12;
    const uint16_t quadIndices[4] = {0, 1, 2, 3};
    Matrix4x4f shift;
    shift[12] = 10.0f;

    device.BeginDynamicBatching(channels, 1, 12, nullptr, 64, 16, kPrimitiveQuads);
    ASSERT_TRUE(device.IsDynamicBatchOpen());
    for (int32_t i = 0; i < 4; ++i) {
        device.DynamicBatchMesh(shift, source, 0, 4, quadIndices, 4, 0);
    }
    device.EndDynamicBatching(0);
    EXPECT_FALSE(device.IsDynamicBatchOpen());
    ASSERT_EQ(device.draws.size(), 1u);
    const GfxDeviceNull::DrawRecord& quads = device.draws[0];
    EXPECT_EQ(quads.topology, kPrimitiveTriangles);
    EXPECT_EQ(quads.indexCount, 24u);
    EXPECT_EQ(quads.vertexCount, 16u);
    EXPECT_EQ(std::vector<uint16_t>(quads.indices.begin() + 6, quads.indices.begin() + 12),
              (std::vector<uint16_t>{4, 5, 6, 4, 6, 7}));
    float x = 0.0f;
    std::memcpy(&x, quads.vertices.data() + 12 * 5, sizeof(x));
    EXPECT_EQ(x, 11.0f);
    const GfxDeviceStats::FrameStats& frame = device.GetFrameStats().frame;
    EXPECT_EQ(frame.draws.calls, 1);
    EXPECT_EQ(frame.draws.primitives, 8);
    EXPECT_EQ(frame.draws.objects, 4);
    EXPECT_EQ(frame.draws.vertices, 16);

    const uint16_t first[4] = {0, 1, 2, 3};
    const uint16_t second[3] = {0, 1, 2};
    device.BeginDynamicBatching(channels, 1, 12, nullptr, 64, 64, kPrimitiveTriangleStrip);
    device.DynamicBatchMesh(Matrix4x4f(), source, 0, 4, first, 4, 0);
    device.DynamicBatchMesh(Matrix4x4f(), source, 0, 3, second, 3, 0);
    device.EndDynamicBatching(0);
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[1].indices, (std::vector<uint16_t>{0, 1, 2, 3, 3, 4, 4, 5, 6, 6}));
    EXPECT_EQ(frame.draws.primitives, 8 + 8);

    // A mesh that would overflow the chunk is refused, not written past its end.
    TestSupport::AssertCapture capture;
    device.BeginDynamicBatching(channels, 1, 12, nullptr, 4, 64, kPrimitiveTriangles);
    device.DynamicBatchMesh(Matrix4x4f(), source, 0, 4, first, 3, 0);
    device.DynamicBatchMesh(Matrix4x4f(), source, 0, 4, first, 3, 0);
    device.EndDynamicBatching(0);
    EXPECT_EQ(device.draws.back().vertexCount, 4u);
    EXPECT_EQ(capture.Count(), kAssertsEnabled ? 1u : 0u);
}

TEST(GfxDevice, BatchedVerticesCarryTransformedNormalsTheExtraBlockAndTangents) {
    // position, normal, a colour word, tangent: 44 bytes.
    struct Vertex {
        float p[3], n[3];
        uint32_t color;
        float t[4];
    };
    const Vertex in[2] = {{{1, 0, 0}, {0, 1, 0}, 0xAABBCCDD, {1, 0, 0, -1}},
                          {{0, 1, 0}, {1, 0, 0}, 0x11223344, {0, 1, 0, 1}}};
    BatchVertexSource source;
    source.data = reinterpret_cast<const uint8_t*>(in);
    source.stride = sizeof(Vertex);
    source.normalOffset = 12;
    source.extraOffset = 24;
    source.extraBytes = 4;
    source.tangentOffset = 28;
    Matrix4x4f turn; // a quarter turn about z
    turn[0] = 0, turn[1] = 1, turn[4] = -1, turn[5] = 0;
    turn[12] = 5.0f;
    const uint16_t indices[3] = {0, 1, 1};
    for (uint32_t channels : {0x83u, 0x1u}) {
        GfxDeviceNull device;
        const uint32_t stride = channels == 0x83u ? 44 : 16;
        device.BeginDynamicBatching(ChannelAssigns(), channels, stride, nullptr, 8, 8, kPrimitiveTriangles);
        device.DynamicBatchMesh(turn, source, 0, 2, indices, 3, 0);
        device.EndDynamicBatching(0);
        ASSERT_EQ(device.draws.size(), 1u);
        std::vector<float> out(device.draws[0].vertices.size() / 4);
        std::memcpy(out.data(), device.draws[0].vertices.data(), device.draws[0].vertices.size());
        if (channels == 0x83u) {
            EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 6), (std::vector<float>{5, 1, 0, -1, 0, 0}));
            uint32_t color = 0;
            std::memcpy(&color, &out[6], 4);
            EXPECT_EQ(color, 0xAABBCCDDu);
            EXPECT_EQ(std::vector<float>(out.begin() + 7, out.begin() + 11), (std::vector<float>{0, 1, 0, -1}));
            EXPECT_EQ(out[11], 4.0f); // the second vertex's position
        } else {
            EXPECT_EQ(std::vector<float>(out.begin(), out.begin() + 3), (std::vector<float>{5, 1, 0}));
            EXPECT_EQ(out[4], 4.0f);
        }
    }
}

namespace {

void FillRecord(void* data) {
    auto* record = static_cast<GeometryJobInstruction*>(data);
    if (record->mappedVertexData != nullptr) {
        std::memset(record->mappedVertexData, 0x5A,
                    record->vertexBytes != 0 ? record->vertexBytes
                                             : size_t(record->vertexCount) * record->vertexStride);
    }
    if (record->mappedIndexData != nullptr) {
        auto* indices = static_cast<uint16_t*>(record->mappedIndexData);
        for (uint32_t i = 0; i < record->indexCount; ++i) {
            indices[i] = uint16_t(i);
        }
    }
}

class GeometryJobs : public ::testing::Test {
protected:
    void SetUp() override { StartJobSystem(2); }
    void TearDown() override { StopJobSystem(); }
};

} // namespace

TEST_F(GeometryJobs, DynamicJobsShareOneChunkAlignedToEveryStride) {
    GfxDeviceNull device;
    GeometryJobInstruction records[2];
    records[0].fence = device.CreateGeometryJobFence();
    records[0].vertexStride = 12;
    records[0].vertexCount = 3;
    records[0].indexCount = 3;
    records[1].fence = device.CreateGeometryJobFence();
    records[1].vertexStride = 16;
    records[1].vertexCount = 2;
    records[1].indexCount = 0;
    DynamicVBOChunk chunk;
    device.ScheduleDynamicGeometryJobs(&FillRecord, records, 2, kPrimitiveTriangles, &chunk);
    const DynamicVBOChunkInfo* info = device.GetDynamicVBO().GetChunkInfo(chunk, false);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->stride, 48u);
    EXPECT_EQ(info->vertexCount, 2u); // 48 + 32 bytes
    EXPECT_EQ(info->indexCount, 3u);
    ASSERT_NE(records[0].mappedVertexData, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(records[1].mappedVertexData) - static_cast<uint8_t*>(records[0].mappedVertexData),
              48);
    EXPECT_EQ(records[1].mappedIndexData, nullptr);
    device.PutGeometryJobFence(records[0].fence);
    EXPECT_EQ(static_cast<uint8_t*>(records[1].mappedVertexData)[31], 0x5A);
    device.GetDynamicVBO().DrawChunk(chunk, ChannelAssigns(), 0, nullptr, nullptr, 0);
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2}));
    device.PutGeometryJobFence(records[0].fence); // released already: nothing
    device.EndGeometryJobFrame();
}

TEST_F(GeometryJobs, MappedBuffersAreUnmappedWhenTheFrameEnds) {
    GfxDeviceNull device;
    VertexBuffer* vb = device.CreateVertexBuffer();
    IndexBuffer* ib = device.CreateIndexBuffer();
    device.UpdateBuffer(vb, 0, 0, 64, nullptr, 0);
    device.UpdateBuffer(ib, 0, 0, 16, nullptr, 0);
    std::vector<GeometryJobInstruction> records(3);
    for (GeometryJobInstruction& record : records) {
        record.fence = device.CreateGeometryJobFence();
    }
    records[0].vertexBuffer = vb;
    records[0].vertexBytes = 32;
    records[0].indexBuffer = ib;
    records[0].indexBytes = 16;
    records[0].indexCount = 8;
    records[1].vertexBuffer = vb; // mapped by the first already: gets nothing
    records[1].vertexBytes = 32;
    records[2].vertexBuffer = vb;
    records[2].vertexOffset = 48;
    records[2].vertexBytes = 32; // past the end
    device.ScheduleGeometryJobs(&FillRecord, records.data(), 3, false);
    EXPECT_NE(records[0].mappedVertexData, nullptr);
    EXPECT_EQ(records[1].mappedVertexData, nullptr);
    EXPECT_EQ(records[2].mappedVertexData, nullptr);
    EXPECT_EQ(device.BeginBufferWrite(vb, 0, 8), nullptr);
    device.EndGeometryJobFrame();
    void* again = device.BeginBufferWrite(vb, 0, 8);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(static_cast<uint8_t*>(again)[31], 0x5A);
    device.EndBufferWrite(vb, 8);
    EXPECT_NE(device.BeginBufferWrite(ib, 0, 16), nullptr);
    device.EndBufferWrite(ib, 16);
    device.DeleteBuffer(vb);
    device.DeleteBuffer(ib);
}

TEST(GfxDevice, GeometryJobsGoToTheGraphicsLayersQueue) {
    StartJobSystem(1); // a main queue without workers: its jobs run only when waited for
    JobQueue* other = CreateBackgroundJobQueue(1);
    // Start-up reaches the graphics layer through the device hooks.
    ASSERT_NE(GetGraphicsDeviceHooks().setGraphicsJobQueue, nullptr);
    GetGraphicsDeviceHooks().setGraphicsJobQueue(other);
    EXPECT_EQ(GetGraphicsJobQueue(), other);
    static std::atomic<int> ran{0};
    ran = 0;
    JobFunc count = [](void*) { ran.fetch_add(1); };
    GfxDeviceNull device;
    GeometryJobInstruction records[2] = {};
    for (bool dynamic : {false, true}) {
        records[0].fence = device.CreateGeometryJobFence();
        if (dynamic) {
            device.ScheduleDynamicGeometryJobs(count, records, 2, kPrimitiveTriangles, nullptr);
        } else {
            device.ScheduleGeometryJobs(count, records, 1, false);
        }
        int expected = dynamic ? 3 : 1;
        for (int i = 0; i < 10000 && ran.load() < expected; ++i) {
            Thread::Sleep(0.001);
        }
        EXPECT_EQ(ran.load(), expected) << "run by the other queue's worker without being waited for";
        device.PutGeometryJobFence(records[0].fence);
    }
    GetGraphicsDeviceHooks().setGraphicsJobQueue(nullptr);
    EXPECT_EQ(GetGraphicsJobQueue(), GetJobQueue());
    records[0].fence = device.CreateGeometryJobFence();
    device.ScheduleGeometryJobs(count, records, 1, false);
    device.PutGeometryJobFence(records[0].fence);
    EXPECT_EQ(ran.load(), 4);
    device.EndGeometryJobFrame();
    delete other;
    StopJobSystem();
}

TEST(GfxDevice, FencesNameTheirTableEntryAndTellReusedOnesApart) {
    GeometryJobFencePool pool;
    const uint32_t a = pool.Create();
    const uint32_t b = pool.Create();
    EXPECT_EQ(GeometryJobFencePool::Index(a), 0u);
    EXPECT_EQ(GeometryJobFencePool::Index(b), 1u);
    EXPECT_TRUE(pool.Release(a));
    EXPECT_FALSE(pool.Release(a));
    const uint32_t c = pool.Create();
    EXPECT_EQ(GeometryJobFencePool::Index(c), 0u);
    EXPECT_NE(c, a);
    EXPECT_FALSE(pool.Release(a));
    pool.Reset();
    EXPECT_FALSE(pool.IsKnown(b));
    EXPECT_FALSE(pool.IsKnown(c));
}

TEST(GfxDevice, BuffersJoinTheListOfTheirKindAndDefaultStreamsGrowInPowersOfTwo) {
    GfxDeviceNull device;
    VertexBuffer* first = device.CreateVertexBuffer();
    VertexBuffer* second = device.CreateVertexBuffer();
    IndexBuffer* index = device.CreateIndexBuffer();
    EXPECT_EQ(device.GetBufferList(kGfxBufferVertex).GetNext(), second);
    EXPECT_EQ(second->GetNext(), first);
    EXPECT_EQ(device.GetBufferList(kGfxBufferIndex).GetNext(), index);
    device.DeleteBuffer(second);
    EXPECT_EQ(device.GetBufferList(kGfxBufferVertex).GetNext(), first);
    device.DeleteBuffer(first);
    device.DeleteBuffer(index);
    EXPECT_EQ(device.GetBufferList(kGfxBufferVertex).GetNext(), &device.GetBufferList(kGfxBufferVertex));

    uint32_t stride = 0;
    VertexBuffer* stream = device.GetDefaultVertexStream(1, 5, &stride);
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stride, 8u);
    EXPECT_EQ(stream->GetBufferSize(), 64u);
    EXPECT_EQ(device.GetDefaultVertexStream(1, 8, nullptr), stream);
    EXPECT_EQ(stream->GetBufferSize(), 64u);
    device.GetDefaultVertexStream(1, 9, nullptr);
    EXPECT_EQ(stream->GetBufferSize(), 128u);
    auto* bytes = static_cast<uint8_t*>(device.BeginBufferWrite(stream, 120, 8));
    ASSERT_NE(bytes, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0, 0, 0xFF, 0, 0xFF, 0, 0, 0}));
    device.EndBufferWrite(stream, 8);
    VertexBuffer* white = device.GetDefaultVertexStream(0, 0, nullptr);
    EXPECT_EQ(white->GetBufferSize(), 8u);
    bytes = static_cast<uint8_t*>(device.BeginBufferWrite(white, 0, 8));
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 8), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0}));
    device.EndBufferWrite(white, 8);
}

TEST(GfxDevice, IdentifiersStartAboveZeroAndNeverRepeatAcrossThreads) {
    GfxDeviceNull device;
    const uint32_t first = device.CreateTextureID();
    EXPECT_GT(first, 0u);
    EXPECT_EQ(device.CreateTextureID(), first + 1);
    EXPECT_GT(device.CreateComputeBufferID(), 0u);

    StartJobSystem(4);
    struct Shared {
        GfxDevice* device;
        uint32_t ids[64];
    } shared{&device, {}};
    JobFence fence;
    ScheduleJobForEach(
        fence,
        [](void* data, uint32_t i) {
            auto* s = static_cast<Shared*>(data);
            s->ids[i] = s->device->CreateTextureID();
        },
        &shared, 64, nullptr);
    SyncFence(fence);
    StopJobSystem();
    std::vector<uint32_t> ids(shared.ids, shared.ids + 64);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

TEST(GfxDevice, TextureIdMapGrowsPastHalfAndShrinksBelowAFifth) {
    TextureIdMap::Cleanup();
    TextureIdMap::Initialize();
    EXPECT_EQ(TextureIdMap::GetBucketCount(), 32u);
    for (uint32_t id = 1; id <= 16; ++id) {
        TextureIdMap::Update(id, {intptr_t(id * 10), 2});
    }
    EXPECT_EQ(TextureIdMap::GetBucketCount(), 32u);
    TextureIdMap::Update(17, {170, 2});
    EXPECT_EQ(TextureIdMap::GetBucketCount(), 64u);
    for (uint32_t id = 1; id <= 17; ++id) {
        ASSERT_NE(TextureIdMap::Query(id), nullptr) << id;
        EXPECT_EQ(TextureIdMap::Query(id)->name, intptr_t(id * 10));
    }
    TextureIdMap::Update(3, {33, 4});
    EXPECT_EQ(TextureIdMap::Query(3)->name, 33);
    EXPECT_EQ(TextureIdMap::GetCount(), 17u);
    for (uint32_t id = 1; id <= 4; ++id) {
        TextureIdMap::Remove(id);
    }
    EXPECT_EQ(TextureIdMap::GetBucketCount(), 64u);
    TextureIdMap::Remove(5); // 12 left of 64
    EXPECT_EQ(TextureIdMap::GetBucketCount(), 32u);
    EXPECT_EQ(TextureIdMap::Query(2), nullptr);
    EXPECT_EQ(TextureIdMap::Query(17)->name, 170);
    TextureIdMap::Update(0xFFFFFFFFu, {1, 1});
    EXPECT_EQ(TextureIdMap::Query(0xFFFFFFFFu), nullptr);

    GfxDeviceNull device;
    device.RegisterNativeTexture(99, 1234);
    EXPECT_EQ(TextureIdMap::Query(99)->name, 1234);
    device.UnregisterNativeTexture(99);
    EXPECT_EQ(TextureIdMap::Query(99), nullptr);
    TextureIdMap::Cleanup();
}

TEST(GfxDevice, VertexDeclarationsAreMadeOncePerLayout) {
    GfxDeviceNull device;
    VertexChannelsLayout a;
    a.channels[0] = {0, 0, 0, 3};
    VertexChannelsLayout b = a;
    b.channels[1] = {0, 12, 0, 3};
    VertexDeclaration* first = device.GetVertexDeclaration(a);
    EXPECT_EQ(device.GetVertexDeclaration(a), first);
    EXPECT_NE(device.GetVertexDeclaration(b), first);
    EXPECT_TRUE(first->layout == a);
}

TEST(GfxDevice, FlippedRectanglesAreClampedToTheTarget) {
    struct Case {
        int32_t y, height, target, flippedY, flippedHeight;
    };
    const Case cases[] = {{0, 10, 100, 90, 10}, {90, 10, 100, 0, 10}, {95, 10, 100, 0, 5}, {-5, 10, 100, 95, 10}};
    for (const Case& c : cases) {
        int32_t x = 3, y = c.y, width = 7, height = c.height;
        FlipRectVertically(x, y, width, height, c.target);
        EXPECT_EQ(y, c.flippedY) << c.y;
        EXPECT_EQ(height, c.flippedHeight) << c.y;
        EXPECT_EQ(x, 3);
        EXPECT_EQ(width, 7);
    }
}

namespace {
std::vector<std::string>* gEvents = nullptr;
} // namespace

TEST(GfxDevice, PluginCallbacksRunBetweenNativeAccessBrackets) {
    std::vector<std::string> events;
    gEvents = &events;
    RegisterRenderingPlugin("native", "libnative.so",
                            {[](GfxDevice*, int32_t type, int32_t event) {
                                 gEvents->push_back(std::to_string(type) + ":" + std::to_string(event));
                             },
                             nullptr});
    RegisterRenderingPlugin("render only", "librender.so", {nullptr, [](int32_t) {}});
    {
        TestSupport::RecordingGfxDevice device;
        device.InvokeDeviceEventForAllPlugins(2);
        EXPECT_EQ(device.calls, (std::vector<std::string>{"begin", "end"}));
        device.InvokePluginCallback([](int32_t id) { gEvents->push_back("callback " + std::to_string(id)); }, 7);
        EXPECT_EQ(device.calls, (std::vector<std::string>{"begin", "end", "begin", "end"}));
    }
    TestSupport::RecordingGfxDevice unset;
    SetGfxDevice(nullptr);
    unset.InvokeDeviceEventForAllPlugins(3); // no current device: nothing
    EXPECT_TRUE(unset.calls.empty());
    EXPECT_EQ(events, (std::vector<std::string>{"4:2", "callback 7"}));
    ClearRenderingPlugins();
    gEvents = nullptr;
}

TEST(GfxDevice, ThreadableDevicesRefuseMainThreadShaderBindingAndTakeItThroughTheHelper) {
    GfxDeviceNull device;
    TestSupport::LogCapture log;
    device.SetShadersMainThread(nullptr, nullptr, nullptr, nullptr);
    EXPECT_TRUE(log.Has("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead"));
    log.Clear();
    struct Program : GpuProgram {
        void ApplyGpuProgram(const GpuProgramParameters&, const uint8_t*) override {}
    } program;
    GpuProgram* programs[kShaderStageCount] = {&program};
    SetShadersOnDevice(device, programs, nullptr, nullptr, nullptr);
    EXPECT_TRUE(device.IsShaderActive(kShaderStageVertex));
    EXPECT_FALSE(log.Has("Don't call SetShadersMainThread"));
}

namespace {
std::vector<intptr_t>* gStereo = nullptr;
int gUploadSlices = 0;
int gDestroyedShared = 0;
struct Counted : ThreadSharedObject {
    explicit Counted(MemoryLabel label) : ThreadSharedObject(label) {}
    ~Counted() override { ++gDestroyedShared; }
};
} // namespace

TEST(GfxDevice, OutsideServicesAreReachedOnlyWhenInstalled) {
    GfxDeviceNull device;
    std::vector<intptr_t> stereo;
    gStereo = &stereo;
    device.NotifyStereoDevice1(1); // no module: nothing
    static const StereoModuleInterface module = {[](intptr_t v) { gStereo->push_back(10 + v); }, nullptr,
                                                 [](intptr_t v) { gStereo->push_back(30 + v); }};
    SetStereoModuleInterface(&module);
    device.NotifyStereoDevice1(1);
    device.NotifyStereoDevice2(2);
    device.NotifyStereoDevice3(3);
    SetStereoModuleInterface(nullptr);
    EXPECT_EQ(stereo, (std::vector<intptr_t>{11, 33}));
    gStereo = nullptr;

    // Without the upload manager no request can progress, so waiting gives up at once.
    EXPECT_FALSE(device.SyncAsyncUpload(nullptr, nullptr, 1));
    gUploadSlices = 0;
    SetAsyncUploadHooks({[](GfxDevice&, int32_t ms, int32_t) { gUploadSlices += ms; },
                         [](void*, void*, uint32_t fence) { return uint32_t(gUploadSlices) >= fence; }});
    EXPECT_TRUE(device.SyncAsyncUpload(nullptr, nullptr, 6));
    EXPECT_EQ(gUploadSlices, 6);
    SetAsyncUploadHooks({});

    StartJobSystem(2);
    static std::atomic<int> ran{0};
    ran = 0;
    JobFence fence;
    ScheduleJobAlone(
        fence, [](void*) { ran = 1; }, nullptr);
    const intptr_t answer = device.ExecuteAfterJob([](void*) -> intptr_t { return ran.load() * 42; }, nullptr, &fence);
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(fence.IsEmpty());
    StopJobSystem();

    gDestroyedShared = 0;
    Counted* shared = NewShared<Counted>(kMemVertexData);
    shared->AddRef();
    device.ReleaseSharedMeshData(shared);
    EXPECT_EQ(gDestroyedShared, 0);
    device.ReleaseSharedMeshData(shared);
    EXPECT_EQ(gDestroyedShared, 1);
}
