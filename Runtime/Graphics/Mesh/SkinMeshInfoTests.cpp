#include "Runtime/Graphics/Mesh/SkinMeshInfo.h"

#include "Runtime/Graphics/Mesh/MeshFixture.h"
#include "Runtime/Math/VectorKernels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

using MeshTesting::MeshFixture;

// Packed skinned vertex: position, normal, tangent.
struct Vertex {
    Vector3f position;
    Vector3f normal;
    float tangent[4];
};
static_assert(sizeof(Vertex) == 40);

Matrix4x4f MakeBone(float angle, const Vector3f& translation, float scale) {
    Matrix4x4f m;
    const float c = std::cos(angle) * scale;
    const float s = std::sin(angle) * scale;
    m.Get(0, 0) = c;
    m.Get(0, 1) = -s;
    m.Get(1, 0) = s;
    m.Get(1, 1) = c;
    m.Get(2, 2) = scale;
    m.Get(0, 3) = translation.x;
    m.Get(1, 3) = translation.y;
    m.Get(2, 3) = translation.z;
    return m;
}

std::vector<Vertex> ThreeVertices() {
    return {{{1, 2, 3}, {0, 0, 1}, {1, 0, 0, 1}},
            {{-1, 0.5f, 2}, {0, 1, 0}, {0, 0, 1, -1}},
            {{0.25f, -3, 1}, {1, 0, 0}, {0, 1, 0, 1}}};
}

// A record over caller-owned vertices; freed by the test's unique_ptr.
struct JobDeleter {
    void operator()(SkinMeshInfo* info) const { SkinMeshInfo::Free(info); }
};
using JobPtr = std::unique_ptr<SkinMeshInfo, JobDeleter>;

JobPtr MakeJob(const void* source, void* output, int32_t vertexCount, int32_t stride, int32_t bones,
               int32_t blendShapes) {
    JobPtr job(SkinMeshInfo::Allocate(bones, blendShapes));
    job->source = static_cast<const uint8_t*>(source);
    job->output = output;
    job->sourceStride = stride;
    job->outputStride = stride;
    job->vertexCount = vertexCount;
    job->normalOffset = 12;
    job->tangentOffset = 24;
    job->hasNormals = stride >= 24;
    job->hasTangents = stride >= 40;
    return job;
}

void ExpectNear(const Vector3f& a, const Vector3f& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class SkinDeformationTest : public MeshFixture {};

// The reference of each quality, computed from the mesh's four stored weights.
TEST_F(SkinDeformationTest, CpuSkinningAtEachQualityMatchesTheReference) {
    const Matrix4x4f bones[2] = {MakeBone(0.3f, {1, -2, 0.5f}, 1.0f), MakeBone(-1.1f, {0, 3, -1}, 1.5f)};
    const BoneInfluence skin[3] = {{{0.6f, 0.3f, 0.1f, 0.0f}, {0, 1, 0, 0}},
                                   {{0.5f, 0.25f, 0.25f, 0.0f}, {1, 0, 1, 0}},
                                   {{1.0f, 0.0f, 0.0f, 0.0f}, {1, 0, 0, 0}}};
    Mesh* mesh = MakeMesh(3);
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 3));
    const std::vector<Vertex> source = ThreeVertices();

    for (int quality : {4, 2, 1}) {
        SCOPED_TRACE(quality);
        std::vector<Vertex> out(3);
        JobPtr job = MakeJob(source.data(), out.data(), 3, sizeof(Vertex), 2, 0);
        job->bonesPerVertex = quality;
        job->influences = mesh->GetSkinInfluences(quality);
        job->boneMatrices[0] = bones[0];
        job->boneMatrices[1] = bones[1];
        DeformSkinnedMesh(*job);

        for (int v = 0; v < 3; ++v) {
            float w[4] = {1, 0, 0, 0};
            if (quality == 4) {
                std::copy(skin[v].weight, skin[v].weight + 4, w);
            } else if (quality == 2) {
                const float sum = skin[v].weight[0] + skin[v].weight[1];
                w[0] = skin[v].weight[0] / sum;
                w[1] = skin[v].weight[1] / sum;
            }
            Vector3f p(0, 0, 0), n(0, 0, 0), t(0, 0, 0);
            const Vector3f tangent(source[v].tangent[0], source[v].tangent[1], source[v].tangent[2]);
            for (int k = 0; k < 4; ++k) {
                const Matrix4x4f& m = bones[skin[v].boneIndex[k]];
                p = p + m.MultiplyPoint3(source[v].position) * w[k];
                n = n + m.MultiplyVector3(source[v].normal) * w[k];
                t = t + m.MultiplyVector3(tangent) * w[k];
            }
            ExpectNear(out[v].position, p, 1e-6f);
            ExpectNear(out[v].normal, n, 1e-6f);
            ExpectNear(Vector3f(out[v].tangent[0], out[v].tangent[1], out[v].tangent[2]), t, 1e-6f);
            EXPECT_EQ(out[v].tangent[3], source[v].tangent[3]);
        }
    }
}

