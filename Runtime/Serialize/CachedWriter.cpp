#include "Runtime/Serialize/CachedWriter.h"

#include <algorithm>

void CachedWriter::Begin(CacheWriterBase* cacher) {
    m_Cacher = cacher;
    m_Block = 0;
    cacher->AcquireBlock(0, &m_Begin, &m_End);
    m_Current = m_Begin;
}

bool CachedWriter::Finish() {
    uint64_t position = Position();
    m_Cacher->ReleaseBlock(static_cast<size_t>(m_Block));
    return m_Cacher->FinishWriting(position);
}

void CachedWriter::Write(const void* source, size_t n) {
    uint64_t blockSize = m_Cacher->BlockSize();
    if (n > blockSize) {
        return;
    }
    const auto* in = static_cast<const uint8_t*>(source);
    uint64_t p = Position();
    size_t fits = std::min<size_t>(n, static_cast<size_t>(m_End - m_Current));
    std::memcpy(m_Current, in, fits);
    MoveTo(p + n);
    if (fits < n) {
        uint64_t blockStart = static_cast<uint64_t>(m_Block) * blockSize;
        std::memcpy(m_Begin, in + (blockStart - p), n - fits);
    }
}

void CachedWriter::MoveTo(uint64_t position) {
    auto target = static_cast<int32_t>(position / m_Cacher->BlockSize());
    if (target == m_Block) {
        m_Current = m_Begin + (position - static_cast<uint64_t>(m_Block) * m_Cacher->BlockSize());
    } else if (target == m_Block + 1) {
        m_Cacher->ReleaseBlock(static_cast<size_t>(m_Block));
        m_Block = target;
        m_Cacher->AcquireBlock(static_cast<size_t>(m_Block), &m_Begin, &m_End);
        m_Current = m_Begin + (position - static_cast<uint64_t>(m_Block) * m_Cacher->BlockSize());
    }
}

void CachedWriter::WriteBytes(const void* source, uint64_t n) {
    if (m_End - m_Current > 0 && n < static_cast<uint64_t>(m_End - m_Current)) {
        std::memcpy(m_Current, source, n);
        m_Current += n;
        return;
    }
    const auto* in = static_cast<const uint8_t*>(source);
    uint64_t blockSize = m_Cacher->BlockSize();
    while (n > 0) {
        auto piece = static_cast<size_t>(std::min(blockSize, n));
        Write(in, piece);
        in += piece;
        n -= piece;
    }
}

void CachedWriter::Align4() {
    static const uint8_t zero = 0;
    while ((m_Current - m_Begin) % 4 != 0) {
        Write(zero);
    }
}
