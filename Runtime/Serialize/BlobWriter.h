#pragma once

#include "Runtime/Utilities/dynamic_array.h"

#include <cstddef>
#include <cstdint>

// A pointer inside a blob: the distance from this field to its target, 0 for null. A blob holding
// only these can be copied or stored as plain bytes.
template <typename T>
class OffsetPtr {
public:
    OffsetPtr() = default;
    // A copy would point somewhere else; blobs are copied as bytes, never field by field.
    OffsetPtr(const OffsetPtr&) = delete;
    OffsetPtr& operator=(const OffsetPtr&) = delete;

    bool IsNull() const { return m_Offset == 0; }
    T* Get() const {
        return m_Offset == 0 ? nullptr
                             : reinterpret_cast<T*>(reinterpret_cast<intptr_t>(this) + static_cast<intptr_t>(m_Offset));
    }
    void Set(T* target) {
        m_Offset = target == nullptr ? 0 : reinterpret_cast<intptr_t>(target) - reinterpret_cast<intptr_t>(this);
    }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    intptr_t GetOffset() const { return m_Offset; }

private:
    intptr_t m_Offset = 0;
};

// True when pointers of the target platform take 8 bytes: -2 (the running platform), 19, 24 and 25.
bool IsTargetWith64BitPointers(int32_t targetPlatform);

// What WriteOffsetPtr wrote: where the pointer field lies, where its data goes and the blob size at
// the time. A null pointer gives kNullRecord in all three.
struct OffsetPtrRecord {
    static constexpr size_t kNullRecord = 0xFFFFF;
    size_t pointerPosition;
    size_t target;
    size_t sizeBefore;
};

// Builds a blob into an engine byte array: the animation runtime's routines walk their structures
// depth first; each pointed-to structure or array is pushed as a chunk at the aligned end of the
// blob and its pointer field written as the offset to it. Identical data is not shared.
class BlobWriter {
public:
    struct Chunk {
        size_t start;       // position in the array
        size_t cursor;      // bytes of the chunk written so far
        const void* source; // the in-memory structure the chunk copies
        size_t size;
    };

    // output is borrowed and must outlive the writer; its contents are the blob.
    BlobWriter(dynamic_array<uint8_t>& output, uint32_t transferFlags, int32_t targetPlatform);

    void Begin() {}
    bool HasWideDebugPointers() const { return false; }

    // Appends a zeroed chunk of size bytes at the array's end rounded up to alignment (the gap is zeroed
    // too) and makes it the top chunk.
    void Push(size_t size, const void* source, size_t alignment);
    // Ends the top chunk; there must be one.
    void Pop();
    bool HasChunk() const { return !m_Chunks.empty(); }
    // The chunk being written; there must be one.
    Chunk& Top();

    // Writes the top chunk's next field as a pointer to data that the next Push with this alignment
    // places, or as null; advances the cursor by the pointer width. record may be null.
    void WriteOffsetPtr(bool notNull, OffsetPtrRecord* record, size_t alignment);
    // Stores value at position with the pointer width, byte-reversed as a whole when swapping.
    void WritePointerValue(size_t position, uint64_t value);

    uint32_t GetFlags() const { return m_TransferFlags; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    bool Uses64BitPointers() const { return m_64BitPointers; }
    bool IsSwapping() const { return m_Swap; }
    size_t GetPointerSize() const { return m_64BitPointers ? 8 : 4; }
    // Whether the last offset pointer written was not null.
    bool GetLastPointerNotNull() const { return m_NotNull; }

private:
    // A field that reaches past the array's end grows it (zero-filled) first: no write runs past the
    // array, and data pushed after a pointer never overlaps the pointer field.
    void CoverField(size_t position, size_t width);

    static constexpr size_t kChunkBlock = 128;

    uint32_t m_TransferFlags;
    dynamic_array<uint8_t>& m_Output;
    int32_t m_TargetPlatform;
    bool m_NotNull = true;
    bool m_64BitPointers;
    bool m_Swap;
    dynamic_array<Chunk> m_Chunks;
};
