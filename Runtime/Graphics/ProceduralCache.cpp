#include "Runtime/Graphics/ProceduralCache.h"

#include "Runtime/AssetBundles/BundleCache.h"

namespace ProceduralCache {

std::string FolderLeafName(const Hash128& hash) {
    std::string name;
    for (uint8_t byte : hash.bytes) {
        name += std::to_string(static_cast<unsigned>(byte));
    }
    return name;
}

std::string FolderName(const Hash128& hash) {
    return GetCachePath(FolderLeafName(hash), true);
}

} // namespace ProceduralCache
