#pragma once

#include <cstdint>

// What the loaders, the after-load queue and deletion do with the object registry; other code goes
// through Object.h.

class Mutex;
class Object;

// The object-registry lock as a pair of calls, for the loaders that hold it across several steps
// (producing a batch, scene integration, unloading, bundle dependency walks). Recursive.
void LockObjectRegistry();
void UnlockObjectRegistry();

// Lowers the run-time identifier counter by 2 and answers the new value (the first is -12). Also used
// for handles that share the run-time identifier space, such as scene handles.
int32_t NextRuntimeInstanceID();

// The next run-time identifier (-12, -14, ...). The caller holds the object-registry lock.
int32_t AllocateNextLowestInstanceID();
// Enters an object whose identifier is set; takes the lock. An identifier already present keeps its object.
void InsertObjectWithInstanceID(Object* object);
// The same, also writing the class bits; the caller holds the lock.
void InsertObjectWithInstanceIDNoLock(Object* object);
// Once the global manager assets are loaded: run-time identifiers continue at -10002.
void RaiseInstanceIDCounter();
// Test support: puts the run-time counter back to its start value.
void ResetInstanceIDCounterForTests();

// For readers of files: the map under the lock, else what the loader holds or produces for it.
Object* FindObjectForLoadingThreadInternal(int32_t instanceID);

int32_t FileReferenceToInstanceID(int32_t fileID, int64_t pathID);
void InstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID);

// For objects that were never registered, or whose main-thread half already ran.
void DeleteUnregisteredObject(Object* object);
// The main-thread half of deletion: events, the identifier map, clean-up, the script wrapper. The
// caller holds the object-registry lock; the object's memory stays.
void UnregisterObjectNoLock(Object* object);

// The process-wide recursive lock over the instance-identifier map, the identifier counter and deletion.
Mutex& GetObjectRegistryLock();
