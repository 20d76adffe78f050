#include "Platform/Shell/PlatformFolders.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <sys/random.h>
#include <unistd.h>

namespace {

std::mutex gMutex;
std::optional<PlatformFolderSet> gFolders; // guarded by gMutex
std::atomic<UniqueIdentifierGenerator> gGenerator{nullptr};

std::string ExecutableFolder() {
    char path[4096];
    ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0) {
        return {};
    }
    std::string text(path, static_cast<size_t>(length));
    size_t slash = text.rfind('/');
    return slash == std::string::npos ? std::string() : text.substr(0, slash == 0 ? 1 : slash);
}

std::string UserFolder(const char* variable, const char* fallbackBelowHome) {
    const char* base = std::getenv(variable);
    if (base != nullptr && base[0] == '/') {
        return std::string(base) + "/vesprin";
    }
    const char* home = std::getenv("HOME");
    if (home == nullptr || home[0] == '\0') {
        return {};
    }
    return std::string(home) + "/" + fallbackBelowHome + "/vesprin";
}

const PlatformFolderSet& Folders() {
    if (!gFolders) {
        gFolders =
            PlatformFolderSet{ExecutableFolder(), UserFolder("XDG_DATA_HOME", ".local/share"),
                              UserFolder("XDG_CACHE_HOME", ".cache"), UserFolder("XDG_STATE_HOME", ".local/state")};
    }
    return *gFolders;
}

void SystemRandomBytes(uint8_t (&bytes)[16]) {
    size_t filled = 0;
    while (filled < sizeof(bytes)) {
        ssize_t got = getrandom(bytes + filled, sizeof(bytes) - filled, 0);
        if (got <= 0) {
            break;
        }
        filled += static_cast<size_t>(got);
    }
    if (filled < sizeof(bytes)) {
        if (FILE* device = std::fopen("/dev/urandom", "rb")) {
            filled += std::fread(bytes + filled, 1, sizeof(bytes) - filled, device);
            std::fclose(device);
        }
    }
}

} // namespace

std::string GetApplicationContentsFolder() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Folders().contents;
}

std::string GetDocumentsFolder() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Folders().documents;
}

std::string GetCachesFolder() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Folders().caches;
}

std::string GetLibraryFolder() {
    std::lock_guard<std::mutex> lock(gMutex);
    return Folders().library;
}

void SetPlatformFolders(const PlatformFolderSet& folders) {
    std::lock_guard<std::mutex> lock(gMutex);
    gFolders = folders;
}

void ResetPlatformFolders() {
    std::lock_guard<std::mutex> lock(gMutex);
    gFolders.reset();
}

void GenerateUniqueIdentifierBytes(uint8_t (&bytes)[16]) {
    if (UniqueIdentifierGenerator generator = gGenerator.load()) {
        generator(bytes);
        return;
    }
    SystemRandomBytes(bytes);
}

void SetUniqueIdentifierGenerator(UniqueIdentifierGenerator generator) {
    gGenerator.store(generator);
}
