#include "Runtime/Graphics/Mesh/CompressedMesh.h"
#include "Runtime/Graphics/Mesh/MeshFixture.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ObjectCopy.h"
#include "Tests/Support/SerializedObject.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using MeshTesting::MeshFixture;

namespace {

class MeshStoredForm : public MeshFixture {};
class MeshCompression : public MeshFixture {};

// --- A mesh's stored form written field by field, so that tests can store old and damaged data ---

struct StoredBox {
    float values[6] = {};
    static const char* GetTypeString() { return "AABB"; }
    template <class T>
    void Transfer(T& transfer) {
        Vector3f center(values[0], values[1], values[2]), extent(values[3], values[4], values[5]);
        transfer.Transfer(center, "m_Center");
        transfer.Transfer(extent, "m_Extent");
    }
};

// Set while a version-1 "SubMesh" (with "isTriStrip") is stored.
bool gOldSubMeshes = false;

struct StoredSubMesh {
    uint32_t firstByte = 0, indexCount = 0;
    int32_t topology = 0;
    uint32_t firstVertex = 0, vertexCount = 0;
    StoredBox box;
    static const char* GetTypeString() { return "SubMesh"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.SetVersion(gOldSubMeshes ? 1 : 2);
        transfer.Transfer(firstByte, "firstByte");
        transfer.Transfer(indexCount, "indexCount");
        if (gOldSubMeshes) {
            uint32_t isTriStrip = uint32_t(topology);
            transfer.Transfer(isTriStrip, "isTriStrip");
        } else {
            transfer.Transfer(topology, "topology");
        }
        transfer.Transfer(firstVertex, "firstVertex");
        transfer.Transfer(vertexCount, "vertexCount");
        transfer.Transfer(box, "localAABB");
    }
};

struct StoredShapeVertex {
    Vector3f vertex{0, 0, 0}, normal{0, 0, 0}, tangent{0, 0, 0};
    uint32_t index = 0;
    static const char* GetTypeString() { return "BlendShapeVertex"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.Transfer(vertex, "vertex");
        transfer.Transfer(normal, "normal");
        transfer.Transfer(tangent, "tangent");
        transfer.Transfer(index, "index");
    }
};

struct StoredBytes {
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    static const char* GetTypeString() { return "vector"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.TransferArray(bytes);
        transfer.Align();
    }
};

struct StoredVertexData {
    uint32_t mask = 0, vertexCount = 0;
    dynamic_array<StoredChannelInfo> channels{kMemTempAlloc};
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
    static const char* GetTypeString() { return "VertexData"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.Transfer(mask, "m_CurrentChannels");
        transfer.Transfer(vertexCount, "m_VertexCount");
        transfer.Transfer(channels, "m_Channels");
        int32_t size = int32_t(bytes.size());
        transfer.TransferTypeless(&size, "m_DataSize");
        transfer.TransferTypelessBytes(size, bytes.data());
    }
    // Positions only, in stream 0.
    void SetPositions(const std::vector<Vector3f>& positions) {
        mask = 1;
        vertexCount = uint32_t(positions.size());
        channels.resize_initialized(8, StoredChannelInfo{});
        channels[0].info = {0, 0, kChannelFormatFloat, 3};
        bytes.assign(reinterpret_cast<const uint8_t*>(positions.data()),
                     reinterpret_cast<const uint8_t*>(positions.data() + positions.size()));
    }
};

struct StoredMesh {
    int32_t version = 8;
    EngineString name{"stored"};
    std::vector<StoredSubMesh> subMeshes;
    dynamic_array<StoredShapeVertex> shapeVertices{kMemTempAlloc};
    dynamic_array<uint32_t> shapes{kMemTempAlloc}; // stands for the (empty) shape and channel lists
    dynamic_array<float> fullWeights{kMemTempAlloc};
    uint8_t compression = 0;
    bool readable = true;
    StoredBytes indexBuffer;
    dynamic_array<BoneInfluence> skin{kMemTempAlloc};
    StoredVertexData vertexData;
    // Before version 6.
    dynamic_array<Vector3f> positions{kMemTempAlloc}, normals{kMemTempAlloc};
    dynamic_array<Vector2f> uv{kMemTempAlloc};
    dynamic_array<ColorRGBA32> colors{kMemTempAlloc};
    CompressedMesh compressed;

