#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinningGLES.h"

#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using TestSupport::GLCallCounter;
using TestSupport::GLCapsOverride;
using TestSupport::GLESDevice;

namespace {

// The limits the next device detects; negative leaves the detected value.
struct SkinningLimits {
    int32_t uniformComponents = -1;
    int32_t uniformBlockSize = -1;
    int32_t useUniformBuffers = -1;
};
SkinningLimits gLimits;

void ApplyLimits(GraphicsCaps& caps) {
    if (gLimits.uniformComponents >= 0) {
        caps.maxUniformComponents = gLimits.uniformComponents;
    }
    if (gLimits.uniformBlockSize >= 0) {
        caps.gles.maxUniformBlockSize = gLimits.uniformBlockSize;
    }
    if (gLimits.useUniformBuffers >= 0) {
        caps.gles.useUniformBuffers = gLimits.useUniformBuffers != 0;
    }
}

// An OpenGL ES 3 device on Mesa with the given limits.
struct SkinningDevice {
    // shellCode: 3 OpenGL ES 3.0, 4 ES 3.1, 5 ES 3.1 with the extension pack.
    explicit SkinningDevice(SkinningLimits limits = {}, int32_t shellCode = 3)
        : limitsSet(Set(limits)), caps(&ApplyLimits), device(kGfxRendererOpenGLES3x, shellCode) {}
    static bool Set(SkinningLimits limits) {
        gLimits = limits;
        return true;
    }
    bool Ready() const { return device.IsCreated() && GetGraphicsCaps().hasTransformFeedbackSkinning; }
    GfxDeviceGLES& operator*() const { return *device; }

    bool limitsSet;
    GLCapsOverride caps;
    GLESDevice device;
};

Matrix4x4f Bone(float angle, float tx, float ty, float tz, float scale) {
    Matrix4x4f m;
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    m[0] = c;
    m[1] = s;
    m[4] = -s;
    m[5] = c;
    m[10] = scale;
    m[12] = tx;
    m[13] = ty;
    m[14] = tz;
    return m;
}

struct Vec3 {
    float x, y, z;
};

Vec3 Transform(const Matrix4x4f& m, Vec3 v, float w) {
    return {m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12] * w, m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13] * w,
            m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14] * w};
}

Vec3 Normalized(Vec3 v) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return {v.x / length, v.y / length, v.z / length};
}

// Source vertices, influences and the reference result of one skinning configuration.
struct SkinnedMesh {
    static constexpr int32_t kVertices = 3;

    SkinnedMesh(int32_t bonesPerVertex, uint32_t mask, const std::vector<Matrix4x4f>& bones)
        : bonesPerVertex(bonesPerVertex), mask(mask) {
        const bool normals = (mask & kSkinChannelNormal) != 0;
        const bool tangents = (mask & kSkinChannelTangent) != 0;
        sourceStride = 12 + (normals ? 12 : 0) + (tangents ? 16 : 0);
        const int32_t influenceStride = bonesPerVertex == 1 ? 4 : bonesPerVertex * 8;
        for (int32_t v = 0; v < kVertices; ++v) {
            const Vec3 position{1.0f + v, 0.5f * v, -0.25f * v};
            const Vec3 normal = Normalized({0.2f + v, 1.0f, 0.3f * v});
            const Vec3 tangent = Normalized({1.0f, -0.4f * v, 0.1f});
            Put(source, position);
            if (normals) {
                Put(source, normal);
            }
            if (tangents) {
                Put(source, tangent);
                Put(source, -1.0f);
            }
            // Weights first, then indices (one bone: the index alone).
            std::vector<float> weights;
            std::vector<uint32_t> indices;
            for (int32_t b = 0; b < bonesPerVertex; ++b) {
                indices.push_back(static_cast<uint32_t>((v + b * 3) % bones.size()));
                weights.push_back(bonesPerVertex == 1 ? 1.0f : (b == 0 ? 0.6f : 0.4f / float(bonesPerVertex - 1)));
            }
            if (bonesPerVertex > 1) {
                for (float w : weights) {
                    Put(influences, w);
                }
            }
            for (uint32_t i : indices) {
                Put(influences, i);
            }
            Matrix4x4f m;
            for (float& e : m.m_Data) {
                e = 0.0f;
            }
            for (int32_t b = 0; b < bonesPerVertex; ++b) {
                for (int32_t e = 0; e < 16; ++e) {
                    m[e] += bones[indices[b]][e] * weights[b];
                }
            }
            Put(expected, Transform(m, position, 1.0f));
            if (normals) {
                Put(expected, Normalized(Transform(m, normal, 0.0f)));
            }
            if (tangents) {
                Put(expected, Normalized(Transform(m, tangent, 0.0f)));
                Put(expected, -1.0f);
            }
        }
        EXPECT_EQ(influences.size(), size_t(kVertices * influenceStride));
    }
    template <class T>
    static void Put(std::vector<uint8_t>& bytes, T value) {
        const size_t at = bytes.size();
        bytes.resize(at + sizeof(T));
        std::memcpy(bytes.data() + at, &value, sizeof(T));
    }
    static void Put(std::vector<uint8_t>& bytes, Vec3 v) {
        Put(bytes, v.x);
        Put(bytes, v.y);
        Put(bytes, v.z);
    }

