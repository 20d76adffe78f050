#include "Runtime/ScriptingApi/Bindings/InputBindings.h"

#include "Platform/Shell/ShellViewController.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Platform/ScreenManagerIPhone.h"
#include "Runtime/Vela/Coroutine.h"
#include "Tests/Support/ScriptingApiFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

using namespace ScriptingApiTest;
namespace Api = RododOzavud;

namespace {

// A shell of recorded answers: the touches it holds, the gravity it reports and the keyboards it made.
struct FakeShell {
    std::vector<Api::Touch> touches;
    bool refuseCopies = false;
    float gravity[3] = {0, 0, 0};
    std::vector<bool> gyroCalls;
    struct Keyboard {
        std::string text, placeholder;
        int32_t type;
        bool flags[4];
        bool active = false;
    };
    std::vector<Keyboard*> made;
    int destroyed = 0;
    bool inputHidden = false;
};
FakeShell* gShell = nullptr;

ScriptInputShellHooks FakeHooks() {
    ScriptInputShellHooks hooks = {};
    hooks.touchCount = [] { return uint32_t(gShell->touches.size()); };
    hooks.copyTouch = [](uint32_t index, Api::Touch& out) {
        if (gShell->refuseCopies || index > gShell->touches.size()) {
            return false;
        }
        out = gShell->touches[index];
        return true;
    };
    hooks.gravity = [](float* xyz) { std::copy(gShell->gravity, gShell->gravity + 3, xyz); };
    hooks.setGyroEnabled = [](bool enabled) { gShell->gyroCalls.push_back(enabled); };
    hooks.mainGyroIndex = [] { return 3; };
    hooks.createKeyboard = [](const char* text, const char* placeholder, int32_t type, bool autocorrection,
                              bool multiline, bool secure, bool alert) -> void* {
        auto* keyboard = new FakeShell::Keyboard{text, placeholder, type, {autocorrection, multiline, secure, alert}};
        gShell->made.push_back(keyboard);
        return keyboard;
    };
    hooks.destroyKeyboard = [](void* keyboard) {
        ++gShell->destroyed;
        std::erase(gShell->made, static_cast<FakeShell::Keyboard*>(keyboard));
        delete static_cast<FakeShell::Keyboard*>(keyboard);
    };
    hooks.keyboardText = [](void* keyboard) {
        return EngineString(std::string_view(static_cast<FakeShell::Keyboard*>(keyboard)->text));
    };
    hooks.setKeyboardText = [](void* keyboard, const char* text) {
        static_cast<FakeShell::Keyboard*>(keyboard)->text = text;
    };
    hooks.isKeyboardActive = [](void* keyboard) { return static_cast<FakeShell::Keyboard*>(keyboard)->active; };
    hooks.isKeyboardDone = [](void*) { return true; };
    hooks.wasKeyboardCanceled = [](void*) { return false; };
    hooks.setKeyboardActive = [](void* keyboard, bool active) {
        static_cast<FakeShell::Keyboard*>(keyboard)->active = active;
    };
    hooks.setKeyboardInputHidden = [](bool hidden) { gShell->inputHidden = hidden; };
    return hooks;
}

class InputApiTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        m_Input = TestSupport::MakeManagerInSlot<InputManager>(kInputManager);
        m_Input->GetAxes().clear();
        gShell = &m_Shell;
        SetScriptInputShellHooks(FakeHooks());
        Api::Input::m_MainGyro = nullptr;
    }
    void TearDown() override {
        SetScriptInputShellHooks({});
        for (FakeShell::Keyboard* keyboard : m_Shell.made) {
            delete keyboard;
        }
        gShell = nullptr;
        Api::Input::m_MainGyro = nullptr;
        m_Input.reset();
        ScriptingApiFixture::TearDown();
    }
    void AddAxis(const char* name, float value) {
        InputAxis axis(name);
        axis.SetValue(value);
        m_Input->GetAxes().push_back(axis);
    }

    TestSupport::ObjectHandle<InputManager> m_Input;
    FakeShell m_Shell;
};

std::string KeyCall(int which, int32_t key) {
    return Raised([&] {
        const auto code = static_cast<Api::KeyCode>(key);
        which == 0 ? Api::Input::GetKey(code) : which == 1 ? Api::Input::GetKeyDown(code) : Api::Input::GetKeyUp(code);
    });
}

