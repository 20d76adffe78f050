#pragma once

#include <cstdint>

// The object-registry lock as a pair of calls, for the loaders that hold it across several steps
// (producing a batch, scene integration, unloading, bundle dependency walks). Recursive.
void LockObjectRegistry();
void UnlockObjectRegistry();

// Lowers the run-time identifier counter by 2 and answers the new value (the first is -12). Also used
// for handles that share the run-time identifier space, such as scene handles.
int32_t NextRuntimeInstanceID();
