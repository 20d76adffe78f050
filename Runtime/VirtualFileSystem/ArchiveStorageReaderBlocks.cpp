// Reads of an archive's uncompressed range. Stored blocks go straight from the file into the caller's
// buffer. Compressed blocks are decoded into cache entries that readers share: a whole block is decoded
// once while later readers of the same block wait on its busy flag; a streamed block is decoded one
// 128 KiB window at a time by the single reader that owns the entry, keeping its decoder state so that
// reading forward never starts over. The file lock (stored reads) and the cache lock are never held
// together.
#include "Runtime/VirtualFileSystem/ArchiveStorageReader.h"

#include "Runtime/Threads/Clock.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/MemoryFile.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint32_t kWindowSize = 131072;
constexpr uint32_t kStreamStartBytes = 5; // LZMA property bytes

int SecondsSinceStartup() {
    return int(GetTimeSinceStartupSeconds());
}

bool TrySetBusy(ArchiveBlockCacheEntry* entry) {
    int expected = 0;
    return entry->busy.compare_exchange_strong(expected, 1);
}

} // namespace

uint64_t ArchiveStorageReader::CurrentFileLength() {
    Mutex::AutoLock lock(m_FileLock);
    return m_File.GetLength();
}

size_t ArchiveStorageReader::GetCacheEntryCount() {
    Mutex::AutoLock lock(m_CacheLock);
    return m_Cache.size();
}

bool ArchiveStorageReader::Read(uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead) {
    if (bytesRead != nullptr) {
        *bytesRead = 0;
    }
    if (m_UncompressedStarts.empty() || position >= m_UncompressedStarts.back()) {
        return false;
    }
    auto after = std::upper_bound(m_UncompressedStarts.begin(), m_UncompressedStarts.end(), position);
    uint32_t block = uint32_t(after - m_UncompressedStarts.begin() - 1);
    uint8_t* out = static_cast<uint8_t*>(buffer);
    uint64_t delivered = 0;
    for (; delivered < size && block < m_Blocks.size(); ++block) {
        uint64_t offset = delivered == 0 ? position - m_UncompressedStarts[block] : 0;
        uint32_t count = uint32_t(std::min<uint64_t>(size - delivered, Block(block).uncompressedSize - offset));
        uint32_t got = 0;
        if (!ReadFromBlock(block, uint32_t(offset), count, out + delivered, got)) {
            return false;
        }
        if (got == 0) {
            break;
        }
        delivered += got;
    }
    if (delivered > 0 && !IsDirectoryComplete()) {
        FeedDirectoryBytes(position, out, delivered);
    }
    if (bytesRead != nullptr) {
        *bytesRead = delivered;
    }
    return true;
}

bool ArchiveStorageReader::ReadFromBlock(uint32_t block, uint32_t offset, uint32_t count, uint8_t* buffer,
                                         uint32_t& delivered) {
    delivered = 0;
    if ((Block(block).flags & kArchiveBlockKindMask) == kCompressionNone) {
        uint64_t got = 0;
        if (!ReadRaw(m_StoredStarts[block] + offset, count, buffer, got)) {
            return false;
        }
        delivered = uint32_t(got);
        return true;
    }
    int result = 0;
    ArchiveBlockCacheEntry* entry = nullptr;
    for (;;) {
        entry = FindCachedBlock(block, offset);
        bool taken = false;
        if (entry == nullptr) {
            entry = AcquireBlock(block, result, taken);
        }
        // Another thread may have started decoding the block since it was looked for: share its entry.
        if (!taken) {
            break;
        }
    }
    if (entry == nullptr) {
        return result >= 0;
    }
    uint32_t copied = 0;
    while (copied < count) {
        uint32_t q = offset + copied;
        uint32_t windowEnd = entry->windowStart + uint32_t(entry->decoded.size());
        if (q >= entry->windowStart && q < windowEnd) {
            uint32_t piece = std::min(count - copied, windowEnd - q);
            std::memcpy(buffer + copied, entry->decoded.data() + (q - entry->windowStart), piece);
            copied += piece;
        } else {
            result = DecodeNextWindow(entry);
            if (result != 0 || entry->decoded.empty()) {
                break;
            }
        }
    }
    ReleaseBlock(entry);
    delivered = copied;
    return result >= 0;
}

