#include "Classes/MouseEmulation.h"

#include "Classes/TouchStore.h"
#include "Runtime/Graphics/Texture/ScreenManager.h"
#include "Runtime/Managers/InputManager.h"
#include "Runtime/Managers/ManagerContext.h"
#include "Runtime/Player/GUIEventManager.h"

#include <algorithm>
#include <limits>

namespace {

struct MouseState {
    uint32_t previousCount = 0;
    Vector2f previousPosition{0, 0};
    bool held[2] = {false, false};
};
MouseState g_Mouse;

InputManager* Input() {
    return static_cast<InputManager*>(GetManagerFromTable(kInputManager));
}

InputEvent MakeEvent(int32_t display, const InputManager& input) {
    InputEvent event(display);
    const ScreenManager* screen = GetScreenManagerOrNull();
    const float height = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
    const Vector2f position = input.GetMousePosition();
    event.mousePosition = Vector2f(position.x, height - position.y);
    event.delta = input.GetMouseDelta();
    event.pressure = 1.0f;
    int32_t taps = 1;
    DirevTouch touch;
    for (uint32_t i = 0; DirevGetTouch(i, &touch); ++i) {
        taps = std::max(taps, touch.tapCount);
    }
    event.clickCount = taps;
    return event;
}

void Queue(const InputEvent& event) {
    if (GUIEventManager* events = GetGUIEventManager()) {
        events->QueueEvent(event);
    }
}

} // namespace

void DirevEmulateMouseFromTouches(int32_t display) {
    InputManager* input = Input();
    if (input == nullptr) {
        return;
    }
    const uint32_t count = DirevGetActiveTouchCount();
    bool held[3];
    for (uint32_t i = 0; i < 3; ++i) {
        held[i] = i < count;
        if (input->GetSimulateMouseWithTouches()) {
            if (held[i]) {
                input->SetKeyState(kMouseButtonKeyCode + int32_t(i), true);
            } else if (i < g_Mouse.previousCount) {
                input->SetKeyState(kMouseButtonKeyCode + int32_t(i), false);
            }
        }
    }
    g_Mouse.previousCount = count;

    Vector2f sum(0, 0);
    int32_t direct = 0;
    DirevTouch touch;
    for (uint32_t i = 0; DirevGetTouch(i, &touch); ++i) {
        if (touch.type != 1) {
            sum.x += touch.position[0];
            sum.y += touch.position[1];
            ++direct;
        }
    }
    if (direct > 0) {
        const Vector2f average(sum.x / float(direct), sum.y / float(direct));
        input->SetMousePosition(average);
        input->SetMouseDelta(Vector2f(average.x - g_Mouse.previousPosition.x, average.y - g_Mouse.previousPosition.y));
        g_Mouse.previousPosition = average;
    }

    const Vector2f delta = input->GetMouseDelta();
    if (delta.x * delta.x + delta.y * delta.y > 0.000001f) {
        InputEvent event = MakeEvent(display, *input);
        event.type = InputEvent::kMouseMove;
        event.button = 0;
        if (held[0] && g_Mouse.held[0]) {
            event.type = InputEvent::kMouseDrag;
        }
        if (held[1] && g_Mouse.held[1]) {
            event.type = InputEvent::kMouseDrag;
            event.button = 1;
        }
        Queue(event);
    }

    for (int32_t button = 0; button < 2; ++button) {
        if (held[button] == g_Mouse.held[button]) {
            continue;
        }
        InputEvent event = MakeEvent(display, *input);
        event.button = button;
        event.type = held[button] ? InputEvent::kMouseDown : InputEvent::kMouseUp;
        Queue(event);
        if (!held[button]) {
            // Moves the emulated mouse away from every control.
            InputEvent away(display);
            away.type = InputEvent::kMouseUp;
            const float far = std::numeric_limits<float>::max();
            away.mousePosition = Vector2f(far, far);
            Queue(away);
        }
        g_Mouse.held[button] = held[button];
    }
}

void ResetMouseEmulation() {
    g_Mouse = MouseState();
}
