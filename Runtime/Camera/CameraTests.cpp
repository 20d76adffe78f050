#include "Runtime/Camera/Camera.h"

#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/QualitySettings.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/MathTestUtilities.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/CameraFixture.h"
#include "Tests/Support/ManagerFixture.h"
#include "Tests/Support/SerializedObject.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

namespace {

using TestSupport::CameraFixture;

class CameraTest : public CameraFixture {
protected:
    // A quality manager whose current level has the anti-aliasing count.
    void UseAntiAliasing(int32_t samples) {
        if (!m_Quality) {
            m_Quality = TestSupport::MakeManagerInSlot<QualitySettings>(kQualitySettings);
        }
        QualitySettings::Levels& levels = m_Quality->GetLevelsForEditing();
        if (levels.empty()) {
            levels.emplace_back();
        }
        m_Quality->SetCurrentIndex(0, false);
        levels[0].antiAliasing = samples;
    }
    void TearDown() override {
        if (m_Quality) {
            SetManagerInTable(kQualitySettings, nullptr);
            m_Quality.reset();
        }
        CameraFixture::TearDown();
    }
    TestSupport::ObjectHandle<QualitySettings> m_Quality;
    TestSupport::TextureObjects textures;
};

TEST_F(CameraTest, StoredFieldsKeepTheirOrderAndLoadedValuesAreMadeConsistent) {
    // Loose cameras: a stream copy between components would also copy the game object reference.
    TestSupport::ObjectHandle<Camera> sourceHandle = TestSupport::MakeObject<Camera>();
    TestSupport::ObjectHandle<Camera> loadedHandle = TestSupport::MakeObject<Camera>();
    Camera& source = *sourceHandle;
    Camera& loaded = *loadedHandle;
    TestSupport::StoredData stored = TestSupport::StoreObject(source);
    std::vector<std::string> names;
    for (TypeTreeIterator child = stored.tree.Root().FirstChild(); child; child = child.NextSibling()) {
        names.push_back(child.FieldName());
    }
    const std::vector<std::string> expected = {
        "m_GameObject",      "m_Enabled",      "m_ClearFlags",       "m_BackGroundColor",   "m_NormalizedViewPortRect",
        "near clip plane",   "far clip plane", "field of view",      "orthographic",        "orthographic size",
        "m_Depth",           "m_CullingMask",  "m_RenderingPath",    "m_TargetTexture",     "m_TargetDisplay",
        "m_TargetEye",       "m_HDR",          "m_OcclusionCulling", "m_StereoConvergence", "m_StereoSeparation",
        "m_StereoMirrorMode"};
    EXPECT_EQ(names, expected);

    struct Case {
        bool orthographic;
        float nearPlane, farPlane;
        int32_t path;
        float readNear, readFar;
        int32_t readPath;
    };
    const Case cases[] = {
        {false, 0.0f, 0.005f, 7, 0.01f, 0.02f, 3},
        {true, -5.0f, 100.0f, -5, -5.0f, 100.0f, -1},
        {false, 1.0f, 1.0f, 2, 1.0f, 1.01f, 2},
    };
    for (const Case& c : cases) {
        source.SetOrthographic(c.orthographic);
        source.SetNear(c.nearPlane);
        source.SetFar(c.farPlane);
        source.SetRenderingPath(c.path);
        ASSERT_TRUE(TestSupport::CopyThroughStream(source, loaded));
        loaded.CheckConsistency();
        EXPECT_FLOAT_EQ(loaded.GetNear(), c.readNear);
        EXPECT_FLOAT_EQ(loaded.GetFar(), c.readFar);
        EXPECT_EQ(loaded.GetRenderingPath(), c.readPath);
    }

    // A stored target that does not resolve is no target.
    RenderTexture* texture = textures.Make<RenderTexture>();
    source.SetTargetTexture(texture);
    ASSERT_TRUE(TestSupport::CopyThroughStream(source, loaded));
    textures.Clear();
    loaded.CheckConsistency();
    EXPECT_FALSE(loaded.HasTargetTexture());
    source.SetTargetTexture(nullptr);
}

TEST_F(CameraTest, PixelViewportAspectAndRounding) {
    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.8f, 1.0f));
    EXPECT_EQ(camera.ComputePixelViewport(), Rectf(500, 0, 500, 500));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f) << "implicit aspect follows the viewport";
    camera.SetNormalizedViewportRect(Rectf(-0.25f, 0.5f, 0.5f, 1.0f));
    EXPECT_EQ(camera.ComputePixelViewport(), Rectf(0, 250, 250, 250));

    struct Round {
        Rectf in;
        RectInt out;
    };
    for (const Round& r : {Round{{-0.7f, 0.2f, 10.4f, 5.3f}, {-1, 0, 11, 6}}, Round{{0.5f, 1.49f, 2, 2}, {1, 1, 2, 2}},
                           Round{{-1.6f, -0.7f, 1, 1}, {-2, -1, 2, 1}}}) {
        EXPECT_EQ(RoundRectToPixels(r.in), r.out) << r.in.x << " " << r.in.y;
    }

    // A target without height: the pixel rectangle cannot be expressed, and the aspect falls back to 1.
    TestSupport::SizedScreen::height = 0;
    camera.SetPixelRect(Rectf(10, 10, 20, 20));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
    TestSupport::SizedScreen::height = 500;
    camera.SetPixelRect(Rectf(100, 50, 500, 250));
    EXPECT_EQ(camera.GetNormalizedViewportRect(), Rectf(0.1f, 0.1f, 0.5f, 0.5f));
    EXPECT_EQ(camera.GetPixelWidth(), 500);
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);

    camera.SetAspect(3.0f);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 3.0f) << "an explicit aspect stays";
}

