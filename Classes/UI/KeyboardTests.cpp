// The on-screen keyboard: requests and their traits, the emoji filter, typing through SDL's text input
// on the dummy video driver, Done and Cancel, placement above the system keyboard, the hide-input
// setting and system hides, headless.
#include "Classes/DeviceInformation.h"
#include "Classes/DirevAppController.h"
#include "Classes/DirevView.h"
#include "Classes/UI/Keyboard.h"
#include "Platform/Shell/NotificationCenter.h"
#include "Platform/Shell/ShellRunLoop.h"
#include "Platform/Shell/ShellTextInput.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

std::vector<std::string> gAssertions;

// A 320 x 480 game view held by the application controller, SDL's events and video on the dummy driver.
class KeyboardTest : public testing::Test {
protected:
    void SetUp() override {
        gAssertions.clear();
        SetPlatformAssertionHandler([](const char* description) { gAssertions.push_back(description); });
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
        SDL_StopTextInput();
        controller = CreateAppDelegate("DirevAppController");
        SetAppController(controller.get());
        controller->SetDirevView(std::make_unique<DirevView>(ShellRect{0, 0, 320, 480}, 1.0f));
    }
    void TearDown() override {
        DestroyKeyboardForTests();
        SetAppController(nullptr);
        controller.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        SetPlatformAssertionHandler(nullptr);
    }
    KeyboardDelegate& Keyboard() { return *KeyboardDelegate::InstanceIfCreated(); }
    DirevView& GameView() { return *controller->GetDirevView(); }
    // What the window's event loop does with SDL's text and key events.
    void Type(const char* text) {
        SDL_Event event{};
        event.type = SDL_TEXTINPUT;
        std::strncpy(event.text.text, text, sizeof event.text.text - 1);
        ShellTextInputHandleEvent(&event);
    }
    void Key(SDL_Keycode key) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = key;
        ShellTextInputHandleEvent(&event);
    }
    void PostFrameChange(ShellRect frame) {
        ShellKeyboardInfo info{frame};
        GetDefaultNotificationCenter().Post(kUIKeyboardDidChangeFrameNotification, nullptr, &info);
    }

    std::unique_ptr<DirevAppController> controller;
};

TEST_F(KeyboardTest, NoRequestMeansNoFlags) {
    EXPECT_FALSE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(KeyboardWasCanceled());
    KeyboardShow(); // nothing to show
    EXPECT_EQ(KeyboardDelegate::InstanceIfCreated(), nullptr);
}

TEST_F(KeyboardTest, ARequestMapsItsArgumentsOntoTheInputsTraits) {
    struct Case {
        uint32_t type;
        int32_t autocorrection, multiline, secure, alert;
        int64_t keyboardType, autocorrectionType, appearance, capitalization;
    } cases[] = {
        {0, 1, 0, 0, 0, 0, 0, 0, 2},                              // default: sentences
        {3, 0, 0, 1, 1, 3, 1, 1, 0},                              // URL: none
        {7, 1, 1, 0, 0, 7, 0, 0, 0},                              // e-mail
        {4, 1, 0, 0, 0, 4, 0, 0, 2}, {9, 1, 1, 0, 0, 0, 0, 0, 2}, // past the table: default
    };
    for (const Case& c : cases) {
        KeyboardCreate(c.type, c.autocorrection, c.multiline, c.secure, c.alert, "start", "hint");
        KeyboardDelegate& keyboard = Keyboard();
        ShellTextInput* input = keyboard.InputView();
        ASSERT_EQ(input, c.multiline != 0 ? static_cast<ShellTextInput*>(keyboard.TextView()) : keyboard.TextField());
        EXPECT_EQ(keyboard.EditView(),
                  c.multiline != 0 ? static_cast<ShellView*>(keyboard.TextView()) : keyboard.FieldToolbar());
        EXPECT_EQ(input->traits.keyboardType, c.keyboardType) << c.type;
        EXPECT_EQ(input->traits.autocorrectionType, c.autocorrectionType) << c.type;
        EXPECT_EQ(input->traits.keyboardAppearance, c.appearance) << c.type;
        EXPECT_EQ(input->traits.autocapitalizationType, c.capitalization) << c.type;
        EXPECT_EQ(input->traits.secureTextEntry, c.secure != 0) << c.type;
        EXPECT_EQ(input->Text(), "start");
        EXPECT_TRUE(KeyboardIsActive());
        EXPECT_FALSE(KeyboardIsDone());
    }
    EXPECT_EQ(Keyboard().TextField()->placeholder, "hint");
}

