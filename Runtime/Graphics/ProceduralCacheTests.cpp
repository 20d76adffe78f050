#include "Runtime/Graphics/ProceduralCache.h"

#include <gtest/gtest.h>

TEST(ProceduralCache, FolderNamesAreTheHashBytesInDecimal) {
    Hash128 hash;
    hash.bytes[0] = 1;
    hash.bytes[1] = 255;
    EXPECT_EQ(ProceduralCache::FolderLeafName(hash), "12550" + std::string(13, '0'));
    EXPECT_EQ(ProceduralCache::FolderLeafName(Hash128()), std::string(16, '0'));
}
