#include "Runtime/GfxDevice/BatchRendering.h"

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Math/VectorKernels.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Tests/Support/BatchTestMesh.h"
#include "Tests/Support/RecordingGfxDevice.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using TestSupport::BatchTestMesh;

constexpr uint32_t kPositionNormal = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal);

// Counts the calls batching makes and the ranges of each DrawBuffers call.
class BatchDevice : public TestSupport::RecordingGfxDevice {
public:
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* streams, int32_t streamCount,
                     const DrawBuffersRange* ranges, int32_t rangeCount, VertexDeclaration* declaration,
                     const ChannelAssigns& channels) override {
        if (!IsDrawingDynamicChunk()) {
            drawRanges.emplace_back(ranges, ranges + rangeCount);
        }
        RecordingGfxDevice::DrawBuffers(indexBuffer, streams, streamCount, ranges, rangeCount, declaration, channels);
    }
    void DynamicBatchMesh(const Matrix4x4f& matrix, const BatchVertexSource& source, uint32_t firstVertex,
                          uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                          int32_t transformFlags) override {
        batchFlags.push_back(transformFlags);
        RecordingGfxDevice::DynamicBatchMesh(matrix, source, firstVertex, vertexCount, indices, indexCount,
                                             transformFlags);
    }
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override {
        ++propertiesCopied;
        RecordingGfxDevice::SetShaderPropertiesCopied(properties);
    }
    size_t DynamicDraws() const {
        size_t n = 0;
        for (const DrawRecord& draw : draws) {
            n += draw.dynamic ? 1 : 0;
        }
        return n;
    }

    std::vector<std::vector<DrawBuffersRange>> drawRanges;
    std::vector<int32_t> batchFlags;
    int32_t propertiesCopied = 0;
};

ChannelAssigns PassChannels(uint32_t mask) {
    ChannelAssigns channels;
    for (int32_t c = 0; c < kShaderChannelCount; ++c) {
        if ((mask & (1u << c)) != 0) {
            channels.Bind(c, c);
        }
    }
    return channels;
}

BatchMeshRenderer Renderer(BatchMesh& mesh, int32_t transformType = 0, int32_t key = 0, int32_t subMesh = 0) {
    BatchMeshRenderer renderer;
    renderer.mesh = &mesh;
    renderer.transformType = transformType;
    renderer.staticBatchKey = key;
    renderer.subMeshIndex = subMesh;
    return renderer;
}

class BatchRenderingTest : public ::testing::Test {
protected:
    BatchTestMesh& Mesh(uint32_t vertices, uint32_t channels = kPositionNormal, int32_t topology = kPrimitiveTriangles,
                        std::vector<uint32_t> subMeshes = {6}) {
        m_Meshes.push_back(std::make_unique<BatchTestMesh>(m_Device, vertices, channels, topology, subMeshes));
        return *m_Meshes.back();
    }
    void Draw(const std::vector<BatchMeshRenderer>& run, uint32_t passChannels = kPositionNormal, bool dynamic = true) {
        BatchRenderMeshes(run.data(), static_cast<int32_t>(run.size()), PassChannels(passChannels), dynamic, false);
    }

    BatchDevice m_Device;
    std::vector<std::unique_ptr<BatchTestMesh>> m_Meshes;
};

TEST_F(BatchRenderingTest, SmallMeshesBatchIntoOneDynamicDraw) {
    BatchTestMesh& a = Mesh(300);
    BatchTestMesh& b = Mesh(300);
    Draw({Renderer(a), Renderer(b, kBatchTransformScaled)});
    EXPECT_TRUE(m_Device.drawRanges.empty());
    ASSERT_EQ(1u, m_Device.DynamicDraws());
    EXPECT_EQ(600u, m_Device.draws[0].vertexCount);
    EXPECT_EQ(12u, m_Device.draws[0].indexCount);
    EXPECT_EQ((std::vector<int32_t>{0, kBatchScaledNormals}), m_Device.batchFlags);
    // The device gave back the references batching took on the shared data.
    EXPECT_EQ(1, a.SharedData()->GetRefCount());
}