    static const char* GetTypeString() { return "Mesh"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.SetVersion(version);
        transfer.Transfer(name, "m_Name");
        transfer.Transfer(subMeshes, "m_SubMeshes");
        transfer.Transfer(shapeVertices, "vertices");
        transfer.Transfer(shapes, "shapes");
        transfer.Transfer(shapes, "channels");
        transfer.Transfer(fullWeights, "fullWeights");
        dynamic_array<uint32_t> none(kMemTempAlloc);
        transfer.Transfer(none, "m_BindPose");
        transfer.Transfer(none, "m_BoneNameHashes");
        uint32_t root = 0;
        transfer.Transfer(root, "m_RootBoneNameHash");
        bool keep = false;
        transfer.Transfer(compression, "m_MeshCompression");
        transfer.Transfer(readable, "m_IsReadable");
        transfer.Transfer(keep, "m_KeepVertices");
        transfer.Transfer(keep, "m_KeepIndices");
        transfer.Align();
        transfer.Transfer(indexBuffer, "m_IndexBuffer");
        transfer.Transfer(skin, "m_Skin");
        if (version <= 5) {
            dynamic_array<Vector2f> noUV(kMemTempAlloc);
            dynamic_array<Vector3f> noTangents(kMemTempAlloc);
            transfer.Transfer(positions, "m_Vertices");
            transfer.Transfer(uv, "m_UV");
            transfer.Transfer(noUV, "m_UV1");
            transfer.Transfer(noTangents, "m_Tangents");
            transfer.Transfer(normals, "m_Normals");
            transfer.Transfer(colors, "m_Colors");
        } else {
            transfer.Transfer(vertexData, "m_VertexData");
        }
        transfer.Align();
        transfer.Transfer(compressed, "m_CompressedMesh");
        StoredBox box;
        transfer.Transfer(box, "m_LocalAABB");
        int32_t usage = 0;
        transfer.Transfer(usage, "m_MeshUsageFlags");
        StoredBytes baked;
        transfer.Transfer(baked, "m_BakedConvexCollisionMesh");
        transfer.Transfer(baked, "m_BakedTriangleCollisionMesh");
    }
};

// Blend shapes stored as "BlendShapeData" need its record names; the stand-in above stores them flat,
// so its blend-shape lists are read only by the stream readers.
template <typename Reader>
bool ReadStored(Mesh& mesh, StoredMesh& stored, uint32_t flags = 0) {
    dynamic_array<uint8_t> bytes = TestSupport::WrittenBytes(stored, flags);
    return ReadFromMemoryWith<Reader>(mesh, bytes, flags, kMemBaseObject);
}

void SetIndices(StoredMesh& stored, std::vector<uint16_t> indices) {
    stored.indexBuffer.bytes.assign(reinterpret_cast<const uint8_t*>(indices.data()),
                                    reinterpret_cast<const uint8_t*>(indices.data() + indices.size()));
}

std::vector<uint32_t> IndicesOf(const Mesh& mesh, int32_t subMesh) {
    dynamic_array<uint32_t> out(kMemTempAlloc);
    mesh.GetIndices(subMesh, out);
    return std::vector<uint32_t>(out.begin(), out.end());
}

// A readable mesh of three vertices with normals, one uv set, colours, a triangle and a skin.
Mesh* Populate(Mesh* mesh) {
    const Vector3f positions[3] = {{0, 0, 0}, {1, 0, 0}, {0, 2, 0}};
    const Vector3f normals[3] = {{0, 0, 1}, {0, 1, 0}, {0.6f, 0, -0.8f}};
    const float uv[6] = {0, 0, 1, 0, 0, 1};
    const ColorRGBA32 colors[3] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 128}};
    const BoneInfluence skin[3] = {
        {{1, 0, 0, 0}, {0, 0, 0, 0}}, {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{0.4f, 0.3f, 0.2f, 0.1f}, {0, 1, 2, 3}}};
    mesh->SetVertices(positions, 3);
    mesh->SetNormals(normals, 3);
    mesh->SetUv(0, uv, 3);
    mesh->SetColors32(colors, 3);
    const uint32_t triangle[3] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0);
    mesh->SetBoneWeights(skin, 3);
    return mesh;
}

