#pragma once

// What a user's disk may hold where a file is expected: each reader of files the program did not write
// must refuse these at once, neither stopping nor waiting for ever.
#include <filesystem>
#include <sys/stat.h>

namespace TestSupport {

enum class OddFile {
    kDirectory,
    kFifo,
    kLinkLoop,
};

struct OddFileCase {
    OddFile kind;
    const char* name;
};

inline constexpr OddFileCase kOddFiles[] = {
    {OddFile::kDirectory, "directory"},
    {OddFile::kFifo, "FIFO"},
    {OddFile::kLinkLoop, "symbolic-link loop"},
};

// Puts the odd entry at `path` in place of whatever was there; true when it stands.
inline bool MakeOddFile(OddFile kind, const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove_all(path, error);
    std::filesystem::create_directories(path.parent_path(), error);
    switch (kind) {
        case OddFile::kDirectory:
            return std::filesystem::create_directories(path / "inside", error);
        case OddFile::kFifo:
            return ::mkfifo(path.c_str(), 0600) == 0;
        case OddFile::kLinkLoop:
            std::filesystem::create_symlink(path.filename(), path, error);
            return !error;
    }
    return false;
}

} // namespace TestSupport
