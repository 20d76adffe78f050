#include "Runtime/VirtualFileSystem/MemoryFileSystem.h"

#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include <cstring>

namespace {

constexpr uint64_t kMemoryBlockSize = 8192;

MemoryFile* OpenFile(FileEntry& entry) {
    return static_cast<MemoryFile*>(entry.openData);
}

// Passes `done` through, leaving error 14 in the entry when it is false.
bool NoteFailure(FileEntry& entry, bool done) {
    if (!done) {
        entry.error = kFileErrorFailed;
    }
    return done;
}

// Entries strictly below `key` start with key + "/" (every entry for the root's empty key).
bool IsBelow(std::string_view candidate, std::string_view key) {
    if (key.empty()) {
        return !candidate.empty();
    }
    return candidate.size() > key.size() && candidate.substr(0, key.size()) == key && candidate[key.size()] == '/';
}

// key + "/": where the entries below key begin in the sorted map.
EngineString SubtreeStart(const EngineString& key) {
    EngineString start = key;
    start += '/';
    return start;
}

} // namespace

MemoryFileSystem::MemoryFileSystem(const char* root) : m_Root(root) {
    if (!m_Root.empty() && m_Root[m_Root.size() - 1] == '/') {
        m_Root.resize(m_Root.size() - 1);
    }
    m_Entries.emplace(EngineString(), Entry());
}

MemoryFileSystem::~MemoryFileSystem() {
    for (auto& [key, entry] : m_Entries) {
        ThreadSharedObject::Release(entry.data);
    }
}

EngineString MemoryFileSystem::MakeKey(const char* path) const {
    const char* start = std::strstr(path, m_Root.c_str());
    start = start != nullptr ? start + m_Root.size() : path;
    while (*start == '/') {
        ++start;
    }
    EngineString key = start;
    if (!key.empty() && key[key.size() - 1] == '/') {
        key.resize(key.size() - 1);
    }
    char* text = key.data();
    for (size_t i = 0; i < key.size(); ++i) {
        if (text[i] >= 'A' && text[i] <= 'Z') {
            text[i] = static_cast<char>(text[i] - 'A' + 'a');
        }
    }
    return key;
}

MemoryFileSystem::Entry* MemoryFileSystem::Find(const EngineString& key) {
    auto it = m_Entries.find(key);
    return it != m_Entries.end() ? &it->second : nullptr;
}

MemoryFileSystem::Entry& MemoryFileSystem::FindOrCreateEntry(const EngineString& key) {
    auto [it, created] = m_Entries.try_emplace(key);
    if (created) {
        it->second.data = NewShared<MultiBlocksMemoryFileData>(kMemFile, kMemoryBlockSize);
    }
    return it->second;
}

void MemoryFileSystem::Erase(EntryMap::iterator it) {
    ThreadSharedObject::Release(it->second.data);
    m_Entries.erase(it);
}

bool MemoryFileSystem::Open(FileEntry& entry, int mode) {
    MemoryFile* file = nullptr;
    EngineString key = MakeKey(entry.GetPath());
    {
        Mutex::AutoLock lock(m_Lock);
        if (mode == kFileRead) {
            Entry* found = Find(key);
            if (found == nullptr || found->state == kOpenForWriting) {
                return false;
            }
            found->state = kOpenForReading;
            file = NewUnderLabel<MemoryFile>(kMemFile, kMemFile, found->data, kFileRead);
        } else if (mode == kFileWrite || mode == kFileReadWrite || mode == kFileAppend) {
            Entry& found = FindOrCreateEntry(key);
            if (found.data == nullptr || found.state == kOpenForWriting) {
                return false;
            }
            found.state = kOpenForWriting;
            file = NewUnderLabel<MemoryFile>(kMemFile, kMemFile, found.data, mode);
            if (mode == kFileWrite) {
                file->SetLength(0);
            } else if (mode == kFileAppend && !file->Seek(0, kSeekEnd)) {
                file->Close();
            }
        } else {
            return false;
        }
    }
    if (file->IsOpen()) {
        entry.handler = this;
        entry.accessor = this;
        entry.openData = file;
        return true;
    }
    DeleteUnderLabel(file, kMemFile);
    entry.error = kFileErrorFailed;
    return false;
}

