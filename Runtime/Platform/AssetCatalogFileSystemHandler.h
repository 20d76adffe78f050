#pragma once

#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <string>

// Read-only files out of the application's asset catalog: "<prefix>name" (the launch mounts it for
// "res:") opens the data asset of that name. Asked before the local files for every path it claims.
// Holds no lock: an open entry belongs to one thread at a time, as everywhere in the file system.
class AssetCatalogFileSystemHandler final : public FileSystemHandler {
public:
    explicit AssetCatalogFileSystemHandler(const char* prefix);
    ~AssetCatalogFileSystemHandler() override;

    // The asset name of a path: what follows the part it shares with the prefix, without leading "/".
    std::string AssetName(const char* path) const;

    bool Open(FileEntry& entry, int mode) override;
    bool ReadAt(FileEntry& entry, uint64_t offset, uint64_t length, void* buffer, uint64_t* bytesRead) override;
    bool Read(FileEntry& entry, uint64_t length, void* buffer, uint64_t* bytesRead) override;
    bool WriteAt(FileEntry&, uint64_t, uint64_t, const void*, uint64_t*) override { return false; }
    bool Write(FileEntry&, uint64_t, const void*, uint64_t*) override { return false; }
    bool Close(FileEntry& entry) override;
    bool Seek(FileEntry& entry, int64_t offset, int origin) override;
    uint64_t GetPosition(FileEntry& entry) override;
    bool SetLength(FileEntry&, uint64_t) override { return false; }
    uint64_t GetLength(FileEntry& entry) override;

    bool CanHandle(const char* path) override { return IsAbsolutePath(path); }
    std::string ToAbsolutePath(const char* path) override;
    bool IsAbsolutePath(const char* path) override;
    void AttachEntry(FileEntry& entry) override;
    void DetachEntry(FileEntry&) override {}
    const char* GetName() override { return "AssetCatalog"; }
    bool IsDirectory(FileEntry&) override { return false; }
    bool SetFileFlags(FileEntry& entry, uint32_t, uint32_t) override;
    bool CreateEmptyFile(FileEntry&) override { return false; }
    bool CreateDirectory(FileEntry&) override { return false; }
    bool Delete(FileEntry&, bool) override { return false; }
    // The single deletion fails; the tree deletion reports that nothing is left to delete.
    bool DeleteTree(FileEntry& entry) override {
        Delete(entry, true);
        return true;
    }
    bool Lock(FileEntry&, int) override { return true; }
    bool Enumerate(FileEntry&, FileEntryInfoList&, bool, uint32_t) override { return false; }
    bool Exists(FileEntry& entry) override;

private:
    std::string m_Prefix;
};
