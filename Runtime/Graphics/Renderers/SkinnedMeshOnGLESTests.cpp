// A skinned renderer skinned by the OpenGL ES device (Mesa's software rasteriser) through transform
// feedback and then on the CPU into the same vertex buffer: both results agree.
#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Managers/PlayerSettings.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/GLESFixture.h"
#include "Tests/Support/GameObjectBuilder.h"
#include "Tests/Support/JobSystemScope.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

struct Vertex {
    Vector3f position;
    Vector3f normal;
    Vector4f tangent;
};

std::vector<Vertex> ReadBack(VertexBuffer* buffer) {
    std::vector<Vertex> out(buffer->GetBufferSize() / sizeof(Vertex));
    DataBufferGLES* data = static_cast<VertexBufferGLES*>(buffer)->GetDataBuffer();
    if (const void* mapped = data->Map(0, out.size() * sizeof(Vertex), GL_MAP_READ_BIT)) {
        std::memcpy(out.data(), mapped, out.size() * sizeof(Vertex));
        data->Unmap();
    }
    return out;
}

TEST(SkinnedMeshOnGLES, TransformFeedbackSkinningMatchesTheCPU) {
    TestSupport::EnsureObjectModel();
    TestSupport::GLESDevice device;
    ASSERT_TRUE(device.IsCreated());
    if (!GetGraphicsCaps().hasTransformFeedbackSkinning) {
        GTEST_SKIP() << "no transform feedback";
    }
    GetMeshVertexFormatManager().ForgetDeclarations();
    TestSupport::JobSystemScope jobs(3);
    TestSupport::LogCapture log;
    auto settings = TestSupport::MakeManagerInSlot<PlayerSettings>(kPlayerSettings);
    settings->gpuSkinning = true;

    // Twelve vertices around a ring over three bones that share one rotation and differ in position: the
    // blended matrices stay rigid, so the normals keep their length (the GPU path renormalises them).
    constexpr uint32_t kCount = 12;
    auto* mesh = static_cast<Mesh*>(ProduceObject(kMeshClassID, 0, kMemBaseObject, kCreateObjectDefault));
    mesh->Reset();
    std::vector<Vector3f> positions(kCount), normals(kCount);
    std::vector<Vector4f> tangents(kCount);
    std::vector<BoneInfluence> skin(kCount);
    std::vector<uint32_t> indices;
    for (uint32_t v = 0; v < kCount; ++v) {
        const float a = float(v) * 0.5f;
        positions[v] = Vector3f(std::cos(a), 0.2f * float(v), std::sin(a));
        normals[v] = Vector3f(std::cos(a), 0.0f, std::sin(a));
        tangents[v] = Vector4f(-std::sin(a), 0.0f, std::cos(a), v % 2 == 0 ? 1.0f : -1.0f);
        skin[v] = {{0.5f, 0.3f, 0.2f, 0.0f}, {int32_t(v % 3), int32_t((v + 1) % 3), int32_t((v + 2) % 3), 0}};
        indices.push_back(v);
    }
    mesh->SetVertices(positions.data(), kCount);
    mesh->SetNormals(normals.data(), kCount);
    mesh->SetTangents(tangents.data(), kCount);
    ASSERT_TRUE(mesh->SetBoneWeights(skin.data(), kCount));
    Matrix4x4f poses[3];
    mesh->SetBindPoses(poses, 3);
    ASSERT_TRUE(mesh->SetTriangles(indices.data(), kCount, 0));

    Transform& transform = TestSupport::MakeGameObject("Skinned");
    int32_t bones[3];
    std::vector<Transform*> boneObjects;
    for (int b = 0; b < 3; ++b) {
        Transform& bone = TestSupport::MakeGameObject("Bone");
        bone.SetLocalPosition(Vector3f(0.1f * float(b), -0.3f, 0.05f * float(b)));
        bone.SetLocalRotation(Quaternionf(0.0f, std::sin(0.3f), 0.0f, std::cos(0.3f)));
        bones[b] = bone.GetInstanceID();
        boneObjects.push_back(&bone);
    }
    auto* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponentByClassName(transform.GetGameObject(), "SkinnedMeshRenderer"));
    ASSERT_NE(renderer, nullptr);
    ASSERT_NE(renderer->GetGPUPoseBuffer(), nullptr);
    renderer->SetBones(bones, 3);
    renderer->SetQuality(4);
    renderer->SetMesh(mesh);
    renderer->BecameVisibleSkinned();

    UpdateAllSkinnedMeshes(SkinningPass::kRendering, nullptr);
    EXPECT_EQ(renderer->GetGeometryJobHandle(), 0u) << "skinned on the GPU, no geometry job";
    EXPECT_EQ(device->GetFrameStats().frame.skinnedMeshes, 1);
    const std::vector<Vertex> gpu = ReadBack(renderer->GetSkinnedVertexBuffer());

    settings->gpuSkinning = false;
    UpdateAllSkinnedMeshes(SkinningPass::kRendering, nullptr);
    EXPECT_NE(renderer->GetGeometryJobHandle(), 0u);
    renderer->FinishGeometryJob();
    const std::vector<Vertex> cpu = ReadBack(renderer->GetSkinnedVertexBuffer());

    ASSERT_EQ(gpu.size(), size_t(kCount));
    ASSERT_EQ(cpu.size(), size_t(kCount));
    bool moved = false;
    for (uint32_t v = 0; v < kCount; ++v) {
        SCOPED_TRACE(v);
        for (int axis = 0; axis < 3; ++axis) {
            EXPECT_NEAR(gpu[v].position[axis], cpu[v].position[axis], 1e-5f);
            EXPECT_NEAR(gpu[v].normal[axis], cpu[v].normal[axis], 1e-5f);
        }
        moved = moved || std::fabs(cpu[v].position.y - positions[v].y) > 0.1f;
    }
    EXPECT_TRUE(moved) << "the bones moved the vertices";
    EXPECT_FALSE(log.Has("rror"));

    ProcessPendingRendererRefreshes(true);
    TestSupport::DestroyGameObjectTree(transform);
    for (Transform* bone : boneObjects) {
        TestSupport::DestroyGameObjectTree(*bone);
    }
    DestroySingleObject(mesh);
    SetManagerInTable(kPlayerSettings, nullptr);
    GetMeshVertexFormatManager().ForgetDeclarations();
}

} // namespace
