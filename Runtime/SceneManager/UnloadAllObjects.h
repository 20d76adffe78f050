#pragma once

// Player shutdown, main thread, after the loading thread has stopped: destroys every object in an order
// that lets each group reach the groups destroyed after it — scene game objects, kept game objects,
// assets, then the managers (slot 0 last). Afterwards the instance-ID map and the manager table are empty.
void UnloadAllObjectsAtShutdown();
