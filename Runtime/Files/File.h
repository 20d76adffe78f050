#pragma once

#include <cstddef>
#include <cstdint>

// An openable file for positioned reads; starts closed.
class File {
public:
    enum Mode : int32_t {
        kReadPermission = 0,
    };

    File() = default;
    ~File() { Close(); }
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    bool Open(const char* path, Mode mode);
    // Up to `length` bytes at `position`; returns the number read (fewer at the end of the file).
    size_t Read(uint64_t position, void* buffer, size_t length);
    // Reports a failed close itself.
    void Close();
    bool IsOpen() const { return m_Descriptor >= 0; }

private:
    int m_Descriptor = -1;
};
