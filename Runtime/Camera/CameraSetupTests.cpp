#include "Runtime/Camera/CameraSetup.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Graphics/BillboardParams.h"
#include "Runtime/Math/MathTestUtilities.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/CameraFixture.h"
#include "Tests/Support/ShaderRuntimeFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

using TestSupport::CameraFixture;

int32_t Vector(const char* name) {
    return BuiltinShaderParamNames::FindInTable(BuiltinShaderParamNames::kVectorStart,
                                                BuiltinShaderParamNames::kVectorCount, name);
}

int32_t Matrix(const char* name) {
    return BuiltinShaderParamNames::FindInTable(BuiltinShaderParamNames::kMatrixStart,
                                                BuiltinShaderParamNames::kMatrixCount, name);
}

bool NearVector4(const Vector4f& a, const Vector4f& b, float tolerance) {
    for (int i = 0; i < 4; ++i) {
        if (!(std::fabs(a[i] - b[i]) <= tolerance * std::max(1.0f, std::fabs(b[i])))) {
            return false;
        }
    }
    return true;
}

using CameraSetupTest = CameraFixture;

TEST_F(CameraSetupTest, SetupWritesTheCameraParametersAndMatrices) {
    Camera& camera = MakeCamera();
    camera.GetGameObject().GetTransformComponent()->SetLocalPosition({1, 2, 3});
    ShaderPassContext context;
    Camera::SetupRender(camera, context, camera.GetMatrices(), kSetupTargetAndViewport);
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_TRUE(NearVector4(values.vectors[Vector("_ZBufferParams")],
                            Vector4f(-3332.33f, 3333.33f, -3.33233f, 3.33333f), 1e-5f));
    EXPECT_TRUE(NearVector4(values.vectors[Vector("_ProjectionParams")], Vector4f(1, 0.3f, 1000, 0.001f), 1e-6f));
    EXPECT_TRUE(NearVector4(values.vectors[Vector("_ScreenParams")], Vector4f(1000, 500, 1.001f, 1.002f), 1e-6f));
    EXPECT_TRUE(NearVector4(values.vectors[Vector("_WorldSpaceCameraPos")], Vector4f(1, 2, 3, 0), 1e-6f));
    EXPECT_TRUE(NearVector4(values.vectors[Vector("direv_OrthoParams")], Vector4f(10, 5, 0, 0), 1e-6f));
    // "_WorldToCamera" is the transform's world-to-local: the camera's position goes to the origin.
    EXPECT_TRUE(NearVector(values.matrices[Matrix("_WorldToCamera")].MultiplyPoint3({1, 2, 4}), {0, 0, 1}));
    EXPECT_TRUE(NearMatrix(values.matrices[Matrix("direv_CameraProjection")], camera.GetProjectionMatrix()));
    EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 1000, 500}));
    EXPECT_TRUE(NearMatrix(device.GetProjectionMatrix(), camera.GetProjectionMatrix()));
    EXPECT_TRUE(context.keywords.IsEnabled(Camera::GetGammaColorSpaceKeyword()));
    EXPECT_FALSE(context.keywords.IsEnabled(Camera::GetHDRKeyword()));

    // The device's near plane lies 0.3 in front of the camera, facing along +z.
    const Plane& nearPlane = device.GetFrustumPlanes()[4];
    EXPECT_NEAR(nearPlane.SignedDistance({1, 2, 3.3f}), 0.0f, 1e-4f);
    EXPECT_GT(nearPlane.c, 0.0f);

    // Flags 0 change neither target nor viewport.
    device.SetViewport(RectInt{1, 2, 3, 4});
    Camera::SetupRenderDefault(camera, context, 0);
    EXPECT_EQ(device.GetViewport(), (RectInt{1, 2, 3, 4}));
}

