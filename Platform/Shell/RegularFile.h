#pragma once

#include <cstdio>
#include <string>

// Opening a file the program did not write itself (caches, preferences, the data folder, downloaded
// files): only a regular file is opened, and nothing blocks on the way. A FIFO or a device named where a
// file is expected would block an open or a read for ever; a directory fails only at its first read.
// Symbolic links are followed; a loop of them is its own answer. Any thread.

enum class RegularFileOpen {
    kOpened,
    kMissing,    // nothing of that name
    kNotRegular, // a directory, FIFO, socket or device
    kLinkLoop,   // symbolic links that never end in a file
    kUnreadable, // there, but not ours to read
};

// A descriptor open for reading (close-on-exec, blocking reads), or -1 with the reason in `result`.
int OpenRegularFile(const char* path, RegularFileOpen* result = nullptr);
// The same as a "rb" stream, or null.
std::FILE* OpenRegularFileStream(const char* path, RegularFileOpen* result = nullptr);
// What opening `path` would answer, without keeping it open.
RegularFileOpen CheckRegularFile(const char* path);
// The whole file into `bytes`: kOpened when every byte was read; otherwise the reason (a failed read
// answers kUnreadable) and `bytes` is empty.
RegularFileOpen ReadRegularFile(const char* path, std::string& bytes);
