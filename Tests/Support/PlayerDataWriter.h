#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class Object;
class Transform;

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

// A game object with its transform, made and activated as the engine makes one at run time (no test
// object model: the engine running this is the one in use).
Transform& MakeGameObjectWithTransform(const char* name);

// Writes `objects` at their local IDs into `folder`/`name` as a built player ships it when `typeTrees` is
// off. False when the file could not be written.
bool WriteObjects(const std::string& folder, const char* name, const std::vector<std::pair<Object*, int64_t>>& objects,
                  bool typeTrees = true);

// Packs the named files of `folder`, in this order, into one LZ4 block (131072-byte chunks) of an archive
// with its info at the start, each a node flagged as a serialized file. The archive replaces `archivePath`
// only on success.
bool PackFiles(const std::string& folder, const std::vector<std::string>& names, const std::string& archivePath);

// Packs the three files of a written folder into one LZ4 block of an archive at `archivePath` (through
// the file system, which must exist), as the build packs "data.direv3d"; the loose files go when
// `removeFiles` is set.
bool PackPlayerData(const std::string& folder, const std::string& archivePath, bool removeFiles);

} // namespace TestSupport
