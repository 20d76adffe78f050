#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/HaloManager.h"

#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Player/BehaviourRenderHooks.h"
#include "Runtime/Player/PlayerHooks.h"
#include "Tests/Support/CameraFixture.h"
#include "Tests/Support/TextureFixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using TestSupport::CameraFixture;

// The cameras in the order the registry renders them: off-screen first, then on-screen.
std::vector<Camera*> RenderOrder() {
    const CameraRegistry& registry = GetCameraRegistry();
    std::vector<Camera*> order;
    for (const dynamic_array<int32_t>* list : {&registry.GetOffScreenCameras(), &registry.GetOnScreenCameras()}) {
        for (int32_t id : *list) {
            order.push_back(dynamic_cast<Camera*>(FindObjectByInstanceID(id)));
        }
    }
    return order;
}

class CameraRegistryTest : public CameraFixture {
protected:
    void TearDown() override {
        textures.Clear();
        CameraFixture::TearDown();
    }
    // Solid-colour cameras clear; the clears' colours tell which camera ran.
    Camera& MakeColoredCamera(const char* name, float depth, float red) {
        Camera& camera = MakeCamera(name, depth);
        camera.SetClearFlags(Camera::kSolidColor);
        camera.SetBackgroundColor(SavedColor(red, 0, 0, 1));
        return camera;
    }
    std::vector<float> ClearedReds() const {
        std::vector<float> reds;
        for (const auto& clear : device.clears) {
            reds.push_back(clear.color[0]);
        }
        return reds;
    }
    TestSupport::TextureObjects textures;
};

TEST_F(CameraRegistryTest, CamerasRenderByDepthAndEqualDepthsInAdditionOrder) {
    Camera& a = MakeColoredCamera("A", 0, 0.1f);
    Camera& b = MakeColoredCamera("B", -1, 0.2f);
    Camera& c = MakeColoredCamera("C", 0, 0.3f);
    Camera& d = MakeColoredCamera("D", 2, 0.4f);
    EXPECT_EQ(RenderOrder(), (std::vector<Camera*>{&b, &a, &c, &d}));
    GetCameraRegistry().RenderCameras(0);
    EXPECT_EQ(ClearedReds(), (std::vector<float>{0.2f, 0.1f, 0.3f, 0.4f}));
    EXPECT_EQ(GetCameraRegistry().GetCurrentCamera(), &d) << "the last camera rendered stays current";
    EXPECT_EQ(GetCameraRegistry().GetAllCamerasCount(), 4u);

    // Re-sorted at once outside a render.
    a.SetDepth(5);
    EXPECT_EQ(RenderOrder(), (std::vector<Camera*>{&b, &c, &d, &a}));

    // Removing the current camera makes the first on-screen camera current.
    GetCameraRegistry().SetCurrentCamera(&d);
    d.SetEnabled(false);
    EXPECT_EQ(GetCameraRegistry().GetCurrentCamera(), &b);
    EXPECT_EQ(RenderOrder(), (std::vector<Camera*>{&b, &c, &a}));
}

TEST_F(CameraRegistryTest, ChangesDuringARenderWaitUntilItEnds) {
    Camera& a = MakeColoredCamera("A", 0, 0.1f);
    Camera& b = MakeColoredCamera("B", 1, 0.2f);
    Camera& c = MakeColoredCamera("C", 2, 0.3f);
    CameraRegistry& registry = GetCameraRegistry();
    GetGraphicsCaps().hasRenderToTexture = true;
    RenderTexture::CreateRenderTextureMap();
    RenderTexture* texture = textures.Make<RenderTexture>();
    texture->SetWidth(8);
    texture->SetHeight(8);
    Camera& offscreen = MakeColoredCamera("Off", 10, 0.9f);
    offscreen.SetTargetTexture(texture);
    EXPECT_EQ(RenderOrder(), (std::vector<Camera*>{&offscreen, &a, &b, &c})) << "a texture camera runs first";

    // The reflection-probe update runs inside the off-screen operation, as a script callback would: a
    // depth change and a disabled camera, with the lists as they were until the operation ends.
    static std::vector<Camera*> gSeenInside;
    gSeenInside.clear();
    static Camera* gA;
    static Camera* gC;
    gA = &a;
    gC = &c;
    LightingServices services{};
    services.updateRealtimeReflectionProbes = [] {
        gA->SetDepth(5);
        gC->SetEnabled(false);
        gSeenInside = RenderOrder();
    };
    SetLightingServices(services);
    registry.RenderOffscreenCameras();
    SetLightingServices(LightingServices{});
    EXPECT_EQ(gSeenInside, (std::vector<Camera*>{&offscreen, &a, &b, &c}));
    EXPECT_FALSE(registry.IsRendering());
    EXPECT_EQ(RenderOrder(), (std::vector<Camera*>{&offscreen, &b, &a})) << "re-sorted and removed at the end";
    EXPECT_EQ(ClearedReds(), (std::vector<float>{0.9f}));
    EXPECT_EQ(device.clears[0].scissor, (RectInt{0, 0, 8, 8})) << "the texture camera clears its texture";
    offscreen.SetTargetTexture(nullptr);
    EXPECT_EQ(RenderOrder(), (std::vector<Camera*>{&b, &a, &offscreen}));
}

