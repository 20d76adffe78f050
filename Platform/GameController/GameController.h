#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The game-controller framework as the shell's controller poll uses it, over SDL2's game-controller
// API: the framework is there while SDL's game-controller subsystem runs; the controllers are the game
// controllers SDL knows, in its device order, each an extended gamepad read from SDL's state; a
// controller's pause handler runs for each press of its Start button as SDL's events are dispatched.
// There is no controller motion data. Main thread.

struct GCControllerButtonInput {
    float value = 0; // 0-1
    bool pressed = false;
};
struct GCControllerAxisInput {
    float value = 0; // -1-1
};
// A d-pad or a thumbstick: y grows upwards.
struct GCControllerDirectionPad {
    GCControllerAxisInput xAxis, yAxis;
    GCControllerButtonInput up, down, left, right;
};
// The standard profile: a d-pad, two shoulders and four face buttons.
struct GCGamepad {
    GCControllerDirectionPad dpad;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder;
};
// The extended profile adds two thumbsticks and two triggers.
struct GCExtendedGamepad {
    GCControllerDirectionPad dpad, leftThumbstick, rightThumbstick;
    GCControllerButtonInput buttonA, buttonB, buttonX, buttonY;
    GCControllerButtonInput leftShoulder, rightShoulder, leftTrigger, rightTrigger;
};

class GCController {
public:
    using PauseHandler = std::function<void(GCController*)>;

    ~GCController();
    GCController(const GCController&) = delete;
    GCController& operator=(const GCController&) = delete;

    // The framework's class answers `controllers` while SDL's game-controller subsystem runs.
    static bool IsFrameworkAvailable();
    // SDL's game controllers, opened on first sight and dropped when they go; empty without the
    // framework. The pointers stay valid until a controller disappears from the list.
    static const std::vector<GCController*>& Controllers();
    // The list as the last Controllers() left it, without asking SDL again.
    static const std::vector<GCController*>& KnownControllers();
    // Closes every controller (the subsystem's end; tests).
    static void CloseAll();

    // Every SDL game controller has the extended profile, read at the call (all zero once SDL lost it).
    std::unique_ptr<GCExtendedGamepad> ExtendedGamepad() const;
    std::unique_ptr<GCGamepad> Gamepad() const;
    bool HasMotion() const { return false; }
    PauseHandler controllerPausedHandler;

    // SDL's instance identifier of the joystick.
    int32_t InstanceId() const { return m_InstanceId; }

private:
    explicit GCController(int32_t instanceId);
    int32_t m_InstanceId;
};

// Hands one SDL event (an SDL_Event) to the framework: a Start press runs that controller's pause handler.
void GCControllerHandleEvent(const void* sdlEvent);
