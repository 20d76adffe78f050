#include "Runtime/ScriptingApi/Bindings/CameraBindings.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/RenderingCommandBuffer.h"
#include "Runtime/Transform/Transform.h"
#include "Tests/Support/FixedHitPhysics.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingApiFixture.h"
#include "Tests/Support/SizedScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

constexpr uint16_t kMainCameraTag = 5;

class CameraApiTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        TestSupport::EnsureObjectModel();
        TestSupport::InstallSizedScreen(800, 600);
        ASSERT_NE(GetCameraRegistryPtr(), nullptr);
    }
    void TearDown() override {
        ScriptingApiFixture::TearDown();
        GetCameraRegistry().SetCurrentCamera(nullptr);
        TestSupport::RemoveSizedScreen();
    }
    // An enabled camera on an active game object, so registered.
    ::Camera& MakeCamera(const char* name, uint16_t tag = 0) {
        GameObject& gameObject = Make(name);
        auto* camera = static_cast<::Camera*>(AddComponentByClassName(gameObject, "Camera"));
        EXPECT_NE(camera, nullptr);
        if (tag != 0) {
            gameObject.SetTag(tag);
        }
        return *camera;
    }
    Api::Camera* MakeScriptCamera(const char* name) { return Wrap<Api::Camera>(MakeCamera(name)); }

    static void ExpectNear(const Vector3f& actual, const Vector3f& expected) {
        EXPECT_NEAR(actual.x, expected.x, 1e-3f);
        EXPECT_NEAR(actual.y, expected.y, 1e-3f);
        EXPECT_NEAR(actual.z, expected.z, 1e-3f);
    }

    TestSupport::RecordingGfxDevice device;
};

// The script side resolves these names: the parameter types are part of the contract.
TEST(CameraApiNames, LookupNamesCarryTheScriptParameterTypes) {
    EXPECT_EQ(InternalCallOf<InternalCallRows::Camera_INTERNAL_CALL_RaycastTry>::kLookupName,
              "RododOzavud.Camera::INTERNAL_CALL_RaycastTry(RododOzavud.Camera,RododOzavud.Ray&,System.Single,"
              "System.Int32,RododOzavud.QueryTriggerInteraction)");
    EXPECT_EQ(InternalCallOf<InternalCallRows::Camera_AddCommandBuffer>::kLookupName,
              "RododOzavud.Camera::AddCommandBuffer(RododOzavud.Rendering.CameraEvent,"
              "RododOzavud.Rendering.CommandBuffer)");
    EXPECT_EQ(InternalCallOf<InternalCallRows::Camera_SetTargetBuffersMRTImpl>::kLookupName,
              "RododOzavud.Camera::SetTargetBuffersMRTImpl(RododOzavud.RenderBuffer[],RododOzavud.RenderBuffer&)");
    EXPECT_EQ(InternalCallOf<InternalCallRows::Camera_INTERNAL_CALL_CalculateObliqueMatrix>::kLookupName,
              "RododOzavud.Camera::INTERNAL_CALL_CalculateObliqueMatrix(RododOzavud.Camera,RododOzavud.Vector4&,"
              "RododOzavud.Matrix4x4&)");
    EXPECT_EQ(InternalCallOf<InternalCallRows::Light_INTERNAL_set_color>::kLookupName,
              "RododOzavud.Light::INTERNAL_set_color(RododOzavud.Color&)");
    EXPECT_EQ(InternalCallOf<InternalCallRows::RenderSettings_set_ambientMode>::kLookupName,
              "RododOzavud.RenderSettings::set_ambientMode(RododOzavud.Rendering.AmbientMode)");
}

TEST_F(CameraApiTest, HalfScreenRectGivesPixelRectAndViewportPoints) {
    Api::Camera* camera = MakeScriptCamera("Half");
    Api::Rect half;
    half.x = 0.0f, half.y = 0.0f, half.width = 0.5f, half.height = 1.0f;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_set_rect)(camera, half);

    Api::Rect pixels;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_get_pixelRect)(camera, pixels);
    EXPECT_EQ(pixels.x, 0.0f);
    EXPECT_EQ(pixels.y, 0.0f);
    EXPECT_EQ(pixels.width, 400.0f);
    EXPECT_EQ(pixels.height, 600.0f);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_pixelWidth)(camera), 400);
    EXPECT_FLOAT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_aspect)(camera), 400.0f / 600.0f) << "implicit aspect follows";

    Vector3f screen(200.0f, 300.0f, 5.0f), viewport;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_ScreenToViewportPoint)(camera, screen, viewport);
    ExpectNear(viewport, Vector3f(0.5f, 0.5f, 5.0f));
    Vector3f back;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_ViewportToScreenPoint)(camera, viewport, back);
    ExpectNear(back, screen);

    // Storing pixels divides by the target size; with no target size everything becomes zero.
    Api::Rect quarter;
    quarter.x = 200.0f, quarter.y = 150.0f, quarter.width = 400.0f, quarter.height = 300.0f;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_set_pixelRect)(camera, quarter);
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_get_rect)(camera, half);
    EXPECT_EQ(half.x, 0.25f);
    EXPECT_EQ(half.height, 0.5f);
    TestSupport::InstallSizedScreen(0, 0);
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_set_pixelRect)(camera, quarter);
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_get_rect)(camera, half);
    EXPECT_EQ(half.x, 0.0f);
    EXPECT_EQ(half.width, 0.0f);
}

