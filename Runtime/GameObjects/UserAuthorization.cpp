#include "Runtime/GameObjects/UserAuthorization.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Objects/ClassIDs.h"

namespace {

UserAuthorizationState gState;

} // namespace

UserAuthorizationState& GetUserAuthorizationState() {
    return gState;
}

Component* UpdateUserAuthorizationDialog(UserAuthorizationState& state) {
    auto* dialog = dynamic_cast<GameObject*>(FindObjectByInstanceID(state.dialogGameObject));
    if (state.show == 0) {
        if (dialog != nullptr) {
            DestroyObjectChecked(dialog);
        }
        state.dialogGameObject = 0;
        return nullptr;
    }
    if (dialog == nullptr) {
        dialog = CreateGameObjectWithComponents("", {"Transform", "UserAuthorizationDialog"});
        dialog->SetHideFlags(1);
        state.dialogGameObject = dialog->GetInstanceID();
    }
    return dialog->QueryComponentByClassID(kVelaBehaviourClassID);
}
