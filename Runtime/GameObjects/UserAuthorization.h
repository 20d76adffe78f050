#pragma once

#include <cstdint>

class Component;

// The process-wide state of the modal user-authorization dialog. Nothing sets the show flag in this
// engine, so the dialog is never made.
struct UserAuthorizationState {
    int32_t requestedKinds = 3;
    int32_t show = 0;
    int32_t dialogGameObject = 0; // instance identifier; 0 = none
};

UserAuthorizationState& GetUserAuthorizationState();
// Makes or removes the dialog game object to match the show flag; its script component, or null.
Component* UpdateUserAuthorizationDialog(UserAuthorizationState& state);
