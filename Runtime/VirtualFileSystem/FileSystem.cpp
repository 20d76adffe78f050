#include "Runtime/VirtualFileSystem/FileSystem.h"

#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"
#include "Runtime/VirtualFileSystem/HandlerChain.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

std::atomic<FileSystem*> g_FileSystem{nullptr};
Mutex g_CurrentDirectoryLock;
std::string g_CurrentDirectory;

} // namespace

FileSystem* GetFileSystem() {
    return g_FileSystem.load(std::memory_order_acquire);
}

void CreateFileSystem() {
    if (GetFileSystem() == nullptr) {
        g_FileSystem.store(new FileSystem(), std::memory_order_release);
    }
}

void DestroyFileSystem() {
    delete g_FileSystem.exchange(nullptr);
    Mutex::AutoLock lock(g_CurrentDirectoryLock);
    g_CurrentDirectory.clear();
}

FileSystem::FileSystem()
    : m_Local(std::make_unique<LocalFileSystemiPhone>()), m_Memory(std::make_unique<MemoryFileSystem>("mem:/")) {
    m_Default = m_Local.get();
}

FileSystem::~FileSystem() {
    m_Memory.reset();
    m_Chain.reset();
    m_PlayerDataArchive.reset();
    m_Local.reset();
}

FileSystemHandler* FileSystem::GetHandlerForPath(const char* path) {
    Mutex::AutoLock lock(m_Lock);
    for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it) {
        if ((*it)->CanHandle(path)) {
            return *it;
        }
    }
    return m_Default;
}

bool FileSystem::IsLocalPath(const char* path) {
    Mutex::AutoLock lock(m_Lock);
    for (FileSystemHandler* handler : m_Mounted) {
        if (handler->CanHandle(path)) {
            return false;
        }
    }
    return true;
}

void FileSystem::MountHandler(FileSystemHandler* handler) {
    if (handler == nullptr) {
        return;
    }
    Mutex::AutoLock lock(m_Lock);
    m_Mounted.push_back(handler);
}

void FileSystem::UnmountHandler(FileSystemHandler* handler) {
    Mutex::AutoLock lock(m_Lock);
    m_Mounted.erase(std::remove(m_Mounted.begin(), m_Mounted.end(), handler), m_Mounted.end());
}

MemoryFileSystem* FileSystem::AcquireMemoryFileSystem() {
    Mutex::AutoLock lock(m_Lock);
    if (m_MemoryUseCount++ == 0) {
        m_Mounted.push_back(m_Memory.get());
    }
    return m_Memory.get();
}

bool FileSystem::InstallPlayerDataArchive(std::unique_ptr<ArchiveFileSystem> archive) {
    Mutex::AutoLock lock(m_Lock);
    if (m_PlayerDataArchive != nullptr) {
        return false;
    }
    m_PlayerDataArchive = std::move(archive);
    m_Chain = std::make_unique<HandlerChain>();
    m_Chain->Add(m_Local.get());
    m_Chain->Add(m_PlayerDataArchive.get());
    m_Default = m_Chain.get();
    return true;
}

std::string FileSystem::ToAbsolutePath(const char* path) {
    {
        Mutex::AutoLock lock(m_Lock);
        for (auto it = m_Mounted.rbegin(); it != m_Mounted.rend(); ++it) {
            if ((*it)->IsAbsolutePath(path)) {
                return path;
            }
        }
    }
    return m_Local->ToAbsolutePath(path);
}

bool FileSystem::IsAbsolutePath(const char* path) {
    {
        Mutex::AutoLock lock(m_Lock);
        for (FileSystemHandler* handler : m_Mounted) {
            if (handler->IsAbsolutePath(path)) {
                return true;
            }
        }
    }
    return m_Local->IsAbsolutePath(path);
}

bool FileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) {
    FileSystemHandler* handler = GetHandlerForPath(entry.GetPath());
    if (handler == nullptr) {
        return false;
    }
    FileEntry fresh;
    fresh = entry; // a fresh binding made by the handler
    fresh.handler = handler;
    handler->AttachEntry(fresh);
    return fresh.handler != nullptr && fresh.handler->Enumerate(fresh, list, recursive, filter);
}

bool FileSystem::DeletePath(const char* path, bool recursive) {
    FileEntry entry(path);
    return entry.handler != nullptr && entry.Delete(recursive);
}

std::string FileSystem::GetCurrentDirectory() {
    Mutex::AutoLock lock(g_CurrentDirectoryLock);
    return g_CurrentDirectory;
}

std::string FileSystem::SetCurrentDirectory(const char* path) {
    Mutex::AutoLock lock(g_CurrentDirectoryLock);
    std::string previous = g_CurrentDirectory;
    g_CurrentDirectory.assign(path != nullptr ? path : "");
    if (g_CurrentDirectory.size() > kMaxFilePath) {
        g_CurrentDirectory.resize(kMaxFilePath);
    }
    return previous;
}

std::string FileSystem::GetApplicationContentsPath() {
    return m_Local->GetApplicationContentsPath();
}
std::string FileSystem::GetLastErrorText() {
    return m_Local->GetLastErrorText();
}
bool FileSystem::GetAvailableSpace(const char* path, uint64_t& bytes) {
    return m_Local->GetAvailableSpace(path, bytes);
}

// Local handler's view of the current directory, without a root.
std::string GetFileSystemCurrentDirectory() {
    Mutex::AutoLock lock(g_CurrentDirectoryLock);
    return g_CurrentDirectory;
}