bool MemoryFileSystem::ReadAt(FileEntry& entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->ReadAt(position, size, buffer, bytesRead);
}
bool MemoryFileSystem::Read(FileEntry& entry, uint64_t size, void* buffer, uint64_t* bytesRead) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->Read(size, buffer, bytesRead);
}
// An open file refuses only what it cannot hold (or a write in mode 0): the entry says it failed.
bool MemoryFileSystem::WriteAt(FileEntry& entry, uint64_t position, uint64_t size, const void* buffer,
                               uint64_t* bytesWritten) {
    return OpenFile(entry) != nullptr &&
           NoteFailure(entry, OpenFile(entry)->WriteAt(position, size, buffer, bytesWritten));
}
bool MemoryFileSystem::Write(FileEntry& entry, uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    return OpenFile(entry) != nullptr && NoteFailure(entry, OpenFile(entry)->Write(size, buffer, bytesWritten));
}
bool MemoryFileSystem::Seek(FileEntry& entry, int64_t offset, int origin) {
    return OpenFile(entry) != nullptr && OpenFile(entry)->Seek(offset, origin);
}
uint64_t MemoryFileSystem::GetPosition(FileEntry& entry) {
    return OpenFile(entry) != nullptr ? OpenFile(entry)->GetPosition() : 0;
}
bool MemoryFileSystem::SetLength(FileEntry& entry, uint64_t size) {
    return OpenFile(entry) != nullptr && NoteFailure(entry, OpenFile(entry)->SetLength(size));
}

uint64_t MemoryFileSystem::GetLength(FileEntry& entry) {
    if (OpenFile(entry) != nullptr) {
        return OpenFile(entry)->GetLength();
    }
    Mutex::AutoLock lock(m_Lock);
    Entry* found = Find(MakeKey(entry.GetPath()));
    return found != nullptr && found->data != nullptr ? found->data->GetSize() : 0;
}

bool MemoryFileSystem::Close(FileEntry& entry) {
    MemoryFile* file = OpenFile(entry);
    if (file == nullptr) {
        return false;
    }
    DeleteUnderLabel(file, kMemFile);
    entry.openData = nullptr;
    entry.error = kFileErrorNone;
    Mutex::AutoLock lock(m_Lock);
    Entry* found = Find(MakeKey(entry.GetPath()));
    if (found != nullptr && (found->data == nullptr || found->data->GetRefCount() == 1)) {
        found->state = kIdle;
    }
    return true;
}

bool MemoryFileSystem::CanHandle(const char* path) {
    return IsAbsolutePath(path);
}

std::string MemoryFileSystem::ToAbsolutePath(const char* path) {
    return AppendPathName(m_Root, path);
}

bool MemoryFileSystem::IsAbsolutePath(const char* path) {
    return path != nullptr && std::strncmp(path, m_Root.c_str(), m_Root.size()) == 0;
}

void MemoryFileSystem::AttachEntry(FileEntry& entry) {
    entry.handler = this;
    entry.accessor = this;
}

bool MemoryFileSystem::GetParentPath(const char* path, std::string& parent) {
    parent = DeleteLastPathNameComponent(path);
    Mutex::AutoLock lock(m_Lock);
    return Find(MakeKey(parent.c_str())) != nullptr;
}

const char* MemoryFileSystem::GetFileName(const char* path) {
    const char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        slash = std::strrchr(path, '\\');
    }
    return slash != nullptr ? slash + 1 : path;
}

bool MemoryFileSystem::IsDirectory(FileEntry& entry) {
    Mutex::AutoLock lock(m_Lock);
    Entry* found = Find(MakeKey(entry.GetPath()));
    return found != nullptr && found->data == nullptr;
}

FileTime MemoryFileSystem::GetModificationTime(FileEntry& entry) {
    Mutex::AutoLock lock(m_Lock);
    Entry* found = Find(MakeKey(entry.GetPath()));
    return found != nullptr ? found->modificationTime : FileTime();
}

bool MemoryFileSystem::IsInUse(FileEntry& entry) {
    Mutex::AutoLock lock(m_Lock);
    Entry* found = Find(MakeKey(entry.GetPath()));
    return found != nullptr && found->data != nullptr && found->state == kOpenForWriting;
}