bool ArchiveStorageReader::ReadRaw(uint64_t position, uint64_t count, void* buffer, uint64_t& delivered) {
    delivered = 0;
    uint8_t* out = static_cast<uint8_t*>(buffer);
    Mutex::AutoLock lock(m_FileLock);
    if (m_WebLzma && position <= 4) {
        // The legacy web stream holds an 8-byte size after its 5 property bytes.
        uint64_t head = std::min<uint64_t>(count, 5 - position);
        uint64_t got = 0;
        if (!m_File.ReadAt(m_DataStart + position, head, out, &got)) {
            return false;
        }
        delivered += got;
        position += head;
        count -= head;
        out += head;
        if (got < head) {
            return true;
        }
    }
    if (count == 0) {
        return true;
    }
    uint64_t skip = m_WebLzma ? 8 : 0;
    uint64_t got = 0;
    if (!m_File.ReadAt(m_DataStart + position + skip, count, out, &got)) {
        return false;
    }
    delivered += got;
    return true;
}

IDecompressor* ArchiveStorageReader::GetDecompressor(int kind) {
    if (kind <= 0 || kind >= kCompressionKindCount) {
        return nullptr;
    }
    Mutex::AutoLock lock(m_CacheLock);
    if (m_Decompressors[kind] == nullptr) {
        m_Decompressors[kind] = CreateDecompressor(kind, kMemFile);
    }
    return m_Decompressors[kind];
}

ArchiveBlockCacheEntry* ArchiveStorageReader::FindCachedBlock(uint32_t block, uint32_t offset) {
    Mutex::AutoLock lock(m_CacheLock);
    for (size_t i = 0; i < m_Cache.size(); ++i) {
        ArchiveBlockCacheEntry* entry = m_Cache[i];
        if (entry->blockIndex != block) {
            continue;
        }
        if (!(Block(block).flags & kArchiveBlockStreamed)) {
            entry->useCount.fetch_add(1);
            m_CacheLock.Unlock();
            while (entry->busy.load() != 0) {
                Thread::Sleep(0.01);
            }
            m_CacheLock.Lock();
            if (entry->blockIndex != block) {
                entry->useCount.fetch_sub(1); // its decoding failed
                return nullptr;
            }
            entry->stamp = m_StampCounter++;
            return entry;
        }
        if (!TrySetBusy(entry)) {
            continue;
        }
        if (entry->windowStart <= offset && offset <= entry->windowStart + entry->decoded.size()) {
            entry->useCount.fetch_add(1);
            entry->stamp = m_StampCounter++;
            return entry;
        }
        entry->busy.store(0);
    }
    return nullptr;
}

ArchiveBlockCacheEntry* ArchiveStorageReader::AcquireBlock(uint32_t block, int& result, bool& taken) {
    ArchiveBlockCacheEntry* entry = nullptr;
    bool streamed = Block(block).flags & kArchiveBlockStreamed;
    taken = false;
    {
        Mutex::AutoLock lock(m_CacheLock);
        if (!streamed) {
            for (ArchiveBlockCacheEntry* candidate : m_Cache) {
                if (candidate->blockIndex == block) {
                    taken = true;
                    return nullptr;
                }
            }
        }
        for (ArchiveBlockCacheEntry* candidate : m_Cache) {
            if (!TrySetBusy(candidate)) {
                continue;
            }
            if (candidate->useCount.load() != 0) {
                candidate->busy.store(0);
                continue;
            }
            if (entry == nullptr || candidate->stamp < entry->stamp) {
                if (entry != nullptr) {
                    entry->busy.store(0);
                }
                entry = candidate;
            } else {
                candidate->busy.store(0);
            }
        }
        if (entry != nullptr) {
            ResetCacheEntry(entry, block);
        } else {
            entry = NewUnderLabel<ArchiveBlockCacheEntry>(kMemFile);
            entry->stamp = m_StampCounter++;
            ResetCacheEntry(entry, block);
            m_Cache.push_back(entry);
        }
        entry->useCount.store(1);
    }
    result = streamed ? DecodeNextWindow(entry) : DecodeWholeBlock(entry);
    if (result == 0 || (streamed && result == 1)) {
        if (!streamed) {
            entry->busy.store(0);
        }
        return entry;
    }
    Mutex::AutoLock lock(m_CacheLock);
    ResetCacheEntry(entry, ArchiveBlockCacheEntry::kNoBlock);
    entry->useCount.fetch_sub(1);
    entry->busy.store(0);
    return nullptr;
}

