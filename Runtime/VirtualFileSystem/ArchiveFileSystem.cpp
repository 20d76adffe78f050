#include "Runtime/VirtualFileSystem/ArchiveFileSystem.h"

#include "Platform/Shell/RegularFile.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"
#include "Runtime/VirtualFileSystem/LocalFileSystem.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include <algorithm>
#include <cstring>

namespace {
ArchiveReadFile* OpenFile(FileEntry& entry) {
    return static_cast<ArchiveReadFile*>(entry.openData);
}

} // namespace

ArchiveFileSystem::ArchiveFileSystem(const char* mountPoint) : m_MountPoint(mountPoint) {
    if (!m_MountPoint.empty() && m_MountPoint.back() == '/') {
        m_MountPoint.pop_back();
    }
}

ArchiveFileSystem::~ArchiveFileSystem() {
    for (auto& [path, reader] : m_MountedArchives) {
        ThreadSharedObject::Release(reader);
    }
}

std::string ArchiveFileSystem::RelativeName(const char* path) const {
    const char* rest = path;
    if (!m_MountPoint.empty() && std::strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0) {
        rest += m_MountPoint.size();
    }
    if (*rest == '/') {
        ++rest;
    }
    return rest;
}

const ArchiveFileSystem::NodeRef* ArchiveFileSystem::FindNode(const char* path) {
    auto it = m_Nodes.find(RelativeName(path));
    return it != m_Nodes.end() ? &it->second : nullptr;
}

std::string ArchiveFileSystem::NodeKey(const ArchiveStorageReader& reader, const ArchiveNode& node) {
    std::string key(reader.GetMountPrefix().view());
    key += node.path.view();
    return key;
}

void ArchiveFileSystem::Register(ArchiveStorageReader* reader) {
    m_Readers.push_back(reader);
    for (const ArchiveNode& node : reader->GetNodes()) {
        m_Nodes[NodeKey(*reader, node)] = NodeRef{reader, &node};
    }
}

bool ArchiveFileSystem::MountArchive(const char* archivePath, const char* mountPrefix) {
    Mutex::AutoLock lock(m_Lock);
    ArchiveStorageReader* reader = NewShared<ArchiveStorageReader>(kMemFile);
    if (reader->ReadHeader(archivePath, 0) != kArchiveParseDone) {
        ThreadSharedObject::Release(reader);
        return false;
    }
    if (!reader->CheckWholeArchive()) {
        reader->Close();
        ThreadSharedObject::Release(reader);
        return false;
    }
    reader->SetMountPrefix(mountPrefix != nullptr ? mountPrefix : "");
    if (!m_MountedArchives.emplace(archivePath, reader).second) {
        reader->Close();
        ThreadSharedObject::Release(reader);
        return false;
    }
    Register(reader);
    reader->Close();
    return true;
}

bool ArchiveFileSystem::AddArchive(ArchiveStorageReader* reader) {
    Mutex::AutoLock lock(m_Lock);
    Register(reader);
    return true;
}

bool ArchiveFileSystem::RemoveArchive(ArchiveStorageReader* reader) {
    Mutex::AutoLock lock(m_Lock);
    auto it = std::find(m_Readers.begin(), m_Readers.end(), reader);
    if (it == m_Readers.end()) {
        return true;
    }
    for (const ArchiveNode& node : reader->GetNodes()) {
        m_Nodes.erase(NodeKey(*reader, node));
    }
    m_Readers.erase(it);
    return true;
}

bool ArchiveFileSystem::HasArchives() {
    Mutex::AutoLock lock(m_Lock);
    return !m_Readers.empty();
}

