#include "Runtime/ScriptingApi/ScriptSide/SendMouseEvents.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRegistry.h"
#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Graphics/Texture/RenderTexture.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/ScriptingApi/ScriptSide/GeometryTypes.h"
#include "Tests/Support/FixedHitPhysics.h"
#include "Tests/Support/ObjectModel.h"
#include "Tests/Support/RecordingGfxDevice.h"
#include "Tests/Support/ScriptingApiFixture.h"
#include "Tests/Support/SizedScreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;
using Api::MouseEventMessages;
using Api::SendMouseEvents;

namespace {

std::vector<std::string> gMessages;

// Notes every pointer message as "<game object>:<message>".
class MouseReceiver : public Api::VelaBehaviour {
    SCRIPT_OBJECT(MouseReceiver, Api::VelaBehaviour)

public:
    void Note(const char* message) {
        gMessages.push_back(std::string(static_cast<::Component*>(m_CachedPtr)->GetGameObject().GetName()) + ":" +
                            message);
    }
    void Down() { Note(MouseEventMessages::kDown); }
    void UpAsButton() { Note(MouseEventMessages::kUpAsButton); }
    void Up() { Note(MouseEventMessages::kUp); }
    void Drag() { Note(MouseEventMessages::kDrag); }
    void Enter() { Note(MouseEventMessages::kEnter); }
    void Over() { Note(MouseEventMessages::kOver); }
    void Exit() { Note(MouseEventMessages::kExit); }
};

// A camera as the pass sees it, with a real camera component as its script object.
struct FakeCamera {
    Api::Camera* script = nullptr;
    Api::Rect rect{0.0f, 0.0f, 800.0f, 600.0f};
    bool intoTexture = false;
    bool hasLayer = false;
    Api::GameObject* element = nullptr;
    int32_t eventMask = -1;
    int32_t cullingMask = -1;
    int32_t clearFlags = 1;
    Api::Vector3 rayDirection{0.0f, 0.0f, 1.0f};
    Api::GameObject* hit3D = nullptr;
    Api::GameObject* hit2D = nullptr;
};

class FakeSource final : public Api::MouseEventSource {
public:
    struct Cast {
        float distance;
        int32_t mask;
    };

    FakeSource() { cameras.reserve(8); }

    Api::Vector3 GetMousePosition() override { return pointer; }
    bool GetButtonDown() override { return down; }
    bool GetButtonHeld() override { return held || down; }
    int32_t GetCameraCount() override { return int32_t(cameras.size()); }
    void GetCameras(System::ArrayOf<Api::Camera*>* out) override {
        for (size_t i = 0; i < cameras.size(); ++i) {
            (*out)[int64_t(i)] = cameras[i].script;
        }
    }
    Api::Rect GetPixelRect(Api::Camera* camera) override { return Find(camera).rect; }
    bool RendersIntoTexture(Api::Camera* camera) override { return Find(camera).intoTexture; }
    Api::GameObject* HitTestGUILayer(Api::Camera* camera, Api::Vector3, bool& hasLayer) override {
        hasLayer = Find(camera).hasLayer;
        return Find(camera).element;
    }
    int32_t GetEventMask(Api::Camera* camera) override { return Find(camera).eventMask; }
    int32_t GetCullingMask(Api::Camera* camera) override { return Find(camera).cullingMask; }
    int32_t GetClearFlags(Api::Camera* camera) override { return Find(camera).clearFlags; }
    float GetNearClipPlane(Api::Camera*) override { return 0.5f; }
    float GetFarClipPlane(Api::Camera*) override { return 100.5f; }
    Api::Ray ScreenPointToRay(Api::Camera* camera, Api::Vector3) override {
        return Api::Ray{Api::Vector3{}, Find(camera).rayDirection};
    }
    Api::GameObject* RaycastTry(Api::Camera* camera, Api::Ray, float distance, int32_t mask) override {
        casts.push_back({distance, mask});
        return Find(camera).hit3D;
    }
    Api::GameObject* RaycastTry2D(Api::Camera* camera, Api::Ray, float, int32_t) override { return Find(camera).hit2D; }

