#pragma once

#include <cstdint>

// A file's modification time in seconds since 1970, 8 bytes: bits 32-47 of the seconds, 16 zero bits,
// then the low 32 bits. Only the low 48 bits of a seconds value survive. All zero is the empty time.
struct FileTime {
    uint16_t highSeconds = 0;
    uint16_t reserved = 0;
    uint32_t lowSeconds = 0;

    FileTime() = default;
    explicit FileTime(uint64_t seconds)
        : highSeconds(static_cast<uint16_t>(seconds >> 32)), lowSeconds(static_cast<uint32_t>(seconds)) {}

    void Clear() { *this = FileTime(); }
    uint64_t GetSeconds() const { return (uint64_t(highSeconds) << 32) | lowSeconds; }
    bool IsEmpty() const { return highSeconds == 0 && reserved == 0 && lowSeconds == 0; }

    friend bool operator==(const FileTime&, const FileTime&) = default;
};

static_assert(sizeof(FileTime) == 8);
