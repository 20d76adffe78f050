#pragma once

#include <cstdint>

// The frame's timing totals in clock ticks (GetTicks), gathered through a frame and cleared when it is
// presented; the device's present hands them to the platform first.
struct FrameTimingStats {
    uint64_t fixedBehaviourUpdate;
    uint64_t physics;
    uint64_t behaviourUpdate;
    uint64_t delayedCalls;
    uint64_t skinnedMeshes;
    uint64_t animation;
    uint64_t rendering;
    uint32_t fixedStepCount;
};
const FrameTimingStats& GetFrameTimingStats();

// One engine frame, main thread only; never re-entered (a nested call is refused with an error). Without
// rendering (a batch run) the frame draws and presents nothing; everything else runs as usual.
void PlayerLoop(bool performRendering = true);
void RenderFrame();
void RenderGUIForDisplay(int32_t display);
void EndOfFrame();
void PresentFrame();
// Mode 1 presents every frame; mode 0 presents here only before the first present.
void PresentAfterRender(int32_t presentMode);
void PlayerUpdateTime();
float CalculateFrameRate(int32_t vSyncCount);
void UpdatePointerInsideScreen();
// Test support: forgets the frame's flags and totals.
void ResetPlayerLoopStateForTests();