    int32_t bonesPerVertex;
    uint32_t mask;
    uint32_t sourceStride = 0;
    std::vector<uint8_t> source, influences, expected;
};

// The device buffers of a mesh and its destination (with `spare` bytes of 0xAB behind the output).
struct MeshBuffers {
    MeshBuffers(GfxDevice& device, const SkinnedMesh& mesh, size_t spare = 0) : device(device) {
        source = device.CreateVertexBuffer();
        device.UpdateBuffer(source, 0, 0, mesh.source.size(), mesh.source.data(), 0);
        influences = device.CreateVertexBuffer();
        device.UpdateBuffer(influences, 0, 0, mesh.influences.size(), mesh.influences.data(), 0);
        destination = device.CreateVertexBuffer();
        std::vector<uint8_t> fill(mesh.expected.size() + spare, 0xAB);
        device.UpdateBuffer(destination, 3, 0, fill.size(), fill.data(), 0);
    }
    ~MeshBuffers() {
        device.DeleteBuffer(source);
        device.DeleteBuffer(influences);
        device.DeleteBuffer(destination);
    }
    std::vector<uint8_t> Output() const {
        DataBufferGLES* data = static_cast<VertexBufferGLES*>(destination)->GetDataBuffer();
        std::vector<uint8_t> bytes(destination->GetBufferSize());
        const void* mapped = data->Map(0, bytes.size(), GL_MAP_READ_BIT);
        if (mapped != nullptr) {
            std::memcpy(bytes.data(), mapped, bytes.size());
            data->Unmap();
        }
        return bytes;
    }
    void Skin(const SkinnedMesh& mesh, GPUSkinPoseBuffer* pose, bool flush) {
        device.SkinOnGPU({source, mesh.sourceStride}, SkinnedMesh::kVertices, influences, pose, destination,
                         mesh.bonesPerVertex, mesh.mask, flush);
    }

    GfxDevice& device;
    VertexBuffer* source;
    VertexBuffer* influences;
    VertexBuffer* destination;
};

std::vector<Matrix4x4f> SomeBones(int32_t count) {
    std::vector<Matrix4x4f> bones;
    for (int32_t i = 0; i < count; ++i) {
        bones.push_back(Bone(0.3f * i, 0.5f * i, -1.0f + i, 0.25f, 1.0f + 0.1f * i));
    }
    return bones;
}

int32_t MethodKind(GPUSkinPoseBuffer* pose) {
    TFMethod* method = static_cast<TransformFeedbackSkinPoseBuffer*>(pose)->GetMethod();
    return method != nullptr ? method->GetKind() : -1;
}

} // namespace

TEST(TransformFeedbackSkinningGLES, BoneCountsRoundUpToEightsAndPickTheMethodThatHoldsThem) {
    struct Case {
        int32_t blockSize;
        int32_t bones;
        int32_t rounded;
        int32_t kind;
    };
    // 1024 uniform components: the uniform array holds fewer than (256 - 10) / 3 = 82 bones.
    const Case cases[] = {
        {8192, 0, 0, kTFMethodUniform},   {8192, 30, 32, kTFMethodUniform},       {8192, 33, 40, kTFMethodUniform},
        {8192, 80, 80, kTFMethodUniform}, {4224, 81, 88, kTFMethodUniformBuffer}, {4223, 81, 88, kTFMethodTexture},
    };
    for (const Case& c : cases) {
        SkinningDevice device({1024, c.blockSize, 1});
        ASSERT_TRUE(device.Ready());
        GPUSkinPoseBuffer* pose = (*device).CreateGPUSkinningPoseBuffer();
        ASSERT_NE(pose, nullptr);
        const std::vector<Matrix4x4f> bones = SomeBones(c.bones);
        (*device).UpdateGPUSkinningPoseBuffer(pose, bones.data(), c.bones);
        EXPECT_EQ(pose->GetBoneCount(), c.rounded) << c.bones;
        EXPECT_EQ(MethodKind(pose), c.kind) << c.bones << " bones, block " << c.blockSize;
        (*device).DeleteGPUSkinningPoseBuffer(pose);
    }
}