TEST_F(CameraTest, ValidityNeedsAViewportAndANonDegenerateProjection) {
    Camera& camera = MakeCamera();
    EXPECT_TRUE(camera.IsValidToRender());
    camera.SetNear(0.0f);
    EXPECT_EQ(camera.GetNear(), 0.0f) << "scripts store without clamping";
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetOrthographic(true);
    EXPECT_TRUE(camera.IsValidToRender()) << "orthographic cameras may have near 0";
    camera.SetOrthographicSize(0.0f);
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetOrthographic(false);
    camera.SetNear(0.3f);
    camera.SetNormalizedViewportRect(Rectf(0, 0, 0.000001f, 1));
    EXPECT_FALSE(camera.IsValidToRender());
    camera.SetNormalizedViewportRect(Rectf(1, 0, 1, 1));
    EXPECT_FALSE(camera.IsValidToRender()) << "wholly right of the target";
}

TEST_F(CameraTest, MatricesFollowTheTransformAndResetToImplicit) {
    Camera& camera = MakeCamera();
    camera.SetFieldOfView(30.0f);
    camera.ResetFieldOfView();
    Matrix4x4f expected;
    expected.SetPerspective(60.0f, camera.GetAspect(), 0.3f, 1000.0f);
    EXPECT_TRUE(NearMatrix(camera.GetProjectionMatrix(), expected, 1e-4f));

    // The camera looks down its transform's +z; view space looks down -z.
    Transform& transform = *camera.GetGameObject().GetTransformComponent();
    transform.SetLocalPosition({1, 2, 3});
    EXPECT_TRUE(NearVector(camera.GetWorldToCameraMatrix().MultiplyPoint3({1, 2, 8}), {0, 0, -5}));
    transform.SetLocalRotation(AxisAngle({0, 1, 0}, float(M_PI / 2)));
    EXPECT_TRUE(NearVector(camera.GetWorldToCameraMatrix().MultiplyPoint3({6, 2, 3}), {0, 0, -5}, 1e-4f))
        << "the transform's change marks the matrices dirty";
    EXPECT_NEAR(camera.GetProjectionNear(), 0.3f, 1e-6f);

    // An explicit projection derives its planes from the matrix; an oblique one keeps the stored values.
    Matrix4x4f explicitProjection;
    explicitProjection.SetPerspective(45.0f, 2.0f, 2.0f, 50.0f);
    camera.SetProjectionMatrix(explicitProjection);
    EXPECT_NEAR(camera.GetProjectionNear(), 2.0f, 1e-3f);
    EXPECT_NEAR(camera.GetProjectionFar(), 50.0f, 0.05f);
    Matrix4x4f nearer = camera.CalculateProjectionWithNear(1.0f);
    Matrix4x4f expectedNearer;
    expectedNearer.SetPerspective(45.0f, 2.0f, 1.0f, 1000.0f);
    EXPECT_TRUE(NearMatrix(nearer, expectedNearer, 1e-3f)) << "the explicit frustum scaled to the new near plane";
    camera.ResetProjectionMatrix();
    EXPECT_TRUE(camera.IsImplicitProjection());
    EXPECT_TRUE(NearMatrix(camera.GetProjectionMatrix(), expected, 1e-4f));

    Matrix4x4f orthographic = camera.CalculateProjection(1, 10, 90, 5);
    EXPECT_TRUE(NearMatrix(
        orthographic,
        [&] {
            Matrix4x4f m;
            m.SetPerspective(90, 5, 1, 10);
            return m;
        }(),
        1e-5f));
}