TEST(BatchRendering, MeshesOutsideTheLimitsAreDrawnSingly) {
    constexpr uint32_t kFiveChannels = 0x1Fu;
    struct Case {
        const char* what;
        uint32_t vertices, meshChannels, passChannels;
        int32_t topology, transformType, renderers;
    };
    const Case cases[] = {
        {"301 vertices", 301, kPositionNormal, kPositionNormal, kPrimitiveTriangles, 0, 2},
        {"200 vertices of 5 channels", 200, kFiveChannels, kFiveChannels, kPrimitiveTriangles, 0, 2},
        {"a single renderer", 10, kPositionNormal, kPositionNormal, kPrimitiveTriangles, 0, 1},
        {"line strips", 10, kPositionNormal, kPositionNormal, kPrimitiveLineStrip, 0, 2},
        {"mirrored transforms", 10, kPositionNormal, kPositionNormal, kPrimitiveTriangles, kBatchTransformMirrored, 2},
    };
    for (const Case& c : cases) {
        BatchDevice device;
        std::vector<std::unique_ptr<BatchTestMesh>> meshes;
        std::vector<BatchMeshRenderer> run;
        for (int32_t r = 0; r < c.renderers; ++r) {
            meshes.push_back(std::make_unique<BatchTestMesh>(device, c.vertices, c.meshChannels, c.topology,
                                                             std::vector<uint32_t>{6}));
            run.push_back(Renderer(*meshes.back(), c.transformType));
        }
        BatchRenderMeshes(run.data(), c.renderers, PassChannels(c.passChannels), true, false);
        EXPECT_EQ(0u, device.DynamicDraws()) << c.what;
        EXPECT_EQ(size_t(c.renderers), device.drawRanges.size()) << c.what;
        EXPECT_EQ(c.renderers, device.GetFrameStats().frame.draws.calls) << c.what;
    }
}

TEST_F(BatchRenderingTest, DynamicBatchStopsAtTheFirstRendererThatDoesNotFit) {
    BatchTestMesh& a = Mesh(100);
    BatchTestMesh& b = Mesh(100);
    BatchTestMesh& strip = Mesh(100, kPositionNormal, kPrimitiveTriangleStrip);
    BatchTestMesh& otherFormat = Mesh(100, kPositionNormal | (1u << kShaderChannelTexCoord0));
    otherFormat.channelFormat = 1;
    BatchTestMesh& c = Mesh(100, kPositionNormal | (1u << kShaderChannelTexCoord0));
    BatchTestMesh& d = Mesh(100, kPositionNormal | (1u << kShaderChannelTexCoord0));
    const uint32_t pass = kPositionNormal | (1u << kShaderChannelTexCoord0);
    // a, b batch; the strip and the mesh of another format are single; c, d batch.
    Draw({Renderer(a), Renderer(b), Renderer(strip), Renderer(otherFormat), Renderer(c), Renderer(d)}, pass);
    EXPECT_EQ(2u, m_Device.DynamicDraws());
    EXPECT_EQ(2u, m_Device.drawRanges.size());
    // Without dynamic batching every renderer is drawn on its own.
    m_Device.drawRanges.clear();
    Draw({Renderer(a), Renderer(b)}, pass, false);
    EXPECT_EQ(2u, m_Device.drawRanges.size());
}

TEST_F(BatchRenderingTest, MissingChannelsOfThePassAreDefaulted) {
    const uint32_t pass = kPositionNormal | (1u << kShaderChannelColor) | (1u << kShaderChannelTangent);
    BatchTestMesh& a = Mesh(50, 1u << kShaderChannelVertex);
    BatchTestMesh& b = Mesh(50, 1u << kShaderChannelVertex);
    Draw({Renderer(a, kBatchTransformScaled), Renderer(b)}, pass);
    ASSERT_EQ(1u, m_Device.DynamicDraws());
    EXPECT_EQ(
        (std::vector<int32_t>{kBatchDefaultNormals | kBatchDefaultColors | kBatchDefaultTangents | kBatchScaledNormals,
                              kBatchDefaultNormals | kBatchDefaultColors | kBatchDefaultTangents}),
        m_Device.batchFlags);
    EXPECT_EQ(BatchTestMesh::StrideOf(pass), m_Device.draws[0].vertexStride);
}

