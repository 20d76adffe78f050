#include "Runtime/Serialize/MemoryCacher.h"

#include <algorithm>
#include <cstring>

void MemoryCacherReadBlocks::ReadDirect(void* dest, uint64_t position, uint64_t size) {
    ReadThroughBlocks(*this, dest, position, size);
}

void MemoryCacherReadBlocks::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) {
    uint64_t start = index * m_BlockSize;
    if (start >= m_Length) {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Blocks[index];
    *end = *begin + std::min(m_BlockSize, m_Length - start);
}

void MemoryCacheReader::ReadDirect(void* dest, uint64_t position, uint64_t size) {
    // Clamped to the array; what lies beyond reads as zeros.
    uint64_t length = m_Bytes->size();
    uint64_t available = position < length ? std::min(size, length - position) : 0;
    if (available != 0) {
        std::memcpy(dest, m_Bytes->data() + position, available);
    }
    std::memset(static_cast<uint8_t*>(dest) + available, 0, size - available);
}

void MemoryCacheReader::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) {
    ++m_LockCount;
    uint64_t start = index * kBlockSize;
    if (start >= m_Bytes->size()) {
        *begin = *end = nullptr;
        return;
    }
    *begin = m_Bytes->data() + start;
    *end = *begin + std::min<uint64_t>(kBlockSize, m_Bytes->size() - start);
}

void MemoryCacheWriter::AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) {
    ++m_LockCount;
    size_t needed = std::max<size_t>(m_Bytes->size(), index * kBlockSize + kBlockSize);
    if (m_Bytes->capacity() < needed) {
        m_Bytes->reserve(std::max(2 * m_Bytes->capacity(), needed));
    }
    m_Bytes->resize_uninitialized(needed);
    *begin = m_Bytes->data() + index * kBlockSize;
    *end = *begin + kBlockSize;
}

bool MemoryCacheWriter::FinishWriting(uint64_t length) {
    m_Bytes->resize_uninitialized(static_cast<size_t>(length));
    m_Bytes->shrink_to_fit();
    return true;
}
