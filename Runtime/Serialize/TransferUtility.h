#pragma once

#include "Runtime/Serialize/BinaryStreamReader.h"
#include "Runtime/Serialize/BinaryStreamWriter.h"
#include "Runtime/Serialize/MemoryCacher.h"
#include "Runtime/Serialize/SwappedBinaryStreamReader.h"
#include "Runtime/Serialize/TolerantReader.h"
#include "Runtime/Serialize/TypeTreeBuilder.h"

#include <cstdint>

// One pass of a transfer kind over anything with a transfer routine, through an engine byte array.

// Replaces the array's contents with data's stream form. False when the sink refused the length.
template <typename T>
bool WriteToMemory(T& data, dynamic_array<uint8_t>& bytes, uint32_t flags) {
    bytes.clear();
    MemoryCacheWriter cacher(bytes);
    BinaryStreamWriter writer(flags);
    writer.GetCachedWriter().Begin(&cacher);
    writer.Transfer(data, "Base");
    uint64_t end = writer.GetCachedWriter().Position();
    return writer.GetCachedWriter().Finish() && end == bytes.size();
}

// Reads data back from the whole array; false when the data ran past its end or was damaged.
template <typename Reader, typename T>
bool ReadFromMemoryWith(T& data, dynamic_array<uint8_t>& bytes, uint32_t flags, MemoryLabel label) {
    MemoryCacheReader cacher(bytes);
    Reader reader(flags, label);
    reader.GetCachedReader().Begin(&cacher, 0, bytes.size());
    reader.Transfer(data, "Base");
    bool error = reader.GetCachedReader().HasError();
    return reader.GetCachedReader().Finish() <= bytes.size() && !error;
}
template <typename T>
bool ReadFromMemory(T& data, dynamic_array<uint8_t>& bytes, uint32_t flags, MemoryLabel label = kMemDefault) {
    return ReadFromMemoryWith<BinaryStreamReader>(data, bytes, flags, label);
}
template <typename T>
bool ReadFromMemorySwapped(T& data, dynamic_array<uint8_t>& bytes, uint32_t flags, MemoryLabel label = kMemDefault) {
    return ReadFromMemoryWith<SwappedBinaryStreamReader>(data, bytes, flags, label);
}

// Reads data from bytes laid out as the stored tree describes.
template <typename T>
bool ReadTolerantFromMemory(T& data, const TypeTree& stored, dynamic_array<uint8_t>& bytes, uint32_t flags,
                            const char* typeName, MemoryLabel label = kMemDefault) {
    MemoryCacheReader cacher(bytes);
    TolerantReader reader;
    reader.Begin(stored.Root(), 0, bytes.size(), flags, label).Begin(&cacher, 0, bytes.size());
    reader.TransferRoot(data, typeName);
    bool error = reader.GetCachedReader().HasError();
    reader.GetCachedReader().Finish();
    return !error;
}

// Rebuilds tree from data's routine, rooted at ("Base", typeName).
template <typename T>
void BuildTypeTree(T& data, TypeTree& tree, const char* typeName, uint32_t flags) {
    tree.Reset();
    TypeTreeBuilder builder(flags, tree, &data, sizeof(T));
    builder.BeginNode("Base", typeName, &data, 0);
    SerializeTraits<T>::Transfer(data, builder);
    builder.EndNode();
}