void ArchiveStorageReader::ReleaseBlock(ArchiveBlockCacheEntry* entry) {
    entry->stamp = SecondsSinceStartup();
    entry->useCount.fetch_sub(1);
    if (entry->blockIndex != ArchiveBlockCacheEntry::kNoBlock &&
        (Block(entry->blockIndex).flags & kArchiveBlockStreamed)) {
        entry->busy.store(0);
    }
}

void ArchiveStorageReader::ResetCacheEntry(ArchiveBlockCacheEntry* entry, uint32_t block) {
    if (entry->streamState != nullptr && entry->blockIndex != ArchiveBlockCacheEntry::kNoBlock) {
        int oldKind = Block(entry->blockIndex).flags & kArchiveBlockKindMask;
        bool keep = block != ArchiveBlockCacheEntry::kNoBlock && (Block(block).flags & kArchiveBlockStreamed) &&
                    (Block(block).flags & kArchiveBlockKindMask) == oldKind;
        if (!keep) {
            if (oldKind > 0 && oldKind < kCompressionKindCount && m_Decompressors[oldKind] != nullptr) {
                m_Decompressors[oldKind]->EndStream(entry->streamState);
            }
            entry->streamState = nullptr;
        }
    }
    entry->blockIndex = block;
    entry->windowStart = 0;
    entry->decoded.clear();
    if (block != ArchiveBlockCacheEntry::kNoBlock && (Block(block).flags & kArchiveBlockStreamed)) {
        int kind = Block(block).flags & kArchiveBlockKindMask;
        if (kind > 0 && kind < kCompressionKindCount) {
            if (m_Decompressors[kind] == nullptr) {
                m_Decompressors[kind] = CreateDecompressor(kind, kMemFile); // under the cache lock already
            }
            if (m_Decompressors[kind] != nullptr) {
                // What the block's stored bytes can decode to bounds the decoder as much as its size does.
                uint64_t decoded =
                    std::min<uint64_t>(Block(block).uncompressedSize, MaxDecodedSize(kind, Block(block).storedSize));
                m_Decompressors[kind]->BeginStream(entry->streamState, decoded);
            }
        }
    }
    entry->input.clear();
    entry->inputConsumed = 0;
    entry->storedBytesRead = 0;
    entry->stamp = m_StampCounter++;
}

int ArchiveStorageReader::DecodeWholeBlock(ArchiveBlockCacheEntry* entry) {
    const ArchiveBlockInfo& block = Block(entry->blockIndex);
    int kind = block.flags & kArchiveBlockKindMask;
    IDecompressor* decompressor = GetDecompressor(kind);
    if (decompressor == nullptr) {
        return -1;
    }
    // Sizes come from the file: a block that could not decode to its size is damage, and one that ends
    // beyond the file is a short read; neither may size a buffer.
    if (block.uncompressedSize > MaxDecodedSize(kind, block.storedSize)) {
        return -1;
    }
    uint64_t storedEnd = m_DataStart + m_StoredStarts[entry->blockIndex] + block.storedSize + (m_WebLzma ? 8 : 0);
    if (storedEnd > CurrentFileLength()) {
        return 1;
    }
    // Within what the stored bytes could decode to, a block may still be more than memory holds: the read
    // fails instead of the process.
    if (!entry->decoded.try_resize_uninitialized(block.uncompressedSize)) {
        return -2;
    }
    uint64_t got = 0;
    if (block.storedSize == block.uncompressedSize) {
        if (!ReadRaw(m_StoredStarts[entry->blockIndex], block.storedSize, entry->decoded.data(), got)) {
            return -2;
        }
        if (got < block.storedSize) {
            return 1;
        }
    } else {
        if (!entry->input.try_resize_uninitialized(block.storedSize)) {
            return -2;
        }
        if (!ReadRaw(m_StoredStarts[entry->blockIndex], block.storedSize, entry->input.data(), got)) {
            return -2;
        }
        if (got < block.storedSize) {
            return 1;
        }
        size_t inSize = entry->input.size(), outSize = entry->decoded.size();
        if (!decompressor->Decompress(entry->input.data(), inSize, entry->decoded.data(), outSize) ||
            outSize != block.uncompressedSize) {
            return -1;
        }
    }
    entry->windowStart = 0;
    return 0;
}