bool MemoryFileSystem::CreateEmptyFile(FileEntry& entry) {
    Mutex::AutoLock lock(m_Lock);
    EngineString key = MakeKey(entry.GetPath());
    if (Find(key) != nullptr) {
        return false;
    }
    FindOrCreateEntry(key);
    return true;
}

bool MemoryFileSystem::CreateDirectory(FileEntry& entry) {
    const char* path = entry.GetPath();
    if (path[0] == '/' && path[1] != '/') {
        ++path;
    }
    Mutex::AutoLock lock(m_Lock);
    auto [it, created] = m_Entries.try_emplace(MakeKey(path));
    return created;
}

bool MemoryFileSystem::Delete(FileEntry& entry, bool recursive) {
    EngineString key = MakeKey(entry.GetPath());
    if (key.empty()) {
        return false;
    }
    Mutex::AutoLock lock(m_Lock);
    auto it = m_Entries.find(key);
    if (it == m_Entries.end()) {
        return false;
    }
    if (it->second.data != nullptr) {
        Erase(it);
        return true;
    }
    // Keys below `key` sort right after key + "/" ("foo.txt" and "foo-bar" sort before it and are kept).
    auto first = m_Entries.lower_bound(SubtreeStart(key));
    auto last = first;
    while (last != m_Entries.end() && IsBelow(last->first, key)) {
        ++last;
    }
    if (first != last && !recursive) {
        return false;
    }
    while (first != last) {
        first = (ThreadSharedObject::Release(first->second.data), m_Entries.erase(first));
    }
    m_Entries.erase(key);
    return true;
}

bool MemoryFileSystem::Lock(FileEntry&, int) {
    Mutex::AutoLock lock(m_Lock);
    return false;
}

bool MemoryFileSystem::Move(FileEntry& source, FileEntry& destination) {
    EngineString from = MakeKey(source.GetPath());
    if (from.empty()) {
        return false;
    }
    EngineString to = MakeKey(destination.GetPath());
    Mutex::AutoLock lock(m_Lock);
    auto sourceIt = m_Entries.find(from);
    if (sourceIt == m_Entries.end() || sourceIt->second.data == nullptr) {
        return false;
    }
    auto destinationIt = m_Entries.find(to);
    if (destinationIt != m_Entries.end()) {
        Entry& target = destinationIt->second;
        if (target.data == nullptr || target.state == kOpenForWriting || destinationIt == sourceIt) {
            return false;
        }
        ThreadSharedObject::Release(target.data);
        target.data = nullptr;
    } else {
        destinationIt = m_Entries.try_emplace(to).first;
    }
    destinationIt->second.data = sourceIt->second.data;
    m_Entries.erase(sourceIt);
    return true;
}

bool MemoryFileSystem::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) {
    bool absolute = IsAbsolutePath(entry.GetPath());
    EngineString key = MakeKey(entry.GetPath());
    Mutex::AutoLock lock(m_Lock);
    if (Find(key) == nullptr) {
        return false;
    }
    size_t prefix = key.empty() ? 0 : key.size() + 1;
    for (auto it = key.empty() ? m_Entries.begin() : m_Entries.lower_bound(SubtreeStart(key));
         it != m_Entries.end() && (key.empty() || IsBelow(it->first, key)); ++it) {
        if (it->first.empty()) {
            continue;
        }
        if (!recursive && it->first.view().find('/', prefix) != std::string_view::npos) {
            continue;
        }
        bool isDirectory = it->second.data == nullptr;
        if (IsFilteredOut(filter, GetLastPathNameComponent(it->first).c_str(), isDirectory, false)) {
            continue;
        }
        FileEntryInfo info;
        std::string path = absolute ? AppendPathName(m_Root, it->first) : std::string(it->first.view());
        std::strncpy(info.path, path.c_str(), kMaxFilePath);
        info.modificationTime = it->second.modificationTime;
        info.isDirectory = isDirectory;
        list.push_back(info);
    }
    return true;
}

bool MemoryFileSystem::Exists(FileEntry& entry) {
    Mutex::AutoLock lock(m_Lock);
    return Find(MakeKey(entry.GetPath())) != nullptr;
}