bool ArchiveFileSystem::Open(FileEntry& entry, int mode) {
    if (mode != kFileRead) {
        return false;
    }
    Mutex::AutoLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.GetPath());
    if (found == nullptr) {
        return false;
    }
    ArchiveReadFile* file = NewUnderLabel<ArchiveReadFile>(kMemFile, found->reader, *found->node);
    if (!file->IsOpen()) {
        DeleteUnderLabel(file, kMemFile);
        entry.error = kFileErrorFailed;
        return false;
    }
    entry.handler = this;
    entry.accessor = this;
    entry.openData = file;
    return true;
}

bool ArchiveFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->ReadAt(position, size, buffer, bytesRead);
}
bool ArchiveFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->Read(size, buffer, bytesRead);
}
bool ArchiveFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                                uint64_t* bytesWritten) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->WriteAt(position, size, buffer, bytesWritten);
}
bool ArchiveFileSystem::Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->Write(size, buffer, bytesWritten);
}
bool ArchiveFileSystem::Seek(FileEntry& entry, int64_t offset, int origin) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->Seek(offset, origin);
}
uint64_t ArchiveFileSystem::GetPosition(FileEntry& entry) {
    return OpenFile(entry) != nullptr ? OpenFile(entry)->GetPosition() : 0;
}

bool ArchiveFileSystem::Close(FileEntry& entry) {
    ArchiveReadFile* file = OpenFile(entry);
    if (file == nullptr) {
        return false;
    }
    DeleteUnderLabel(file, kMemFile);
    entry.error = kFileErrorNone;
    entry.openData = nullptr;
    return true;
}

uint64_t ArchiveFileSystem::GetLength(FileEntry& entry) {
    if (OpenFile(entry) != nullptr) {
        return OpenFile(entry)->GetLength();
    }
    Mutex::AutoLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.GetPath());
    return found != nullptr ? found->node->size : 0;
}

bool ArchiveFileSystem::CanHandle(const char* path) {
    return std::strstr(path, m_MountPoint.c_str()) != nullptr;
}

std::string ArchiveFileSystem::ToAbsolutePath(const char* path) {
    return AppendPathName(m_MountPoint, path);
}

bool ArchiveFileSystem::IsAbsolutePath(const char* path) {
    return std::strncmp(path, m_MountPoint.c_str(), m_MountPoint.size()) == 0;
}

void ArchiveFileSystem::AttachEntry(FileEntry& entry) {
    entry.handler = this;
    entry.accessor = this;
}

bool ArchiveFileSystem::GetParentPath(const char* path, std::string& parent) {
    parent = DeleteLastPathNameComponent(path);
    Mutex::AutoLock lock(m_Lock);
    return FindNode(parent.c_str()) != nullptr;
}

bool ArchiveFileSystem::IsDirectory(FileEntry& entry) {
    Mutex::AutoLock lock(m_Lock);
    const NodeRef* found = FindNode(entry.GetPath());
    return found != nullptr && (found->node->flags & kArchiveNodeDirectory);
}

bool ArchiveFileSystem::Exists(FileEntry& entry) {
    Mutex::AutoLock lock(m_Lock);
    return FindNode(entry.GetPath()) != nullptr;
}

bool ArchiveFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) {
    std::string key = RelativeName(entry.GetPath());
    bool absolute = IsAbsolutePath(entry.GetPath());
    if (!key.empty() && key.back() == '/') {
        key.pop_back();
    }
    Mutex::AutoLock lock(m_Lock);
    auto it = m_Nodes.begin();
    size_t prefix = 0;
    if (!key.empty()) {
        it = m_Nodes.find(key);
        if (it == m_Nodes.end()) {
            return false;
        }
        ++it;
        prefix = key.size() + 1;
    } else if (m_Nodes.empty()) {
        return false;
    }
    for (; it != m_Nodes.end(); ++it) {
        const std::string& candidate = it->first;
        if (!key.empty()) {
            if (candidate.compare(0, key.size(), key) != 0) {
                break;
            }
            if (candidate.size() <= key.size() || candidate[key.size()] != '/') {
                continue; // a sibling such as "a.b" sorts between "a" and "a/b"
            }
        }
        if (!recursive && candidate.find('/', prefix) != std::string::npos) {
            continue;
        }
        FileEntryInfo info;
        std::string path = absolute ? m_MountPoint + "/" + candidate : candidate;
        std::strncpy(info.path, path.c_str(), kMaxFilePath);
        info.isDirectory = it->second.node->flags & kArchiveNodeDirectory;
        if (IsFilteredOut(filter, GetLastPathNameComponent(info.path).c_str(), info.isDirectory, false)) {
            continue;
        }
        list.push_back(info);
    }
    return true;
}

