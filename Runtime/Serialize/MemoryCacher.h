#pragma once

#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

// A table of equally sized memory blocks (what the block-list writer of object cloning produced).
class MemoryCacherReadBlocks : public CacheReaderBase {
public:
    // The table is not owned; every block but the last holds blockSize bytes.
    MemoryCacherReadBlocks(uint8_t** blocks, int32_t length, uint64_t blockSize)
        : m_Blocks(blocks), m_Length(length), m_BlockSize(blockSize) {}

    void ReadDirect(void* dest, uint64_t position, uint64_t size) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override {}
    uint64_t BlockSize() const override { return m_BlockSize; }
    EngineString StreamName() const override { return "none"; }
    uint64_t StreamLength() const override { return m_Length; }
    void* GetAddressOfMemory() override { return m_Blocks[0]; }

private:
    uint8_t** m_Blocks;
    uint64_t m_Length;
    uint64_t m_BlockSize;
};

// An engine byte array read in 256-byte blocks. The array is not owned.
class MemoryCacheReader : public CacheReaderBase {
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit MemoryCacheReader(dynamic_array<uint8_t>& bytes) : m_Bytes(&bytes) {}

    void ReadDirect(void* dest, uint64_t position, uint64_t size) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    uint64_t BlockSize() const override { return kBlockSize; }
    EngineString StreamName() const override { return "MemoryStream"; }
    uint64_t StreamLength() const override { return m_Bytes->size(); }
    void* GetAddressOfMemory() override { return m_Bytes->data(); }

private:
    dynamic_array<uint8_t>* m_Bytes;
    int32_t m_LockCount = 0; // bookkeeping only
};

// An engine byte array grown in 256-byte blocks. The array is not owned.
class MemoryCacheWriter : public CacheWriterBase {
public:
    static constexpr uint64_t kBlockSize = 256;

    explicit MemoryCacheWriter(dynamic_array<uint8_t>& bytes) : m_Bytes(&bytes) {}

    // Cuts the array to the length and trims owned storage to it.
    bool FinishWriting(uint64_t length) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t) override { --m_LockCount; }
    uint64_t BlockSize() const override { return kBlockSize; }
    EngineString StreamName() const override { return "MemoryStream"; }
    uint64_t StreamLength() const override { return m_Bytes->size(); }

private:
    dynamic_array<uint8_t>* m_Bytes;
    int32_t m_LockCount = 0;
};