TEST_F(CameraApiTest, WorldAndScreenPointsMeasureDistanceAlongForward) {
    ::Camera& native = MakeCamera("Eye");
    Transform* transform = native.GetGameObject().GetTransformComponent();
    transform->SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    transform->SetLocalEulerAngles(Vector3f(20.0f, 45.0f, 0.0f), kOrderDefault);
    Api::Camera* camera = Wrap<Api::Camera>(native);
    const Vector3f position(1.0f, 2.0f, 3.0f);
    const Matrix4x4f cameraToWorld = native.GetCameraToWorldMatrix();
    const Vector3f forward(-cameraToWorld.Get(0, 2), -cameraToWorld.Get(1, 2), -cameraToWorld.Get(2, 2));

    for (const Vector3f& screen : {Vector3f(400, 300, 10), Vector3f(0, 0, 10), Vector3f(790, 20, 10)}) {
        Vector3f world;
        Vector3f in = screen;
        SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_ScreenToWorldPoint)(camera, in, world);
        EXPECT_NEAR(Dot(world - position, forward), 10.0f, 1e-3f) << screen.x << "," << screen.y;
        Vector3f again;
        SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_WorldToScreenPoint)(camera, world, again);
        ExpectNear(again, screen);
    }

    Vector3f behind = position - forward * 4.0f, screen;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_WorldToScreenPoint)(camera, behind, screen);
    EXPECT_NEAR(screen.z, -4.0f, 1e-4f);
    Vector3f at = position;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_WorldToScreenPoint)(camera, at, screen);
    EXPECT_EQ(screen, Vector3f(0.0f, 0.0f, 0.0f)) << "w near 0 at the camera itself";

    Vector3f centre(400.0f, 300.0f, 0.0f);
    Api::Ray ray;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_ScreenPointToRay)(camera, centre, ray);
    EXPECT_NEAR(ray.m_Direction.x, forward.x, 1e-4f);
    EXPECT_NEAR(ray.m_Direction.z, forward.z, 1e-4f);
}

TEST_F(CameraApiTest, MainCameraIsTheEarliestTaggedEnabledOneAndRetaggingMovesItBehind) {
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_main)(), nullptr);
    ::Camera& disabled = MakeCamera("Disabled", kMainCameraTag);
    disabled.SetEnabled(false);
    MakeCamera("Untagged");
    ::Camera& first = MakeCamera("First", kMainCameraTag);
    ::Camera& second = MakeCamera("Second", kMainCameraTag);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_main)(), Wrap<Api::Camera>(first));

    first.GetGameObject().SetTag(kMainCameraTag);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_main)(), Wrap<Api::Camera>(second))
        << "the same tag set again moves the object to the end of the list";
}

TEST_F(CameraApiTest, AllCamerasFillsTheArrayAndRefusesShortOnes) {
    Api::Camera* a = MakeScriptCamera("A");
    Api::Camera* b = MakeScriptCamera("B");
    GetCameraRegistry().ApplyPendingChanges();
    ASSERT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_allCamerasCount)(), 2);

    auto* longer = System::ArrayOf<Api::Camera*>::New(4);
    (*longer)[3] = a;
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, GetAllCameras)(longer), 2);
    EXPECT_TRUE(((*longer)[0] == a && (*longer)[1] == b) || ((*longer)[0] == b && (*longer)[1] == a));
    EXPECT_EQ((*longer)[3], nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_allCameras)()->GetLength(), 2u);

    EXPECT_EQ(Raised([] {
                  SCRIPT_INTERNAL_CALL(Camera, GetAllCameras)
                  (nullptr);
              }),
              "System.NullReferenceException: (null)");
    EXPECT_EQ(Raised([] {
                  SCRIPT_INTERNAL_CALL(Camera, GetAllCameras)
                  (System::ArrayOf<Api::Camera*>::New(1));
              }),
              "System.ArgumentException: Passed in array to fill with cameras is to small to hold the number of "
              "cameras. Use Camera.allCamerasCount to get the needed size.");
}

