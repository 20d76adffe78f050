#include "Runtime/Utilities/ApplicationFolders.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Runtime/Logging/LogReporter.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/StringUtility.h"

#include <cerrno>
#include <cstdint>
#include <sys/stat.h>

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

bool MakeFolder(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || (errno == EEXIST && IsFolder(path));
}

std::string UsableFolder(const std::string& folder) {
    if (folder.empty()) {
        return {};
    }
    if (IsFolder(folder)) {
        return folder;
    }
    return CreateDirectoryRecursive(folder) ? folder : std::string();
}

} // namespace

std::string GetDataPath() {
    return AppendPathName(GetApplicationContentsFolder(), "Data");
}

std::string GetStreamingAssetsPath() {
    return AppendPathName(GetDataPath(), "Raw");
}

std::string GetPersistentDataPath() {
    return UsableFolder(GetDocumentsFolder());
}

std::string GetTemporaryCachePath() {
    return UsableFolder(GetCachesFolder());
}

const char* GetSharedFolderName() {
    return "Shared";
}

bool CreateDirectoryRecursive(std::string_view pathView) {
    std::string path(pathView);
    if (path.empty() || IsFolder(path)) {
        return true;
    }
    std::string parent = DeleteLastPathNameComponent(path);
    // A relative single component has the current folder as its parent.
    if (parent.empty() || IsFolder(parent)) {
        if (Exists(path)) {
            return false; // a file is in the way
        }
        return MakeFolder(path);
    }
    if (!CreateDirectoryRecursive(parent)) {
        return false;
    }
    return CreateDirectoryRecursive(path);
}

std::string CreateUniqueTemporaryDirectory(std::string_view base, int attempts) {
    static const char kDigits[] = "0123456789abcdef";
    for (int attempt = 0; attempt < attempts; ++attempt) {
        uint8_t bytes[16];
        GenerateUniqueIdentifierBytes(bytes);
        std::string path(base);
        for (uint8_t byte : bytes) {
            path.push_back(kDigits[byte & 15]); // low digit first
            path.push_back(kDigits[byte >> 4]);
        }
        // mkdir fails atomically on an existing name, so two processes can never share a folder.
        if (mkdir(path.c_str(), 0700) == 0) {
            return path;
        }
        if (errno == EEXIST) {
            ReportLogMessage(FormatString("Temporary cache directory '%s' exists", path.c_str()).c_str(), 0, "", 306,
                             kLogModeScriptWarning, 0, 0, 0);
        } else {
            ReportLogMessage(FormatString("Failed to create temporary cache directory '%s'", path.c_str()).c_str(), 0,
                             "", 313, kLogModeScriptWarning, 0, 0, 0);
        }
    }
    return {};
}