int ArchiveStorageReader::DecodeNextWindow(ArchiveBlockCacheEntry* entry) {
    const ArchiveBlockInfo& block = Block(entry->blockIndex);
    IDecompressor* decompressor = GetDecompressor(block.flags & kArchiveBlockKindMask);
    bool stored = (block.flags & kArchiveBlockKindMask) == kCompressionNone;
    if (decompressor == nullptr && !stored) {
        return -1;
    }
    entry->windowStart += uint32_t(entry->decoded.size());
    uint32_t windowSize = std::min(kWindowSize, block.uncompressedSize - entry->windowStart);
    entry->decoded.resize_uninitialized(windowSize);
    if (windowSize == 0) {
        return 0;
    }
    uint32_t produced = 0;
    bool drained = false;
    while (produced < windowSize) {
        // The LZMA decoder starts only with its 5 property bytes; on a stream that is still arriving they
        // may come one read at a time, so unconsumed bytes are kept and topped up.
        uint32_t unconsumed = uint32_t(entry->input.size()) - entry->inputConsumed;
        bool started = entry->storedBytesRead > unconsumed;
        uint32_t needed = (!stored && !started) ? kStreamStartBytes : 1;
        if (unconsumed < needed && entry->storedBytesRead < block.storedSize) {
            if (unconsumed > 0) {
                std::memmove(entry->input.data(), entry->input.data() + entry->inputConsumed, unconsumed);
            }
            uint32_t chunk = std::min(kWindowSize, block.storedSize - entry->storedBytesRead);
            entry->input.resize_uninitialized(unconsumed + chunk);
            uint64_t got = 0;
            if (!ReadRaw(m_StoredStarts[entry->blockIndex] + entry->storedBytesRead, chunk,
                         entry->input.data() + unconsumed, got)) {
                entry->decoded.resize_uninitialized(produced);
                return -2;
            }
            entry->input.resize_uninitialized(unconsumed + got);
            entry->inputConsumed = 0;
            entry->storedBytesRead += uint32_t(got);
            unconsumed += uint32_t(got);
        }
        if (unconsumed < needed && needed > 1) {
            entry->decoded.resize_uninitialized(produced);
            return 1;
        }
        bool finish = false;
        if (entry->inputConsumed >= entry->input.size()) {
            bool last = entry->windowStart + windowSize == block.uncompressedSize;
            if (!last || entry->storedBytesRead < block.storedSize || drained || stored) {
                entry->decoded.resize_uninitialized(produced);
                return 1;
            }
            finish = true;
            drained = true;
        }
        size_t inSize = entry->input.size() - entry->inputConsumed;
        size_t outSize = windowSize - produced;
        if (stored) {
            size_t piece = std::min(inSize, outSize);
            std::memcpy(entry->decoded.data() + produced, entry->input.data() + entry->inputConsumed, piece);
            inSize = outSize = piece;
        } else if (!decompressor->DecompressStream(entry->streamState, entry->input.data() + entry->inputConsumed,
                                                   inSize, entry->decoded.data() + produced, outSize, finish)) {
            entry->decoded.resize_uninitialized(produced);
            return -1;
        }
        if (inSize == 0 && outSize == 0) {
            entry->decoded.resize_uninitialized(produced);
            return 1;
        }
        entry->inputConsumed += uint32_t(inSize);
        produced += uint32_t(outSize);
    }
    entry->decoded.resize_uninitialized(produced);
    return 0;
}

void ArchiveStorageReader::FreeCache() {
    for (ArchiveBlockCacheEntry* entry : m_Cache) {
        if (entry->streamState != nullptr && entry->blockIndex != ArchiveBlockCacheEntry::kNoBlock) {
            int kind = Block(entry->blockIndex).flags & kArchiveBlockKindMask;
            if (kind > 0 && kind < kCompressionKindCount && m_Decompressors[kind] != nullptr) {
                m_Decompressors[kind]->EndStream(entry->streamState);
            }
        }
        DeleteUnderLabel(entry, kMemFile);
    }
    m_Cache.clear();
}
