#pragma once

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

class Object;

// What the object model asks of the persistent manager. Serialization installs its manager here; while
// none is installed, objects live in memory only: nothing loads and no identifier maps to a file.
class PersistentManagerServices {
public:
    virtual ~PersistentManagerServices() = default;

    // Instance identifier of the object with that local identifier in that file (allocated when new).
    virtual int32_t InstanceIDForFileObject(const char* path, int64_t localFileID) = 0;
    // Loads a positive identifier; null (with its report) when called inside another load.
    virtual Object* LoadObjectByInstanceID(int32_t instanceID) = 0;
    // Live object, else what the loading machinery holds or reads for it.
    virtual Object* FindObjectForLoadingThread(int32_t instanceID) = 0;
    virtual Object* FindObjectReadByLoadingThread(int32_t instanceID) = 0;
    virtual bool IsFileObjectAvailable(int32_t instanceID) = 0;
    // mode 1 also drops the manager's record of the loaded object.
    virtual void MakeObjectUnpersistent(int32_t instanceID, int32_t mode) = 0;
    virtual int32_t TranslateFileReference(int32_t fileID, int64_t pathID) = 0;
    virtual void TranslateInstanceID(int32_t instanceID, int32_t& fileID, int64_t& pathID) = 0;
    virtual void LoadObjects(const dynamic_array<int32_t>& instanceIDs) = 0;
    // 0 on success.
    virtual int32_t LoadFile(const char* path) = 0;
    // File identifiers from 10000 on; also raises the run-time counter.
    virtual void RaiseIdentifierCounters() = 0;
    // The assets a preload data object (class 150) lists.
    virtual void GetPreloadDataAssets(Object& preloadData, dynamic_array<int32_t>& out) = 0;
};

// Null while no persistent manager exists.
PersistentManagerServices* GetPersistentManagerServices();
void SetPersistentManagerServices(PersistentManagerServices* services);
