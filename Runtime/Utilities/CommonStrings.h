#pragma once

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// The names the engine uses most (type and field names of serialized data), shared by pointer.
// Their byte offsets in the block are part of the serialized type-tree format: a type tree names a
// common string by its offset with bit 31 set. The content and order must never change.
constexpr size_t kCommonStringBlockSize = 1043;
extern const char kCommonStringBlock[kCommonStringBlockSize];

// Offsets of the common strings that code refers to directly.
namespace CommonString {
enum Offset : uint32_t {
    kArray = 49,
    kBool = 76,
    kChar = 81,
    kColorRGBA = 86,
    kDouble = 117,
    kFirst = 155,
    kFloat = 161,
    kInt = 222,
    kMap = 241,
    kPair = 543,
    kPPtrMaterial = 581,
    kPPtrObject = 633,
    kPPtrSprite = 659,
    kQuaternionf = 741,
    kRectf = 753,
    kSecond = 778,
    kSet = 785,
    kSInt16 = 800,
    kSInt32 = 807,
    kSInt64 = 814,
    kSInt8 = 821,
    kStaticvector = 827,
    kString = 840,
    kUInt16 = 907,
    kUInt32 = 914,
    kUInt64 = 921,
    kUInt8 = 928,
    kUnsignedInt = 934,
    kVector = 981,
    kVector2f = 988,
    kVector3f = 997,
    kVector4f = 1006,
    kEmpty = 1042,
};
inline const char* Get(Offset offset) {
    return kCommonStringBlock + offset;
}
} // namespace CommonString

// The ELF hash over the bytes taken as signed values.
uint32_t CommonStringHash(const char* text);

// Lookup of the common copy of a text. Built in the static initialisation pass; read-only after.
class CommonStrings {
public:
    static constexpr int kBucketCount = 19;

    CommonStrings();
    // The common copy, or null; a pointer into the block is returned as it is.
    const char* Find(const char* text) const;
    static bool Contains(const char* pointer) {
        return pointer >= kCommonStringBlock && pointer < kCommonStringBlock + kCommonStringBlockSize;
    }

private:
    struct Entry {
        uint32_t hash;
        const char* text;
    };
    dynamic_array<Entry> m_Buckets[kBucketCount];
};

const CommonStrings& GetCommonStrings();
