#pragma once

#include "Runtime/SceneManager/PersistentManager.h"
#include "Runtime/Serialize/SerializedFile.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class Object;

struct SerializedFileWriteOptions {
    int32_t version = kNewestSerializedFileVersion; // 9 to 15
    bool bigEndian = false;
    bool typeTrees = true;
    uint32_t offset = 0; // zero bytes before the file inside the written file
    const char* engineVersion = kSerializedFileEngineVersion;
    int32_t targetPlatform = kSerializedFileTargetPlatform;
};

struct SerializedFileWriteResult {
    bool written = false;
    // References to objects neither written nor living in a file: stored as (0, 0).
    int32_t unresolvedReferences = 0;
    uint64_t fileSize = 0; // without the offset
};

// Writes a set of objects at chosen local identifiers as a serialized file the reader opens. For tests
// and the data tools; the player never writes one. While it writes, the persistent manager hands it
// every reference: a written object becomes (0, its local ID), an object living in another stream
// (external index, local ID) with that stream in the external list.
class SerializedFileWriter : private FileReferenceWriter {
public:
    // storedClassID -1: the object's own class.
    void Add(Object& object, int64_t localID, int32_t storedClassID = -1);
    // The object at localID (a script component) names its script as (file index, local ID) in the
    // file's script-type table (format 11 and later).
    void SetScript(int64_t localID, int32_t fileIndex, int64_t scriptLocalID);

    // `streamName` names the stream the file will be opened as (relative references resolve against it).
    SerializedFileWriteResult WriteToMemory(const char* streamName, const SerializedFileWriteOptions& options,
                                            dynamic_array<uint8_t>& out);
    // Replaces `path` whole (temporary beside it, synced, renamed), named as its own stream.
    SerializedFileWriteResult Write(const char* path, const SerializedFileWriteOptions& options);
    SerializedFileWriteResult Write(const char* path, const char* streamName,
                                    const SerializedFileWriteOptions& options);

private:
    struct Item {
        Object* object;
        int64_t localID;
        int32_t storedClassID;
    };
    void MakeReference(int32_t instanceID, int32_t& fileID, int64_t& pathID) override;

    std::vector<Item> m_Items;
    std::map<int64_t, ScriptTypeReference> m_Scripts; // by the component's local ID
    // During a write.
    std::map<int32_t, int64_t> m_Written; // instance ID -> local ID
    std::vector<std::string> m_Externals;
    int32_t m_Stream = -1;
    int32_t m_Unresolved = 0;
};
