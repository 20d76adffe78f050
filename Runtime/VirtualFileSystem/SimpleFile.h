#pragma once

#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <memory>
#include <string>

enum : uint32_t {
    kSimpleFileRetryOpen = 2, // up to 5 attempts, 0.2 seconds apart
};

// An owned entry and accessor with a running position, for files kept open across calls.
class SimpleFile {
public:
    SimpleFile() = default;
    SimpleFile(const SimpleFile&) = delete;
    SimpleFile& operator=(const SimpleFile&) = delete;
    ~SimpleFile() { Close(); }

    bool Open(const FileEntry& entry, int mode, uint32_t options);
    bool Open(const std::string& path, int mode, uint32_t options);
    // Bytes read; the position becomes `position` plus that count.
    uint64_t ReadAt(uint64_t position, void* buffer, uint64_t size);
    uint64_t Read(void* buffer, uint64_t size);
    // True only when all `size` bytes were written; the position grows by what was.
    bool Write(const void* buffer, uint64_t size);
    uint64_t GetLength();
    bool Lock(int operation);
    bool IsOpen() const { return m_Entry != nullptr && m_Accessor != nullptr; }
    // Reports "Closing file <path>" when the close fails; cleans up in every case.
    bool Close();
    uint64_t GetPosition() const { return m_Position; }

private:
    std::unique_ptr<FileEntry> m_Entry;
    std::unique_ptr<FileAccessor> m_Accessor;
    uint64_t m_Position = 0;
};