bool HasNode(const TypeTree& tree, const char* name, const char* type) {
    for (size_t i = 0; i < tree.NodeCount(); ++i) {
        TypeTreeIterator it(&tree, i);
        if (std::strcmp(it.FieldName(), name) == 0 && std::strcmp(it.TypeName(), type) == 0) {
            return true;
        }
    }
    return false;
}

// The translation column of stored bind poses, read back by name.
struct BindPoseRow {
    float e03 = 0, e13 = 0, e23 = 0, e30 = -1;
    static const char* GetTypeString() { return "Matrix4x4f"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.Transfer(e03, "e03");
        transfer.Transfer(e13, "e13");
        transfer.Transfer(e23, "e23");
        transfer.Transfer(e30, "e30");
    }
};
struct BindPoseRows {
    std::vector<BindPoseRow> rows;
    static const char* GetTypeString() { return "Mesh"; }
    template <class T>
    void Transfer(T& transfer) {
        transfer.Transfer(rows, "m_BindPose");
    }
};

} // namespace

TEST_F(MeshStoredForm, RoundTripsThroughEveryReader) {
    Mesh* source = Populate(MakeMesh());
    TestSupport::StoredData stored = TestSupport::StoreObject(*source);
    EXPECT_TRUE(HasNode(stored.tree, "m_VertexData", "VertexData"));
    EXPECT_TRUE(HasNode(stored.tree, "m_CompressedMesh", "CompressedMesh"));
    EXPECT_TRUE(HasNode(stored.tree, "m_BindPose", "vector"));
    EXPECT_TRUE(HasNode(stored.tree, "isTriStrip", "unsigned int") == false);

    for (int32_t kind = 0; kind < 2; ++kind) {
        Mesh* back = MakeMesh();
        if (kind == 0) {
            ASSERT_TRUE(TestSupport::CopyThroughStream(*source, *back));
        } else {
            ASSERT_TRUE(TestSupport::ReadObjectTolerant(*back, stored));
        }
        EXPECT_EQ(back->GetVertexCount(), 3u) << kind;
        EXPECT_EQ(back->GetChannelMask(), source->GetChannelMask()) << kind;
        EXPECT_EQ(IndicesOf(*back, 0), (std::vector<uint32_t>{0, 1, 2})) << kind;
        ASSERT_EQ(back->GetSkin().size(), 3u) << kind;
        EXPECT_EQ(back->GetSkin()[2].boneIndex[3], 3) << kind;
        EXPECT_EQ(std::memcmp(back->GetVertexData().GetData(), source->GetVertexData().GetData(),
                              source->GetVertexData().GetDataSize()),
                  0)
            << kind;
        EXPECT_EQ(back->GetSubMesh(0).localAABB, source->GetSubMesh(0).localAABB) << kind;
        EXPECT_TRUE(log.Messages().empty()) << kind;
    }
}

TEST_F(MeshStoredForm, ACompressedMeshStoresItsDataOnlyInTheCompressedRecord) {
    Mesh* source = Populate(MakeMesh());
    source->SetMeshCompression(2);
    dynamic_array<uint8_t> compressedBytes(kMemTempAlloc), fullBytes(kMemTempAlloc);
    WriteObjectToMemory(*source, compressedBytes, 0);
    WriteObjectToMemory(*source, fullBytes, TransferFlags::CloneObject);
    EXPECT_LT(compressedBytes.size(), fullBytes.size());

    // Read as written: the fields 10-12 of the compressed form are empty.
    StoredMesh view;
    ASSERT_TRUE(ReadFromMemory(view, compressedBytes, 0));
    EXPECT_TRUE(view.indexBuffer.bytes.empty());
    EXPECT_TRUE(view.skin.empty());
    EXPECT_EQ(view.vertexData.vertexCount, 0u);
    EXPECT_EQ(view.vertexData.channels.size(), 8u);
    EXPECT_EQ(view.vertexData.channels[0].info.dimension, 0);
    EXPECT_EQ(view.compressed.m_Vertices.m_NumItems, 9u);

    StoredMesh full;
    ASSERT_TRUE(ReadFromMemory(full, fullBytes, 0));
    EXPECT_EQ(full.indexBuffer.bytes.size(), 6u);
    EXPECT_EQ(full.vertexData.vertexCount, 3u);
    EXPECT_EQ(full.compressed.m_Vertices.m_NumItems, 0u);
    EXPECT_EQ(full.compressed.m_Triangles.m_NumItems, 0u);

    Mesh* back = MakeMesh();
    ASSERT_TRUE(ReadFromMemory(*back, compressedBytes, 0));
    EXPECT_EQ(back->GetVertexCount(), 3u);
    EXPECT_EQ(back->GetChannelMask(), source->GetChannelMask());
    EXPECT_EQ(IndicesOf(*back, 0), (std::vector<uint32_t>{0, 1, 2}));
    ASSERT_EQ(back->GetSkin().size(), 3u);
    EXPECT_FLOAT_EQ(back->GetSkin()[1].weight[1], 16.0f / 31.0f);
    Vector3f positions[3];
    back->ExtractVertices(positions);
    EXPECT_NEAR(positions[2].y, 2.0f, 1e-4f);
    ColorRGBA32 colors[3];
    back->ExtractColors32(colors);
    EXPECT_NEAR(colors[2].a, 128, 3);
}

