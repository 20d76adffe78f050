#pragma once

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <cstdint>

// A path with the handler that serves it. A value: callers keep entries on the stack and copy them freely;
// the path is held inline so that making one never allocates.
class FileEntry {
public:
    FileEntry() = default;
    explicit FileEntry(const char* path) { SetPath(path); }
    FileEntry(const FileEntry& other) { CopyFrom(other); }
    FileEntry& operator=(const FileEntry& other);
    ~FileEntry();

    // Stores the path with backslashes as "/" and binds the handler chosen for the path as written.
    // A path longer than kMaxFilePath is refused: the entry stays empty with error 14.
    void SetPath(const char* path);
    const char* GetPath() const { return m_Path; }
    const char* GetFileName() const;

    bool Exists();
    bool IsDirectory();
    bool IsExistingDirectory() { return IsDirectory() && Exists(); }
    bool Delete(bool recursive);
    bool CreateDirectory();
    bool SetFileFlags(uint32_t mask, uint32_t value);
    bool IsInUse();
    bool Lock(int operation);
    uint64_t GetLength();

    FileSystemHandler* handler = nullptr;    // null for an empty entry
    FileAccessorHandler* accessor = nullptr; // performs the open-file operations
    void* openData = nullptr;                // what the handler keeps while the entry is open
    int32_t error = kFileErrorNone;

private:
    void CopyFrom(const FileEntry& other);
    char m_Path[kMaxFilePath + 1] = {};
};

// An open file kept by its user.
class FileAccessor {
public:
    FileAccessor() = default;
    FileAccessor(const FileAccessor&) = delete;
    FileAccessor& operator=(const FileAccessor&) = delete;
    virtual ~FileAccessor();

    // The opened flag is set also when the open fails.
    bool Open(const FileEntry& entry, int mode);
    bool Open(const char* path, int mode);
    bool Read(uint64_t size, void* buffer, uint64_t* bytesRead);
    bool ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead);
    bool Write(uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten);
    bool Seek(int64_t offset, int origin);
    uint64_t GetPosition();
    bool SetLength(uint64_t size);
    uint64_t GetLength();
    bool Close();

    FileEntry& GetEntry() { return m_Entry; }
    bool IsOpened() const { return m_Opened; }

private:
    FileEntry m_Entry;
    bool m_Opened = false;
};
