#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Images stored beside a serialized file that its plain stream reads may refer to.
struct CompanionImageSet {
    void* images[3] = {};
};

// A cursor over the byte range [lower, upper) of a block source. Small reads are a compare and a copy
// on the locked block; only block crossings call the cacher. The first access outside the range
// reports the corruption message, sets the error flag (never cleared) and yields zeros.
//
// The absolute position is always current - begin + block index * block size, also while current
// stands outside the locked block after a direct read of whole blocks.
class CachedReader {
public:
    CachedReader() = default;
    ~CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    void Begin(CacheReaderBase* cacher, uint64_t position, uint64_t size);
    // Releases the block; answers the final absolute position.
    uint64_t Finish();

    uint64_t Position() const {
        return static_cast<uint64_t>(m_Current - m_Begin) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }
    void Seek(uint64_t position);
    void Skip(uint64_t count) {
        if (m_End - m_Current >= 0 && count <= static_cast<uint64_t>(m_End - m_Current)) {
            m_Current += count;
        } else {
            Seek(Position() + count);
        }
    }
    void Align4() {
        uint32_t offset = static_cast<uint32_t>(m_Current - m_Begin);
        m_Current = m_Begin + ((offset + 3u) & ~3u);
    }

    template <typename T>
    void Read(T& value) {
        if (m_End - m_Current >= static_cast<ptrdiff_t>(sizeof(T))) {
            std::memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
        } else {
            Read(&value, sizeof(T));
        }
    }
    // Slow path, n <= block size.
    void Read(void* dest, size_t n);
    // Any length: byte runs, strings, raw blobs.
    void ReadBlockwise(void* dest, uint64_t n);
    // Reads the value stored at an absolute position and leaves the cursor after it.
    template <typename T>
    void ReadAt(T& value, uint64_t position) {
        uint64_t blockStart = static_cast<uint64_t>(m_Block) * m_BlockSize;
        // Stored positions come from files: the fast path also stays inside the bound range.
        if (!m_Error && position >= m_LowerBound && position >= blockStart && position <= m_UpperBound &&
            sizeof(T) <= m_UpperBound - position && position - blockStart <= static_cast<uint64_t>(m_End - m_Begin) &&
            sizeof(T) <= static_cast<uint64_t>(m_End - m_Begin) - (position - blockStart)) {
            m_Current = m_Begin + (position - blockStart);
            std::memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
        } else {
            Seek(position);
            Read(&value, sizeof(T));
        }
    }

    // Reports and flags an access of n bytes at position outside the range or the stream.
    void CheckRange(uint64_t position, uint64_t n);
    // Guards a stored element count before a container is sized from it: false (reported, flagged)
    // when the count is negative or count * minElementSize bytes do not remain in the range.
    bool CheckCount(int64_t count, uint64_t minElementSize);

    bool HasError() const { return m_Error; }
    // After a flagged error: moves the cursor to the end of the locked block, so that every further read
    // takes the checked path and yields zeros (a damaged count cannot be trusted to skip by).
    void Exhaust() {
        if (m_Error) {
            m_Current = m_End;
        }
    }
    uint64_t LowerBound() const { return m_LowerBound; }
    uint64_t UpperBound() const { return m_UpperBound; }
    CacheReaderBase* GetCacher() const { return m_Cacher; }
    CompanionImageSet& GetCompanionImages() { return m_CompanionImages; }

private:
    void ReportOutOfBounds();

    uint8_t* m_Current = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    CacheReaderBase* m_Cacher = nullptr; // not owned
    int32_t m_Block = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_LowerBound = 0;
    uint64_t m_UpperBound = 0;
    bool m_Error = false;
    CompanionImageSet m_CompanionImages;
};
