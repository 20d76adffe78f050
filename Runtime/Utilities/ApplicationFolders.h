#pragma once

#include <string>
#include <string_view>

// The application's standard folders. Data comes with the application; persistent data and the
// temporary cache are created when missing (empty text when that fails).
std::string GetDataPath();            // contents folder + "Data"
std::string GetStreamingAssetsPath(); // data folder + "Raw"
std::string GetPersistentDataPath();  // the platform's documents folder
std::string GetTemporaryCachePath();  // the platform's caches folder
const char* GetSharedFolderName();    // "Shared"

// True when the folder exists afterwards. Creates missing parents; false when a file is in the way.
bool CreateDirectoryRecursive(std::string_view path);
// A new, empty folder named base + 32 lowercase hex digits (mode 0700); its path, or empty after
// `attempts` failures, each reported as a warning.
std::string CreateUniqueTemporaryDirectory(std::string_view base, int attempts);
