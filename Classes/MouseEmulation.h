#pragma once

#include <cstdint>

// A mouse made from the touch snapshot, once per frame right after it is taken: the number of active
// touches holds the buttons (as keys 323-325 while the input manager simulates the mouse with touches),
// the average direct touch is the mouse position, and mouse-down, mouse-up, move and drag events go to
// the GUI's event queue. Main thread only.
void DirevEmulateMouseFromTouches(int32_t displayIndex);
// Forgets the previous frame (tests; the process keeps it otherwise, across touch resets).
void ResetMouseEmulation();