    FakeCamera& Find(Api::Camera* camera) {
        for (FakeCamera& c : cameras) {
            if (c.script == camera) {
                return c;
            }
        }
        throw std::logic_error("unknown camera");
    }

    Api::Vector3 pointer{400.0f, 300.0f, 0.0f};
    bool down = false;
    bool held = false;
    std::vector<FakeCamera> cameras; // the scripts are kept alive by the test's game objects
    std::vector<Cast> casts;
};

class SendMouseEventsTest : public ScriptingApiFixture {
protected:
    void RegisterScripts() override {
        static const bool done = [] {
            ScriptClassBuilder<MouseReceiver>(GameImage(), "Game", "MouseReceiver")
                .Method<&MouseReceiver::Down>(MouseEventMessages::kDown)
                .Method<&MouseReceiver::UpAsButton>(MouseEventMessages::kUpAsButton)
                .Method<&MouseReceiver::Up>(MouseEventMessages::kUp)
                .Method<&MouseReceiver::Drag>(MouseEventMessages::kDrag)
                .Method<&MouseReceiver::Enter>(MouseEventMessages::kEnter)
                .Method<&MouseReceiver::Over>(MouseEventMessages::kOver)
                .Method<&MouseReceiver::Exit>(MouseEventMessages::kExit);
            return true;
        }();
        (void)done;
        TestSupport::EnsureObjectModel();
        gMessages.clear();
        SendMouseEvents::ResetState();
    }
    void TearDown() override {
        SendMouseEvents::ResetState();
        ScriptingApiFixture::TearDown();
        GetCameraRegistry().SetCurrentCamera(nullptr);
    }
    // A game object that receives the pointer messages.
    GameObject& Receiver(const char* name) {
        GameObject& gameObject = Make(name);
        AddScript(gameObject, MouseReceiver::StaticClass());
        return gameObject;
    }
    Api::GameObject* Target(const char* name) { return Wrap<Api::GameObject>(Receiver(name)); }
    FakeCamera& AddCamera(const char* name) {
        FakeCamera camera;
        // Only the key of the fake's answers: the fake source never asks the camera itself.
        camera.script = Wrap<Api::Camera>(*AddComponentByClassName(Make(name), "Camera"));
        source.cameras.push_back(camera);
        return source.cameras.back();
    }
    // One frame: the button state, then the pass; answers the messages it sent.
    std::vector<std::string> Frame(bool down, bool held, int32_t skipTextureCameras = 1) {
        gMessages.clear();
        source.down = down;
        source.held = held;
        SendMouseEvents::DoSendMouseEvents(source, skipTextureCameras);
        return gMessages;
    }
    static Api::GameObject* CurrentTarget(int32_t entry) { return (*SendMouseEvents::m_CurrentHits)[entry].target; }

