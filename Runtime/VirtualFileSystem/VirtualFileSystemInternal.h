#pragma once

// Helpers shared by the file system's handlers; not for other areas.

#include <string>

// Log reporter modes of file-system messages.
enum : int {
    kFileLogError = 1,
    kFileLogRollbackError = 17,
    kFileLogWarning = 512,
};

// printf-style report through the engine's log reporter.
void ReportFileMessage(int mode, const char* format, ...) __attribute__((format(printf, 2, 3)));
// printf-style console line.
void FileConsoleMessage(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The process-wide current directory (read by the local handler's ToAbsolutePath).
std::string GetFileSystemCurrentDirectory();
