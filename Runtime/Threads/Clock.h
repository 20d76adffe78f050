#pragma once

// Seconds since the first call of this function in the process (monotonic; never decreases).
double GetTimeSinceStartupSeconds();
// Test support: forgets the first call, so that the next one starts the count again at 0.
void ResetTimeSinceStartupForTests();
