#include "Runtime/Serialize/CachedReader.h"

#include "Runtime/Logging/LogReporter.h"

#include <algorithm>

CachedReader::~CachedReader() {
    if (m_Block != -1 && m_Cacher != nullptr) {
        m_Cacher->ReleaseBlock(static_cast<size_t>(m_Block));
    }
}

void CachedReader::Begin(CacheReaderBase* cacher, uint64_t position, uint64_t size) {
    m_Cacher = cacher;
    m_BlockSize = cacher->BlockSize();
    m_Block = static_cast<int32_t>(position / m_BlockSize);
    m_LowerBound = position;
    m_UpperBound = position + size;
    cacher->AcquireBlock(static_cast<size_t>(m_Block), &m_Begin, &m_End);
    uint64_t blockStart = static_cast<uint64_t>(m_Block) * m_BlockSize;
    if (m_UpperBound - blockStart < static_cast<uint64_t>(m_End - m_Begin)) {
        m_End = m_Begin + (m_UpperBound - blockStart);
    }
    m_Current = m_Begin;
    Seek(position);
}

uint64_t CachedReader::Finish() {
    uint64_t position = Position();
    if (m_Block != -1) {
        m_Cacher->ReleaseBlock(static_cast<size_t>(m_Block));
        m_Block = -1;
        m_Current = m_Begin = m_End = nullptr;
    }
    return position;
}

void CachedReader::ReportOutOfBounds() {
    EngineString message("The file '");
    message += m_Cacher->StreamName().view();
    message += "' is corrupted! Remove it and launch direv again!\n[Position out of bounds!]";
    ReportError(message.c_str());
    m_Error = true;
}

void CachedReader::CheckRange(uint64_t position, uint64_t n) {
    if (m_Error) {
        return;
    }
    // Each failing test reports on its own.
    bool overflow = n > UINT64_MAX - position;
    if (overflow || position + n > m_Cacher->StreamLength()) {
        ReportOutOfBounds();
    }
    if (overflow || position + n > m_UpperBound) {
        ReportOutOfBounds();
    }
    if (position < m_LowerBound) {
        ReportOutOfBounds();
    }
}

bool CachedReader::CheckCount(int64_t count, uint64_t minElementSize) {
    if (m_Error) {
        return false;
    }
    uint64_t position = Position();
    uint64_t left = position < m_UpperBound ? m_UpperBound - position : 0;
    if (count < 0 || static_cast<uint64_t>(count) > left / std::max<uint64_t>(minElementSize, 1)) {
        ReportOutOfBounds();
        return false;
    }
    return true;
}

void CachedReader::Seek(uint64_t position) {
    CheckRange(position, 0);
    if (m_Error) {
        return;
    }
    auto block = static_cast<int32_t>(position / m_BlockSize);
    if (block != m_Block) {
        m_Cacher->ReleaseBlock(static_cast<size_t>(m_Block));
        m_Block = block;
        m_Cacher->AcquireBlock(static_cast<size_t>(m_Block), &m_Begin, &m_End);
    }
    m_Current = m_Begin + (position - static_cast<uint64_t>(m_Block) * m_BlockSize);
}

void CachedReader::Read(void* dest, size_t n) {
    auto* out = static_cast<uint8_t*>(dest);
    uint64_t p = Position();
    CheckRange(p, n);
    if (m_Error) {
        std::memset(out, 0, n);
        return;
    }
    Seek(p);
    size_t inBlock = std::min<size_t>(n, static_cast<size_t>(m_End - m_Current));
    std::memcpy(out, m_Current, inBlock);
    if (inBlock == n) {
        m_Current += n;
        return;
    }
    // The value straddles a block edge: the rest comes from the next block.
    Seek(p + n);
    uint64_t blockStart = static_cast<uint64_t>(m_Block) * m_BlockSize;
    size_t rest = n - inBlock;
    size_t available = std::min<size_t>(rest, static_cast<size_t>(m_End - m_Begin));
    std::memcpy(out + (blockStart - p), m_Begin, available);
    std::memset(out + (blockStart - p) + available, 0, rest - available);
}

void CachedReader::ReadBlockwise(void* dest, uint64_t n) {
    if (n == 0) {
        return; // an empty destination may be null, which no copy may be given
    }
    auto* out = static_cast<uint8_t*>(dest);
    if (m_End - m_Current >= 0 && n <= static_cast<uint64_t>(m_End - m_Current)) {
        if (n != 0) { // an empty run may come with no destination and an empty block
            std::memcpy(out, m_Current, n);
            m_Current += n;
        }
        return;
    }
    uint64_t p = Position();
    CheckRange(p, n);
    if (m_Error) {
        std::memset(out, 0, n);
        return;
    }
    uint64_t remaining = n;
    if (p % m_BlockSize != 0) {
        auto head = static_cast<size_t>(std::min(m_BlockSize - p % m_BlockSize, remaining));
        Read(out, head);
        out += head;
        remaining -= head;
        p += head;
    }
    uint64_t whole = (std::min(m_Cacher->StreamLength(), p + remaining) - p) / m_BlockSize;
    if (whole > 0) {
        uint64_t bytes = whole * m_BlockSize;
        m_Cacher->ReadDirect(out, p, bytes);
        m_Current += bytes;
        out += bytes;
        remaining -= bytes;
    }
    while (remaining > 0) {
        auto piece = static_cast<size_t>(std::min(remaining, m_BlockSize));
        Read(out, piece);
        out += piece;
        remaining -= piece;
    }
}
