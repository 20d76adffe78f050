// Cube-map rendering from a camera and the cube filters, on the recording device.

#include "Runtime/Camera/Blit.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Graphics/Renderers/CameraRenderFixture.h"
#include "Runtime/Graphics/Texture/Cubemap.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Utilities/GlobalCallbacks.h"
#include "Tests/Support/CallbackListScope.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using RendererTesting::RenderTextureCameraFixture;
using TestSupport::ObjectHandle;

// Also records where each draw goes: "<texture name> mip <m> face <f>" for every target binding.
class TargetRecordingDevice : public RendererTesting::RendererTestDevice {
public:
    void SetRenderTargets(const RenderTargetSetup& setup) override {
        RenderTexture* texture = RenderTexture::FindBySurface(setup.color[0]);
        targets.push_back(std::string(texture != nullptr ? texture->GetName() : "back buffer") + " mip " +
                          std::to_string(setup.mipLevel) + " face " + std::to_string(setup.cubemapFace));
        RendererTestDevice::SetRenderTargets(setup);
    }
    std::vector<std::string> targets;
};

// The recording device for the scope; the fixture's device is current again afterwards.
class TargetRecorder {
public:
    explicit TargetRecorder(GfxDevice& previous) : m_Previous(previous), m_Device(new TargetRecordingDevice()) {}
    ~TargetRecorder() {
        m_Device.reset();
        SetGfxDevice(&m_Previous);
    }
    TargetRecorder(const TargetRecorder&) = delete;
    TargetRecorder& operator=(const TargetRecorder&) = delete;
    const std::vector<std::string>& Targets() const { return m_Device->targets; }

private:
    GfxDevice& m_Previous;
    std::unique_ptr<TargetRecordingDevice> m_Device;
};

struct CameraRenderRecord {
    Matrix4x4f worldToCamera;
    int32_t path;
    float fieldOfView;
    float aspect;
};
std::vector<CameraRenderRecord> gRenders;

class CubemapRenderingTest : public RenderTextureCameraFixture {
protected:
    void SetUp() override {
        RenderTextureCameraFixture::SetUp();
        gRenders.clear();
        CallbackArray_Register(GetGlobalCallbacks().cameraRender, [](Camera& camera, const CameraMatrices& matrices) {
            gRenders.push_back(
                {matrices.worldToCamera, camera.CalculateRenderingPath(), camera.GetFieldOfView(), camera.GetAspect()});
        });
    }
    void TearDown() override {
        CleanupCubemapFilterMaterials();
        Graphics::CleanupBlitCopyMaterial();
        RenderTextureCameraFixture::TearDown();
    }
    ObjectHandle<Cubemap> MakeCubemap(int32_t format, bool readable = true) {
        ObjectHandle<Cubemap> cube = TestSupport::MakeObject<Cubemap>(kMemTexture);
        EXPECT_TRUE(cube->InitTexture(8, 8, format));
        cube->SetIsReadable(readable);
        return cube;
    }
    ObjectHandle<RenderTexture> MakeCubeTexture(const char* name, int32_t width, int32_t dimension = kTexDimCube) {
        ObjectHandle<RenderTexture> texture = TestSupport::MakeObject<RenderTexture>(kMemTexture);
        texture->SetName(name);
        texture->SetWidth(width);
        texture->SetHeight(width);
        texture->SetDimension(dimension);
        texture->SetMipMap(dimension == kTexDimCube);
        texture->SetGenerateMips(false);
        texture->SetDepthFormat(0);
        EXPECT_TRUE(texture->Create());
        return texture;
    }
    // A one-pass fixture shader with a main texture, registered under the name.
    void RegisterShader(const char* name) {
        RenderTextureCameraFixture::RegisterShader(
            name, "properties { _MainTex (\"Tex\", 2D) = \"white\" {} }\nsubshader { " + Pass("p") + "}");
    }

    TestSupport::CallbackListScope<void(Camera&, const CameraMatrices&)> m_Callbacks{GetGlobalCallbacks().cameraRender};
};

