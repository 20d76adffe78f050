#include "Runtime/Managers/InputManager.h"

#include "Runtime/Objects/ObjectCopy.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

namespace {

class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        TestSupport::EnsureObjectModel();
        input =
            static_cast<InputManager*>(ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    }
    void TearDown() override { DestroySingleObject(input); }

    InputManager* input = nullptr;
};

} // namespace

TEST(KeyNames, TableAndLookups) {
    TestSupport::EnsureObjectModel();
    struct Case {
        int32_t code;
        const char* name;
    } cases[] = {{8, "backspace"},
                 {33, "!"},
                 {48, "0"},
                 {91, "["},
                 {97, "a"},
                 {127, "delete"},
                 {160, "world 0"},
                 {255, "world 95"},
                 {256, "[0]"},
                 {271, "enter"},
                 {281, "page down"},
                 {296, "f15"},
                 {300, "numlock"},
                 {322, "undo"},
                 {329, "mouse 6"},
                 {349, "joystick button 19"},
                 {350, "joystick 1 button 0"},
                 {395, "joystick 3 button 5"},
                 {569, "joystick 11 button 19"}};
    for (const Case& c : cases) {
        EXPECT_STREQ(KeyCodeToName(c.code), c.name) << c.code;
        EXPECT_EQ(KeyNameToCode(c.name), c.code) << c.name;
    }
    for (int32_t unnamed : {0, 37, 65, 90, 298, 600, -1}) {
        EXPECT_STREQ(KeyCodeToName(unnamed), "") << unnamed;
    }
    EXPECT_EQ(KeyNameToCode(""), 0);
    EXPECT_EQ(KeyNameToCode("mouse 7"), 0);
}

TEST_F(InputManagerTest, HorizontalKeyAxisRisesSnapsAndFalls) {
    const float dt = 1.0f / 60.0f;
    const int32_t right = KeyNameToCode("right");
    const int32_t left = KeyNameToCode("left");
    input->SetKeyState(right, true);
    for (int frame = 0; frame < 12; ++frame) {
        input->InputUpdate(dt);
        input->ClearFrameState();
    }
    EXPECT_NEAR(input->GetAxis("Horizontal"), 0.6f, 1e-4f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 1.0f);
    for (int frame = 0; frame < 30; ++frame) {
        input->InputUpdate(dt);
    }
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f);
    // Both held: the value stays, raw reads 0.
    input->SetKeyState(left, true);
    input->InputUpdate(dt);
    EXPECT_EQ(input->GetAxis("Horizontal"), 1.0f);
    EXPECT_EQ(input->GetAxisRaw("Horizontal"), 0.0f);
    // Snap: pressing the other way from a positive value goes to 0 first.
    input->SetKeyState(right, false);
    input->InputUpdate(dt);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
    input->InputUpdate(dt);
    EXPECT_NEAR(input->GetAxis("Horizontal"), -0.05f, 1e-5f);
    input->SetKeyState(left, false);
    input->ClearFrameState();
    input->InputUpdate(dt);
    EXPECT_EQ(input->GetAxis("Horizontal"), 0.0f);
}

TEST_F(InputManagerTest, KeysWithinOneFrameAndButtons) {
    const int32_t space = KeyNameToCode("space");
    input->SetKeyState(space, true);
    input->SetKeyState(space, false);
    EXPECT_TRUE(input->IsKeyPressedThisFrame(space));
    EXPECT_TRUE(input->IsKeyReleasedThisFrame(space));
    EXPECT_TRUE(input->IsKeyOrButtonDown(space));
    EXPECT_TRUE(input->GetButtonDown("Jump"));
    EXPECT_TRUE(input->GetAnyKeyDown());
    input->ClearFrameState();
    EXPECT_FALSE(input->GetAnyKey());
    EXPECT_FALSE(input->GetButtonDown("Jump"));
}

TEST_F(InputManagerTest, JoystickAxesUseTheDeadZoneAndTheLargestMagnitudeWins) {
    struct Case {
        float raw, expected;
    } cases[] = {{0.1f, 0.0f}, {0.595f, 0.5f}, {2.0f, 1.0f}, {-0.595f, -0.5f}};
    for (const Case& c : cases) {
        input->SetJoystickAxisValue(2, 0, c.raw);
        input->InputUpdate(0.01f);
        EXPECT_NEAR(input->GetAxis("Horizontal"), c.expected, 1e-5f) << c.raw;
    }
    // A key axis at 0.3 and a joystick at -0.8: the joystick wins.
    input->SetJoystickAxisValue(2, 0, -0.8f / (1 - 0.19f) + 0.19f / (1 - 0.19f) * -1 + 0.0f);
    input->SetJoystickAxisValue(2, 0, -(0.8f * (1 - 0.19f) + 0.19f));
    input->SetKeyState(KeyNameToCode("right"), true);
    input->InputUpdate(0.1f);
    EXPECT_NEAR(input->GetAxis("Horizontal"), -0.8f, 1e-5f);
    // Out-of-table rows and columns read 0 and are not written.
    input->SetJoystickAxisValue(12, 0, 1.0f);
    input->SetJoystickAxisValue(0, 28, 1.0f);
    EXPECT_EQ(input->GetJoystickAxisValue(12, 0), 0.0f);
    EXPECT_EQ(input->GetJoystickAxisValue(-1, 0), 0.0f);
}

TEST_F(InputManagerTest, AxisFromAFileWithAnOutOfRangeJoystickReadsZero) {
    InputAxis& axis = input->GetAxes()[9];
    axis.joyNum = 40;
    axis.axis = 1000;
    input->InputUpdate(0.01f);
    EXPECT_EQ(axis.GetValue(), 0.0f);
}

TEST_F(InputManagerTest, DefaultAxesAndTheirStoredForm) {
    auto& axes = input->GetAxes();
    ASSERT_EQ(axes.size(), 18u);
    EXPECT_TRUE(axes[10].invert);
    EXPECT_EQ(axes[17].GetName(), std::string_view("Cancel"));

    axes.resize(2);
    axes[1].positiveButton = KeyNameToCode("mouse 6");
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    WriteObjectToMemory(*input, bytes, 0);
    // A name that is not in the table reads as 0.
    const char* name = "mouse 6";
    auto at = std::search(bytes.begin(), bytes.end(), name, name + 7);
    ASSERT_NE(at, bytes.end());
    at[6] = '9';
    auto* copy =
        static_cast<InputManager*>(ProduceObject(InputManager::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    ReadObjectFromMemory(*copy, bytes, 0);
    ASSERT_EQ(copy->GetAxes().size(), 2u);
    EXPECT_EQ(copy->GetAxes()[1].GetName(), std::string_view("Vertical"));
    EXPECT_EQ(copy->GetAxes()[1].positiveButton, 0);
    EXPECT_EQ(copy->GetAxes()[1].negativeButton, KeyNameToCode("down"));
    EXPECT_FLOAT_EQ(copy->GetAxes()[1].gravity, 3.0f);
    DestroySingleObject(copy);
}
