#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include "Runtime/Logging/LogReporter.h"

#include <cstdarg>
#include <cstdio>

void ReportFileMessage(int mode, const char* format, ...) {
    char message[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    ReportLogMessage(message, 0, "", 0, mode, 0, 0, 0);
}

void FileConsoleMessage(const char* format, ...) {
    char message[10240];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    LogToConsoleF("%s", message);
}
