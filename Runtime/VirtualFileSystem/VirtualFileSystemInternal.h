#pragma once

// Helpers shared by the file system's handlers; not for other areas.

#include <string>

// Log reporter modes of file-system messages.
enum : int {
    kFileLogError = 1,
    kFileLogRollbackError = 17,
    kFileLogWarning = 512,
};

// The process-wide current directory (read by the local handler's ToAbsolutePath).
std::string GetFileSystemCurrentDirectory();