TEST_F(CameraTest, ScreenAndWorldPointsConvertBothWays) {
    Camera& camera = MakeCamera();
    Transform& transform = *camera.GetGameObject().GetTransformComponent();
    transform.SetLocalPosition({0, 1, -10});
    EXPECT_EQ(camera.WorldToScreenPoint({3, 4, -10}), Vector3f(0, 0, 0)) << "a point in the camera plane";

    const Vector3f screen(700, 120, 25);
    const Vector3f world = camera.ScreenToWorldPoint(screen);
    EXPECT_NEAR(Dot(world - Vector3f(0, 1, -10), {0, 0, 1}), 25.0f, 1e-3f) << "z is the distance in front";
    const Vector3f back = camera.WorldToScreenPoint(world);
    EXPECT_TRUE(NearVector(back, screen, 1e-3f)) << back.x << " " << back.y << " " << back.z;

    const Vector3f viewport = camera.WorldToViewportPoint(world);
    EXPECT_TRUE(NearVector(viewport, {0.7f, 0.24f, 25.0f}, 1e-3f));
    EXPECT_TRUE(NearVector(camera.ViewportToWorldPoint(viewport), world, 1e-2f));

    const Ray ray = camera.ScreenPointToRay({500, 250});
    EXPECT_TRUE(NearVector(ray.m_Direction, {0, 0, 1}, 1e-4f));
    EXPECT_NEAR(ray.m_Origin.z, -10.0f + 0.3f, 1e-3f);

    camera.SetOrthographic(true);
    const Vector3f orthoWorld = camera.ScreenToWorldPoint({1000, 500, 7});
    EXPECT_TRUE(NearVector(orthoWorld, {10, 6, -3}, 1e-3f)) << "size 5 and aspect 2 reach (10, 5) from the centre";

    // A singular projection cannot unproject: the ray starts at the camera and looks along +z.
    camera.SetOrthographic(false);
    Matrix4x4f singular;
    for (float& v : singular.m_Data) {
        v = 0.0f;
    }
    camera.SetProjectionMatrix(singular);
    const Ray fallback = camera.ScreenPointToRay({10, 10});
    EXPECT_EQ(fallback.m_Origin, Vector3f(0, 1, -10));
    EXPECT_EQ(fallback.m_Direction, Vector3f(0, 0, 1));
}

