// Scenes culled and drawn by the frame's camera loop on the OpenGL ES device (Mesa's software
// rasteriser): an opaque red quad behind a half-transparent blue one, a skinned quad that follows its
// bone, and quads sampling a texture their material may lack.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Graphics/Renderers/GLESSceneFixture.h"
#include "Runtime/Graphics/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Texture/Texture2D.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SceneOnGLES : public RendererTesting::GLESSceneFixture {
protected:
    // A camera at the origin that clears to green, on an object the fixture takes down.
    Camera* MakeGreenCamera() {
        Transform& cameraObject = TestSupport::MakeGameObject("Camera");
        objects.push_back(&cameraObject);
        auto* camera = static_cast<Camera*>(AddComponentByClassName(cameraObject.GetGameObject(), "Camera"));
        if (camera != nullptr) {
            camera->SetClearFlags(Camera::kSolidColor);
            camera->SetBackgroundColor(SavedColor(0.0f, 1.0f, 0.0f, 1.0f));
        }
        return camera;
    }
};

TEST_F(SceneOnGLES, AnOpaqueQuadBehindATransparentOneBlendsWhereTheyOverlap) {
    Camera* camera = MakeGreenCamera();
    ASSERT_NE(camera, nullptr);
    MeshRenderer& red = Quad({0, 0, 5}, 1.0f, MakeUnlit(false), Vector4f(1, 0, 0, 1));
    MeshRenderer& blue = Quad({1, 0, 4}, 1.0f, MakeUnlit(true), Vector4f(0, 0, 1, 0.5f));
    RendererTesting::EventLog redEvents, blueEvents;
    AddEvent(red, &RendererTesting::EventLog::Record, &redEvents);
    AddEvent(blue, &RendererTesting::EventLog::Record, &blueEvents);
    ProcessPendingRendererRefreshes(true);

    Frame();
    const std::vector<int32_t> background = {0, 255, 0};
    const std::vector<int32_t> redOnly = {255, 0, 0};
    const std::vector<int32_t> blended = {128, 0, 128};
    EXPECT_TRUE(Near(At(36, 32), blended)) << At(36, 32)[0] << " " << At(36, 32)[1] << " " << At(36, 32)[2];
    EXPECT_EQ(At(25, 32), redOnly);
    EXPECT_EQ(At(4, 4), background);
    EXPECT_EQ(At(60, 60), background);
    EXPECT_EQ(redEvents.kinds, (std::vector<int32_t>{0}));
    EXPECT_EQ(blueEvents.kinds, (std::vector<int32_t>{0}));

    red.SetEnabled(false);
    redEvents.kinds.clear();
    Frame();
    EXPECT_TRUE(Near(At(36, 32), {0, 128, 128})) << At(36, 32)[0] << " " << At(36, 32)[1] << " " << At(36, 32)[2];
    EXPECT_EQ(At(25, 32), background);
    EXPECT_EQ(blueEvents.kinds, (std::vector<int32_t>{0})); // still visible: told once

    // Enabled again but moved behind the camera: visible again, then told invisible early the frame after.
    red.SetEnabled(true);
    ProcessPendingRendererRefreshes(true);
    Frame();
    redEvents.kinds.clear();
    red.GetGameObject().GetTransformComponent()->SetLocalPosition(Vector3f(0, 0, -5));
    Frame();
    EXPECT_TRUE(redEvents.kinds.empty());
    GetPlayerGraphicsHooks().updateRendererVisibility();
    EXPECT_EQ(redEvents.kinds, (std::vector<int32_t>{1}));
    RemoveEvent(red, &RendererTesting::EventLog::Record, &redEvents);
    RemoveEvent(blue, &RendererTesting::EventLog::Record, &blueEvents);
}

