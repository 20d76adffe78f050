#pragma once

#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <gtest/gtest.h>

#include <cstdint>

class Object;

namespace TestSupport {

// An object's (or a structure's) stored data with the type tree it was written with.
struct StoredData {
    TypeTree tree{kMemTypeTree};
    dynamic_array<uint8_t> bytes{kMemTempAlloc};
};

// Type tree and stream bytes of an object, as a file would hold them.
StoredData StoreObject(Object& object, uint32_t flags = 0);
// Binary write of source, binary read into destination (same class); false when the read ran short.
bool CopyThroughStream(Object& source, Object& destination, uint32_t flags = 0);
// Reads stored data into the object through the tolerant reader, as the loader does for a file
// whose layout differs; false on a read error.
bool ReadObjectTolerant(Object& object, StoredData& stored, uint32_t flags = 0);

// The binary stream bytes of a structure; the write is expected to succeed.
template <typename T>
dynamic_array<uint8_t> WrittenBytes(T& data, uint32_t flags = 0) {
    dynamic_array<uint8_t> bytes;
    EXPECT_TRUE(WriteToMemory(data, bytes, flags));
    return bytes;
}

// Stored data of a test structure with its own routine, rooted at ("Base", typeName).
template <typename T>
StoredData StoreStructure(T& data, const char* typeName, uint32_t flags = 0) {
    StoredData stored;
    BuildTypeTree(data, stored.tree, typeName, flags);
    WriteToMemory(data, stored.bytes, flags);
    return stored;
}

} // namespace TestSupport