TEST(SkinDeformation, VectorAndGenericRoutinesAgreeOnEveryLayout) {
    const BoneWeights4 four[3] = {
        {{0.5f, 0.5f, 0, 0}, {0, 1, 0, 0}}, {{0.2f, 0.3f, 0.5f, 0}, {1, 0, 1, 0}}, {{1, 0, 0, 0}, {1, 0, 0, 0}}};
    const BoneWeights2 two[3] = {{{0.5f, 0.5f}, {0, 1}}, {{0.25f, 0.75f}, {1, 0}}, {{1, 0}, {1, 0}}};
    const int32_t one[3] = {1, 0, 1};
    const void* influences[3] = {one, two, four};
    const int bonesPerVertex[3] = {1, 2, 4};
    const std::vector<Vertex> vertices = ThreeVertices();

    for (int32_t stride : {12, 24, 40}) {
        // Pack the channels the stride holds.
        std::vector<float> source;
        for (const Vertex& v : vertices) {
            const auto* floats = reinterpret_cast<const float*>(&v);
            source.insert(source.end(), floats, floats + stride / 4);
        }
        for (int b = 0; b < 3; ++b) {
            SCOPED_TRACE(testing::Message() << "stride " << stride << " bones " << bonesPerVertex[b]);
            std::vector<float> fast(source.size(), -7.0f), generic(source.size(), -7.0f);
            JobPtr job = MakeJob(source.data(), fast.data(), 3, stride, 2, 0);
            job->bonesPerVertex = bonesPerVertex[b];
            job->influences = influences[b];
            job->boneMatrices[0] = MakeBone(0.7f, {1, 2, 3}, 2.0f);
            job->boneMatrices[1] = MakeBone(-0.2f, {-1, 0, 4}, 0.5f);
            ASSERT_TRUE(SkinVertices(*job));
            job->output = generic.data();
            SkinVerticesGeneric(*job);
            for (size_t i = 0; i < source.size(); ++i) {
                EXPECT_NEAR(fast[i], generic[i], 1e-5f) << i;
            }
        }
    }
}

TEST(SkinDeformation, TangentsWithoutNormalsRunTheGenericRoutine) {
    // Position then tangent: 28 bytes, tangent at 12.
    float source[7] = {1, 0, 0, 0, 1, 0, -1};
    float out[8] = {0, 0, 0, 0, 0, 0, 0, 123.0f}; // the last float is a guard
    const int32_t bone = 0;
    JobPtr job = MakeJob(source, out, 1, 28, 1, 0);
    job->hasNormals = false;
    job->hasTangents = true;
    job->tangentOffset = 12;
    job->bonesPerVertex = 1;
    job->influences = &bone;
    job->boneMatrices[0] = MakeBone(float(M_PI / 2), {0, 0, 5}, 1.0f);

    EXPECT_FALSE(SkinVertices(*job));
    DeformSkinnedMesh(*job);
    EXPECT_NEAR(out[0], 0.0f, 1e-6f);
    EXPECT_NEAR(out[1], 1.0f, 1e-6f);
    EXPECT_NEAR(out[2], 5.0f, 1e-6f);
    EXPECT_NEAR(out[3], -1.0f, 1e-6f); // the tangent turns with the bone
    EXPECT_NEAR(out[4], 0.0f, 1e-6f);
    EXPECT_EQ(out[6], -1.0f);
    EXPECT_EQ(out[7], 123.0f);
}

// One vertex in exactly-sized heap blocks, so the sanitizer sees any access past them.
TEST(SkinDeformation, OneVertexTouchesNothingPastItsData) {
    for (int32_t stride : {12, 24, 40}) {
        for (bool generic : {false, true}) {
            auto source = std::make_unique<float[]>(size_t(stride / 4));
            auto out = std::make_unique<float[]>(size_t(stride / 4));
            for (int i = 0; i < stride / 4; ++i) {
                source[size_t(i)] = float(i + 1);
            }
            const BoneWeights4 weights = {{1, 0, 0, 0}, {0, 0, 0, 0}};
            JobPtr job = MakeJob(source.get(), out.get(), 1, stride, 1, 0);
            job->bonesPerVertex = 4;
            job->influences = &weights;
            if (generic) {
                SkinVerticesGeneric(*job);
            } else {
                ASSERT_TRUE(SkinVertices(*job));
            }
            for (int i = 0; i < stride / 4; ++i) {
                EXPECT_EQ(out[size_t(i)], source[size_t(i)]) << stride << " " << i;
            }
        }
    }
}