TEST_F(KeyboardTest, AnEmojiIsRefusedByTheFieldButNotByTheView) {
    KeyboardCreate(0, 1, 0, 0, 0, "ab", "");
    ShellTextField& field = *Keyboard().TextField();
    EXPECT_FALSE(field.InsertText("x\xF0\x9F\x98\x80y")); // x, U+1F600, y
    EXPECT_EQ(field.Text(), "ab") << "refused whole";
    EXPECT_FALSE(field.InsertText("1\xE2\x83\xA3")); // 1 and the keycap mark U+20E3
    EXPECT_TRUE(field.InsertText("c\xC3\xA9"));
    EXPECT_EQ(field.Text(), "abc\xC3\xA9");
    field.DeleteBackward();
    EXPECT_EQ(field.Text(), "abc") << "one character, two bytes";

    KeyboardCreate(0, 1, 1, 0, 0, "", "");
    ShellTextView& view = *Keyboard().TextView();
    EXPECT_TRUE(view.InsertText("x\xF0\x9F\x98\x80y"));
    EXPECT_EQ(view.Text(), "x\xF0\x9F\x98\x80y");
}

TEST_F(KeyboardTest, TypedTextReadsBackAfterDoneAndTheInitialTextAfterCancel) {
    KeyboardCreate(0, 1, 0, 0, 0, "Hi", "");
    KeyboardShow();
    ShellTextField* field = Keyboard().TextField();
    EXPECT_TRUE(field->IsFirstResponder());
    EXPECT_TRUE(SDL_IsTextInputActive());
    EXPECT_EQ(Keyboard().EditView()->Superview(), &GameView());
    Type(" there");
    Key(SDLK_BACKSPACE);
    Type("e!");
    EXPECT_EQ(KeyboardGetText(), "Hi there!");
    Keyboard().FieldToolbar()->Item(ShellBarButtonItem::kDone)->Press();
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    EXPECT_FALSE(KeyboardIsActive());
    EXPECT_FALSE(SDL_IsTextInputActive());
    EXPECT_EQ(Keyboard().EditView()->Superview(), nullptr);
    EXPECT_EQ(KeyboardGetText(), "Hi there!");

    KeyboardCreate(0, 1, 0, 0, 0, "Hi", "");
    EXPECT_FALSE(KeyboardIsDone()) << "a new request resets the flags";
    KeyboardShow();
    Type(" you");
    Keyboard().FieldToolbar()->Item(ShellBarButtonItem::kCancel)->Press();
    EXPECT_TRUE(KeyboardWasCanceled());
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_EQ(KeyboardGetText(), "Hi");

    // The keys: Escape cancels, Return finishes the field and is a new line in the view.
    KeyboardCreate(0, 1, 0, 0, 0, "a", "");
    KeyboardShow();
    Key(SDLK_ESCAPE);
    EXPECT_TRUE(KeyboardWasCanceled());
    KeyboardCreate(0, 1, 0, 0, 0, "a", "");
    KeyboardShow();
    Key(SDLK_RETURN);
    EXPECT_TRUE(KeyboardIsDone());
    EXPECT_FALSE(KeyboardWasCanceled());
    KeyboardCreate(0, 1, 1, 0, 0, "a", "");
    KeyboardShow();
    EXPECT_EQ(Keyboard().TextView()->inputAccessoryView, Keyboard().ViewToolbar());
    Key(SDLK_RETURN);
    Type("b");
    EXPECT_FALSE(KeyboardIsDone());
    Keyboard().ViewToolbar()->Item(ShellBarButtonItem::kDone)->Press();
    EXPECT_EQ(KeyboardGetText(), "a\nb");
    EXPECT_TRUE(gAssertions.empty());
}

TEST_F(KeyboardTest, TheSingleLineInputSitsAboveTheKeyboard) {
    KeyboardCreate(0, 1, 0, 0, 0, "", "");
    KeyboardShow();
    // Shown: the keyboard's frame came with the did-show notification, 216 points at the bottom.
    const ShellRect edit = Keyboard().EditView()->Frame();
    EXPECT_EQ(edit.x, 0);
    EXPECT_EQ(edit.y, 480 - 216 - 64);
    EXPECT_EQ(edit.width, 320);
    EXPECT_EQ(edit.height, 64);
    EXPECT_EQ(Keyboard().TextField()->Frame().width, 320 - 154);
    EXPECT_FALSE(Keyboard().EditView()->hidden);
    EXPECT_EQ(Keyboard().Area().y, 480 - 216);
    EXPECT_EQ(Keyboard().Area().height, 216);
    const ShellRect area = Keyboard().QueryArea();
    EXPECT_EQ(area.y, 480 - 216 - 64);
    EXPECT_EQ(area.height, 216 + 64);

    PostFrameChange({0, 200, 320, 216});
    EXPECT_EQ(Keyboard().EditView()->Frame().y, 200 - 64);
    EXPECT_TRUE(KeyboardIsActive());

    // A frame change that takes the keyboard below the bottom edge is the system hiding it.
    PostFrameChange({0, 480, 320, 216});
    EXPECT_FALSE(KeyboardIsActive()) << "the toolbar never holds the focus";
    EXPECT_EQ(Keyboard().Area().width, 0);
    EXPECT_EQ(Keyboard().Area().height, 0);
    EXPECT_TRUE(Keyboard().EditView()->hidden);
    EXPECT_FALSE(KeyboardIsDone());
}

