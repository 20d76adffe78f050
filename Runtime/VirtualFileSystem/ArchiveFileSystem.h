#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

// The nodes of registered archives as read-only files under a mount point; a node's key is its reader's
// mount prefix followed by the node path.
class ArchiveFileSystem final : public FileSystemHandler {
public:
    explicit ArchiveFileSystem(const char* mountPoint);
    ~ArchiveFileSystem() override;

    // Reads the archive's header and registers its nodes; a second mount of one path is refused.
    bool MountArchive(const char* archivePath, const char* mountPrefix);
    // Registers a reader the caller keeps owning.
    bool AddArchive(ArchiveStorageReader* reader);
    bool RemoveArchive(ArchiveStorageReader* reader);
    bool HasArchives();

    bool Open(FileEntry& entry, int mode) override;
    bool ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                 uint64_t* bytesWritten) override;
    bool Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) override;
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileEntry& entry) override;

    bool CanHandle(const char* path) override;
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "Archive"; }
    bool GetParentPath(const char* path, std::string& parent) override;
    const char* GetFileName(const char* path) override { return path; }
    bool IsDirectory(FileEntry& entry) override;
    bool IsSymLink(FileEntry&) override { return false; }
    FileTime GetModificationTime(FileEntry&) override { return {}; }
    bool IsInUse(FileEntry&) override { return false; }
    bool SetFileFlags(FileEntry&, uint32_t, uint32_t) override { return false; }
    bool CreateEmptyFile(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool DeleteTree(FileEntry&) override { return false; }
    bool ResolveLink(FileEntry&, FileEntry&) override { return false; }
    bool Lock(FileEntry&, int) override { return false; }
    bool CopyFile(FileEntry&, FileEntry&) override { return false; }
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) override;
    bool Exists(FileEntry& entry) override;

private:
    struct NodeRef {
        ArchiveStorageReader* reader;
        const ArchiveNode* node;
    };
    std::string RelativeName(const char* path) const;
    static std::string NodeKey(const ArchiveStorageReader& reader, const ArchiveNode& node);
    const NodeRef* FindNode(const char* path);
    void Register(ArchiveStorageReader* reader);

    std::string m_MountPoint;
    std::vector<ArchiveStorageReader*> m_Readers;
    std::unordered_map<std::string, ArchiveStorageReader*> m_MountedArchives; // owned
    std::map<std::string, NodeRef> m_Nodes;
    Mutex m_Lock;
};

// The mounted handler of "archive:/" paths, into which loaded bundles register their archives.
class AssetBundleFileSystem final : public FileSystemHandler {
public:
    static AssetBundleFileSystem& Get();
    bool AddArchive(ArchiveStorageReader* reader);
    void RemoveArchive(ArchiveStorageReader* reader);
    void UnmountIfUnused();

    bool Open(FileEntry&, int) override { return false; }
    bool ReadAt(FileEntry&, uint64_t, uint64_t, void*, uint64_t*) override { return false; }
    bool Read(FileEntry&, uint64_t, void*, uint64_t*) override { return false; }
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry&) override { return false; }
    bool Seek(FileEntry&, int64_t, int) override { return false; }
    uint64_t GetPosition(FileEntry&) override { return 0; }
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileEntry&) override { return 0; }
    bool CanHandle(const char* path) override { return IsAbsolutePath(path); }
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "ArchiveRedirect"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    bool Lock(FileEntry& entry, int) override {
        entry.error = kFileErrorNotSupported;
        return false;
    }
    bool Enumerate(FileEntry&, FileEntryInfoList&, bool, uint32_t) override { return false; }
    bool Exists(FileEntry&) override { return false; }

private:
    Mutex m_Lock;
    std::unique_ptr<ArchiveFileSystem> m_Archives;
    bool m_Mounted = false;
};

// Mounts `archivePath` ("data.direv3d" in the player data folder) over `mountPoint` when it exists, so
// that the folder's paths resolve inside the archive first and on disk second. False, after one console
// line, when the archive is there but cannot be mounted: damaged, unreadable or not a regular file.
bool MountPlayerDataArchive(const char* mountPoint, const char* archivePath);
