#include "Platform/GameController/GameController.h"

#include <SDL.h>

#include <algorithm>

namespace {

std::vector<GCController*>& List() {
    static std::vector<GCController*> list;
    return list;
}

float AxisValue(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    return std::clamp(float(SDL_GameControllerGetAxis(controller, axis)) / 32767.0f, -1.0f, 1.0f);
}

GCControllerButtonInput Button(SDL_GameController* controller, SDL_GameControllerButton button) {
    const bool down = SDL_GameControllerGetButton(controller, button) != 0;
    return {down ? 1.0f : 0.0f, down};
}

// Triggers run 0-32767 in SDL; any pull counts as pressed.
GCControllerButtonInput Trigger(SDL_GameController* controller, SDL_GameControllerAxis axis) {
    const float value = std::clamp(AxisValue(controller, axis), 0.0f, 1.0f);
    return {value, value > 0.0f};
}

// SDL's stick y grows downwards, the framework's upwards.
GCControllerDirectionPad Stick(SDL_GameController* controller, SDL_GameControllerAxis x, SDL_GameControllerAxis y) {
    GCControllerDirectionPad pad;
    pad.xAxis.value = AxisValue(controller, x);
    pad.yAxis.value = -AxisValue(controller, y);
    pad.right = {std::max(pad.xAxis.value, 0.0f), pad.xAxis.value > 0};
    pad.left = {std::max(-pad.xAxis.value, 0.0f), pad.xAxis.value < 0};
    pad.up = {std::max(pad.yAxis.value, 0.0f), pad.yAxis.value > 0};
    pad.down = {std::max(-pad.yAxis.value, 0.0f), pad.yAxis.value < 0};
    return pad;
}

GCControllerDirectionPad DPad(SDL_GameController* controller) {
    GCControllerDirectionPad pad;
    pad.up = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_UP);
    pad.down = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    pad.left = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    pad.right = Button(controller, SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    pad.xAxis.value = pad.right.value - pad.left.value;
    pad.yAxis.value = pad.up.value - pad.down.value;
    return pad;
}

} // namespace

GCController::GCController(int32_t instanceId) : m_InstanceId(instanceId) {}

// The subsystem's end closes SDL's controllers itself: only one still open is closed here.
GCController::~GCController() {
    if (SDL_GameController* controller = SDL_GameControllerFromInstanceID(m_InstanceId)) {
        SDL_GameControllerClose(controller);
    }
}

bool GCController::IsFrameworkAvailable() {
    return SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
}

const std::vector<GCController*>& GCController::Controllers() {
    std::vector<GCController*>& list = List();
    if (!IsFrameworkAvailable()) {
        CloseAll();
        return list;
    }
    SDL_GameControllerUpdate();
    std::vector<GCController*> current;
    const int count = SDL_NumJoysticks();
    for (int index = 0; index < count; ++index) {
        if (!SDL_IsGameController(index)) {
            continue;
        }
        const int32_t id = SDL_JoystickGetDeviceInstanceID(index);
        auto known = std::find_if(list.begin(), list.end(), [id](GCController* c) { return c->m_InstanceId == id; });
        if (known != list.end()) {
            current.push_back(*known);
            list.erase(known);
        } else if (SDL_GameControllerOpen(index) != nullptr) {
            current.push_back(new GCController(id));
        }
    }
    for (GCController* gone : list) {
        delete gone;
    }
    list = std::move(current);
    return list;
}

const std::vector<GCController*>& GCController::KnownControllers() {
    return List();
}

void GCController::CloseAll() {
    for (GCController* controller : List()) {
        delete controller;
    }
    List().clear();
}

std::unique_ptr<GCExtendedGamepad> GCController::ExtendedGamepad() const {
    auto pad = std::make_unique<GCExtendedGamepad>();
    SDL_GameController* c = SDL_GameControllerFromInstanceID(m_InstanceId);
    if (c == nullptr) {
        return pad;
    }
    pad->dpad = DPad(c);
    pad->leftThumbstick = Stick(c, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY);
    pad->rightThumbstick = Stick(c, SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY);
    pad->buttonA = Button(c, SDL_CONTROLLER_BUTTON_A);
    pad->buttonB = Button(c, SDL_CONTROLLER_BUTTON_B);
    pad->buttonX = Button(c, SDL_CONTROLLER_BUTTON_X);
    pad->buttonY = Button(c, SDL_CONTROLLER_BUTTON_Y);
    pad->leftShoulder = Button(c, SDL_CONTROLLER_BUTTON_LEFTSHOULDER);
    pad->rightShoulder = Button(c, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    pad->leftTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT);
    pad->rightTrigger = Trigger(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT);
    return pad;
}

std::unique_ptr<GCGamepad> GCController::Gamepad() const {
    std::unique_ptr<GCExtendedGamepad> extended = ExtendedGamepad();
    auto pad = std::make_unique<GCGamepad>();
    pad->dpad = extended->dpad;
    pad->buttonA = extended->buttonA;
    pad->buttonB = extended->buttonB;
    pad->buttonX = extended->buttonX;
    pad->buttonY = extended->buttonY;
    pad->leftShoulder = extended->leftShoulder;
    pad->rightShoulder = extended->rightShoulder;
    return pad;
}

void GCControllerHandleEvent(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    if (event.type != SDL_CONTROLLERBUTTONDOWN || event.cbutton.button != SDL_CONTROLLER_BUTTON_START) {
        return;
    }
    for (GCController* controller : List()) {
        if (controller->InstanceId() == event.cbutton.which && controller->controllerPausedHandler) {
            // A copy: the handler may replace itself.
            GCController::PauseHandler handler = controller->controllerPausedHandler;
            handler(controller);
            return;
        }
    }
}
