// The script-facing input over the shell's own stores: touches and the mouse made from them, and the
// on-screen keyboard, as scripts read them, headless on SDL's dummy video driver.
#include "Classes/ScriptInputServices.h"

#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Classes/MouseEmulation.h"
#include "Classes/ShellStepHooks.h"
#include "Classes/TouchStore.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Player/GUIEventManager.h"
#include "Runtime/SceneManager/LoadingHooks.h"
#include "Runtime/ScriptingApi/Bindings/InputBindings.h"
#include "Runtime/ScriptingApi/ScriptSide/InputApi.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

namespace Api = RododOzavud;

// A 640 x 960 point game view at scale 1 on a portrait 640 x 960 pixel screen: a touch at (x, y) in
// the view is at (x, 960 - y) on the screen.
class ScriptInputServicesTest : public ScriptingApiTest::ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        m_Input = TestSupport::MakeManagerInSlot<InputManager>(kInputManager);
        ResetShellScreenState();
        SetScreenManagerFactory(&CreateScreenManagerIPhone);
        CreateScreenManager();
        ReportShellSurfaceSize(640, 960, 1);
        m_Controller = CreateAppDelegate("DirevAppController");
        SetAppController(m_Controller.get());
        m_Controller->SetDirevView(std::make_unique<DirevView>(ShellRect{0, 0, 640, 960}, 1.0f));
        m_Steps = GetShellStepHooks();
        m_Loading = GetLoadingHooks();
        InstallKeyboardServices();
        DirevStartTouchInput();
        ResetMouseEmulation();
        InstallScriptInputServices();
    }
    void TearDown() override {
        SetScriptInputShellHooks({});
        DestroyKeyboardForTests();
        DirevResetTouches();
        GetGUIEventManager()->Clear();
        SetShellStepHooks(m_Steps);
        SetLoadingHooks(m_Loading);
        SetAppController(nullptr);
        m_Controller.reset();
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetShellScreenState();
        m_Input.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        ScriptingApiFixture::TearDown();
    }
    ShellTouchRef NewTouch(float x, float y) {
        auto touch = std::make_shared<ShellTouch>();
        touch->view = m_Controller->GetDirevView();
        touch->location = touch->previousLocation = {x, y};
        return touch;
    }
    // One frame: the input manager's frame state cleared, then the touch events and the snapshot.
    void Frame(const ShellTouchSet& changed, const ShellTouchSet& all) {
        m_Input->ClearFrameState();
        if (!changed.empty()) {
            DirevProcessTouches(changed, all);
        }
        DirevAdvanceTouchFrame();
    }

    TestSupport::ObjectHandle<InputManager> m_Input;
    std::unique_ptr<DirevAppController> m_Controller;
    ShellStepHooks m_Steps{};
    LoadingHooks m_Loading{};
};

TEST_F(ScriptInputServicesTest, TwoTouchesHoldTwoButtonsAndPutThePointerBetweenThem) {
    EXPECT_EQ(Api::Input::get_touches()->GetLength(), 0u);
    ShellTouchRef left = NewTouch(100, 860);
    ShellTouchRef right = NewTouch(300, 760);
    Frame({left, right}, {left, right});

    ASSERT_EQ(Api::Input::get_touchCount(), 2);
    EXPECT_TRUE(Api::Input::GetMouseButton(0));
    EXPECT_TRUE(Api::Input::GetMouseButton(1));
    EXPECT_FALSE(Api::Input::GetMouseButton(2));
    Api::Vector3 pointer = Api::Input::get_mousePosition();
    EXPECT_FLOAT_EQ(pointer.x, 200.0f);
    EXPECT_FLOAT_EQ(pointer.y, 150.0f);
    EXPECT_EQ(pointer.z, 0.0f);
    const Api::Touch second = Api::Input::GetTouch(1);
    EXPECT_EQ(second.get_fingerId(), 1);
    EXPECT_FLOAT_EQ(second.get_position().y, 200.0f);
    EXPECT_EQ(second.get_phase(), Api::TouchPhase::Began);
    EXPECT_EQ(ScriptingApiTest::Raised([] { Api::Input::GetTouch(2); }),
              "System.ArgumentException: Index out of bounds.");

    // The frame in which one ends: still both in the snapshot and in the mean, and button 1 goes up.
    right->phase = 3;
    Frame({right}, {left, right});
    ASSERT_EQ(Api::Input::get_touchCount(), 2);
    EXPECT_EQ(Api::Input::GetTouch(1).get_phase(), Api::TouchPhase::Ended);
    pointer = Api::Input::get_mousePosition();
    EXPECT_FLOAT_EQ(pointer.x, 200.0f);
    EXPECT_FLOAT_EQ(pointer.y, 150.0f);
    EXPECT_TRUE(Api::Input::GetMouseButtonUp(1));
    EXPECT_TRUE(Api::Input::GetMouseButton(0));
    EXPECT_FALSE(Api::Input::GetMouseButton(1));
}

TEST_F(ScriptInputServicesTest, AScriptKeyboardIsTheShellsKeyboardUntilItsRecordIsDestroyed) {
    Api::TouchScreenKeyboard* keyboard = Api::TouchScreenKeyboard::Open(
        ScriptingApiTest::Text("start"), Api::TouchScreenKeyboardType::Default, false, false);
    EXPECT_EQ(System::String::ToUtf8(keyboard->get_text()), "start");
    keyboard->set_text(ScriptingApiTest::Text("typed"));
    EXPECT_EQ(System::String::ToUtf8(keyboard->get_text()), "typed");
    keyboard->Destroy();
    EXPECT_EQ(System::String::ToUtf8(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_TRUE(Api::TouchScreenKeyboard::get_isSupported());
}

} // namespace
