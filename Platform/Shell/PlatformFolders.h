#pragma once

#include <cstdint>
#include <string>

// The application's folders as the platform gives them (UTF-8). Looked up once and kept:
// contents = the folder of the executable; documents = $XDG_DATA_HOME/vesprin (or
// ~/.local/share/vesprin); caches = $XDG_CACHE_HOME/vesprin (or ~/.cache/vesprin); library (the
// application's own state, such as the downloaded-bundle cache) = $XDG_STATE_HOME/vesprin (or
// ~/.local/state/vesprin).
// None is created here. Any thread.
std::string GetApplicationContentsFolder();
std::string GetDocumentsFolder();
std::string GetCachesFolder();
std::string GetLibraryFolder();

// Replaces the looked-up folders (tests, headless runs). An empty text means "none".
struct PlatformFolderSet {
    std::string contents;
    std::string documents;
    std::string caches;
    std::string library;
};
void SetPlatformFolders(const PlatformFolderSet& folders);
// Back to the platform's own folders.
void ResetPlatformFolders();

// 16 fresh random bytes, as for a unique identifier.
void GenerateUniqueIdentifierBytes(uint8_t (&bytes)[16]);
// Replaces the generator (tests); null restores the system's.
using UniqueIdentifierGenerator = void (*)(uint8_t (&bytes)[16]);
void SetUniqueIdentifierGenerator(UniqueIdentifierGenerator generator);
