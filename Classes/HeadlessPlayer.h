#pragma once

// The player without a window ("-batchmode"): starts the engine in the platform shell's order with the
// null graphics device, runs "-frames N" frames back to back (fewer when a frame asks to quit), shuts
// down and prints one summary line. Answers the process's exit status: 0, 1 when a start-up stage
// failed, 2 for a malformed frame count.
int RunHeadlessPlayer(int argc, char** argv);
