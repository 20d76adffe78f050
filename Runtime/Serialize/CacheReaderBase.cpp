#include "Runtime/Serialize/CacheReaderBase.h"

#include "Runtime/Logging/LogReporter.h"

#include <algorithm>
#include <cstring>

void* CacheReaderBase::GetAddressOfMemory() {
    ReportError("GetAddressOfMemory called on CacheReaderBase which does not support it");
    return nullptr;
}

void* CacheWriterBase::GetAddressOfMemory() {
    ReportError("GetAddressOfMemory called on CacheWriterBase which does not support it");
    return nullptr;
}

void ReadThroughBlocks(CacheReaderBase& cacher, void* dest, uint64_t position, uint64_t size) {
    if (size == 0) {
        return;
    }
    // Bytes the source does not hold read as zeros.
    std::memset(dest, 0, size);
    uint64_t blockSize = cacher.BlockSize();
    uint64_t end = position + size;
    for (uint64_t block = position / blockSize; block <= (end - 1) / blockSize; ++block) {
        uint8_t* begin = nullptr;
        uint8_t* blockEnd = nullptr;
        cacher.AcquireBlock(static_cast<size_t>(block), &begin, &blockEnd);
        uint64_t blockStart = block * blockSize;
        uint64_t from = std::max(position, blockStart);
        uint64_t to = std::min(end, blockStart + static_cast<uint64_t>(blockEnd - begin));
        if (to > from) {
            std::memcpy(static_cast<uint8_t*>(dest) + (from - position), begin + (from - blockStart), to - from);
        }
        cacher.ReleaseBlock(static_cast<size_t>(block));
    }
}
