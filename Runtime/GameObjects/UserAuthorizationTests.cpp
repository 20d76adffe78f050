#include "Runtime/GameObjects/UserAuthorization.h"

#include "Runtime/Objects/GameObject.h"
#include "Tests/Support/LogCapture.h"
#include "Tests/Support/ObjectModel.h"

#include <gtest/gtest.h>

TEST(UserAuthorization, InitialStateShowsNothingAndCreatesNothing) {
    TestSupport::EnsureObjectModel();
    dynamic_array<int32_t> before(kMemTempAlloc);
    FindAllInstanceIDsOfClass(GameObject::kClassID, before, false);
    EXPECT_EQ(UpdateUserAuthorizationDialog(GetUserAuthorizationState()), nullptr);
    dynamic_array<int32_t> after(kMemTempAlloc);
    FindAllInstanceIDsOfClass(GameObject::kClassID, after, false);
    EXPECT_EQ(after.size(), before.size());
    EXPECT_EQ(GetUserAuthorizationState().requestedKinds, 3);
}

TEST(UserAuthorization, TheDialogComesAndGoesWithTheShowFlag) {
    TestSupport::EnsureObjectModel();
    UserAuthorizationState state;
    state.show = 1;
    TestSupport::LogCapture log; // the dialog's script class does not exist here
    EXPECT_EQ(UpdateUserAuthorizationDialog(state), nullptr);
    auto* dialog = static_cast<GameObject*>(FindObjectByInstanceID(state.dialogGameObject));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->GetHideFlags(), 1u);
    UpdateUserAuthorizationDialog(state);
    EXPECT_EQ(FindObjectByInstanceID(state.dialogGameObject), dialog);
    state.show = 0;
    const int32_t id = dialog->GetInstanceID();
    UpdateUserAuthorizationDialog(state);
    EXPECT_EQ(FindObjectByInstanceID(id), nullptr);
}