TEST_F(CameraTest, RenderingPathHDRAndWarnings) {
    Camera& camera = MakeCamera();
    GraphicsCaps& caps = GetGraphicsCaps();
    caps.renderTextureFormatSupported[GetGfxDevice().GetDefaultHDRRenderTextureFormat()] = true;
    camera.SetRenderingPath(Camera::kPathForward);
    camera.SetHDR(true);
    UseAntiAliasing(0);
    EXPECT_TRUE(camera.IsHDRActive());
    UseAntiAliasing(4);
    EXPECT_FALSE(camera.IsHDRActive());
    EXPECT_TRUE(camera.GetHDR()) << "the stored request stays";
    const std::vector<EngineString> warnings = camera.GetHDRWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_STREQ(
        warnings[0].c_str(),
        "HDR and MultisampleAntiAliasing (in Forward Rendering Path) is not supported. This camera will render "
        "without HDR buffers. Disable Antialiasing in the Quality settings if you want to use HDR.");

    caps.supportsDeferredShading = true;
    caps.hasRenderToTexture = true;
    camera.SetRenderingPath(Camera::kPathDeferredShading);
    EXPECT_EQ(camera.CalculateRenderingPath(), 3);
    EXPECT_FALSE(camera.IsHDRActive()) << "deferred shading needs mixed bit-depth targets";
    EXPECT_EQ(camera.GetHDRWarnings().size(), 1u);
    EXPECT_TRUE(camera.NeedsIntermediateTexture());
    Matrix4x4f oblique = camera.GetProjectionMatrix();
    oblique.Get(2, 0) = 0.2f;
    camera.SetProjectionMatrix(oblique);
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    camera.ResetProjectionMatrix();
    camera.SetOrthographic(true);
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    camera.SetOrthographic(false);
    caps.supportsDeferredShading = false;
    EXPECT_EQ(camera.CalculateRenderingPath(), 1);
    camera.SetRenderingPath(Camera::kPathVertexLit);
    EXPECT_EQ(camera.CalculateRenderingPath(), 0);

    caps.renderTextureFormatSupported[GetGfxDevice().GetDefaultHDRRenderTextureFormat()] = false;
    UseAntiAliasing(0);
    camera.SetRenderingPath(Camera::kPathForward);
    EXPECT_EQ(camera.GetHDRWarnings().size(), 1u);
    EXPECT_FALSE(camera.IsHDRActive());
}

TEST_F(CameraTest, ClearMasksRectangleAndLinearColour) {
    struct Case {
        uint32_t flags;
        uint32_t mask;
        uint32_t colorOnlyMask;
    };
    for (const Case& c : {Case{1, 7, 1}, Case{2, 7, 1}, Case{3, 6, 0}, Case{4, 0, 0}, Case{0, 7, 1}, Case{5, 7, 1}}) {
        EXPECT_EQ(Camera::ClearMaskForFlags(c.flags, false), c.mask) << c.flags;
        EXPECT_EQ(Camera::ClearMaskForFlags(c.flags, true), c.colorOnlyMask) << c.flags;
    }

    Camera& camera = MakeCamera();
    camera.SetNormalizedViewportRect(Rectf(0.5f, 0.0f, 0.5f, 1.0f));
    camera.SetClearFlags(Camera::kSolidColor);
    camera.SetBackgroundColor(SavedColor(0.5f, 1.5f, 0.0f, 0.5f));
    camera.Clear();
    ASSERT_EQ(device.clears.size(), 1u);
    EXPECT_EQ(device.clears[0].flags, 7u);
    EXPECT_TRUE(device.clears[0].scissorEnabled);
    EXPECT_EQ(device.clears[0].scissor, (RectInt{500, 0, 500, 500}));
    EXPECT_FALSE(device.IsScissorEnabled()) << "the scissor goes off again";
    EXPECT_EQ(device.clears[0].color[0], 0.5f) << "gamma space clears the stored colour";

    camera.SetClearFlags(Camera::kDepthOnly);
    camera.Clear(true);
    EXPECT_EQ(device.clears.size(), 1u) << "depth-only with the colour-only switch clears nothing";

    // Linear colour space converts r, g and b from sRGB; alpha stays.
    ResetCachedActiveColorSpaceForTests();
    SetDesiredColorSpaceFunction([] { return int32_t(1); });
    const Vector4f linear = camera.GetClearColor();
    SetDesiredColorSpaceFunction(nullptr);
    ResetCachedActiveColorSpaceForTests();
    EXPECT_NEAR(linear.x, 0.2140f, 1e-4f);
    EXPECT_NEAR(linear.y, std::pow(1.5f, 2.2f), 1e-4f);
    EXPECT_EQ(linear.z, 0.0f);
    EXPECT_EQ(linear.w, 0.5f);
}