    TestSupport::RecordingGfxDevice device;
    FakeSource source;
};

using Messages = std::vector<std::string>;

TEST_F(SendMouseEventsTest, PressMoveOffAndReleaseSendsDragsTheExitAndOnlyTheRelease) {
    Api::GameObject* box = Target("Box");
    FakeCamera& camera = AddCamera("Camera");
    camera.hit3D = box;
    EXPECT_EQ((Messages{"Box:OnMouseDown", "Box:OnMouseEnter", "Box:OnMouseOver"}), Frame(true, false));
    EXPECT_EQ((Messages{"Box:OnMouseDrag", "Box:OnMouseOver"}), Frame(false, true));
    source.cameras[0].hit3D = nullptr;
    EXPECT_EQ((Messages{"Box:OnMouseDrag", "Box:OnMouseExit"}), Frame(false, true));
    EXPECT_EQ((Messages{"Box:OnMouseUp"}), Frame(false, false));
    EXPECT_EQ(Messages{}, Frame(false, false));
}

TEST_F(SendMouseEventsTest, PressAndReleaseInPlaceIsAButtonClick) {
    Api::GameObject* box = Target("Box");
    AddCamera("Camera").hit2D = box;
    Frame(true, false);
    EXPECT_EQ((Messages{"Box:OnMouseUpAsButton", "Box:OnMouseUp", "Box:OnMouseOver"}), Frame(false, false));
}

TEST_F(SendMouseEventsTest, APassAfterTheGuiUsedThePointerFindsNothing) {
    Api::GameObject* box = Target("Box");
    AddCamera("Camera").hit3D = box;
    EXPECT_EQ((Messages{"Box:OnMouseEnter", "Box:OnMouseOver"}), Frame(false, false));
    SendMouseEvents::SetMouseMoved();
    EXPECT_EQ((Messages{"Box:OnMouseExit"}), Frame(false, false));
    EXPECT_FALSE(SendMouseEvents::s_GuiUsedMouse);
    EXPECT_EQ((Messages{"Box:OnMouseEnter", "Box:OnMouseOver"}), Frame(false, false));
}

TEST_F(SendMouseEventsTest, TheLaterCameraDecidesThePhysicsHitsByItsClearFlags) {
    Api::GameObject* front = Target("Front");
    Api::GameObject* back = Target("Back");
    struct Case {
        bool laterHits;
        int32_t clearFlags;
        Api::GameObject* expected;
    };
    for (const Case& c : {Case{true, 3, back}, Case{false, 1, nullptr}, Case{false, 2, nullptr}, Case{false, 3, front},
                          Case{false, 4, front}}) {
        source.cameras.clear();
        SendMouseEvents::ResetState();
        FakeCamera& first = AddCamera("First");
        first.hit3D = front;
        first.hit2D = front;
        FakeCamera& later = AddCamera("Later");
        later.clearFlags = c.clearFlags;
        later.hit3D = c.laterHits ? back : nullptr;
        later.hit2D = later.hit3D;
        Frame(false, false);
        EXPECT_EQ(c.expected, CurrentTarget(1)) << c.clearFlags;
        EXPECT_EQ(c.expected, CurrentTarget(2)) << c.clearFlags;
    }
}

TEST_F(SendMouseEventsTest, AnEventMaskOfZeroKeepsOnlyGuiElementHits) {
    Api::GameObject* button = Target("Button");
    FakeCamera& camera = AddCamera("Camera");
    camera.hasLayer = true;
    camera.element = button;
    camera.eventMask = 0;
    camera.hit3D = Target("Box");
    EXPECT_EQ((Messages{"Button:OnMouseEnter", "Button:OnMouseOver"}), Frame(false, false));
    EXPECT_EQ(button, CurrentTarget(0));
    EXPECT_EQ(nullptr, CurrentTarget(1));
    EXPECT_TRUE(source.casts.empty());

    // A GUI layer that hits nothing clears what an earlier camera's layer found; no layer leaves it.
    FakeCamera& miss = AddCamera("Miss");
    miss.hasLayer = true;
    Frame(false, false);
    EXPECT_EQ(nullptr, CurrentTarget(0));
    source.cameras[1].hasLayer = false;
    Frame(false, false);
    EXPECT_EQ(button, CurrentTarget(0));
}

TEST_F(SendMouseEventsTest, CamerasAreSkippedForTexturesAndForPointsOutsideTheirRectangle) {
    Api::GameObject* box = Target("Box");
    FakeCamera& camera = AddCamera("Camera");
    camera.hit3D = box;
    camera.intoTexture = true;
    Frame(false, false, 1);
    EXPECT_EQ(nullptr, CurrentTarget(1));
    Frame(false, false, 0);
    EXPECT_EQ(box, CurrentTarget(1));

    source.cameras[0].intoTexture = false;
    struct Case {
        Api::Vector3 pointer;
        bool inside;
    };
    source.cameras[0].rect = Api::Rect{100.0f, 50.0f, 200.0f, 100.0f};
    for (const Case& c :
         {Case{{100.0f, 50.0f, 0.0f}, true}, Case{{299.9f, 149.9f, 0.0f}, true}, Case{{300.0f, 60.0f, 0.0f}, false},
          Case{{150.0f, 150.0f, 0.0f}, false}, Case{{99.9f, 60.0f, 0.0f}, false}}) {
        source.pointer = c.pointer;
        Frame(false, false);
        EXPECT_EQ(c.inside ? box : nullptr, CurrentTarget(1)) << c.pointer.x << " " << c.pointer.y;
    }
}

TEST_F(SendMouseEventsTest, RaysReachTheFarPlaneAndFlatRaysReachInfinity) {
    FakeCamera& camera = AddCamera("Camera");
    camera.cullingMask = 0x0F;
    camera.eventMask = 0x3C;
    camera.rayDirection = Api::Vector3{0.0f, 0.6f, 0.8f};
    Frame(false, false);
    source.cameras[0].rayDirection = Api::Vector3{0.0f, 1.0f, 0.0f};
    Frame(false, false);
    ASSERT_EQ(2u, source.casts.size());
    EXPECT_FLOAT_EQ(125.0f, source.casts[0].distance);
    EXPECT_EQ(0x0C, source.casts[0].mask);
    EXPECT_TRUE(std::isinf(source.casts[1].distance));
}

TEST_F(SendMouseEventsTest, ThePlayerLoopFindsThePassByName) {
    EXPECT_NE(nullptr, GetCommonScriptingClasses().Method(kCommonSendMouseEvents_DoSendMouseEvents));
    EXPECT_NE(nullptr, GetCommonScriptingClasses().Method(kCommonSendMouseEvents_SetMouseMoved));
}

// The player's pass through its default source: the pointer and button 0 from the input manager the
// Input calls read, real cameras, a GUI layer with one element and a ray cast answered by fixed-hit physics.
class DefaultSourceMouseEventsTest : public SendMouseEventsTest {
protected:
    // An element over the pixels (0, 0)-(100, 100).
    class HitElement : public GUIElement {
    public:
        HitElement() : GUIElement(kMemBaseObject, kCreateObjectDefault) {}
        int32_t GetClassID() const override { return kGUITextClassID; }
        void RenderGUIElement(const Rectf&) override {}
        Rectf GetScreenRect(const Rectf&) override { return Rectf(0.0f, 0.0f, 100.0f, 100.0f); }
    };

