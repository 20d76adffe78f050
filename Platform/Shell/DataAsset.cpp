#include "Platform/Shell/DataAsset.h"

#include "Platform/Shell/PlatformFolders.h"
#include "Platform/Shell/SystemVersion.h"

#include <fstream>
#include <iterator>
#include <sys/stat.h>

bool DataAssetClassExists() {
    return SystemVersionAtLeast("9.0");
}

DataAssetBytes LoadDataAsset(const std::string& name) {
    // A catalog holds names, not paths: anything that could step out of the folder names no asset.
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos) {
        return nullptr;
    }
    std::string path = GetApplicationContentsFolder() + "/AssetCatalog/" + name;
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return nullptr;
    }
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        return nullptr;
    }
    auto bytes =
        std::make_shared<std::vector<uint8_t>>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (file.bad()) {
        return nullptr;
    }
    return bytes;
}