TEST_F(CubemapRenderingTest, UnusableTargetsAreRefusedWithTheirMessage) {
    ObjectHandle<Cubemap> unreadable = MakeCubemap(5, false);
    ObjectHandle<Cubemap> rgba4444 = MakeCubemap(13);
    ObjectHandle<RenderTexture> flat = MakeCubeTexture("Flat", 8, 2);
    ObjectHandle<Texture2D> plain = TestSupport::MakeObject<Texture2D>(kMemTexture);
    const std::pair<Texture*, const char*> cases[] = {
        {unreadable.get(), "Unable to render to cubemap, make sure it's marked as'Readable'"},
        {rgba4444.get(), "Unsupported cubemap format - needs to be ARGB32 or RGB24"},
        {plain.get(), "A valid Cubemap texture or render texture must be provided"},
        {flat.get(), "Render texture must be a cubemap"},
    };
    for (const auto& [target, message] : cases) {
        log.Clear();
        EXPECT_FALSE(Camera::RenderToCubemap(*camera, target, 63)) << message;
        EXPECT_TRUE(log.Has(message)) << message;
    }
    EXPECT_TRUE(gRenders.empty());
}

TEST_F(CubemapRenderingTest, AFaceMaskOfOneRendersOnlyPositiveXIntoThatFace) {
    camera->GetGameObject().GetTransformComponent()->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    ObjectHandle<Cubemap> cube = MakeCubemap(5);
    ASSERT_TRUE(Camera::RenderToCubemap(*camera, cube.get(), 1));
    ASSERT_EQ(gRenders.size(), 1u);
    // +X looks down +x: camera space -z is world +x; rows (0,0,-1), (0,-1,0), (-1,0,0) and -R p.
    const Matrix4x4f& m = gRenders[0].worldToCamera;
    EXPECT_EQ(m.Get(2, 0), -1.0f);
    EXPECT_EQ(m.Get(0, 2), -1.0f);
    EXPECT_EQ(m.Get(1, 1), -1.0f);
    EXPECT_FLOAT_EQ(m.Get(0, 3), 3.0f);
    EXPECT_FLOAT_EQ(m.Get(1, 3), 2.0f);
    EXPECT_FLOAT_EQ(m.Get(2, 3), 1.0f);
    ASSERT_EQ(device.readbacks.size(), 1u);
    EXPECT_EQ(device.readbacks[0].width, 8);
    EXPECT_TRUE(camera->IsImplicitWorldToCamera());
    EXPECT_FALSE(device.GetUserBackfaceMode());
}

TEST_F(CubemapRenderingTest, ADeferredCameraRendersItsFacesForwardAndGetsItsSettingsBack) {
    GetGraphicsCaps().supportsDeferredShading = true;
    camera->SetRenderingPath(Camera::kPathDeferredShading);
    camera->SetAspect(2.0f);
    ObjectHandle<RenderTexture> cube = MakeCubeTexture("Cube", 16);
    RegisterShader("Hidden/BlitCopy");
    ASSERT_TRUE(Camera::RenderToCubemap(*camera, cube.get(), 63));
    ASSERT_EQ(gRenders.size(), 6u);
    for (const CameraRenderRecord& render : gRenders) {
        EXPECT_EQ(render.path, Camera::kPathForward);
        EXPECT_EQ(render.fieldOfView, 90.0f);
        EXPECT_EQ(render.aspect, 1.0f);
    }
    EXPECT_EQ(camera->GetRenderingPath(), Camera::kPathDeferredShading);
    EXPECT_EQ(camera->GetFieldOfView(), 60.0f);
    EXPECT_EQ(camera->GetAspect(), 2.0f);
    EXPECT_FALSE(camera->IsImplicitAspect());
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(GetTemporaryTexturePool()->GetUsedCount(), 0u);
}