TEST_F(CameraApiTest, LayerCullDistancesNeedExactlyThirtyTwoFloats) {
    Api::Camera* camera = MakeScriptCamera("Layers");
    auto* values = System::ArrayOf<float>::New(32);
    for (int i = 0; i < 32; ++i) {
        (*values)[i] = float(i);
    }
    SCRIPT_INTERNAL_CALL(Camera, set_layerCullDistances)(camera, values);
    System::ArrayOf<float>* copy = SCRIPT_INTERNAL_CALL(Camera, get_layerCullDistances)(camera);
    ASSERT_EQ(copy->GetLength(), 32u);
    EXPECT_EQ((*copy)[31], 31.0f);
    EXPECT_NE(copy, values);

    EXPECT_EQ(Raised([&] {
                  SCRIPT_INTERNAL_CALL(Camera, set_layerCullDistances)(camera, System::ArrayOf<float>::New(31));
              }),
              "RododOzavud.DirevException:  Array needs to contain exactly 32 floats for layerCullDistances.");
    EXPECT_EQ(Raised([&] {
                  SCRIPT_INTERNAL_CALL(Camera, set_layerCullDistances)
                  (camera, nullptr);
              }),
              "System.NullReferenceException: (null)");
    EXPECT_EQ((*SCRIPT_INTERNAL_CALL(Camera, get_layerCullDistances)(camera))[31], 31.0f);
}

TEST_F(CameraApiTest, CommandBuffersAreCountedPerOccurrenceAndEventsAreChecked) {
    Api::Camera* camera = MakeScriptCamera("Buffers");
    auto* native = NewShared<RenderingCommandBuffer>(kMemRenderer);
    auto* buffer = new Api::Rendering::CommandBuffer();
    buffer->m_Ptr = native;
    const auto event = static_cast<Api::Rendering::CameraEvent>(22);

    SCRIPT_INTERNAL_CALL(Camera, AddCommandBuffer)(camera, event, buffer);
    SCRIPT_INTERNAL_CALL(Camera, AddCommandBuffer)(camera, event, buffer);
    EXPECT_EQ(native->GetRefCount(), 3);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_commandBufferCount)(camera), 2);

    System::ArrayOf<Api::Rendering::CommandBuffer*>* listed =
        SCRIPT_INTERNAL_CALL(Camera, GetCommandBuffers)(camera, event);
    ASSERT_EQ(listed->GetLength(), 2u);
    EXPECT_EQ((*listed)[0]->m_Ptr, native);
    EXPECT_NE((*listed)[0], buffer) << "new script objects";
    EXPECT_EQ(native->GetRefCount(), 5) << "each listed object holds a reference";
    for (int64_t i = 0; i < 2; ++i) {
        ThreadSharedObject::Release(static_cast<RenderingCommandBuffer*>((*listed)[i]->m_Ptr));
        (*listed)[i]->m_Ptr = nullptr;
    }

    SCRIPT_INTERNAL_CALL(Camera, RemoveCommandBuffer)(camera, event, buffer);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_commandBufferCount)(camera), 0) << "every occurrence";
    EXPECT_EQ(native->GetRefCount(), 1) << "one reference released per occurrence";

    for (int32_t bad : {-1, 23}) {
        EXPECT_EQ(Raised([&] {
                      SCRIPT_INTERNAL_CALL(Camera, AddCommandBuffer)
                      (camera, static_cast<Api::Rendering::CameraEvent>(bad), buffer);
                  }).rfind("System.ArgumentException: ", 0),
                  0u)
            << bad;
    }
    EXPECT_EQ(native->GetRefCount(), 1);

    TestSupport::LogCapture log;
    SCRIPT_INTERNAL_CALL(Camera, AddCommandBuffer)(camera, event, nullptr);
    EXPECT_EQ(log.Count("A null command buffer was passed to Camera.AddCommandBuffer"), 1u);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_commandBufferCount)(camera), 0);
    // The script object's finaliser gives back what its pointer holds: the test's reference goes through it.
    SCRIPT_INTERNAL_CALL(CommandBuffer, ReleaseBuffer)(buffer);
    EXPECT_EQ(buffer->m_Ptr, nullptr);
}