TEST_F(BatchRenderingTest, StaticBatchSplitsAboveTheIndexLimit) {
    BatchTestMesh& combined = Mesh(1000, kPositionNormal, kPrimitiveTriangles, {24576, 24576, 3, 3});
    Draw({Renderer(combined, 0, 7, 0), Renderer(combined, 0, 7, 1), Renderer(combined, 0, 7, 2),
          Renderer(combined, 0, 7, 3)});
    ASSERT_EQ(2u, m_Device.drawRanges.size());
    EXPECT_EQ(2u, m_Device.drawRanges[0].size());
    EXPECT_EQ(2u, m_Device.drawRanges[1].size());
    EXPECT_EQ(49152u, m_Device.drawRanges[0][0].indexCount + m_Device.drawRanges[0][1].indexCount);
    EXPECT_EQ(2, m_Device.GetFrameStats().frame.batches.calls);
    EXPECT_EQ(4, m_Device.GetFrameStats().frame.batches.objects);
    EXPECT_EQ(0u, m_Device.DynamicDraws());
}

TEST_F(BatchRenderingTest, StaticQuadsDrawAsTrianglesAndBatchesEndAtAnotherKey) {
    BatchTestMesh& quads = Mesh(100, kPositionNormal, kPrimitiveQuads, {8, 4});
    BatchTestMesh& other = Mesh(100, kPositionNormal, kPrimitiveQuads, {8});
    Draw({Renderer(quads, 0, 3, 0), Renderer(quads, 0, 3, 1), Renderer(other, 0, 4, 0)});
    ASSERT_EQ(2u, m_Device.drawRanges.size());
    ASSERT_EQ(2u, m_Device.drawRanges[0].size());
    EXPECT_EQ(kPrimitiveTriangles, m_Device.drawRanges[0][0].topology);
    EXPECT_EQ(12u, m_Device.drawRanges[0][0].indexCount);
    EXPECT_EQ(6u, m_Device.drawRanges[0][1].indexCount);
    EXPECT_EQ(4 + 2 + 4, m_Device.GetFrameStats().frame.batches.primitives); // triangles of both batches
}

TEST_F(BatchRenderingTest, StaticBatchOfManyRenderersUsesTheTemporaryRanges) {
    std::vector<uint32_t> subMeshes(100, 3);
    BatchTestMesh& combined = Mesh(100, kPositionNormal, kPrimitiveTriangles, subMeshes);
    std::vector<BatchMeshRenderer> run;
    for (int32_t s = 0; s < 100; ++s) {
        run.push_back(Renderer(combined, 0, 9, s));
    }
    Draw(run);
    ASSERT_EQ(1u, m_Device.drawRanges.size());
    ASSERT_EQ(100u, m_Device.drawRanges[0].size());
    EXPECT_EQ(99u * 6u, m_Device.drawRanges[0][99].firstIndexByte);
}

TEST_F(BatchRenderingTest, RendererWithoutBuffersIsSkipped) {
    BatchTestMesh& a = Mesh(100);
    BatchTestMesh& broken = Mesh(100);
    broken.failPrepare = true;
    BatchTestMesh& c = Mesh(100);
    Draw({Renderer(a), Renderer(broken), Renderer(c)});
    EXPECT_EQ(0u, m_Device.DynamicDraws());
    EXPECT_EQ(2u, m_Device.drawRanges.size());
    Draw({Renderer(broken), Renderer(a), Renderer(c)});
    EXPECT_EQ(1u, m_Device.DynamicDraws());
}

