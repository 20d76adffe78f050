#include "Runtime/Platform/ShellPaths.h"

#include "Platform/Shell/PlatformFolders.h"

#include <string>
#include <sys/xattr.h>

namespace {

// Kept outside the engine's memory: the texts outlive the runtime's shutdown.
const char* Kept(std::string (*lookUp)(), const std::string*& slot) {
    if (slot == nullptr) {
        slot = new std::string(lookUp());
    }
    return slot->c_str();
}

const std::string* g_Bundle = nullptr;
const std::string* g_Documents = nullptr;
const std::string* g_Library = nullptr;
const std::string* g_Caches = nullptr;

} // namespace

const char* ShellBundlePath() {
    return Kept(&GetApplicationContentsFolder, g_Bundle);
}
const char* ShellDocumentsPath() {
    return Kept(&GetDocumentsFolder, g_Documents);
}
const char* ShellLibraryPath() {
    return Kept(&GetLibraryFolder, g_Library);
}
const char* ShellCachesPath() {
    return Kept(&GetCachesFolder, g_Caches);
}

bool ShellSetExcludedFromBackup(const char* path, bool exclude) {
    const char attribute[] = "user.com.apple.MobileBackup";
    if (exclude) {
        const unsigned char one = 1;
        return setxattr(path, attribute, &one, 1, 0) == 0;
    }
    return removexattr(path, attribute) == 0;
}
