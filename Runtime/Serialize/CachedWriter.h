#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// A cursor writing into a block sink. The fast path needs current + n < end (strictly), so a write
// that exactly fills a block moves on to the next block at once; FinishWriting trims that block.
class CachedWriter {
public:
    void Begin(CacheWriterBase* cacher);
    // Releases the block; the cacher's FinishWriting result.
    bool Finish();

    uint64_t Position() const {
        return static_cast<uint64_t>(m_Current - m_Begin) + static_cast<uint64_t>(m_Block) * m_Cacher->BlockSize();
    }
    template <typename T>
    void Write(const T& value) {
        if (m_End - m_Current > static_cast<ptrdiff_t>(sizeof(T))) {
            std::memcpy(m_Current, &value, sizeof(T));
            m_Current += sizeof(T);
        } else {
            Write(&value, sizeof(T));
        }
    }
    // Slow path, n <= block size (larger writes are dropped).
    void Write(const void* source, size_t n);
    // Any length.
    void WriteBytes(const void* source, uint64_t n);
    // Zero bytes up to a multiple of 4.
    void Align4();

    CacheWriterBase* GetCacher() const { return m_Cacher; }

private:
    void MoveTo(uint64_t position);

    uint8_t* m_Current = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    int32_t m_Block = -1;
    CacheWriterBase* m_Cacher = nullptr; // not owned
};
