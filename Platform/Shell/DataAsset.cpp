#include "Platform/Shell/DataAsset.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/RegularFile.h"
#include "Platform/Shell/SystemVersion.h"

bool DataAssetClassExists() {
    return SystemVersionAtLeast("9.0");
}

DataAssetBytes LoadDataAsset(const std::string& name) {
    // A catalog holds names, not paths: anything that could step out of the folder names no asset.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return nullptr;
    }
    std::string path = GetApplicationContentsFolder() + "/AssetCatalog/" + name;
    std::string read;
    if (ReadRegularFile(path.c_str(), read) != RegularFileOpen::kOpened) {
        return nullptr;
    }
    auto bytes = std::make_shared<std::vector<uint8_t>>(read.begin(), read.end());
    return bytes;
}