TEST_F(BatchRenderingTest, FirstRenderersPropertiesAreSetOnTheDevice) {
    ShaderPropertySheet* sheet = NewShared<ShaderPropertySheet>(kMemShader);
    BatchTestMesh& a = Mesh(100, kPositionNormal, kPrimitiveTriangles);
    BatchMeshRenderer renderer = Renderer(a);
    renderer.customProperties = sheet;
    Draw({renderer});
    // Once for the run and once for the single draw.
    EXPECT_EQ(2, m_Device.propertiesCopied);
    ThreadSharedObject::Release(sheet);
}

TEST_F(BatchRenderingTest, RenderNodesFollowTheSameRulesWithoutBatchStatistics) {
    struct Queue final : BatchRenderNodeQueue {
        std::vector<BatchMeshRenderer> nodes;
        const BatchMeshRenderer& GetNode(int32_t index) const override { return nodes[size_t(index)]; }
    } queue;
    BatchTestMesh& a = Mesh(100);
    BatchTestMesh& b = Mesh(100);
    BatchTestMesh& combined = Mesh(100, kPositionNormal, kPrimitiveTriangles, {3, 3});
    queue.nodes = {Renderer(combined, 0, 5, 0), Renderer(a), Renderer(b), Renderer(combined, 0, 5, 1)};
    const int32_t order[] = {1, 2, 0, 3};
    BatchRenderNodes(queue, order, 4, PassChannels(kPositionNormal), false);
    EXPECT_EQ(1u, m_Device.DynamicDraws());
    ASSERT_EQ(1u, m_Device.drawRanges.size());
    EXPECT_EQ(2u, m_Device.drawRanges[0].size());
    EXPECT_EQ(0, m_Device.GetFrameStats().frame.batches.calls);
}

TEST(BatchChannels, PassChannelsWidenOverColourAndTextureCoordinates) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0x24u, 0x3Cu}, // bits 2 and 5 -> 2 to 5
        {0x03u, 0x03u}, // position and normal only
        {0x08u, 0x08u}, {0x44u | 0x80u, 0x7Cu | 0x80u}, {0x00u, 0x00u},
    };
    for (auto [mask, widened] : cases) {
        EXPECT_EQ(widened, WidenBatchChannels(mask)) << mask;
    }
}

TEST(SpriteBatch, VertexSizeFollowsTheFlagsAndIndicesTakeTheBaseVertex) {
    const float vertices[2][5] = {{1, 2, 3, 0.5f, 0.25f}, {4, 5, 6, 1, 1}};
    const uint16_t indices[3] = {0, 1, 1};
    SpriteBatchGeometry sprite{vertices, 2, indices, 3};
    Matrix4x4f identity;
    for (auto [flags, size] : {std::pair{0x82u, 52u}, {0x02u, 36u}, {0x00u, 24u}, {0x80u, 24u}}) {
        std::vector<uint8_t> out(2 * 52 + 8, 0xEE);
        std::vector<uint16_t> indexOut(4, 0xFFFF);
        uint8_t* vertexWrite = out.data();
        uint16_t* indexWrite = indexOut.data();
        AppendSpriteBatch(sprite, indexWrite, flags, vertexWrite, identity, 0xFF00FF00u, 10);
        EXPECT_EQ(ptrdiff_t(2 * size), vertexWrite - out.data()) << flags;
        EXPECT_EQ(0xEE, out[2 * size]) << flags; // nothing past the vertices
        EXPECT_EQ(3, indexWrite - indexOut.data());
        EXPECT_EQ((std::vector<uint16_t>{10, 11, 11, 0xFFFF}), indexOut);
        float position[3];
        std::memcpy(position, out.data() + size, sizeof(position));
        EXPECT_EQ(4.0f, position[0]);
    }
    std::vector<uint16_t> indexOut(3);
    std::vector<uint8_t> out(2 * 24);
    uint16_t* indexWrite = indexOut.data();
    uint8_t* vertexWrite = out.data();
    AppendSpriteBatch(sprite, indexWrite, 0, vertexWrite, identity, 0, 0);
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 1}), indexOut);
}

} // namespace
