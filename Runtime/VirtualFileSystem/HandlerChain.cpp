#include "Runtime/VirtualFileSystem/HandlerChain.h"

#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <cstring>

// Newest first, the first handler that answers true wins.
#define CHAIN_ANY(call)                                                                                                \
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {                                               \
        if ((*it)->call) {                                                                                             \
            return true;                                                                                               \
        }                                                                                                              \
    }                                                                                                                  \
    return false

bool HandlerChain::Open(FileEntry& entry, int mode) {
    CHAIN_ANY(Open(entry, mode));
}
bool HandlerChain::CanHandle(const char* path) {
    CHAIN_ANY(CanHandle(path));
}
bool HandlerChain::IsAbsolutePath(const char* path) {
    CHAIN_ANY(IsAbsolutePath(path));
}
bool HandlerChain::GetParentPath(const char* path, std::string& parent) {
    CHAIN_ANY(GetParentPath(path, parent));
}
bool HandlerChain::IsInUse(FileEntry& entry) {
    CHAIN_ANY(IsInUse(entry));
}
bool HandlerChain::SetFileFlags(FileEntry& entry, uint32_t mask, uint32_t value) {
    CHAIN_ANY(SetFileFlags(entry, mask, value));
}
bool HandlerChain::CreateEmptyFile(FileEntry& entry) {
    CHAIN_ANY(CreateEmptyFile(entry));
}
bool HandlerChain::CreateDirectory(FileEntry& entry) {
    CHAIN_ANY(CreateDirectory(entry));
}
bool HandlerChain::Delete(FileEntry& entry, bool recursive) {
    CHAIN_ANY(Delete(entry, recursive));
}
bool HandlerChain::ResolveLink(FileEntry& entry, FileEntry& target) {
    CHAIN_ANY(ResolveLink(entry, target));
}
bool HandlerChain::Lock(FileEntry& entry, int operation) {
    CHAIN_ANY(Lock(entry, operation));
}
bool HandlerChain::CopyFile(FileEntry& source, FileEntry& destination) {
    CHAIN_ANY(CopyFile(source, destination));
}
bool HandlerChain::Move(FileEntry& source, FileEntry& destination) {
    CHAIN_ANY(Move(source, destination));
}
bool HandlerChain::Exists(FileEntry& entry) {
    CHAIN_ANY(Exists(entry));
}

const char* HandlerChain::GetFileName(const char* path) {
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
        const char* name = (*it)->GetFileName(path);
        if (name != nullptr && *name != '\0') {
            return name;
        }
    }
    return nullptr;
}

std::string HandlerChain::ToAbsolutePath(const char* path) {
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
        std::string absolute = (*it)->ToAbsolutePath(path);
        if (absolute != path) {
            return absolute;
        }
    }
    return path;
}

FileSystemHandler* HandlerChain::FirstHolding(FileEntry& entry) {
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
        if ((*it)->Exists(entry)) {
            return *it;
        }
    }
    return nullptr;
}

uint64_t HandlerChain::GetLength(FileEntry& entry) {
    FileSystemHandler* holder = FirstHolding(entry);
    return holder != nullptr ? holder->GetLength(entry) : 0;
}
bool HandlerChain::IsDirectory(FileEntry& entry) {
    FileSystemHandler* holder = FirstHolding(entry);
    return holder != nullptr && holder->IsDirectory(entry);
}
bool HandlerChain::IsSymLink(FileEntry& entry) {
    FileSystemHandler* holder = FirstHolding(entry);
    return holder != nullptr && holder->IsSymLink(entry);
}
FileTime HandlerChain::GetModificationTime(FileEntry& entry) {
    FileSystemHandler* holder = FirstHolding(entry);
    return holder != nullptr ? holder->GetModificationTime(entry) : FileTime();
}

bool HandlerChain::Enumerate(FileEntry& entry, FileEntryInfoList& list, bool recursive, uint32_t filter) {
    bool any = false;
    for (auto it = m_Handlers.rbegin(); it != m_Handlers.rend(); ++it) {
        any = (*it)->Enumerate(entry, list, recursive, filter) || any;
    }
    return any;
}

void HandlerChain::AttachEntry(FileEntry& entry) {
    entry.handler = this;
    entry.accessor = this;
}