TEST_F(CameraRegistryTest, OnlyActiveDisplaysRenderAndInvalidCamerasAreSkipped) {
    Camera& main = MakeColoredCamera("Main", 0, 0.1f);
    Camera& second = MakeColoredCamera("Second", 1, 0.2f);
    second.SetTargetDisplay(1);
    Camera& broken = MakeColoredCamera("Broken", 2, 0.3f);
    broken.SetNear(0);
    GetCameraRegistry().RenderCameras(0);
    GetCameraRegistry().RenderCameras(1);
    EXPECT_EQ(ClearedReds(), (std::vector<float>{0.1f}));
    EXPECT_FALSE(IsDisplayActive(1));
    EXPECT_TRUE(IsDisplayActive(0));
    (void)main;
}

struct RenderObjectLog {
    static inline std::vector<Behaviour*> calls;
    static inline CameraRegistry* registry = nullptr;
};

TEST_F(CameraRegistryTest, RenderObjectBehavioursRunOnceEvenWhenTheyRelinkThemselves) {
    Camera& host = MakeCamera("Host");
    BehaviourListNode first, second;
    first.behaviour = &host;
    second.behaviour = reinterpret_cast<Behaviour*>(&second); // only compared
    CameraRegistry& registry = GetCameraRegistry();
    registry.LinkRenderObjectBehaviour(first);
    registry.LinkRenderObjectBehaviour(second);
    RenderObjectLog::calls.clear();
    RenderObjectLog::registry = &registry;
    static BehaviourListNode* gFirst;
    gFirst = &first;
    BehaviourRenderHooks saved = GetBehaviourRenderHooks();
    BehaviourRenderHooks hooks = saved;
    hooks.callRenderObject = [](Behaviour& behaviour) {
        RenderObjectLog::calls.push_back(&behaviour);
        if (&behaviour == gFirst->behaviour) {
            gFirst->Unlink();
            RenderObjectLog::registry->LinkRenderObjectBehaviour(*gFirst);
        }
    };
    SetBehaviourRenderHooks(hooks);
    registry.RenderOnRenderObject();
    SetBehaviourRenderHooks(saved);
    EXPECT_EQ(RenderObjectLog::calls, (std::vector<Behaviour*>{&host, second.behaviour}));
    first.Unlink();
    second.Unlink();
}

TEST_F(CameraRegistryTest, RenderObjectsKeepQueueOrderAndScreenChangesResetAspects) {
    struct Object : CustomRenderObject {
        void RenderAtQueue(Camera&, int32_t) override {}
    } halo, other;
    CameraRegistry& registry = GetCameraRegistry();
    registry.RegisterRenderObject(&halo, 3000);
    registry.RegisterRenderObject(&other, 2000);
    registry.RegisterRenderObject(&other, 3000);
    // The process's halo manager is registered at 3000 from the start; it is left out here.
    auto entriesOfTest = [&registry] {
        std::vector<std::pair<int32_t, CustomRenderObject*>> entries;
        for (const auto& entry : registry.GetRenderObjects()) {
            if (entry.second != GetHaloManagerPtr()) {
                entries.push_back(entry);
            }
        }
        return entries;
    };
    EXPECT_EQ(entriesOfTest(),
              (std::vector<std::pair<int32_t, CustomRenderObject*>>{{2000, &other}, {3000, &halo}, {3000, &other}}));
    registry.UnregisterRenderObject(&other);
    registry.UnregisterRenderObject(&halo);
    EXPECT_TRUE(entriesOfTest().empty());

    Camera& camera = MakeCamera();
    EXPECT_FLOAT_EQ(camera.GetAspect(), 2.0f);
    TestSupport::SizedScreen::width = 500;
    registry.OnScreenSizeChanged();
    EXPECT_FLOAT_EQ(camera.GetAspect(), 1.0f);
}

} // namespace