TEST_F(CameraTest, TargetBuffersRefuseMixedSourcesAndTexturesReleaseToTheBackBuffer) {
    Camera& camera = MakeCamera();
    GetGraphicsCaps().hasRenderToTexture = true;
    GetGraphicsCaps().maxRenderTargetSize = 4096;
    GetGraphicsCaps().renderTextureFormatSupported[0] = true;
    RenderTexture::CreateRenderTextureMap();
    RenderTexture* texture = textures.Make<RenderTexture>();
    texture->SetWidth(64);
    texture->SetHeight(32);
    texture->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_TRUE(texture->Create()) << (log.Messages().empty() ? "" : log.Messages()[0].text);

    const CameraRenderBuffer colors[2] = {{0, nullptr}, {texture->GetInstanceID(), texture->GetColorSurface()}};
    const CameraRenderBuffer depth{0, nullptr};
    EXPECT_FALSE(camera.SetTargetBuffers(2, colors, depth));
    EXPECT_TRUE(log.Has("You're trying to mix color buffers from RenderTexture and from screen."));
    EXPECT_EQ(camera.GetTargetColorBufferCount(), 1);
    EXPECT_EQ(camera.GetTargetBufferOwner(0), 0);
    const CameraRenderBuffer textureColor{texture->GetInstanceID(), texture->GetColorSurface()};
    EXPECT_FALSE(camera.SetTargetBuffers(1, &textureColor, depth));
    EXPECT_TRUE(log.Has("You're trying to mix color and depth buffers from RenderTexture and from screen."));

    const CameraRenderBuffer textureDepth{texture->GetInstanceID(), texture->GetDepthSurface()};
    EXPECT_TRUE(camera.SetTargetBuffers(1, &textureColor, textureDepth));
    EXPECT_EQ(camera.ComputePixelViewport(), Rectf(0, 0, 64, 32)) << "measured on the explicit buffers";
    EXPECT_EQ(camera.GetTargetBufferOwner(0), texture->GetInstanceID());
    EXPECT_FALSE(camera.HasTargetTexture());

    camera.SetTargetTexture(texture);
    EXPECT_EQ(camera.ComputePixelViewport(), Rectf(0, 0, 64, 32));
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    log.Clear();
    static int32_t reportedObject;
    reportedObject = 0;
    SetLogStackTraceHook([](const TempString& message, TempString&, TempString&, int32_t, TempString&, int32_t*,
                            int32_t, int32_t instanceID) {
        if (std::string_view(message.c_str()).find("Camera.targetTexture") != std::string_view::npos) {
            reportedObject = instanceID;
        }
    });
    textures.Destroy(texture);
    SetLogStackTraceHook(nullptr);
    EXPECT_EQ(log.Count("Releasing render texture that is set as Camera.targetTexture!"), 1u);
    EXPECT_EQ(reportedObject, camera.GetInstanceID());
    EXPECT_FALSE(camera.HasTargetTexture());
    EXPECT_EQ(camera.GetTargetColorBuffer(0), GetGfxDevice().GetBackBufferColorSurface());
    EXPECT_EQ(camera.ComputePixelViewport().width, 1000.0f);
}

TEST_F(CameraTest, CopyFromTakesSettingsButNotHDR) {
    Camera& source = MakeCamera("Source", 4.0f);
    Camera& copy = MakeCamera("Copy");
    Transform& transform = *source.GetGameObject().GetTransformComponent();
    transform.SetLocalPosition({1, 2, 3});
    source.SetFieldOfView(42.0f);
    source.SetClearFlags(Camera::kDepthOnly);
    source.SetCullingMask(0x5);
    source.SetHDR(true);
    copy.CopyFrom(source);
    EXPECT_EQ(copy.GetFieldOfView(), 42.0f);
    EXPECT_EQ(copy.GetDepth(), 4.0f);
    EXPECT_EQ(copy.GetClearFlags(), 3u);
    EXPECT_EQ(copy.GetCullingMask(), 0x5u);
    EXPECT_FALSE(copy.GetHDR());
    EXPECT_TRUE(NearVector(copy.GetPosition(), {1, 2, 3}));
}

} // namespace
