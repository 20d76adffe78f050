#include "Runtime/VirtualFileSystem/FileEntry.h"

#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <cstring>

FileEntry& FileEntry::operator=(const FileEntry& other) {
    if (this != &other) {
        if (handler != nullptr) {
            handler->DetachEntry(*this);
        }
        CopyFrom(other);
    }
    return *this;
}

FileEntry::~FileEntry() {
    if (handler != nullptr) {
        handler->DetachEntry(*this);
    }
}

void FileEntry::CopyFrom(const FileEntry& other) {
    std::memcpy(m_Path, other.m_Path, sizeof m_Path);
    m_Path[kMaxFilePath] = '\0';
    handler = other.handler;
    accessor = other.accessor;
    openData = nullptr;
    error = kFileErrorNone;
    if (handler != nullptr) {
        handler->AttachEntry(*this);
    }
}

void FileEntry::SetPath(const char* path) {
    if (handler != nullptr) {
        handler->DetachEntry(*this);
    }
    m_Path[0] = '\0';
    handler = nullptr;
    accessor = nullptr;
    openData = nullptr;
    error = kFileErrorNone;
    if (path == nullptr) {
        return;
    }
    size_t length = std::strlen(path);
    if (length > kMaxFilePath) {
        // Cutting would silently name another file.
        error = kFileErrorFailed;
        return;
    }
    std::memcpy(m_Path, path, length + 1);
    for (char* c = m_Path; *c != '\0'; ++c) {
        if (*c == '\\') {
            *c = '/';
        }
    }
    FileSystem* root = GetFileSystem();
    FileSystemHandler* chosen = root != nullptr ? root->GetHandlerForPath(path) : nullptr;
    if (chosen != nullptr) {
        handler = chosen;
        chosen->AttachEntry(*this);
    }
}

const char* FileEntry::GetFileName() const {
    const char* slash = std::strrchr(m_Path, '/');
    if (slash == nullptr) {
        slash = std::strrchr(m_Path, '\\');
    }
    return slash != nullptr ? slash + 1 : m_Path;
}

bool FileEntry::Exists() {
    return handler != nullptr && handler->Exists(*this);
}
bool FileEntry::IsDirectory() {
    return handler != nullptr && handler->IsDirectory(*this);
}
bool FileEntry::Delete(bool recursive) {
    return handler != nullptr && handler->Delete(*this, recursive);
}
bool FileEntry::CreateDirectory() {
    return handler != nullptr && handler->CreateDirectory(*this);
}
bool FileEntry::SetFileFlags(uint32_t mask, uint32_t value) {
    return handler != nullptr && handler->SetFileFlags(*this, mask, value);
}
bool FileEntry::IsInUse() {
    return handler != nullptr && handler->IsInUse(*this);
}
bool FileEntry::Lock(int operation) {
    return handler != nullptr && handler->Lock(*this, operation);
}
uint64_t FileEntry::GetLength() {
    return accessor != nullptr ? accessor->GetLength(*this) : 0;
}

FileAccessor::~FileAccessor() {
    if (m_Opened && m_Entry.accessor != nullptr) {
        Close();
    }
}

bool FileAccessor::Open(const FileEntry& entry, int mode) {
    m_Entry = entry;
    m_Entry.openData = nullptr;
    m_Opened = true;
    return m_Entry.accessor != nullptr && m_Entry.accessor->Open(m_Entry, mode);
}

bool FileAccessor::Open(const char* path, int mode) {
    FileEntry entry(path);
    return Open(entry, mode);
}

bool FileAccessor::Read(uint64_t size, void* buffer, uint64_t* bytesRead) {
    return m_Entry.accessor != nullptr && m_Entry.accessor->Read(m_Entry, size, buffer, bytesRead);
}
bool FileAccessor::ReadAt(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) {
    return m_Entry.accessor != nullptr && m_Entry.accessor->ReadAt(m_Entry, position, size, buffer, bytesRead);
}
bool FileAccessor::Write(uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    return m_Entry.accessor != nullptr && m_Entry.accessor->Write(m_Entry, size, buffer, bytesWritten);
}
bool FileAccessor::WriteAt(uint64_t position, uint64_t size, const void* buffer, uint64_t* bytesWritten) {
    return m_Entry.accessor != nullptr && m_Entry.accessor->WriteAt(m_Entry, position, size, buffer, bytesWritten);
}
bool FileAccessor::Seek(int64_t offset, int origin) {
    return m_Entry.accessor != nullptr && m_Entry.accessor->Seek(m_Entry, offset, origin);
}
uint64_t FileAccessor::GetPosition() {
    return m_Entry.accessor != nullptr ? m_Entry.accessor->GetPosition(m_Entry) : 0;
}
bool FileAccessor::SetLength(uint64_t size) {
    return m_Entry.accessor != nullptr && m_Entry.accessor->SetLength(m_Entry, size);
}
uint64_t FileAccessor::GetLength() {
    return m_Entry.accessor != nullptr ? m_Entry.accessor->GetLength(m_Entry) : 0;
}
bool FileAccessor::Close() {
    if (!m_Opened) {
        return true;
    }
    return m_Entry.accessor == nullptr || m_Entry.accessor->Close(m_Entry);
}
