#include "Runtime/Utilities/PathHelpers.h"

#include "Runtime/Utilities/StringUtility.h"

#include <cstring>

std::string GetPathAfterFirstSlash(std::string_view path) {
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        return std::string();
    }
    return std::string(path.substr(slash + 1));
}

std::string StripLeadingSlash(std::string_view path) {
    if (path.size() >= 2 && path[0] == '/' && path[1] != '/') {
        return std::string(path.substr(1));
    }
    return std::string(path);
}

void ConvertBackslashes(std::string& text) {
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
}

const char* SkipPathPrefix(const char* path, const char* prefix, size_t prefixLength, bool atStart) {
    const char* p = path;
    if (atStart) {
        if (std::strncmp(path, prefix, prefixLength) == 0) {
            p = path + prefixLength;
        }
    } else {
        std::string_view haystack(path);
        size_t at = haystack.find(std::string_view(prefix, prefixLength));
        if (at != std::string_view::npos) {
            p = path + at + prefixLength;
        }
    }
    while (*p == '/') {
        ++p;
    }
    return p;
}

bool IsPathInFolder(std::string_view path, std::string_view folder) {
    if (path.size() < folder.size()) {
        return false;
    }
    for (size_t i = 0; i < folder.size(); ++i) {
        if (ToLowerAscii(path[i]) != ToLowerAscii(folder[i])) {
            return false;
        }
    }
    return path.size() == folder.size() || folder.empty() || path[folder.size()] == '/' || folder.back() == '/';
}
