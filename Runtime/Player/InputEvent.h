#pragma once

#include "Runtime/Math/Vector2.h"

#include <cstdint>

// One input event for the immediate-mode GUI. Copies are deep: each record owns its command name.
struct InputEvent {
    enum : int32_t {
        kMouseDown = 0,
        kMouseUp = 1,
        kMouseMove = 2,
        kMouseDrag = 3,
        kIgnore = 11, // a fresh record; the GUI event queue drops it
        kUsed = 12,
        kLayout = 16, // dropped by the GUI event queue as well
    };

    explicit InputEvent(int32_t displayIndex);
    InputEvent(const InputEvent& other);
    InputEvent& operator=(const InputEvent& other);
    ~InputEvent();

    // Marks the event as consumed.
    void Use();
    // Empty when there is none.
    const char* GetCommandName() const { return commandName != nullptr ? commandName : ""; }
    // Replaces the owned command name; null clears it.
    void SetCommandName(const char* name);

    int32_t type = kIgnore;
    int32_t value = 0;            // producer-defined; cleared by Use
    Vector2f mousePosition{0, 0}; // y measured from the bottom of the screen
    Vector2f delta{0, 0};         // pointer movement
    int32_t button = 0;           // 0 primary, 1 secondary
    int32_t modifiers = 0;        // modifier flag set
    float pressure = 0.0f;        // 1 for the platform's pointer events
    int32_t clickCount = 0;
    uint16_t character = 0;
    uint16_t keyCode = 0;
    int32_t displayIndex = 0;
    char* commandName = nullptr; // owned, zero-terminated; may be null
};
