#pragma once

#include "Runtime/Utilities/EngineString.h"

#include <cstddef>
#include <cstdint>

// A block source for a CachedReader. Blocks are locked one at a time; begin/end of a block bound its
// valid bytes (the last block may be short, a block past the end empty).
class CacheReaderBase {
public:
    virtual ~CacheReaderBase() = default;
    // Copies size bytes from an absolute position straight into dest, bypassing the blocks.
    virtual void ReadDirect(void* dest, uint64_t position, uint64_t size) = 0;
    virtual void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t index) = 0;
    virtual uint64_t BlockSize() const = 0;
    // Names the source in messages.
    virtual EngineString StreamName() const = 0;
    virtual uint64_t StreamLength() const = 0;
    // The whole source when it is one piece of memory; the base reports and answers null.
    virtual void* GetAddressOfMemory();
};

// A block sink for a CachedWriter.
class CacheWriterBase {
public:
    virtual ~CacheWriterBase() = default;
    // Told the final stream length once writing is done.
    virtual bool FinishWriting(uint64_t length) = 0;
    virtual bool CompletedWriting() const { return false; }
    virtual void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) = 0;
    virtual void ReleaseBlock(size_t index) = 0;
    virtual uint64_t BlockSize() const = 0;
    virtual EngineString StreamName() const = 0;
    // Bytes held so far.
    virtual uint64_t StreamLength() const = 0;
    virtual void* GetAddressOfMemory();
};

// Copies [position, position + size) of any cacher block by block, without a cursor.
void ReadThroughBlocks(CacheReaderBase& cacher, void* dest, uint64_t position, uint64_t size);
