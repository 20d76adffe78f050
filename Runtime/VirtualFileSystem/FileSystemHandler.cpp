#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include "Runtime/Utilities/StringUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstring>

bool IsFilteredOut(uint32_t filter, const char* name, bool isDirectory, bool isHidden) {
    if (filter == 0) {
        return false;
    }
    if (isDirectory ? (filter & (isHidden ? kSkipHiddenDirectories : kSkipVisibleDirectories))
                    : (filter & (isHidden ? kSkipHiddenFiles : kSkipVisibleFiles))) {
        return true;
    }
    size_t length = std::strlen(name);
    if ((filter & kSkipDotCvsAndBackupNames) &&
        (name[0] == '.' || StrICmp(name, "cvs") == 0 || (length > 0 && name[length - 1] == '~'))) {
        return true;
    }
    if ((filter & kSkipTmpFiles) && !isDirectory && length >= 4 && StrICmp(name + length - 4, ".tmp") == 0) {
        return true;
    }
    return false;
}

bool FileSystemHandler::GetParentPath(const char*, std::string&) {
    return false;
}
const char* FileSystemHandler::GetFileName(const char*) {
    return nullptr;
}
bool FileSystemHandler::IsSymLink(FileEntry& entry) {
    entry.error = kFileErrorNotSupported;
    return false;
}
FileTime FileSystemHandler::GetModificationTime(FileEntry& entry) {
    entry.error = kFileErrorNotSupported;
    return {};
}
bool FileSystemHandler::IsInUse(FileEntry& entry) {
    entry.error = kFileErrorNotSupported;
    return false;
}
bool FileSystemHandler::SetFileFlags(FileEntry&, uint32_t, uint32_t) {
    return false;
}
bool FileSystemHandler::CreateEmptyFile(FileEntry&) {
    return false;
}
bool FileSystemHandler::DeleteTree(FileEntry& entry) {
    // Answers the real result: callers decide on it whether data is left behind.
    return Delete(entry, true);
}
bool FileSystemHandler::ResolveLink(FileEntry& entry, FileEntry&) {
    entry.error = kFileErrorNotSupported;
    return false;
}
bool FileSystemHandler::CopyFile(FileEntry& source, FileEntry&) {
    source.error = kFileErrorNotSupported;
    return false;
}
bool FileSystemHandler::Move(FileEntry& source, FileEntry&) {
    source.error = kFileErrorNotSupported;
    return false;
}
