#pragma once

#include "Platform/Shell/ShellTouch.h"

#include <cstdint>

class ShellView;

// The record of one touch the engine's input reads (the first fields of a touch slot, in order).
struct DirevTouch {
    int32_t fingerId = 0;          // the slot's index, 0-127
    float position[2] = {0, 0};    // screen pixels, origin at the bottom left
    float rawPosition[2] = {0, 0}; // the view's points, origin at the top left
    float deltaPosition[2] = {0, 0};
    float deltaTime = 0; // seconds, never negative
    int32_t tapCount = 0;
    int32_t phase = 0; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    int32_t type = 0;  // 0 direct, 1 indirect, 2 stylus
    float pressure = 1;
    float maximumPossiblePressure = 1;
    float radius = 0;
    float radiusVariance = 0;
    float altitudeAngle = 0;
    float azimuthAngle = 0;
};

// The touch store: 128 slots that the platform's touch events fill between frames and a snapshot taken
// once per frame, which is all the engine reads. Main thread only.
constexpr int32_t kMaxTouches = 128;

// The touches of one event: those that changed, and all the event's touches.
void DirevProcessTouches(const ShellTouchSet& changed, const ShellTouchSet& all);
// The frame step: deferred ends, stationary touches, the snapshot, the next input frame, freed slots,
// then the mouse emulation.
void DirevAdvanceTouchFrame();
// Empties every slot and the snapshot.
void DirevResetTouches();
// The graphics stage's start: input frame 1 and empty stores.
void DirevStartTouchInput();
// The player's clean-up: empty stores, and the device's orientation notifications stopped.
void DirevShutdownInput();
uint32_t DirevGetTouchCount();
// False (out untouched) when index is not below the count.
bool DirevGetTouch(uint32_t index, DirevTouch* out);
// Snapshot touches that are neither ended nor cancelled nor indirect.
uint32_t DirevGetActiveTouchCount();
// Mode 0 drops the view's touches, 1 measures them in the game view; any other mode: neither.
void DirevSetViewTouchProcessing(ShellView* view, int32_t mode);
void DirevDropViewTouchProcessing(ShellView* view);
// Scripts see no mouse.
inline bool DirevMousePresent() {
    return false;
}
// The input frame counter (tests).
uint32_t DirevGetInputFrame();