TEST_F(CameraApiTest, MouseRayCastsUseTheCameraMasksAndNeedPhysics) {
    ::Camera& native = MakeCamera("Pointer");
    native.SetCullingMask(0x0Fu);
    native.SetEventMask(0x1Cu);
    Api::Camera* camera = Wrap<Api::Camera>(native);
    GameObject& target = Make("Target");
    Api::Ray ray;
    ray.m_Origin = {0.0f, 0.0f, 0.0f};
    ray.m_Direction = {0.0f, 0.0f, 2.0f};
    const auto collide = static_cast<Api::QueryTriggerInteraction>(2);

    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry)(camera, ray, 100.0f, -1, collide), nullptr)
        << "no physics module";
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry2D)(camera, ray, 100.0f, -1), nullptr);

    TestSupport::FixedHitRaycast physics(target.GetTransformComponent());
    TestSupport::FixedHitPhysics2D physics2D(target.GetTransformComponent());
    Api::GameObject* hit = SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry)(camera, ray, 100.0f, -1, collide);
    EXPECT_EQ(hit, Wrap<Api::GameObject>(target));
    EXPECT_EQ(physics.last.layerMask, 0x08u) << "culling AND event mask, layer 2 cleared";
    EXPECT_EQ(physics.last.direction, Vector3f(0.0f, 0.0f, 1.0f));
    EXPECT_EQ(physics.last.triggerInteraction, 2);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry2D)(camera, ray, 100.0f, -1),
              Wrap<Api::GameObject>(target));
    EXPECT_EQ(physics2D.last.layerMask, 0x08u);

    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry)(camera, ray, 0.0f, -1, collide), nullptr);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry2D)(camera, ray, 0.0f, -1), nullptr);
    ray.m_Direction = {0.0f, 0.000001f, 0.0f};
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry)(camera, ray, 100.0f, -1, collide), nullptr);
    EXPECT_EQ(physics.calls, 1) << "distance 0 and a degenerate ray never ask physics";
    EXPECT_EQ(physics2D.calls, 1);

    physics.collider = nullptr;
    ray.m_Direction = {1.0f, 0.0f, 0.0f};
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_RaycastTry)(camera, ray, 100.0f, -1, collide), nullptr);
}

TEST_F(CameraApiTest, ObliqueMatrixPutsTheClipPlaneOnTheNearPlaneAndLeavesTheCamera) {
    ::Camera& native = MakeCamera("Mirror");
    Api::Camera* camera = Wrap<Api::Camera>(native);
    const Matrix4x4f before = native.GetProjectionMatrix();
    // The camera-space plane y + z + 3 = 0, in front of the camera (which looks down -z).
    Api::Vector4 plane{0.0f, 1.0f, 1.0f, 3.0f};
    Api::Matrix4x4 oblique;
    SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_CalculateObliqueMatrix)(camera, plane, oblique);

    Matrix4x4f m;
    std::memcpy(m.m_Data, oblique.m, sizeof(m.m_Data));
    for (const Vector3f& p :
         {Vector3f(0.0f, 0.0f, -3.0f), Vector3f(0.5f, -1.0f, -2.0f), Vector3f(-2.0f, 2.0f, -5.0f)}) {
        ASSERT_NEAR(plane.x * p.x + plane.y * p.y + plane.z * p.z + plane.w, 0.0f, 1e-5f);
        float clip[4] = {};
        for (int r = 0; r < 4; ++r) {
            clip[r] = m.Get(r, 0) * p.x + m.Get(r, 1) * p.y + m.Get(r, 2) * p.z + m.Get(r, 3);
        }
        EXPECT_NEAR(clip[2] / clip[3], -1.0f, 1e-4f) << "a point on the plane lies on the near plane";
    }
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m.Get(0, c), before.Get(0, c));
        EXPECT_EQ(m.Get(3, c), before.Get(3, c));
    }
    EXPECT_EQ(std::memcmp(native.GetProjectionMatrix().m_Data, before.m_Data, sizeof(before.m_Data)), 0);
}

TEST_F(CameraApiTest, RefusalsAreLoggedAndDeadReceiversRaise) {
    Api::Camera* camera = MakeScriptCamera("Refusing");
    TestSupport::LogCapture log;
    Api::RenderBuffer depth;
    SCRIPT_INTERNAL_CALL(Camera, SetTargetBuffersMRTImpl)(camera, System::ArrayOf<Api::RenderBuffer>::New(9), depth);
    SCRIPT_INTERNAL_CALL(Camera, SetTargetBuffersMRTImpl)(camera, nullptr, depth);
    EXPECT_EQ(log.Count("Invalid color buffer count for SetTargetBuffers"), 2u);
    SCRIPT_INTERNAL_CALL(Camera, CopyFrom)(camera, nullptr);
    EXPECT_EQ(log.Count("Camera to copy from must not be null"), 1u);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, Internal_RenderToCubemapRT)(camera, nullptr, 63), kScriptFalse);
    EXPECT_EQ(log.Count("Cubemap must not be null"), 1u);

    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, get_PreviewCullingLayer)(), 31);
    EXPECT_EQ(SCRIPT_INTERNAL_CALL(Camera, IsFiltered)(camera, nullptr), kScriptTrue);
    EXPECT_EQ(Raised([] {
                  SCRIPT_INTERNAL_CALL(Camera, get_fieldOfView)
                  (nullptr);
              }),
              "System.NullReferenceException: ");
    EXPECT_EQ(Raised([] {
                  SCRIPT_INTERNAL_CALL(Camera, INTERNAL_CALL_ResetAspect)
                  (nullptr);
              }),
              "System.NullReferenceException: ");
}

} // namespace