TEST_F(CameraSetupTest, SnapshotsRestoreTheDeviceMatrices) {
    Matrix4x4f world, view, projection;
    world.SetTranslate({1, 0, 0});
    view.SetTranslate({0, 2, 0});
    projection.SetOrtho(-1, 1, -1, 1, 0.1f, 10);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
    {
        DeviceMatrixSnapshot snapshot(device);
        LoadFullScreenOrthoMatrix(device, -1, 1);
        device.SetWorldMatrix(Matrix4x4f());
        EXPECT_TRUE(NearMatrix(device.GetViewMatrix(), Matrix4x4f()));
    }
    EXPECT_TRUE(NearMatrix(device.GetWorldMatrix(), world));
    EXPECT_TRUE(NearMatrix(device.GetViewMatrix(), view));
    EXPECT_TRUE(NearMatrix(device.GetProjectionMatrix(), projection));
    {
        DeviceViewProjectionSnapshot snapshot(device);
        SetupFullScreenPixelMatrix(device);
        EXPECT_EQ(device.GetViewport(), (RectInt{0, 0, 1000, 500}));
        EXPECT_TRUE(NearMatrix(device.GetProjectionMatrix(), OrthoMatrixFromRect(Rectf(0, 0, 1000, 500))));
    }
    EXPECT_TRUE(NearMatrix(device.GetProjectionMatrix(), projection));
    SetViewportFromRect(device, Rectf(-0.7f, 0.2f, 10.4f, 5.3f));
    EXPECT_EQ(device.GetViewport(), (RectInt{-1, 0, 11, 6}));
}

TEST_F(CameraSetupTest, LightmapKeywordsAndTextures) {
    LightmapSettingsData settings;
    settings.directionalMode = 2;
    DynamicLightmapTriple triple;
    triple.lightmap.textureID = 11;
    triple.directionality.textureID = 12;
    triple.normal.textureID = 13;
    settings.dynamics.push_back(triple);
    settings.dynamics.push_back(triple);
    settings.dynamics.push_back(triple);
    settings.dynamics.push_back(triple);
    ShaderPassContext context;
    BindLightmaps(settings, LightmapIndices{65534, 3}, context);
    auto on = [&](const char* name) { return context.keywords.IsEnabled(ShaderKeywordMap::GetIndex(name)); };
    EXPECT_TRUE(on("LIGHTMAP_OFF"));
    EXPECT_FALSE(on("LIGHTMAP_ON"));
    EXPECT_TRUE(on("DYNAMICLIGHTMAP_ON"));
    EXPECT_TRUE(on("DIRLIGHTMAP_SEPARATE"));
    EXPECT_FALSE(on("DIRLIGHTMAP_OFF"));
    const BuiltinShaderParamValues& values = device.GetBuiltinParamValues();
    EXPECT_EQ(values.textures[12].textureID, 11);
    EXPECT_EQ(values.textures[13].textureID, 12);
    EXPECT_EQ(values.textures[14].textureID, 13);

    BindLightmaps(settings, LightmapIndices{0xFFFF, -1}, context);
    EXPECT_TRUE(on("DIRLIGHTMAP_OFF"));
    EXPECT_TRUE(on("DYNAMICLIGHTMAP_OFF"));
    EXPECT_FALSE(on("DYNAMICLIGHTMAP_ON"));
}

TEST(BillboardParams, FaceTheViewAndScopesRestore) {
    ShaderKeywordMap::Initialize();
    BuiltinShaderParamValues values;
    ShaderKeywordSet keywords;
    struct Case {
        Vector3f thirdRow;
        Vector3f normal, tangent;
        float angle;
    };
    for (const Case& c :
         {Case{{0, 0, 1}, {-1, 0, 0}, {0, 0, 1}, float(M_PI / 2)}, Case{{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, 0.0f},
          Case{{0, 1, 0}, {1, 0, 0}, {0, 0, -1}, 4.712389f}}) {
        Matrix4x4f view;
        view.SetBasisTransposed({1, 0, 0}, {0, 0, 1}, c.thirdRow);
        const float angle = SetBillboardCameraParams(keywords, values, true, view, {5, 6, 7});
        EXPECT_NEAR(angle, c.angle, 1e-5f);
        const Vector4f& normal = values.vectors[Vector("direv_BillboardNormal")];
        const Vector4f& tangent = values.vectors[Vector("direv_BillboardTangent")];
        EXPECT_TRUE(NearVector({normal.x, normal.y, normal.z}, c.normal)) << c.thirdRow.x << c.thirdRow.y;
        EXPECT_TRUE(NearVector({tangent.x, tangent.y, tangent.z}, c.tangent));
        EXPECT_EQ(values.vectors[Vector("direv_BillboardCameraParams")], Vector4f(5, 6, 7, angle));
    }
    EXPECT_TRUE(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()));
    const Vector4f before = values.vectors[Vector("direv_BillboardNormal")];
    {
        BillboardParamsScope scope(keywords, values);
        Matrix4x4f light;
        scope.Set(false, light, {0, 0, 0});
        EXPECT_FALSE(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()));
    }
    EXPECT_TRUE(keywords.IsEnabled(GetBillboardFaceCameraPosKeyword()));
    EXPECT_EQ(values.vectors[Vector("direv_BillboardNormal")], before);
}

