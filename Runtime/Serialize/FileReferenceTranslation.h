#pragma once

#include <cstdint>

// How the stream kinds turn a stored reference (file identifier, path identifier) into an instance
// identifier and back under the file-references option. The object model installs its persistent
// manager's translation at start-up; while none is installed every stored reference reads as no
// object and every reference is written as (0, 0).
struct FileReferenceTranslation {
    int32_t (*toInstanceID)(int32_t fileID, int64_t pathID);
    void (*toFileReference)(int32_t instanceID, int32_t& fileID, int64_t& pathID);
};
// Any thread; null entries remove the translation. Answers the one installed before.
FileReferenceTranslation SetFileReferenceTranslation(const FileReferenceTranslation& translation);

// (0, 0) is no reference; everything else is the installed translation's.
int32_t ConvertFileReferenceToInstanceID(int32_t fileID, int64_t pathID);
void ConvertInstanceIDToFileReference(int32_t instanceID, int32_t& fileID, int64_t& pathID);