AssetBundleFileSystem& AssetBundleFileSystem::Get() {
    static AssetBundleFileSystem instance;
    return instance;
}

bool AssetBundleFileSystem::AddArchive(ArchiveStorageReader* reader) {
    Mutex::AutoLock lock(m_Lock);
    if (!m_Mounted) {
        if (FileSystem* root = GetFileSystem()) {
            root->MountHandler(this);
            m_Mounted = true;
        }
    }
    if (m_Archives == nullptr) {
        m_Archives = std::make_unique<ArchiveFileSystem>("archive:/");
    }
    return m_Archives->AddArchive(reader);
}

void AssetBundleFileSystem::RemoveArchive(ArchiveStorageReader* reader) {
    {
        Mutex::AutoLock lock(m_Lock);
        if (m_Archives == nullptr) {
            return;
        }
        m_Archives->RemoveArchive(reader);
    }
    UnmountIfUnused();
}

void AssetBundleFileSystem::UnmountIfUnused() {
    Mutex::AutoLock lock(m_Lock);
    if (m_Mounted && m_Archives != nullptr && !m_Archives->HasArchives()) {
        if (FileSystem* root = GetFileSystem()) {
            root->UnmountHandler(this);
        }
        m_Mounted = false;
    }
}

std::string AssetBundleFileSystem::ToAbsolutePath(const char* path) {
    return IsAbsolutePath(path) ? std::string(path) : AppendPathName("archive:/", path);
}

bool AssetBundleFileSystem::IsAbsolutePath(const char* path) {
    return std::strncmp(path, "archive:/", 9) == 0;
}

void AssetBundleFileSystem::AttachEntry(FileEntry& entry) {
    FileSystemHandler* target = m_Archives.get();
    if (target == nullptr && GetFileSystem() != nullptr) {
        target = GetFileSystem()->GetLocalHandler();
    }
    if (target != nullptr) {
        entry.handler = target;
        target->AttachEntry(entry);
    }
}

bool MountPlayerDataArchive(const char* mountPoint, const char* archivePath) {
    FileSystem* root = GetFileSystem();
    if (root == nullptr) {
        return true;
    }
    FileEntry entry(archivePath);
    // Opening a FIFO waits for a writer and a device never ends: only a regular file can hold the archive.
    // A name that is there but no such file (a link loop as well) is reported, not taken for no archive.
    const bool local = entry.handler != nullptr && entry.handler == root->GetLocalHandler();
    const RegularFileOpen found = local ? CheckRegularFile(entry.GetPath()) : RegularFileOpen::kOpened;
    if (entry.handler == nullptr || found == RegularFileOpen::kMissing || (!local && !entry.Exists())) {
        return true; // the player runs from loose files
    }
    if (root->GetPlayerDataArchive() != nullptr) {
        LogToConsoleF("Player data archive is already mounted!\n");
        return true;
    }
    if (found != RegularFileOpen::kOpened) {
        ReportLogMessageFormatted(kFileLogError, "Unable to open archive file: %s", entry.GetPath());
        LogToConsoleF("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    auto archive = std::make_unique<ArchiveFileSystem>(mountPoint);
    if (!archive->MountArchive(archivePath, nullptr)) {
        LogToConsoleF("Failed to install Player data archive: %s!\n", archivePath);
        return false;
    }
    root->InstallPlayerDataArchive(std::move(archive));
    return true;
}
