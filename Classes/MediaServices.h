#pragma once

// Hands the video sampling and camera capture (which sit below the shell) the shell's texture cache and
// the engine's web-cam frame update, and registers the advertisements' release calls. Called by the
// entry point before the launch.
void InstallMediaServices();
