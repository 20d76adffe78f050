#pragma once

// Seconds since the first call of this function in the process (monotonic; never decreases).
double GetTimeSinceStartupSeconds();
