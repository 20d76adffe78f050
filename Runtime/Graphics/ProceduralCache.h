#pragma once

// Where a procedural material keeps its generated outputs: a folder of the downloaded-bundle cache named
// after the material's hash.

#include "Runtime/Utilities/Hash128.h"

#include <string>

namespace ProceduralCache {

// The 16 bytes of the hash, each as an unsigned decimal number, one after another without separators.
std::string FolderLeafName(const Hash128& hash);
// That folder inside the bundle cache's root, created when missing.
std::string FolderName(const Hash128& hash);

} // namespace ProceduralCache