TEST(TransformFeedbackSkinningGLES, AMethodStaysWhileItHoldsTheBonesAndIsReplacedWhenItCannot) {
    SkinningDevice device({1024, 8192, 1});
    ASSERT_TRUE(device.Ready());
    GPUSkinPoseBuffer* pose = (*device).CreateGPUSkinningPoseBuffer();
    const std::vector<Matrix4x4f> bones = SomeBones(100);
    (*device).UpdateGPUSkinningPoseBuffer(pose, bones.data(), 16);
    EXPECT_EQ(MethodKind(pose), kTFMethodUniform);
    (*device).UpdateGPUSkinningPoseBuffer(pose, bones.data(), 100);
    EXPECT_EQ(MethodKind(pose), kTFMethodUniformBuffer);
    // The uniform block holds 16 bones as well: it is kept.
    (*device).UpdateGPUSkinningPoseBuffer(pose, bones.data(), 16);
    EXPECT_EQ(MethodKind(pose), kTFMethodUniformBuffer);
    (*device).DeleteGPUSkinningPoseBuffer(pose);
}

TEST(TransformFeedbackSkinningGLES, NoPoseBufferWithoutTheCapability) {
    GLCapsOverride caps([](GraphicsCaps& c) { c.hasTransformFeedbackSkinning = false; });
    GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    EXPECT_EQ(device->CreateGPUSkinningPoseBuffer(), nullptr);
}

TEST(TransformFeedbackSkinningGLES, SkinnedVerticesMatchTheSameSkinningOnTheCPU) {
    struct Case {
        const char* name;
        SkinningLimits limits;
        int32_t kind;
        int32_t bonesPerVertex;
        uint32_t mask;
    };
    const uint32_t positionNormal = kSkinChannelPosition | kSkinChannelNormal;
    const Case cases[] = {
        {"uniform array", {}, kTFMethodUniform, 2, positionNormal},
        {"uniform block", {40, -1, 1}, kTFMethodUniformBuffer, 2, positionNormal},
        {"texture", {40, -1, 0}, kTFMethodTexture, 2, positionNormal},
        {"four bones with tangents", {}, kTFMethodUniform, 4, positionNormal | kSkinChannelTangent},
        {"one bone, texture", {40, -1, 0}, kTFMethodTexture, 1, kSkinChannelPosition},
        {"tangents without normals",
         {40, -1, 1},
         kTFMethodUniformBuffer,
         2,
         kSkinChannelPosition | kSkinChannelTangent},
    };
    // Every OpenGL ES 3 level skins; the configurations are tried on the first.
    for (const Case& c : cases) {
        for (int32_t shellCode : {3, 4, 5}) {
            if (shellCode != 3 && &c != &cases[0]) {
                continue;
            }
            SCOPED_TRACE(std::string(c.name) + ", shell code " + std::to_string(shellCode));
            SkinningDevice device(c.limits, shellCode);
            ASSERT_TRUE(device.Ready());
            const std::vector<Matrix4x4f> bones = SomeBones(5);
            const SkinnedMesh mesh(c.bonesPerVertex, c.mask, bones);
            const size_t spare = 16;
            MeshBuffers buffers(*device, mesh, spare);
            GPUSkinPoseBuffer* pose = (*device).CreateGPUSkinningPoseBuffer();
            (*device).UpdateGPUSkinningPoseBuffer(pose, bones.data(), 5);
            ASSERT_EQ(MethodKind(pose), c.kind);
            buffers.Skin(mesh, pose, true);
            const std::vector<uint8_t> output = buffers.Output();
            ASSERT_EQ(output.size(), mesh.expected.size() + spare);
            const size_t floats = mesh.expected.size() / 4;
            for (size_t i = 0; i < floats; ++i) {
                float got = 0.0f, want = 0.0f;
                std::memcpy(&got, output.data() + 4 * i, 4);
                std::memcpy(&want, mesh.expected.data() + 4 * i, 4);
                EXPECT_NEAR(got, want, 1e-5f) << "float " << i;
            }
            // Nothing is written past the captured channels (12 bytes a vertex for positions alone).
            for (size_t i = mesh.expected.size(); i < output.size(); ++i) {
                EXPECT_EQ(output[i], 0xAB) << "byte " << i;
            }
            (*device).DeleteGPUSkinningPoseBuffer(pose);
        }
    }
}