TEST_F(SceneOnGLES, ASkinnedQuadIsDrawnWhereItsBoneTakesIt) {
    Camera* camera = MakeGreenCamera();
    ASSERT_NE(camera, nullptr);

    // Every vertex on one bone whose bind pose is the identity: the quad moves with the bone.
    Mesh* mesh = QuadMesh(1.0f);
    Direv::Material* material = ColourMaterial(MakeUnlit(false), Vector4f(1, 0, 0, 1));
    Transform& holder = TestSupport::MakeGameObject("Skinned");
    objects.push_back(&holder);
    holder.SetLocalPosition({0, 0, 5});
    const BoneInfluence skin[4] = {{{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {0, 0, 0, 0}},
                                   {{1, 0, 0, 0}, {0, 0, 0, 0}}};
    ASSERT_TRUE(mesh->SetBoneWeights(skin, 4));
    const Matrix4x4f pose;
    mesh->SetBindPoses(&pose, 1);
    Transform& bone = TestSupport::MakeGameObject("Bone");
    objects.push_back(&bone);
    bone.SetLocalPosition({-1.5f, 0, 5});
    auto* renderer =
        static_cast<SkinnedMeshRenderer*>(AddComponentByClassName(holder.GetGameObject(), "SkinnedMeshRenderer"));
    ASSERT_NE(renderer, nullptr);
    const int32_t boneID = bone.GetInstanceID();
    renderer->SetBones(&boneID, 1);
    renderer->SetQuality(1);
    renderer->SetMesh(mesh);
    renderer->SetSharedMaterial(material->GetInstanceID());
    ProcessPendingRendererRefreshes(true);

    // Drawn before it was ever visible: it skins itself for the draw.
    Frame();
    const std::vector<int32_t> red = {255, 0, 0};
    const std::vector<int32_t> background = {0, 255, 0};
    EXPECT_EQ(At(15, 32), red);
    EXPECT_EQ(At(40, 32), background);
    GetPlayerGraphicsHooks().updateRendererVisibility();
    EXPECT_TRUE(renderer->IsInSkinnedList()) << "visible, enabled and active";

    // Now the frame's skinning pass moves it.
    bone.SetLocalPosition({1.5f, 0, 5});
    Frame();
    EXPECT_EQ(At(49, 32), red);
    EXPECT_EQ(At(15, 32), background);
    EXPECT_FALSE(log.Has("rror"));
}

TEST_F(SceneOnGLES, AMaterialLackingATextureSamplesTheGlobalOneAndOneHoldingItKeepsItsOwn) {
    auto solid = [&](const ColorRGBAf& colour) {
        auto* texture = static_cast<Texture2D*>(ProduceObject(kTexture2DClassID, 0, kMemTexture, kCreateObjectDefault));
        texture->Reset();
        assets.push_back(texture);
        EXPECT_TRUE(texture->InitTexture(2, 2, kTexFormatRGBA32, 0));
        for (int32_t y = 0; y < 2; ++y) {
            for (int32_t x = 0; x < 2; ++x) {
                texture->SetPixel(0, x, y, colour);
            }
        }
        texture->Apply(false, false);
        return texture;
    };
    Shader* shader =
        ShaderFromText("shader \"Test/GlobalTexture\" { subshader { cull off\n" +
                       RendererTesting::InlinePass("", "uniform lowp sampler2D _TestGlobalTex;\nout lowp vec4 color;\n",
                                                   "color = texture(_TestGlobalTex, vec2(0.5));") +
                       "} }\n");
    const FastPropertyName name("_TestGlobalTex");

    Camera* camera = MakeGreenCamera();
    ASSERT_NE(camera, nullptr);
    // The shader declares no such property: the left quad's material lacks it, the right one sets its own.
    Quad({-1.5f, 0, 5}, 1.0f, shader, Vector4f(1, 1, 1, 1));
    MeshRenderer& own = Quad({1.5f, 0, 5}, 1.0f, shader, Vector4f(1, 1, 1, 1));
    Direv::Material* ownMaterial = own.GetMaterial(0);
    ASSERT_NE(ownMaterial, nullptr);
    ownMaterial->SetTexture(name, solid(ColorRGBAf(0, 0, 1, 1)));
    ProcessPendingRendererRefreshes(true);

    // The shared context outlives the test: its texture goes again right after the frame.
    ShaderPropertySheet& globals = GetSharedPassContext().properties;
    const ShaderTextureFacts facts = GetShaderTextureFacts(*solid(ColorRGBAf(1, 0, 1, 1)));
    globals.SetTexture(name, &facts, false);
    Frame();
    globals.SetTextureID(name, 0, 2);
    EXPECT_EQ(At(15, 32), (std::vector<int32_t>{255, 0, 255}));
    EXPECT_EQ(At(48, 32), (std::vector<int32_t>{0, 0, 255}));
    EXPECT_EQ(At(32, 4), (std::vector<int32_t>{0, 255, 0}));
    for (const TestSupport::LogCapture::Message& message : log.Messages()) {
        ADD_FAILURE() << message.text;
    }
}

} // namespace
