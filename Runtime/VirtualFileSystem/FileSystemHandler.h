#pragma once

#include "Runtime/Utilities/FileTime.h"

#include <cstdint>
#include <string>
#include <vector>

class FileEntry;

// Result of the last file operation, left in the first entry argument.
enum FileError : int32_t {
    kFileErrorNone = 0,
    kFileErrorNotFound = 1,
    kFileErrorAccessDenied = 9,
    kFileErrorDifferentVolume = 10, // a move then falls back to copying
    kFileErrorFailed = 14,
    kFileErrorNotSupported = 15,
};

enum FileOpenMode : int32_t {
    kFileRead = 0,
    kFileWrite = 1,     // create or truncate
    kFileReadWrite = 2, // open an existing file, else create it
    kFileAppend = 3,    // create if needed, position at the end
};

// Seek origins; any other value counts as the beginning.
enum FileSeekOrigin : int32_t {
    kSeekBegin = 1,
    kSeekCurrent = 2,
    kSeekEnd = 3,
};

// Lock operations, as the flock call numbers them; handlers add the non-blocking flag themselves.
enum FileLockOperation : int32_t {
    kFileLockExclusive = 2,
    kFileLockUnlock = 8,
};

// Listing filter bits given to Enumerate; 0 lists everything.
enum : uint32_t {
    kSkipHiddenFiles = 0x02,
    kSkipHiddenDirectories = 0x04,
    kSkipVisibleFiles = 0x08,
    kSkipVisibleDirectories = 0x10,
    kSkipDotCvsAndBackupNames = 0x20, // names beginning with ".", "cvs" in any case, or ending with "~"
    kSkipTmpFiles = 0x40,             // files ending with ".tmp" in any case
};

// Longest path an entry holds; a longer path is refused.
constexpr size_t kMaxFilePath = 1039;

// One record of a directory listing.
struct FileEntryInfo {
    char path[kMaxFilePath + 1] = {};
    FileTime modificationTime;
    bool isDirectory = false;
    bool isSymLink = false;
    bool isHidden = false;
};
using FileEntryInfoList = std::vector<FileEntryInfo>;

// Whether a listing record is dropped by `filter`; `name` is the record's last path component.
bool IsFilteredOut(uint32_t filter, const char* name, bool isDirectory, bool isHidden);

// The open-file operations of a handler; the entry carries what the handler keeps while it is open.
class FileAccessorHandler {
public:
    virtual ~FileAccessorHandler() = default;
    virtual bool Open(FileEntry& entry, int mode) = 0;
    virtual bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                         uint64_t* bytesWritten) = 0;
    virtual bool Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Close(FileEntry& entry) = 0;
    virtual bool Seek(FileEntry& entry, int64_t offset, int origin) = 0;
    virtual uint64_t GetPosition(FileEntry& entry) = 0;
    virtual bool SetLength(FileEntry& entry, uint64_t size) = 0;
    virtual uint64_t GetLength(FileEntry& entry) = 0;
};

// A handler of the virtual file system: the path and directory operations for the paths it serves.
class FileSystemHandler : public FileAccessorHandler {
public:
    // Whether this handler claims the path (asked of mounted handlers).
    virtual bool CanHandle(const char* path) = 0;
    virtual std::string ToAbsolutePath(const char* path) = 0;
    virtual bool IsAbsolutePath(const char* path) = 0;
    // Binds a new or copied entry: sets its handler and accessor.
    virtual void AttachEntry(FileEntry& entry) = 0;
    virtual void DetachEntry(FileEntry& entry) = 0;
    virtual const char* GetName() = 0;
    virtual bool GetParentPath(const char* path, std::string& parent);
    // Last component; a pointer into `path`, or null.
    virtual const char* GetFileName(const char* path);
    virtual bool IsDirectory(FileEntry& entry) = 0;
    virtual bool IsSymLink(FileEntry& entry);
    virtual FileTime GetModificationTime(FileEntry& entry);
    virtual bool IsInUse(FileEntry& entry);
    virtual bool SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value);
    virtual bool CreateEmptyFile(FileEntry& entry);
    virtual bool CreateDirectory(FileEntry& entry) = 0;
    virtual bool Delete(FileEntry& entry, bool recursive) = 0;
    virtual bool DeleteTree(FileEntry& entry);
    virtual bool ResolveLink(FileEntry& entry, FileEntry& target);
    virtual bool Lock(FileEntry& entry, int operation) = 0;
    virtual bool CopyFile(FileEntry& source, FileEntry& destination);
    virtual bool Move(FileEntry& source, FileEntry& destination);
    virtual bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) = 0;
    virtual bool Exists(FileEntry& entry) = 0;
};

// An open file object: the open data of the archive and memory handlers.
class IFile {
public:
    IFile() = default;
    IFile(const IFile&) = delete;
    IFile& operator=(const IFile&) = delete;
    virtual ~IFile() = default;
    virtual bool IsOpen() = 0;
    virtual bool Close() = 0;
    virtual bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool Read(uint64_t size, void* buffer, uint64_t* bytesRead) = 0;
    virtual bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) = 0;
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual uint64_t GetPosition() = 0;
    virtual bool SetLength(uint64_t size) = 0;
    virtual uint64_t GetLength() = 0;
    virtual bool Flush() = 0;
};