TEST_F(KeyboardTest, TheMultiLineViewIsAsWideAsTheKeyboard) {
    KeyboardCreate(0, 1, 1, 0, 0, "", "");
    KeyboardShow();
    const ShellRect edit = Keyboard().EditView()->Frame();
    EXPECT_EQ(edit.y, 480 - 216 - 64);
    EXPECT_EQ(edit.width, 320);
    EXPECT_EQ(edit.height, DirevDeviceDPI() > 300 ? 75 : 100);
}

TEST_F(KeyboardTest, HiddenInputAppliesToTextKeyboardsOnly) {
    KeyboardSetInputHidden(true);
    KeyboardCreate(4, 1, 0, 0, 0, "", ""); // number pad
    KeyboardShow();
    EXPECT_FALSE(Keyboard().InputHidden());
    EXPECT_FALSE(Keyboard().EditView()->hidden);
    EXPECT_EQ(Keyboard().TextField()->traits.returnKeyType, 0);

    KeyboardCreate(0, 1, 0, 0, 0, "", "");
    KeyboardShow();
    EXPECT_TRUE(Keyboard().InputHidden());
    EXPECT_TRUE(Keyboard().EditView()->hidden);
    EXPECT_TRUE(Keyboard().TextField()->hidden);
    EXPECT_EQ(Keyboard().TextField()->traits.returnKeyType, 9);
    EXPECT_TRUE(Keyboard().TextField()->IsFirstResponder()) << "hidden, the field still takes the typing";

    // Turned off while the keyboard is up: applied at once.
    KeyboardSetInputHidden(false);
    EXPECT_FALSE(Keyboard().EditView()->hidden);
    EXPECT_EQ(Keyboard().TextField()->traits.returnKeyType, 0);
}

TEST_F(KeyboardTest, ARotationTakesTheInputAwayAndBringsItBack) {
    KeyboardCreate(0, 1, 1, 0, 0, "", "");
    KeyboardShow();
    KeyboardDelegate::StartReorientation();
    EXPECT_FALSE(Keyboard().TextView()->IsFirstResponder());
    EXPECT_EQ(Keyboard().EditView()->Superview(), nullptr);
    KeyboardDelegate::FinishReorientation();
    EXPECT_TRUE(Keyboard().TextView()->IsFirstResponder());
    EXPECT_EQ(Keyboard().EditView()->Superview(), &GameView());
    KeyboardDelegate::FinishReorientation(); // not rotating: nothing
    EXPECT_TRUE(Keyboard().TextView()->IsFirstResponder());
}

TEST_F(KeyboardTest, SettingTheTextReplacesTheCurrentInputsText) {
    KeyboardCreate(0, 1, 0, 0, 0, "old", "");
    KeyboardSetText("new");
    EXPECT_EQ(KeyboardGetText(), "new");
    KeyboardSetText("\xFF"); // not UTF-8: the platform string is empty
    EXPECT_EQ(KeyboardGetText(), "");
}

TEST_F(KeyboardTest, OnlyOneInstanceIsMade) {
    KeyboardDelegate::Initialize();
    KeyboardDelegate* first = KeyboardDelegate::InstanceIfCreated();
    ASSERT_NE(first, nullptr);
    KeyboardDelegate::Initialize();
    ASSERT_EQ(gAssertions.size(), 1u);
    EXPECT_EQ(gAssertions[0], "[KeyboardDelegate Initialize] called after creating keyboard");
    EXPECT_EQ(KeyboardDelegate::Instance(), first);
    {
        KeyboardDelegate second;
        ASSERT_EQ(gAssertions.size(), 2u);
        EXPECT_EQ(gAssertions[1], "You can have only one instance of KeyboardDelegate");
    }
    EXPECT_EQ(KeyboardDelegate::InstanceIfCreated(), first);
}

} // namespace