// A channel of frames with full weights 50 and 100 (deltas +1 and +10 in x), and a one-frame channel of
// full weight 100 (delta +100 in y).
class BlendShapeDeformationTest : public testing::Test {
protected:
    void SetUp() override {
        data.vertices.push_back({{1, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0});
        data.vertices.push_back({{10, 0, 0}, {0, 0, 0}, {0, 0, 0}, 0});
        data.vertices.push_back({{0, 100, 0}, {0, 0, 0}, {0, 0, 0}, 0});
        data.shapes.push_back({0, 1, false, false});
        data.shapes.push_back({1, 1, false, false});
        data.shapes.push_back({2, 1, false, false});
        data.fullWeights.push_back(50);
        data.fullWeights.push_back(100);
        data.fullWeights.push_back(100);
        MeshBlendShapeChannel two;
        two.frameIndex = 0;
        two.frameCount = 2;
        MeshBlendShapeChannel one;
        one.frameIndex = 2;
        one.frameCount = 1;
        data.channels.push_back(two);
        data.channels.push_back(one);
    }
    Vector3f Deform(float weight0, float weight1) {
        Vector3f source(0, 0, 0), out(-1, -1, -1);
        JobPtr job = MakeJob(&source, &out, 1, 12, 0, 2);
        job->blendShapeWeights[0] = weight0;
        job->blendShapeWeights[1] = weight1;
        job->blendShapeData = &data;
        DeformSkinnedMesh(*job);
        return out;
    }

    BlendShapeData data;
};

TEST_F(BlendShapeDeformationTest, FramesAreWeightedByTheirFullWeights) {
    struct Case {
        float weight0, weight1;
        Vector3f expected;
    };
    const Case cases[] = {
        {75, 0, {0.5f * 1 + 0.5f * 10, 0, 0}}, // between the frames
        {25, 0, {0.5f, 0, 0}},                 // below the first frame
        {50, 0, {1, 0, 0}},                    // the first frame fully
        {150, 0, {10, 0, 0}},                  // beyond the last: the last fully, the first not at all
        {0, 150, {0, 100, 0}},                 // one frame: capped at weight 1
        {0, 0.00005f, {0, 0, 0}},              // at or below the epsilon: nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.weight0 << " " << c.weight1);
        ExpectNear(Deform(c.weight0, c.weight1), c.expected, 1e-5f);
    }
}

TEST_F(BlendShapeDeformationTest, BlendedVerticesAreThenSkinned) {
    Vector3f source(0, 0, 0), out(0, 0, 0);
    const BoneWeights1 bone = {0};
    JobPtr job = MakeJob(&source, &out, 1, 12, 1, 2);
    job->blendShapeWeights[0] = 50;
    job->blendShapeWeights[1] = 0;
    job->blendShapeData = &data;
    job->bonesPerVertex = 1;
    job->influences = &bone;
    job->boneMatrices[0] = MakeBone(0, {0, 0, 2}, 3.0f);
    DeformSkinnedMesh(*job);
    ExpectNear(out, Vector3f(3, 0, 2), 1e-6f);
    ExpectNear(source, Vector3f(0, 0, 0), 0.0f); // the source stays as it was
}

TEST(SkinDeformation, NormalsAndTangentsMoveOnlyWhereTheFrameCarriesThem) {
    BlendShapeData data;
    data.vertices.push_back({{1, 1, 1}, {0, 1, 0}, {0, 0, 1}, 0});
    data.shapes.push_back({0, 1, true, false});
    Vertex vertex = {{0, 0, 0}, {1, 0, 0}, {1, 0, 0, 1}};
    Vertex out = vertex;
    JobPtr job = MakeJob(&vertex, &out, 1, sizeof(Vertex), 0, 0);
    ApplyBlendShapeFrame(data.shapes[0], data, *job, reinterpret_cast<uint8_t*>(&out), 2.0f); // clamped to 1
    ExpectNear(out.position, Vector3f(1, 1, 1), 0.0f);
    ExpectNear(out.normal, Vector3f(1, 1, 0), 0.0f);
    EXPECT_EQ(out.tangent[2], 0.0f); // the frame has no tangents
}

TEST(SkinDeformation, NoBonesAndNoShapesCopiesTheSource) {
    const std::vector<Vertex> source = ThreeVertices();
    std::vector<Vertex> out(3);
    JobPtr job = MakeJob(source.data(), out.data(), 3, sizeof(Vertex), 0, 0);
    RunSkinJob(job.release()); // frees the record
    EXPECT_EQ(std::memcmp(out.data(), source.data(), sizeof(Vertex) * 3), 0);
}

TEST(SkinDeformation, RecordsLayTheirMatricesAndWeightsInOneAlignedBlock) {
    JobPtr job(SkinMeshInfo::Allocate(3, 2));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(job.get()) % 64, 0u);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(job->blendShapeWeights), reinterpret_cast<uint8_t*>(job->boneMatrices + 3));
    EXPECT_TRUE(job->freeAfterRun);
    EXPECT_EQ(job->output, nullptr);
    JobPtr empty(SkinMeshInfo::Allocate(0, 0));
    EXPECT_NE(empty->boneMatrices, nullptr);
}

} // namespace