TEST_F(MeshStoredForm, BindPosesAreStoredRowByRow) {
    Mesh* mesh = MakeMesh(1);
    Matrix4x4f pose;
    pose.SetTranslate(Vector3f(5, 6, 7));
    mesh->SetBindPoses(&pose, 1);
    TestSupport::StoredData stored = TestSupport::StoreObject(*mesh);
    BindPoseRows poses;
    ASSERT_TRUE(ReadTolerantFromMemory(poses, stored.tree, stored.bytes, 0, "Mesh"));
    ASSERT_EQ(poses.rows.size(), 1u);
    EXPECT_EQ(poses.rows[0].e03, 5.0f);
    EXPECT_EQ(poses.rows[0].e13, 6.0f);
    EXPECT_EQ(poses.rows[0].e23, 7.0f);
    EXPECT_EQ(poses.rows[0].e30, 0.0f);
}

TEST_F(MeshStoredForm, OldFormsLoad) {
    // Version 4: separate lists; two colours for three positions.
    StoredMesh old;
    old.version = 4;
    const Vector3f positions[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    old.positions.assign(positions, positions + 3);
    old.normals.assign(positions, positions + 3);
    const ColorRGBA32 colors[2] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    old.colors.assign(colors, colors + 2);
    TestSupport::StoredData stored = TestSupport::StoreStructure(old, "Mesh");
    Mesh* mesh = MakeMesh();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*mesh, stored));
    EXPECT_EQ(mesh->GetChannelMask(), 0x07u);
    EXPECT_EQ(mesh->GetVertexCount(), 3u);
    ColorRGBA32 read[3];
    mesh->ExtractColors32(read);
    EXPECT_EQ(read[1], colors[1]);
    EXPECT_EQ(read[2], ColorRGBA32(0, 0, 0, 0));
    Vector3f normal;
    std::memcpy(&normal, mesh->GetVertexData().GetStridedChannel(kShaderChannelNormal, 2).pointer, 12);
    EXPECT_EQ(normal, Vector3f(0, 0, 1));

    // A version-1 sub-mesh with "isTriStrip".
    StoredMesh strip;
    strip.vertexData.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}});
    SetIndices(strip, {0, 1, 2, 3});
    StoredSubMesh subMesh;
    subMesh.indexCount = 4;
    subMesh.topology = 1;
    strip.subMeshes.push_back(subMesh);
    gOldSubMeshes = true;
    stored = TestSupport::StoreStructure(strip, "Mesh");
    gOldSubMeshes = false;
    Mesh* stripMesh = MakeMesh();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*stripMesh, stored));
    EXPECT_EQ(stripMesh->GetSubMesh(0).topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(IndicesOf(*stripMesh, 0), (std::vector<uint32_t>{0, 1, 2, 3}));
}

