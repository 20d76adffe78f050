#pragma once

#include <string>

// The player without a window ("-batchmode"): starts the engine in the platform shell's order with the
// null graphics device, runs "-frames N" frames back to back (fewer when a frame asks to quit), shuts
// down and prints one summary line. Answers the process's exit status: 0, 1 when a start-up stage
// failed, 2 for a malformed frame count.
int RunHeadlessPlayer(int argc, char** argv);

// "-frames N": how many frames a headless run lasts (0 without the option); -1 when malformed.
long HeadlessFramesToRun(int argc, char** argv);
// What the start gave, for the summary line: "data.direv3d mounted, scene 'Start' (level0) loaded with
// 5 game objects".
std::string HeadlessStartState();
