#pragma once

#include "Runtime/Threads/Mutex.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystemHandler.h"

#include <memory>
#include <string>
#include <vector>

class ArchiveFileSystem;
class HandlerChain;
class LocalFileSystemHandler;
class MemoryFileSystem;

// The root of the virtual file system: mounted handlers, newest first, each claiming the paths it
// recognises; every other path goes to the default handler (the local files, and after the player data
// mount a chain of the archive and the local files).
class FileSystem {
public:
    FileSystem();
    ~FileSystem();

    FileSystemHandler* GetHandlerForPath(const char* path);
    // True when no mounted handler claims the path: it reaches the local files (through the player data
    // chain too, whose archive is read-only).
    bool IsLocalPath(const char* path);
    // Null is ignored. Mounting and unmounting wait for path lookups in progress on other threads.
    void MountHandler(FileSystemHandler* handler);
    // Removes every occurrence of the handler.
    void UnmountHandler(FileSystemHandler* handler);
    // Mounts the memory file system on the first call; it stays mounted until shutdown.
    MemoryFileSystem* AcquireMemoryFileSystem();

    std::string ToAbsolutePath(const char* path);
    bool IsAbsolutePath(const char* path);
    bool Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter);
    bool DeletePath(const char* path, bool recursive);

    std::string GetCurrentDirectory();
    // Answers the previous value.
    std::string SetCurrentDirectory(const char* path);

    LocalFileSystemHandler* GetLocalHandler() { return m_Local.get(); }
    ArchiveFileSystem* GetPlayerDataArchive() { return m_PlayerDataArchive.get(); }
    std::string GetApplicationContentsPath();
    std::string GetLastErrorText();
    bool GetAvailableSpace(const char* path, uint64_t& bytes);

    // Makes `archive` the player data archive and the default handler a chain of the local files and it.
    // False when one is installed already.
    bool InstallPlayerDataArchive(std::unique_ptr<ArchiveFileSystem> archive);

private:
    Mutex m_Lock; // mounted handlers, default handler, memory use count
    FileSystemHandler* m_Default = nullptr;
    std::unique_ptr<LocalFileSystemHandler> m_Local;
    std::unique_ptr<ArchiveFileSystem> m_PlayerDataArchive;
    std::unique_ptr<HandlerChain> m_Chain;
    std::unique_ptr<MemoryFileSystem> m_Memory;
    std::vector<FileSystemHandler*> m_Mounted;
    int32_t m_MemoryUseCount = 0;
};

// Null before CreateFileSystem and after DestroyFileSystem.
FileSystem* GetFileSystem();
void CreateFileSystem();
void DestroyFileSystem();

// Mode bit 0 replaces the destination.
bool CopyFileOrDirectory(FileEntry& source, FileEntry& destination, int mode);
// Mode bits 0-1: 0 plain, 1 or 3 replace, 2 replace keeping a backup ("<destination>.bak") until done.
bool MoveFileOrDirectory(FileEntry& source, FileEntry& destination, int mode);