TEST_F(MeshStoredForm, SwappedIndexBytesAreTurnedAround) {
    StoredMesh swapped;
    swapped.indexBuffer.bytes.push_back(0x01);
    swapped.indexBuffer.bytes.push_back(0x02);
    TestSupport::StoredData stored = TestSupport::StoreStructure(swapped, "Mesh");
    // Every multi-byte value that is not 0: the version is not stored, the index count is.
    const uint8_t count[4] = {2, 0, 0, 0};
    size_t at = 0;
    for (; at + 6 <= stored.bytes.size(); at += 4) {
        if (std::memcmp(stored.bytes.data() + at, count, 4) == 0 && stored.bytes[at + 4] == 1) {
            break;
        }
    }
    ASSERT_LT(at + 6, stored.bytes.size());
    std::swap(stored.bytes[at], stored.bytes[at + 3]);
    // The name "stored" has its length word too.
    ASSERT_EQ(stored.bytes[0], 6);
    std::swap(stored.bytes[0], stored.bytes[3]);

    Mesh* tolerant = MakeMesh();
    ASSERT_TRUE(TestSupport::ReadObjectTolerant(*tolerant, stored, TransferFlags::SwapByteOrder));
    ASSERT_EQ(tolerant->GetIndexBuffer().size(), 2u);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(tolerant->GetIndexBuffer().data())[0], 0x0102);

    Mesh* stream = MakeMesh();
    ASSERT_TRUE(ReadFromMemorySwapped(*stream, stored.bytes, 0, kMemBaseObject));
    ASSERT_EQ(stream->GetIndexBuffer().size(), 2u);
    EXPECT_EQ(reinterpret_cast<const uint16_t*>(stream->GetIndexBuffer().data())[0], 0x0102);
}

TEST_F(MeshStoredForm, DamagedPartsAreEmptiedWithTheirError) {
    auto base = [] {
        StoredMesh stored;
        stored.vertexData.SetPositions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
        SetIndices(stored, {0, 1, 2});
        StoredSubMesh subMesh;
        subMesh.indexCount = 3;
        stored.subMeshes.push_back(subMesh);
        return stored;
    };
    struct Case {
        const char* what;
        void (*damage)(StoredMesh&);
        const char* message;
        bool (*emptied)(const Mesh&);
        size_t messages = 1; // the part's error, and those of the parts that relied on it
    };
    const Case cases[] = {
        {"channel in stream 5",
         [](StoredMesh& s) {
             s.vertexData.mask = 0x03;
             s.vertexData.channels[1].info = {5, 12, kChannelFormatFloat, 3};
         },
         "vertex channels that cannot be laid out", [](const Mesh& m) { return m.GetChannelMask() == 0x01; }},
        {"vertices without channels", [](StoredMesh& s) { s.vertexData.channels[0].info.stream = 5; },
         "the vertices have no channels",
         [](const Mesh& m) { return m.GetVertexCount() == 0 && m.GetSubMesh(0).indexCount == 0; }, 3},
        {"data short of its layout", [](StoredMesh& s) { s.vertexData.bytes.resize_uninitialized(20); },
         "shorter than its layout",
         [](const Mesh& m) { return m.GetVertexData().GetDataSize() == 36 && m.GetVertexCount() == 3; }},
        {"sub-mesh past the index buffer", [](StoredMesh& s) { s.subMeshes[0].firstByte = 4; },
         "a sub-mesh lies outside", [](const Mesh& m) { return m.GetSubMesh(0).indexCount == 0; }},
        {"index at the vertex count",
         [](StoredMesh& s) {
             SetIndices(s, {0, 1, 3});
         },
         "a sub-mesh lies outside", [](const Mesh& m) { return m.GetSubMesh(0).indexCount == 0; }},
        {"blend-shape vertex past the vertices",
         [](StoredMesh& s) {
             StoredShapeVertex v;
             v.index = 3;
             s.shapeVertices.push_back(v);
         },
         "the blend shapes refer outside", [](const Mesh& m) { return m.GetBlendShapes().vertices.empty(); }},
        {"skin for fewer vertices",
         [](StoredMesh& s) {
             s.skin.push_back(BoneInfluence{{1, 0, 0, 0}, {0, 0, 0, 0}});
         },
         "the skin does not have one entry per vertex", [](const Mesh& m) { return m.GetSkin().empty(); }},
        {"packed vector of 40 bits",
         [](StoredMesh& s) {
             s.compression = 1;
             s.subMeshes.clear(); // its indices would be in the compressed record
             s.compressed.m_Vertices.m_NumItems = 3;
             s.compressed.m_Vertices.m_BitSize = 40;
             s.compressed.m_Vertices.m_Data.resize_initialized(15, 0xFF);
         },
         "Corrupt compressed mesh", [](const Mesh& m) { return m.GetVertexCount() == 0; }},
    };
    for (const Case& c : cases) {
        StoredMesh stored = base();
        c.damage(stored);
        Mesh* mesh = MakeMesh();
        log.Clear();
        ASSERT_TRUE(ReadStored<BinaryStreamReader>(*mesh, stored)) << c.what;
        EXPECT_EQ(log.Count(c.message), 1u) << c.what;
        EXPECT_EQ(log.Messages().size(), c.messages) << c.what;
        EXPECT_TRUE(c.emptied(*mesh)) << c.what;
        // The rest loads and the mesh still uploads and draws what it has.
        MeshBuffers buffers;
        mesh->GetMeshBuffers(buffers, 0x01);
    }
}

