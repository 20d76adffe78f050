#include "Runtime/Objects/ObjectRegistry.h"

#include "Runtime/Objects/Object.h"
#include "Runtime/Threads/Mutex.h"

void LockObjectRegistry() {
    GetObjectRegistryLock().Lock();
}

void UnlockObjectRegistry() {
    GetObjectRegistryLock().Unlock();
}

int32_t NextRuntimeInstanceID() {
    // Loading threads register run-time objects too, so the shared counter moves under the lock.
    Mutex::AutoLock lock(GetObjectRegistryLock());
    return AllocateNextLowestInstanceID();
}
