#include "Tests/Support/PlayerDataWriter.h"

#include "Runtime/GameObjects/GameObjectUtility.h"
#include "Runtime/Managers/BuildSettings.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/GameObject.h"
#include "Runtime/Objects/ObjectRegistry.h"
#include "Runtime/SceneManager/PreloadData.h"
#include "Runtime/SceneManager/SerializedFileWriter.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageWriter.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <cstdint>
#include <utility>
#include <vector>

namespace TestSupport {

bool WriteObjects(const std::string& folder, const char* name, const std::vector<std::pair<Object*, int64_t>>& objects,
                  bool typeTrees) {
    SerializedFileWriter writer;
    for (const auto& [object, localID] : objects) {
        writer.Add(*object, localID);
    }
    std::string path = folder + "/" + name;
    SerializedFileWriteOptions options;
    options.typeTrees = typeTrees;
    return writer.Write(path.c_str(), name, options).written;
}

Transform& MakeGameObjectWithTransform(const char* name) {
    auto* gameObject =
        static_cast<GameObject*>(ProduceObject(GameObject::kClassID, 0, kMemBaseObject, kCreateObjectDefault));
    gameObject->Reset();
    gameObject->SetName(name);
    auto* transform =
        static_cast<Transform*>(ProduceObject(kTransformClassID, 0, kMemBaseObject, kCreateObjectDefault));
    transform->Reset();
    gameObject->AddComponentInternal(transform);
    gameObject->AfterLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    gameObject->Activate();
    return *transform;
}

bool WritePlayerData(const std::string& folder, const PlayerDataOptions& options) {
    // The managers of table slots 0, 1, 2, 6, 7, 8, 10, 11 and 19.
    const std::pair<int32_t, int64_t> managers[] = {
        {kPlayerSettingsClassID, 1},   {kInputManagerClassID, 2},     {kTagManagerClassID, 3},
        {kGraphicsSettingsClassID, 7}, {kTimeManagerClassID, 8},      {kDelayedCallManagerClassID, 9},
        {kBuildSettingsClassID, 11},   {kQualitySettingsClassID, 12}, {kRuntimeInitializeOnLoadManagerClassID, 20},
    };
    std::vector<std::pair<Object*, int64_t>> made;
    for (const auto& [listedClassID, localID] : managers) {
        int32_t classID = listedClassID;
        if (classID == kBuildSettingsClassID && options.tagManagerAsBuildSettings) {
            classID = kTagManagerClassID;
        }
        Object* manager = ProduceObject(classID, 0, kMemManager, kCreateObjectDefault);
        manager->Reset();
        if (auto* build = dynamic_cast<BuildSettings*>(manager)) {
            build->scenes.emplace_back("Assets/Main.direv");
            build->m_Version = options.contentVersion.c_str();
        }
        made.emplace_back(manager, localID);
    }
    bool written = WriteObjects(folder, "globalgamemanagers", made);

    auto* preload =
        static_cast<PreloadData*>(ProduceObject(kPreloadDataClassID, 0, kMemBaseObject, kCreateObjectDefault));
    written = WriteObjects(folder, "globalgamemanagers.assets", {{preload, 1}}) && written;
    made.emplace_back(preload, 0);

    Transform& main = MakeGameObjectWithTransform("Main");
    Transform& other = MakeGameObjectWithTransform("Other");
    written = WriteObjects(folder, "level0",
                           {{&main.GetGameObject(), 1}, {&main, 2}, {&other.GetGameObject(), 3}, {&other, 4}}) &&
              written;
    DestroyGameObjectHierarchy(main.GetGameObject());
    DestroyGameObjectHierarchy(other.GetGameObject());
    for (const auto& entry : made) {
        DestroySingleObject(entry.first);
    }
    return written;
}

bool PackFiles(const std::string& folder, const std::vector<std::string>& names, const std::string& archivePath) {
    std::string bytes;
    std::vector<std::pair<uint64_t, uint64_t>> ranges;
    for (const std::string& name : names) {
        std::ifstream file(folder + "/" + name, std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        if (!file) {
            return false;
        }
        ranges.emplace_back(bytes.size(), contents.str().size());
        bytes += contents.str();
    }
    ArchiveStorageWriter writer;
    uint32_t crc = 0;
    bool packed = writer.Begin(archivePath, true, false) && writer.BeginChunkedBlock(kCompressionLz4, 1, 131072) &&
                  writer.AddData(bytes.data(), bytes.size());
    for (size_t i = 0; i < ranges.size() && packed; ++i) {
        packed = writer.AddNode(names[i], 4, ranges[i].first, ranges[i].second);
    }
    return packed && writer.End(crc);
}

bool PackPlayerData(const std::string& folder, const std::string& archivePath, bool removeFiles) {
    const std::vector<std::string> names = {"globalgamemanagers", "globalgamemanagers.assets", "level0"};
    bool packed = PackFiles(folder, names, archivePath);
    if (removeFiles) {
        for (const std::string& name : names) {
            std::filesystem::remove(folder + "/" + name);
        }
    }
    return packed;
}

} // namespace TestSupport