    void SetUp() override {
        SendMouseEventsTest::SetUp();
        TestSupport::InstallSizedScreen(800, 600);
        m_Input = TestSupport::MakeManagerInSlot<InputManager>(kInputManager);
        Point(400.0f, 300.0f);
    }
    void TearDown() override {
        SendMouseEventsTest::TearDown();
        GetGUIElementRegistry()->ApplyPendingChanges();
        m_Input.reset();
        TestSupport::RemoveSizedScreen();
    }
    ::Camera& MakeCamera(const char* name) {
        GameObject& gameObject = Make(name);
        auto* camera = static_cast<::Camera*>(AddComponentByClassName(gameObject, "Camera"));
        EXPECT_NE(camera, nullptr);
        GetCameraRegistry().ApplyPendingChanges();
        return *camera;
    }
    void Point(float x, float y) { m_Input->SetMousePosition(Vector2f(x, y)); }
    // One frame of the default pass: button 0 pressed, held or released before it, then the frame's end.
    enum class Button { kUp, kPress, kHeld, kRelease };
    std::vector<std::string> Frame(Button button, int32_t skipTextureCameras = 1) {
        if (button == Button::kPress) {
            m_Input->SetKeyState(kMouseButtonKeyCode, true);
        } else if (button == Button::kRelease) {
            m_Input->SetKeyState(kMouseButtonKeyCode, false);
        }
        gMessages.clear();
        SendMouseEvents::DoSendMouseEvents(skipTextureCameras);
        m_Input->ClearFrameState();
        return gMessages;
    }