// --- Compression ---

TEST_F(MeshCompression, WeightsAreStoredInThirtyFirsts) {
    Mesh* mesh = MakeMesh(4);
    const BoneInfluence skin[4] = {{{0.5f, 0.5f, 0, 0}, {7, 8, 0, 0}},
                                   {{0.4f, 0.3f, 0.2f, 0.1f}, {1, 2, 3, 4}},
                                   {{1, 0, 0, 0}, {9, 0, 0, 0}},
                                   {{0, 0, 0, 0}, {6, 5, 0, 0}}};
    mesh->SetBoneWeights(skin, 4);
    CompressedMesh compressed;
    compressed.Compress(*mesh, GetMeshCompressionBits(1));
    std::vector<uint32_t> weights(compressed.m_Weights.m_NumItems), bones(compressed.m_BoneIndices.m_NumItems);
    compressed.m_Weights.UnpackInts(weights.data());
    compressed.m_BoneIndices.UnpackInts(bones.data());
    EXPECT_EQ(weights, (std::vector<uint32_t>{15, 16, 12, 9, 6, 31, 31}));
    EXPECT_EQ(bones, (std::vector<uint32_t>{7, 8, 1, 2, 3, 4, 9, 6}));

    Mesh* back = MakeMesh();
    compressed.Decompress(*back);
    ASSERT_EQ(back->GetSkin().size(), 4u);
    const BoneInfluence& four = back->GetSkin()[1];
    EXPECT_FLOAT_EQ(four.weight[3], 4.0f / 31.0f);
    EXPECT_EQ(four.boneIndex[3], 4);
    EXPECT_FLOAT_EQ(back->GetSkin()[0].weight[1], 16.0f / 31.0f);
    EXPECT_EQ(back->GetSkin()[3].weight[0], 1.0f);
    EXPECT_EQ(back->GetSkin()[3].boneIndex[0], 6);
}

TEST_F(MeshCompression, NormalsComeBackFromTheirXYAndSign) {
    struct Case {
        Vector3f normal, expected;
    };
    for (const Case& c : {Case{{0, 0, -1}, {0, 0, -1}}, Case{{0.8f, 0.7f, 0.1f}, {0.7526f, 0.6585f, 0.0f}}}) {
        Mesh* mesh = MakeMesh(1);
        mesh->SetNormals(&c.normal, 1);
        CompressedMesh compressed;
        compressed.Compress(*mesh, GetMeshCompressionBits(1));
        // Exact values need no bits: the decoding alone is measured.
        compressed.m_Normals.m_BitSize = 0;
        compressed.m_Normals.m_Start = c.normal.x;
        compressed.m_Normals.m_Range = 0;
        compressed.m_Normals.m_Data.clear();
        Mesh* back = MakeMesh();
        PackedFloatVector& normals = compressed.m_Normals;
        const float xy[2] = {c.normal.x, c.normal.y};
        normals.PackFloats(xy, 2, 8, 1, 32, false);
        compressed.Decompress(*back);
        StridedChannel<const Vector3f> out =
            back->GetStridedChannelBegin<const Vector3f>(kShaderChannelNormal, kChannelFormatFloat, 3);
        ASSERT_NE(out.pointer, nullptr);
        EXPECT_NEAR(out[0].x, c.expected.x, 1e-4f);
        EXPECT_NEAR(out[0].y, c.expected.y, 1e-4f);
        EXPECT_NEAR(out[0].z, c.expected.z, 1e-4f);
    }
}

