#include "Runtime/VirtualFileSystem/SimpleFile.h"

#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

bool SimpleFile::Open(const FileEntry& entry, int mode, uint32_t options) {
    m_Entry.reset();
    if (m_Accessor != nullptr) {
        m_Accessor->Close();
        m_Accessor.reset();
    }
    m_Position = 0;
    m_Entry = std::make_unique<FileEntry>(entry);
    m_Accessor = std::make_unique<FileAccessor>();
    int attempts = (options & kSimpleFileRetryOpen) ? 5 : 1;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt > 0) {
            Thread::Sleep(0.2);
        }
        if (m_Accessor->Open(*m_Entry, mode)) {
            return true;
        }
    }
    Close();
    return false;
}

bool SimpleFile::Open(const std::string& path, int mode, uint32_t options) {
    FileEntry entry(path.c_str());
    return Open(entry, mode, options);
}

uint64_t SimpleFile::ReadAt(uint64_t position, void* buffer, uint64_t size) {
    if (m_Accessor == nullptr) {
        return 0;
    }
    uint64_t got = 0;
    if (!m_Accessor->ReadAt(position, size, buffer, &got)) {
        got = 0;
    }
    m_Position = position + got;
    return got;
}

uint64_t SimpleFile::Read(void* buffer, uint64_t size) {
    if (m_Accessor == nullptr) {
        return 0;
    }
    uint64_t got = 0;
    if (!m_Accessor->Read(size, buffer, &got)) {
        got = 0;
    }
    m_Position += got;
    return got;
}

bool SimpleFile::Write(const void* buffer, uint64_t size) {
    if (m_Accessor == nullptr) {
        return false;
    }
    uint64_t written = 0;
    bool ok = m_Accessor->Write(size, buffer, &written);
    m_Position += written;
    return ok && written == size;
}

uint64_t SimpleFile::GetLength() {
    return m_Entry != nullptr ? m_Entry->GetLength() : 0;
}

bool SimpleFile::Lock(int operation) {
    return m_Entry != nullptr && m_Entry->Lock(operation);
}

bool SimpleFile::Close() {
    bool ok = true;
    if (m_Accessor != nullptr && !m_Accessor->Close()) {
        ReportLogMessageFormatted(kFileLogError, "Closing file %s", m_Entry != nullptr ? m_Entry->GetPath() : "");
        ok = false;
    }
    m_Entry.reset();
    m_Accessor.reset();
    return ok;
}
