#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/EngineString.h"
#include "Runtime/Utilities/LabelAllocator.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <map>
#include <memory>
#include <string>

class MemoryFileData;

// Files and directories that live in memory only, under a root text ("mem:"). Keys are case-insensitive
// for ASCII letters; parent directories are never required.
class MemoryFileSystem final : public FileSystemHandler {
public:
    explicit MemoryFileSystem(const char* root);
    ~MemoryFileSystem() override;

    // Key of a path: what follows the first occurrence of the root, without leading "/", one trailing "/"
    // removed, ASCII letters in lower case.
    EngineString MakeKey(const char* path) const;

    bool Open(FileEntry& entry, int mode) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetLength(FileEntry& entry, uint64_t size) override;
    uint64_t GetLength(FileEntry& entry) override;

    // A prefix test: "mem:" inside a local path does not make it a memory path.
    bool CanHandle(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "Memory"; }
    bool GetParentPath(const char* path, std::string& parent) override;
    const char* GetFileName(const char* path) override;
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymLink(FileEntry&) override { return false; }
    FileTime GetModificationTime(FileEntry& entry) override;
    bool IsInUse(FileEntry& entry) override;
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateEmptyFile(FileEntry& entry) override;
    bool CreateDirectory(FileEntry& entry) override;
    bool Delete(FileEntry& entry, bool recursive) override;
    bool DeleteTree(FileEntry&) override { return false; }
    bool ResolveLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry& entry, int operation) override;
    bool CopyFile(FileEntry&, FileEntry&) override { return false; }
    bool Move(FileEntry& source, FileEntry& destination) override;
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

private:
    enum State : int32_t { kOpenForReading = 1, kOpenForWriting = 2, kIdle = 8 };
    struct Entry {
        MemoryFileData* data = nullptr; // null marks a directory
        FileTime modificationTime;
        int32_t state = kIdle;
    };
    using EntryMap =
        std::map<EngineString, Entry, std::less<>, LabelAllocator<std::pair<const EngineString, Entry>, kMemFile>>;

    Entry* Find(const EngineString& key);
    Entry& FindOrCreateEntry(const EngineString& key);
    void Erase(EntryMap::iterator it);

    Mutex m_Lock;
    EntryMap m_Entries;
    EngineString m_Root;
};