TEST_F(MeshCompression, TexCoordSetsAndColourFormatsFollowTheRecord) {
    CompressedMesh compressed;
    const float positions[6] = {0, 0, 0, 1, 1, 1};
    compressed.m_Vertices.PackFloats(positions, 3, 12, 2, 16, false);
    std::vector<float> uv(14);
    for (size_t i = 0; i < uv.size(); ++i) {
        uv[i] = float(i);
    }
    compressed.m_UV.PackFloats(uv.data(), 14, 0, 1, 16, true);
    compressed.m_UVInfo = 0x76; // set 0 of dimension 3, set 1 of dimension 4
    const float colors[8] = {-0.5f, 0, 0, 1, 1, 1, 1, 1};
    compressed.m_FloatColors.PackFloats(colors, 4, 16, 2, 8, false);
    Mesh* mesh = MakeMesh();
    compressed.Decompress(*mesh);
    const VertexData& data = mesh->GetVertexData();
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord0).dimension, 3);
    EXPECT_EQ(data.GetChannel(kShaderChannelTexCoord1).dimension, 4);
    float set1[8];
    mesh->ExtractUvs(1, set1, 4);
    EXPECT_NEAR(set1[0], 6.0f, 0.01f);
    EXPECT_NEAR(set1[7], 13.0f, 0.01f);
    EXPECT_EQ(data.GetChannel(kShaderChannelColor).format, kChannelFormatFloat);

    // Without uv information 4n items make two sets of two, 2n one set.
    compressed.m_UVInfo = 0;
    compressed.m_UV.PackFloats(uv.data(), 8, 0, 1, 16, true);
    compressed.m_FloatColors.PackFloats(colors + 4, 4, 0, 2, 8, false);
    Mesh* two = MakeMesh();
    compressed.Decompress(*two);
    EXPECT_EQ(two->GetChannelMask() & 0x18u, 0x18u);
    EXPECT_EQ(two->GetVertexData().GetChannel(kShaderChannelColor).format, kChannelFormatColor);
    compressed.m_UV.PackFloats(uv.data(), 4, 0, 1, 16, true);
    Mesh* one = MakeMesh();
    compressed.Decompress(*one);
    EXPECT_EQ(one->GetChannelMask() & 0x18u, 0x08u);
}

TEST_F(MeshCompression, CountsThatDisagreeAreCorrupt) {
    CompressedMesh compressed;
    const float nine[9] = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    compressed.m_Vertices.PackFloats(nine, 3, 12, 3, 8, false);
    compressed.m_Normals.PackFloats(nine, 2, 8, 3, 8, false);
    const uint32_t signs[2] = {1, 0};
    compressed.m_NormalSigns.PackInts(signs, 2);
    EXPECT_FALSE(compressed.IsValid());
    Mesh* mesh = MakeMesh(2);
    compressed.Decompress(*mesh);
    EXPECT_EQ(log.Count("Corrupt compressed mesh"), 1u);
    EXPECT_EQ(mesh->GetVertexCount(), 2u); // unchanged

    const uint32_t three[3] = {1, 0, 1};
    compressed.m_NormalSigns.PackInts(three, 3);
    EXPECT_TRUE(compressed.IsValid());
    compressed.m_NormalSigns.m_Data.clear(); // items without their bytes
    EXPECT_FALSE(compressed.IsValid());
}

TEST_F(MeshCompression, WeightsForMoreVerticesThanTheMeshHasStopAtItsEnd) {
    CompressedMesh compressed;
    const float positions[3] = {0, 0, 0};
    compressed.m_Vertices.PackFloats(positions, 3, 12, 1, 16, false);
    const uint32_t weights[5] = {31, 31, 31, 10, 10}; // the last ones would be vertices 1 to 3
    compressed.m_Weights.PackInts(weights, 5);
    const uint32_t bones[1] = {2}; // fewer bone indices than weights
    compressed.m_BoneIndices.PackInts(bones, 1);
    Mesh* mesh = MakeMesh();
    compressed.Decompress(*mesh);
    ASSERT_EQ(mesh->GetSkin().size(), 1u);
    EXPECT_EQ(mesh->GetSkin()[0].weight[0], 1.0f);
    EXPECT_EQ(mesh->GetSkin()[0].boneIndex[0], 2);
}