class ShaderChoiceTest : public TestSupport::ShaderRuntimeTest {
protected:
    TestSupport::ObjectHandle<Shader> Tagged(const char* name, const std::string& subShaders) {
        return MakeShader(ShaderText(name, subShaders));
    }
    std::string SubShader(const char* renderType, int passes = 1) {
        std::string text = "subshader { ";
        if (renderType != nullptr) {
            text += std::string("tags { \"RenderType\" = \"") + renderType + "\" } ";
        }
        for (int i = 0; i < passes; ++i) {
            text += Pass("p" + std::to_string(i));
        }
        return text + "}\n";
    }
};

TEST_F(ShaderChoiceTest, ReplacementSubShadersMatchTheObjectsTag) {
    TestSupport::ObjectHandle<Shader> opaque = Tagged("Opaque", SubShader("Opaque"));
    TestSupport::ObjectHandle<Shader> untagged = Tagged("Untagged", SubShader(nullptr));
    TestSupport::ObjectHandle<Shader> replacement =
        Tagged("Replacement", SubShader("Transparent") + SubShader("Opaque") + SubShader("Opaque"));
    const ShaderTagID renderType = GetShaderTagID("RenderType");
    EXPECT_EQ(FindReplacementSubShader(*opaque, replacement.get(), renderType, -1), 1);
    EXPECT_EQ(FindReplacementSubShader(*untagged, replacement.get(), renderType, -1), -1);
    EXPECT_EQ(FindReplacementSubShader(*opaque, replacement.get(), -1, -1), 0) << "no tag: the first sub-shader";
    EXPECT_EQ(FindReplacementSubShader(*opaque, nullptr, renderType, -1), 0) << "no replacement: the active one";
    EXPECT_EQ(FindReplacementSubShader(*opaque, replacement.get(), renderType, GetShaderTagID("Missing")), -1);
}

TEST_F(ShaderChoiceTest, RenderPathMaterialsNeedEnoughPassesAndFollowTheShader) {
    TestSupport::LogCapture log;
    TestSupport::ObjectHandle<Shader> onePass = Tagged("One", SubShader(nullptr, 1));
    TestSupport::ObjectHandle<Shader> twoPasses = Tagged("Two", SubShader(nullptr, 2));
    TestSupport::ObjectHandle<Shader> other = Tagged("Other", SubShader(nullptr, 3));
    BuiltinShaderSettings settings;
    PPtr<Direv::Material> slot;
    settings.PrepareMaterial(slot, 2);
    EXPECT_EQ(slot.GetInstanceID(), 0) << "no shader: nothing";

    settings.m_Shader = ShaderReference(onePass->GetInstanceID());
    settings.PrepareMaterial(slot, 2);
    EXPECT_TRUE(log.Has("This custom render path shader needs to have at least 2 passes."));
    EXPECT_EQ(slot.GetInstanceID(), 0);

    settings.m_Shader = ShaderReference(twoPasses->GetInstanceID());
    settings.PrepareMaterial(slot, 2);
    Direv::Material* material = slot.Dereference();
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShader(), twoPasses.get());
    EXPECT_EQ(material->GetHideFlags(), 61u);

    settings.m_Shader = ShaderReference(other->GetInstanceID());
    settings.PrepareMaterial(slot, 2);
    EXPECT_EQ(slot.Dereference(), material) << "the cached material is re-targeted";
    EXPECT_EQ(material->GetShader(), other.get());
    DestroySingleObject(material);
}

} // namespace