    TestSupport::ObjectHandle<InputManager> m_Input;
};

TEST_F(DefaultSourceMouseEventsTest, PressDragAndReleaseOnAColliderSendTheMessagesInOrder) {
    MakeCamera("Eye");
    GameObject& box = Receiver("Box");
    TestSupport::FixedHitRaycast physics(box.GetTransformComponent());

    EXPECT_EQ((Messages{"Box:OnMouseEnter", "Box:OnMouseOver"}), Frame(Button::kUp));
    EXPECT_EQ((Messages{"Box:OnMouseDown", "Box:OnMouseOver"}), Frame(Button::kPress));
    EXPECT_EQ((Messages{"Box:OnMouseDrag", "Box:OnMouseOver"}), Frame(Button::kHeld));
    EXPECT_EQ((Messages{"Box:OnMouseUpAsButton", "Box:OnMouseUp", "Box:OnMouseOver"}), Frame(Button::kRelease));
    EXPECT_GT(physics.calls, 0);
    EXPECT_GT(physics.last.distance, 0.0f);

    // Pressed, dragged off (the physics now misses) and released there.
    Frame(Button::kPress);
    physics.collider = nullptr;
    Point(10.0f, 10.0f);
    EXPECT_EQ((Messages{"Box:OnMouseDrag", "Box:OnMouseExit"}), Frame(Button::kHeld));
    EXPECT_EQ((Messages{"Box:OnMouseUp"}), Frame(Button::kRelease));
    EXPECT_EQ(Messages{}, Frame(Button::kUp));
}

TEST_F(DefaultSourceMouseEventsTest, AnEventMaskOfZeroGivesGuiElementHitsOnly) {
    ::Camera& camera = MakeCamera("Eye");
    camera.SetEventMask(0u);
    ASSERT_NE(AddComponentByClassName(camera.GetGameObject(), "GUILayer"), nullptr);
    GameObject& button = Receiver("Button");
    void* memory = EngineAllocate(sizeof(HitElement), kMemBaseObject, 16, "", __LINE__);
    button.AddComponentInternal(static_cast<HitElement*>(RegisterRuntimeObject(new (memory) HitElement())));
    GetGUIElementRegistry()->ApplyPendingChanges();
    GameObject& box = Receiver("Box");
    TestSupport::FixedHitRaycast physics(box.GetTransformComponent());
    TestSupport::FixedHitPhysics2D physics2D(box.GetTransformComponent());

    Point(50.0f, 50.0f);
    EXPECT_EQ((Messages{"Button:OnMouseDown", "Button:OnMouseEnter", "Button:OnMouseOver"}), Frame(Button::kPress));
    EXPECT_EQ(0, physics.calls);
    EXPECT_EQ(0, physics2D.calls);
    Point(300.0f, 50.0f);
    EXPECT_EQ((Messages{"Button:OnMouseDrag", "Button:OnMouseExit"}), Frame(Button::kHeld));

    camera.SetEventMask(~0u);
    EXPECT_EQ(
        (Messages{"Button:OnMouseDrag", "Box:OnMouseEnter", "Box:OnMouseOver", "Box:OnMouseEnter", "Box:OnMouseOver"}),
        Frame(Button::kHeld))
        << "with the mask set the 3D and 2D casts find the box";
}

TEST_F(DefaultSourceMouseEventsTest, ACameraRenderingIntoATextureIsSkippedWhenAsked) {
    ::Camera& camera = MakeCamera("Eye");
    auto* texture =
        static_cast<RenderTexture*>(ProduceObject(RenderTexture::kClassID, 0, kMemTexture, kCreateObjectDefault));
    texture->Reset();
    // The camera's pixel rectangle is now the texture's: large enough to hold the pointer.
    texture->SetWidth(1024);
    texture->SetHeight(1024);
    Keep(*texture);
    camera.SetTargetTexture(texture);
    GameObject& box = Receiver("Box");
    TestSupport::FixedHitRaycast physics(box.GetTransformComponent());

    EXPECT_EQ(Messages{}, Frame(Button::kUp, 1));
    EXPECT_EQ(0, physics.calls);
    EXPECT_EQ((Messages{"Box:OnMouseEnter", "Box:OnMouseOver"}), Frame(Button::kUp, 0));
    camera.SetTargetTexture(nullptr);
    EXPECT_EQ((Messages{"Box:OnMouseOver"}), Frame(Button::kUp, 1));
}

} // namespace
