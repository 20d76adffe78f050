#include "Runtime/Camera/CullingFixture.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Managers/TimeManager.h"
#include "Runtime/Shaders/ShaderRuntime/Shader.h"
#include "Tests/Support/ManagerFixture.h"

#include <gtest/gtest.h>

namespace {

using CullingTesting::CullingFixture;
using Strings = std::vector<std::string>;

using CameraRender = CullingFixture;

TEST_F(CameraRender, RenderingACameraFromItsOwnPreRenderIsRefused) {
    Camera& camera = MakeCamera();
    CullingTesting::Listener& listener = Listen(camera);
    CullResults results;
    Camera::StandardCull(camera, results);
    listener.onMessage = [&](const char* name) {
        if (std::string(name) == "OnPreRender") {
            Camera::StandardRender(camera, results, GetSharedPassContext(), kRenderSetupTarget);
        }
    };
    Camera::StandardRender(camera, results, GetSharedPassContext(), kRenderSetupTarget);
    EXPECT_EQ(listener.received, (Strings{"OnPreCull", "OnPreRender", "OnPostRender"}));
    EXPECT_EQ(log.Count("Attempting to render from a camera that is currently rendering. Create a copy of the camera "
                        "(Camera.CopyFrom) if you wish to do this."),
              1u);
    const std::vector<TestSupport::LogCapture::Message> messages = log.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().type, kLogTypeWarning);
    EXPECT_FALSE(camera.IsRendering());
}

TEST_F(CameraRender, InvalidResultsRenderNothing) {
    Camera& camera = MakeCamera();
    CullingTesting::Listener& listener = Listen(camera);
    CullResults never;
    Camera::StandardRender(camera, never, GetSharedPassContext(), kRenderSetupTarget);
    EXPECT_TRUE(listener.received.empty());
}

TEST_F(CameraRender, RendersOnRequestSendTheirMessagesByFlags) {
    Camera& camera = MakeCamera();
    CullingTesting::Listener& listener = Listen(camera);
    TestSupport::ObjectHandle<Shader> replacement = TestSupport::MakeObject<Shader>(kMemShader);
    // With a replacement shader: "OnPreCull" only.
    Camera::RenderOnRequest(camera, kRenderSetupTarget, replacement.get(), "RenderType");
    EXPECT_EQ(listener.received, (Strings{"OnPreCull"}));
    // A disabled camera rendered on request renders fully.
    listener.received.clear();
    camera.SetEnabled(false);
    Camera::RenderOnRequest(camera, kRenderSetupTarget, nullptr, "");
    EXPECT_EQ(listener.received, (Strings{"OnPreCull", "OnPreRender", "OnPostRender"}));
}

TEST_F(CameraRender, RendersOnRequestRestoreTheCurrentCameraUnlessAskedNotTo) {
    Camera& other = MakeCamera("Other");
    Camera& camera = MakeCamera();
    GetCameraRegistry().SetCurrentCamera(&other);
    Camera::RenderOnRequest(camera, kRenderSetupTarget, nullptr, "");
    EXPECT_EQ(GetCameraRegistry().GetCurrentCamera(), &other);
    Camera::RenderOnRequest(camera, kRenderSetupTarget | kRenderDontRestore, nullptr, "");
    EXPECT_EQ(GetCameraRegistry().GetCurrentCamera(), &camera);
    EXPECT_EQ(RenderTexture::GetActive(), nullptr); // its target, the back buffer
}

TEST_F(CameraRender, ARenderOnRequestOpensItsOwnFrameOnlyOutsideOne) {
    Camera& camera = MakeCamera();
    ASSERT_FALSE(device.IsInsideFrame());
    Camera::RenderOnRequest(camera, kRenderSetupTarget, nullptr, "");
    EXPECT_FALSE(device.IsInsideFrame());
    device.BeginFrame();
    Camera::RenderOnRequest(camera, kRenderSetupTarget, nullptr, "");
    EXPECT_TRUE(device.IsInsideFrame());
    device.EndFrame();
}

TEST_F(CameraRender, VelocityIsTheMoveTimesTheInverseFrameTime) {
    auto time = TestSupport::MakeManagerInSlot<TimeManager>(kTimeManager);
    static double now = 0.0;
    time->SetClockFunction([] { return now; });
    time->SetMaximumTimestep(1.0f);
    now = 0.0;
    time->Update();
    now = 0.01;
    time->Update();
    now = 0.51;
    time->Update();
    ASSERT_FLOAT_EQ(time->GetDeltaTime(), 0.5f);
    Camera& camera = MakeCamera();
    Transform& transform = *camera.GetGameObject().GetTransformComponent();
    CullResults first;
    Camera::StandardCull(camera, first);
    Camera::StandardRender(camera, first, GetSharedPassContext(), kRenderSetupTarget);
    transform.SetLocalPosition(Vector3f(1.0f, 0.0f, 0.0f));
    CullResults second;
    Camera::StandardCull(camera, second);
    Camera::StandardRender(camera, second, GetSharedPassContext(), kRenderSetupTarget);
    EXPECT_EQ(camera.GetVelocity(), Vector3f(2.0f, 0.0f, 0.0f));
    SetManagerInTable(kTimeManager, nullptr);
}

TEST_F(CameraRender, ACameraThatDisablesItselfInPreCullIsNotRendered) {
    Camera& camera = MakeCamera();
    CullingTesting::Listener& listener = Listen(camera);
    listener.onMessage = [&](const char* name) {
        if (std::string(name) == "OnPreCull") {
            camera.SetEnabled(false);
        }
    };
    GetCameraRegistry().RenderCameras(0);
    EXPECT_EQ(listener.received, (Strings{"OnPreCull"}));
}

TEST_F(CameraRender, TheRegistryLoopDrawsVisibleRenderersInsideItsFrame) {
    Camera& camera = MakeCamera();
    camera.SetClearFlags(Camera::kSolidColor);
    CullingTesting::Listener& listener = Listen(camera);
    GetCameraRegistry().RenderCameras(0);
    EXPECT_EQ(listener.received, (Strings{"OnPreCull", "OnPreRender", "OnPostRender"}));
    ASSERT_FALSE(device.clears.empty()); // the forward path clears by the clear flags
}

} // namespace