namespace {

// Two meshes of one configuration and a pose buffer with five bones.
struct TwoMeshes {
    TwoMeshes()
        : bones(SomeBones(5)), mesh(2, kSkinChannelPosition | kSkinChannelNormal, bones), first(*device, mesh),
          second(*device, mesh), pose((*device).CreateGPUSkinningPoseBuffer()) {
        (*device).UpdateGPUSkinningPoseBuffer(pose, bones.data(), 5);
    }
    ~TwoMeshes() { (*device).DeleteGPUSkinningPoseBuffer(pose); }

    SkinningDevice device;
    std::vector<Matrix4x4f> bones;
    SkinnedMesh mesh;
    MeshBuffers first, second;
    GPUSkinPoseBuffer* pose;
};

} // namespace

TEST(TransformFeedbackSkinningGLES, RequestsWaitForTheFlushAndOneConfigurationSharesItsProgram) {
    TwoMeshes meshes;
    ASSERT_TRUE(meshes.device.Ready());
    GfxDeviceGLES& device = *meshes.device;
    const SkinnedMesh& mesh = meshes.mesh;
    MeshBuffers& first = meshes.first;
    MeshBuffers& second = meshes.second;
    GPUSkinPoseBuffer* pose = meshes.pose;
    GLCallCounter<&GLEntryPointsGLES::glBeginTransformFeedback> captures(device.GetApi());
    const size_t programs = GetSkinningProgramCount();

    first.Skin(mesh, pose, false);
    EXPECT_EQ(captures.Count(), 0);
    EXPECT_EQ(GetPendingSkinningJobCount(), 1u);
    std::vector<uint8_t> untouched(mesh.expected.size(), 0xAB);
    EXPECT_EQ(first.Output(), untouched);

    second.Skin(mesh, pose, true);
    EXPECT_EQ(captures.Count(), 2);
    EXPECT_EQ(GetPendingSkinningJobCount(), 0u);
    EXPECT_EQ(GetSkinningProgramCount(), programs + 1);
    EXPECT_EQ(first.Output(), second.Output());
    EXPECT_NE(first.Output(), untouched);
    // Rasterisation is on again for the draws that follow.
    EXPECT_FALSE(device.GetApi().IsCapabilityEnabled(kGLCapRasterizerDiscard));
}

TEST(TransformFeedbackSkinningGLES, AProgramThatDoesNotBuildDropsOnlyItsRequest) {
    TwoMeshes meshes;
    ASSERT_TRUE(meshes.device.Ready());
    GfxDeviceGLES& device = *meshes.device;
    meshes.first.Skin(meshes.mesh, meshes.pose, false);
    // No bones: the program's bone array would have no elements, which GLSL refuses.
    GPUSkinPoseBuffer* empty = device.CreateGPUSkinningPoseBuffer();
    device.UpdateGPUSkinningPoseBuffer(empty, nullptr, 0);
    const size_t programs = GetSkinningProgramCount();
    TestSupport::LogCapture log;
    meshes.second.Skin(meshes.mesh, empty, true);
    EXPECT_TRUE(log.HasConsole("ERROR: Unable to compile Transform Feedback vertex shader!\n"));
    EXPECT_EQ(GetSkinningProgramCount(), programs);
    EXPECT_EQ(GetPendingSkinningJobCount(), 1u);
    device.DeleteGPUSkinningPoseBuffer(empty);
}

TEST(TransformFeedbackSkinningGLES, DesktopShadersAskForExplicitAttributeLocations) {
    EXPECT_EQ(MakeSkinningFragmentShaderText(kGlLevelCore32),
              "#version 150\n\nout vec4 outcol;\nvoid main(void) { outcol = vec4(1.0, 1.0, 1.0, 1.0); }\n");
    const std::string vertex =
        MakeSkinningVertexShaderText(kGlLevelCore32, 8, kTFMethodUniform, 1, kSkinChannelPosition);
    EXPECT_EQ(vertex.rfind("#version 150\n\n#extension GL_ARB_explicit_attrib_location : enable\nconst int "
                           "max_bone_count = 8;\nconst float max_bone_count_inv",
                           0),
              0u);
}
