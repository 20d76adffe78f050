// The engine's keyboard object over the on-screen keyboard, headless on SDL's dummy video driver.
#include "Classes/KeyboardOnScreen.h"

#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Classes/ShellStepHooks.h"
#include "Classes/UI/Keyboard.h"
#include "Runtime/SceneManager/LoadingHooks.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {

class KeyboardOnScreenTest : public testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        controller = CreateAppDelegate("DirevAppController");
        SetAppController(controller.get());
        controller->SetDirevView(std::make_unique<DirevView>(ShellRect{0, 0, 320, 480}, 1.0f));
        m_Steps = GetShellStepHooks();
        m_Loading = GetLoadingHooks();
        InstallKeyboardServices();
        InstallKeyboardOnScreenServices();
    }
    void TearDown() override {
        DestroyKeyboardForTests();
        SetShellStepHooks(m_Steps);
        SetLoadingHooks(m_Loading);
        SetAppController(nullptr);
        controller.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    KeyboardDelegate& Keyboard() { return *KeyboardDelegate::InstanceIfCreated(); }

    std::unique_ptr<DirevAppController> controller;
    ShellStepHooks m_Steps{};
    LoadingHooks m_Loading{};
};

TEST_F(KeyboardOnScreenTest, ConstructingCreatesTheKeyboardAndShowsItAtTheNextRepaint) {
    EXPECT_EQ(KeyboardOnScreen::TextOf(nullptr), "");
    std::string placeholder = "your name";
    KeyboardOnScreen keyboard("start", placeholder.c_str(), 3, true, false, true, false);
    placeholder = "changed";
    EXPECT_EQ(keyboard.GetPlaceholder(), "your name");
    EXPECT_EQ(keyboard.GetKeyboardType(), 3);
    EXPECT_TRUE(keyboard.GetAutocorrection());
    EXPECT_TRUE(keyboard.IsSecure());
    EXPECT_FALSE(keyboard.IsMultiline());

    ASSERT_NE(KeyboardDelegate::InstanceIfCreated(), nullptr);
    EXPECT_EQ(keyboard.GetText(), "start");
    EXPECT_EQ(KeyboardOnScreen::TextOf(&keyboard), "start");
    EXPECT_EQ(Keyboard().TextField()->placeholder, "your name");
    EXPECT_TRUE(Keyboard().InputView()->traits.secureTextEntry);
    EXPECT_EQ(Keyboard().EditView()->Superview(), nullptr) << "not before the repaint";
    DirevBeforeRepaint();
    EXPECT_EQ(Keyboard().EditView()->Superview(), controller->GetDirevView());
    EXPECT_TRUE(keyboard.IsActive());
    EXPECT_FALSE(keyboard.IsDone());
}

TEST_F(KeyboardOnScreenTest, OperationsForwardToTheKeyboard) {
    KeyboardOnScreen keyboard("", "", 0, false, true, false, true);
    DirevBeforeRepaint();
    keyboard.SetText("typed \xc3\xa9");
    EXPECT_EQ(keyboard.GetText(), "typed \xc3\xa9");
    keyboard.SetInputHidden(true);
    EXPECT_TRUE(Keyboard().InputHidden());
    keyboard.SetActive(false);
    EXPECT_EQ(Keyboard().EditView()->Superview(), nullptr);
    EXPECT_TRUE(keyboard.IsDone());
    keyboard.SetActive(true);
    EXPECT_EQ(Keyboard().EditView()->Superview(), controller->GetDirevView());

    // A scene load hides it through the loading hooks.
    ASSERT_NE(GetLoadingHooks().hideKeyboard, nullptr);
    GetLoadingHooks().hideKeyboard();
    EXPECT_EQ(Keyboard().EditView()->Superview(), nullptr);
    EXPECT_FALSE(keyboard.WasCanceled());
}

} // namespace
