#include "Runtime/VirtualFileSystem/VirtualFileSystemInternal.h"

#include "Runtime/Logging/LogReporter.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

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

std::string JoinPath(const std::string& a, const std::string& b) {
    if (b.empty()) {
        return a;
    }
    if (a.empty()) {
        return b;
    }
    bool aSlash = a.back() == '/';
    bool bSlash = b.front() == '/';
    if (aSlash && bSlash) {
        return a + b.substr(1);
    }
    if (aSlash || bSlash) {
        return a + b;
    }
    return a + "/" + b;
}

std::string WithExtension(const std::string& path, const char* extension) {
    if (extension == nullptr || *extension == '\0') {
        return path;
    }
    return path + "." + extension;
}

std::string WithoutLastComponent(const std::string& path) {
    size_t end = path.size();
    while (end > 0 && path[end - 1] == '/') {
        --end;
    }
    size_t slash = path.rfind('/', end == 0 ? 0 : end - 1);
    if (end == 0 || slash == std::string::npos) {
        return end == 0 && !path.empty() ? "/" : std::string();
    }
    size_t cut = slash;
    while (cut > 0 && path[cut - 1] == '/') {
        --cut;
    }
    return cut == 0 ? "/" : path.substr(0, cut);
}

const char* LastComponent(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash != nullptr ? slash + 1 : path;
}
