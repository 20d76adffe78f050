#pragma once

#include <string>

namespace TestSupport {

// What a small built player's data folder holds: "globalgamemanagers" (the project-wide managers at
// their slot + 1), "globalgamemanagers.assets" (its preload data) and "level0" (roots "Main" and
// "Other" at local IDs 1-4) for the one scene "Assets/Main.direv".
struct PlayerDataOptions {
    std::string contentVersion = "1.6.0";
    // A TagManager where the build settings belong: the file is then unusable.
    bool tagManagerAsBuildSettings = false;
};

// Writes the files into `folder` (which must exist). Needs the engine started without graphics: the
// classes registered and a persistent manager. False when a file could not be written.
bool WritePlayerData(const std::string& folder, const PlayerDataOptions& options = {});

// Packs the three files of a written folder into one LZ4 block of an archive at `archivePath` (through
// the file system, which must exist), as the build packs "data.direv3d"; the loose files go when
// `removeFiles` is set.
bool PackPlayerData(const std::string& folder, const std::string& archivePath, bool removeFiles);

} // namespace TestSupport