TEST_F(InputApiTest, KeyCodesOutsideTheTableAreArgumentErrorsAndKeyZeroIsNoKey) {
    for (int which = 0; which < 3; ++which) {
        EXPECT_EQ(KeyCall(which, 0), "nothing");
        EXPECT_EQ(KeyCall(which, 569), "nothing");
        for (int32_t bad : {570, -1}) {
            EXPECT_EQ(KeyCall(which, bad), "System.ArgumentException: Invalid KeyCode enum.") << which << " " << bad;
        }
    }
    m_Input->SetKeyState(329, true);
    EXPECT_TRUE(Api::Input::GetMouseButton(6));
    EXPECT_TRUE(Api::Input::GetMouseButtonDown(6));
    EXPECT_FALSE(Api::Input::GetMouseButton(5));
    for (int32_t bad : {7, -1}) {
        EXPECT_EQ(Raised([&] { Api::Input::GetMouseButtonUp(bad); }),
                  "System.ArgumentException: Invalid mouse button index.");
    }
}

TEST_F(InputApiTest, AKeyPressedAndReleasedBetweenFramesReadsHeldDownAndUpInTheNextFrame) {
    const auto a = static_cast<Api::KeyCode>(97);
    m_Input->SetKeyState(97, true);
    m_Input->SetKeyState(97, false);
    EXPECT_TRUE(Api::Input::GetKey(a));
    EXPECT_TRUE(Api::Input::GetKeyDown(a));
    EXPECT_TRUE(Api::Input::GetKeyUp(a));
    EXPECT_TRUE(Api::Input::get_anyKey());
    EXPECT_TRUE(Api::Input::get_anyKeyDown());
    m_Input->ClearFrameState();
    EXPECT_FALSE(Api::Input::GetKey(a));
    EXPECT_FALSE(Api::Input::GetKeyUp(a));
    EXPECT_FALSE(Api::Input::get_anyKey());

    // Held over frames: held, not down again.
    m_Input->SetKeyState(98, true);
    m_Input->ClearFrameState();
    EXPECT_TRUE(Api::Input::GetKey(static_cast<Api::KeyCode>(98)));
    EXPECT_FALSE(Api::Input::GetKeyDown(static_cast<Api::KeyCode>(98)));
    EXPECT_TRUE(Api::Input::get_anyKey());
    EXPECT_FALSE(Api::Input::get_anyKeyDown());
}

TEST_F(InputApiTest, ASharedAxisNameGivesTheLargestMagnitudeAndTheFirstOnATie) {
    TestSupport::LogCapture log;
    AddAxis("H", 0.5f);
    AddAxis("H", -0.7f);
    AddAxis("V", -0.5f);
    AddAxis("V", 0.5f);
    EXPECT_FLOAT_EQ(Api::Input::GetAxis(Text("H")), -0.7f);
    EXPECT_FLOAT_EQ(Api::Input::GetAxis(Text("V")), -0.5f);
    EXPECT_EQ(Api::Input::GetAxis(Text("nothing")), 0.0f);
    EXPECT_EQ(Api::Input::GetAxisRaw(Text("nothing")), 0.0f);
    EXPECT_FALSE(Api::Input::GetButtonDown(Text("nothing")));
    EXPECT_TRUE(log.Messages().empty());

    InputAxis fire("Fire");
    fire.SetButtonAxis(KeyNameToCode("space"), 0);
    m_Input->GetAxes().push_back(fire);
    EXPECT_FALSE(Api::Input::GetButtonDown(Text("Fire")));
    m_Input->SetKeyState(KeyNameToCode("space"), true);
    EXPECT_TRUE(Api::Input::GetButtonDown(Text("Fire")));
}

TEST_F(InputApiTest, PointerAndCompositionStateIsTheInputManagers) {
    m_Input->SetMousePosition(Vector2f(200, 150));
    m_Input->SetScrollDelta(Vector2f(0, 0));
    const Api::Vector3 position = Api::Input::get_mousePosition();
    EXPECT_EQ(position.x, 200.0f);
    EXPECT_EQ(position.y, 150.0f);
    EXPECT_EQ(position.z, 0.0f);
    EXPECT_EQ(Api::Input::get_mouseScrollDelta().y, 0.0f);
    EXPECT_FALSE(Api::Input::get_mousePresent());

    Api::Input::set_imeCompositionMode(Api::IMECompositionMode::On);
    EXPECT_EQ(m_Input->GetIMECompositionMode(), 1);
    Api::Input::set_compositionCursorPos({12.0f, 34.0f});
    EXPECT_EQ(m_Input->GetCompositionCursorPos().y, 34.0f);
    EXPECT_EQ(System::String::ToUtf8(Api::Input::get_compositionString()), "");
}