TEST_F(CubemapRenderingTest, FilteringOneOddMipBlursItFromTheSourceIntoTheScratch) {
    RegisterShader("Hidden/CubeBlur");
    RegisterShader("Hidden/CubeCopy");
    ObjectHandle<RenderTexture> source = MakeCubeTexture("S", 128);
    ObjectHandle<RenderTexture> scratch = MakeCubeTexture("D", 128);
    TargetRecorder recorder(device);
    EXPECT_EQ(CubemapFilterMips(source.get(), scratch.get(), false, 63, 3, 3, false), 0);
    std::vector<std::string> expected;
    for (int32_t face = 0; face < 6; ++face) {
        expected.push_back("D mip 3 face " + std::to_string(face));
    }
    for (int32_t face = 0; face < 6; ++face) {
        expected.push_back("S mip 3 face " + std::to_string(face));
    }
    expected.push_back("back buffer mip 0 face -1");
    // Blurred into D's mip 3 and copied back into S's; mip 2 is not copied first (it is even).
    EXPECT_EQ(recorder.Targets(), expected);
    Direv::Material* blur = GetCubemapFilterMaterial("Hidden/CubeBlur");
    ASSERT_NE(blur, nullptr);
    EXPECT_EQ(blur->GetFloat(FastPropertyName("_Level")), 2.0f);
    EXPECT_EQ(blur->GetTexture(FastPropertyName("_MainTex")), source.get());
    EXPECT_FLOAT_EQ(blur->GetFloat(FastPropertyName("_Texel")), 1.0f / 16.0f);
}

TEST_F(CubemapRenderingTest, FinishingTheChainReportsCompletionWithTheLastFace) {
    RegisterShader("Hidden/CubeBlur");
    RegisterShader("Hidden/CubeCopy");
    ObjectHandle<RenderTexture> source = MakeCubeTexture("S", 4);
    ObjectHandle<RenderTexture> scratch = MakeCubeTexture("D", 4);
    EXPECT_EQ(CubemapFilterMips(source.get(), scratch.get(), true, 63, 1, -1, true), 1);
    EXPECT_EQ(source->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(scratch->GetSettings().m_FilterMode, 2);
    EXPECT_EQ(CubemapFilterMips(source.get(), scratch.get(), true, 31, 1, -1, true), 0) << "face 5 not drawn yet";
    EXPECT_EQ(CubemapFilterMips(source.get(), scratch.get(), true, 63, 1, 1, false), 0) << "mip 1 is not the last";
}

TEST_F(CubemapRenderingTest, MissingShadersOrCubesDrawNothing) {
    ObjectHandle<RenderTexture> cube = MakeCubeTexture("Cube", 8);
    TargetRecorder recorder(device);
    EXPECT_EQ(CubemapFilterMips(cube.get(), cube.get(), true, 63, 1, -1, true), -1);
    EXPECT_EQ(CubemapBlend(cube.get(), cube.get(), cube.get(), 0.5f), 0);
    RegisterShader("Hidden/CubeBlur");
    RegisterShader("Hidden/CubeCopy");
    EXPECT_EQ(CubemapFilterMips(nullptr, cube.get(), true, 63, 1, -1, true), -1);
    EXPECT_TRUE(recorder.Targets().empty());
}

TEST_F(CubemapRenderingTest, BlendingDrawsEveryMipAndFace) {
    RegisterShader("Hidden/CubeBlend");
    ObjectHandle<RenderTexture> a = MakeCubeTexture("A", 4);
    ObjectHandle<RenderTexture> b = MakeCubeTexture("B", 4);
    ObjectHandle<RenderTexture> destination = MakeCubeTexture("Out", 4);
    TargetRecorder recorder(device);
    EXPECT_EQ(CubemapBlend(a.get(), b.get(), destination.get(), 3.0f), 1);
    EXPECT_EQ(recorder.Targets().size(), 3u * 6u + 1u);
    EXPECT_EQ(recorder.Targets()[6], "Out mip 1 face 0");
    EXPECT_EQ(GetCubemapFilterMaterial("Hidden/CubeBlend")->GetFloat(FastPropertyName("_value")), 1.0f);
}

TEST(CubemapMipSampleLevel, FollowsTheRoughnessCurve) {
    EXPECT_NEAR(CubemapMipSampleLevel(1, 128), 2.063f, 0.001f);
    EXPECT_EQ(CubemapMipSampleLevel(7, 128), 7.0f) << "the smallest mip";
    EXPECT_EQ(CubemapMipSampleLevel(1, 8), 0.0f) << "p below 1";
    const float p = std::pow(0.5f, 1.9f) * 256.0f; // mip 3: about 68.6, k = 6
    EXPECT_NEAR(CubemapMipSampleLevel(3, 128), 5.0f + (p - 64.0f) / 64.0f, 1e-4f);
}

} // namespace