TEST_F(InputApiTest, TouchesAreCheckedAgainstTheCountBeforeTheShellIsAsked) {
    EXPECT_EQ(Api::Input::get_touches()->GetLength(), 0u);
    EXPECT_EQ(Raised([] { Api::Input::GetTouch(0); }), "System.ArgumentException: Index out of bounds.");

    Api::Touch first;
    first.m_FingerId = 4;
    first.m_Position = {100, 100};
    first.m_PositionDelta = {1, 2};
    first.m_TimeDelta = 0.25f;
    first.m_Phase = Api::TouchPhase::Moved;
    first.m_Type = Api::TouchType::Stylus;
    first.m_AzimuthAngle = 1.5f;
    Api::Touch second;
    second.m_FingerId = 7;
    second.m_Position = {300, 200};
    m_Shell.touches = {first, second};

    EXPECT_EQ(Api::Input::get_touchCount(), 2);
    System::ArrayOf<Api::Touch>* touches = Api::Input::get_touches();
    ASSERT_EQ(touches->GetLength(), 2u);
    EXPECT_EQ((*touches)[0].get_fingerId(), 4);
    EXPECT_EQ((*touches)[0].get_deltaPosition().y, 2.0f);
    EXPECT_EQ((*touches)[0].get_deltaTime(), 0.25f);
    EXPECT_EQ((*touches)[0].get_phase(), Api::TouchPhase::Moved);
    EXPECT_EQ((*touches)[0].get_type(), Api::TouchType::Stylus);
    EXPECT_EQ((*touches)[0].get_azimuthAngle(), 1.5f);
    EXPECT_EQ((*touches)[1].get_position().x, 300.0f);

    // The fake, like the shell, would copy a stale entry at the count itself.
    for (int32_t bad : {2, -1}) {
        EXPECT_EQ(Raised([&] { Api::Input::GetTouch(bad); }), "System.ArgumentException: Index out of bounds.");
    }
    m_Shell.refuseCopies = true;
    EXPECT_EQ(Raised([] { Api::Input::GetTouch(1); }), "RododOzavud.DirevException: Internal error.");
}

TEST_F(InputApiTest, TheGyroscopeIsMadeOnceWithTheMainIndexAndReportsTheGravity) {
    Api::Gyroscope* gyro = Api::Input::get_gyro();
    EXPECT_EQ(gyro, Api::Input::get_gyro());
    EXPECT_EQ(gyro->m_GyroIndex, 3);
    m_Shell.gravity[0] = 0.5f;
    m_Shell.gravity[2] = -1.0f;
    const Api::Vector3 gravity = gyro->get_gravity();
    EXPECT_EQ(gravity.x, 0.5f);
    EXPECT_EQ(gravity.z, -1.0f);
    gyro->set_enabled(true);
    gyro->set_enabled(false);
    EXPECT_EQ(m_Shell.gyroCalls, (std::vector<bool>{true, false}));

    // Without a shell: no touches, no gravity, gyroscope 0.
    SetScriptInputShellHooks({});
    EXPECT_EQ(Api::Input::get_touchCount(), 0);
    EXPECT_EQ(gyro->get_gravity().x, 0.0f);
    Api::Input::m_MainGyro = nullptr;
    EXPECT_EQ(Api::Input::get_gyro()->m_GyroIndex, 0);
}

class ScreenApiTest : public ScriptingApiFixture {
protected:
    void SetUp() override {
        ScriptingApiFixture::SetUp();
        ResetShellScreenState();
        SetScreenManagerFactory(&CreateScreenManagerIPhone);
        CreateScreenManager();
        ReportShellSurfaceSize(640, 960, 1);
    }
    void TearDown() override {
        SetIdleTimerDisabled(false);
        DestroyScreenManager();
        SetScreenManagerFactory(nullptr);
        ResetShellScreenState();
        ScriptingApiFixture::TearDown();
    }
};

TEST_F(ScreenApiTest, ARequestAgainstThePortraitOrientationIsTurnedAndShowsAtOnce) {
    EXPECT_EQ(Api::Screen::get_width(), 640);
    EXPECT_EQ(Api::Screen::get_orientation(), Api::ScreenOrientation::Portrait);
    Api::Screen::SetResolution(1920, 1080, true);
    EXPECT_EQ(Api::Screen::get_width(), 1080);
    EXPECT_EQ(Api::Screen::get_height(), 1920);
    EXPECT_EQ(GetScreenManager().GetRequestedFullscreen(), 1);
    EXPECT_EQ(GetScreenManager().GetRequestedRefreshRate(), 0);
}

TEST_F(ScreenApiTest, FullScreenRecordsOnlyAChangeAgainstThePendingState) {
    ScreenManager& screen = GetScreenManager();
    const bool current = Api::Screen::get_fullScreen();
    Api::Screen::set_fullScreen(current);
    EXPECT_EQ(screen.GetRequestedFullscreen(), -1);
    Api::Screen::set_fullScreen(!current);
    EXPECT_EQ(screen.GetRequestedFullscreen(), current ? 0 : 1);
    // Back to the manager's state: the pending request is what counts, so it changes again.
    Api::Screen::set_fullScreen(current);
    EXPECT_EQ(screen.GetRequestedFullscreen(), current ? 1 : 0);
    EXPECT_EQ(Api::Screen::get_fullScreen(), current);
}

TEST_F(ScreenApiTest, OnlyMinusOneKeepsTheDeviceAwake) {
    Api::Screen::set_sleepTimeout(-1);
    EXPECT_TRUE(IsIdleTimerDisabled());
    Api::Screen::set_sleepTimeout(0);
    EXPECT_FALSE(IsIdleTimerDisabled());
    Api::Screen::set_sleepTimeout(-1);
    Api::Screen::set_sleepTimeout(30);
    EXPECT_FALSE(IsIdleTimerDisabled());
}

TEST_F(InputApiTest, AKeyboardHandsItsRequestToTheShellAndAnswersNeutrallyOnceDestroyed) {
    EXPECT_TRUE(Api::TouchScreenKeyboard::get_isSupported());
    EXPECT_FALSE(Api::TouchScreenKeyboard::IsSupportedOn(9));

    Api::TouchScreenKeyboard* keyboard =
        Api::TouchScreenKeyboard::Open(Text("hello"), Api::TouchScreenKeyboardType::EmailAddress, true, false, true);
    ASSERT_EQ(m_Shell.made.size(), 1u);
    const FakeShell::Keyboard& made = *m_Shell.made[0];
    EXPECT_EQ(made.text, "hello");
    EXPECT_EQ(made.placeholder, "");
    EXPECT_EQ(made.type, 7);
    EXPECT_EQ((std::vector<bool>(made.flags, made.flags + 4)), (std::vector<bool>{true, false, true, false}));
    auto* record = static_cast<TouchScreenKeyboardRecord*>(keyboard->m_Ptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->keyboardType, 7);
    EXPECT_EQ(record->text, std::string_view("hello"));

    keyboard->set_active(true);
    EXPECT_TRUE(keyboard->get_active());
    keyboard->set_text(Text("typed"));
    EXPECT_EQ(System::String::ToUtf8(keyboard->get_text()), "typed");
    EXPECT_TRUE(keyboard->get_done());
    Api::TouchScreenKeyboard::set_hideInput(true);
    EXPECT_TRUE(m_Shell.inputHidden);

    keyboard->Destroy();
    EXPECT_EQ(m_Shell.destroyed, 1);
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(System::String::ToUtf8(keyboard->get_text()), "");
    EXPECT_FALSE(keyboard->get_active());
    EXPECT_FALSE(keyboard->get_done());
    EXPECT_FALSE(keyboard->get_wasCanceled());
    keyboard->set_text(Text("ignored"));
    keyboard->set_active(true);
    keyboard->Destroy();
    EXPECT_EQ(m_Shell.destroyed, 1);

    // Without a receiver every instance call answers the neutral value.
    EXPECT_EQ(System::String::ToUtf8(InputBindings::get_text(nullptr)), "");
    EXPECT_EQ(InputBindings::get_active(nullptr), kScriptFalse);
    InputBindings::Destroy(nullptr);
}

TEST_F(InputApiTest, AKeyboardTypePastTheTableBecomesTheDefaultAndTheFinaliserFreesTheRecord) {
    Api::TouchScreenKeyboard* keyboard = Api::TouchScreenKeyboard::Open(
        Text("x"), static_cast<Api::TouchScreenKeyboardType>(9), false, true, false, true, Text("hint"));
    ASSERT_EQ(m_Shell.made.size(), 1u);
    EXPECT_EQ(m_Shell.made[0]->type, 0);
    EXPECT_EQ(m_Shell.made[0]->placeholder, "hint");
    EXPECT_EQ(static_cast<TouchScreenKeyboardRecord*>(keyboard->m_Ptr)->keyboardType, 0);
    keyboard->Finalize();
    EXPECT_EQ(m_Shell.destroyed, 1);
    EXPECT_EQ(keyboard->m_Ptr, nullptr);

    // On the finaliser's thread the shell's keyboard is left to the main thread's queued releases.
    keyboard = Api::TouchScreenKeyboard::Open(Text("y"), Api::TouchScreenKeyboardType::Default, false, false, false,
                                              false, Text(""));
    std::thread([keyboard] { keyboard->Finalize(); }).join();
    EXPECT_EQ(keyboard->m_Ptr, nullptr);
    EXPECT_EQ(m_Shell.destroyed, 1);
    ReleaseQueuedCoroutines();
    EXPECT_EQ(m_Shell.destroyed, 2);
    EXPECT_TRUE(m_Shell.made.empty());
}

} // namespace
