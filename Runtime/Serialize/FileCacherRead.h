#pragma once

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"

#include <cstddef>
#include <cstdint>

// A file read in blocks by the asynchronous read thread, with one block of read-ahead. Two block
// buffers are allocated once; a CachedReader locks at most one of them at a time, so the other is free
// to be filled ahead. Reads need the read manager (and, for the path and length, the file system).
class FileCacherRead : public CacheReaderBase {
public:
    // blockSize: a multiple of 4. A missing file has length 0: every read of it fails the range check.
    FileCacherRead(const char* path, uint64_t blockSize);
    // Waits for the block reads in flight, frees the buffers and closes the read thread's handle.
    ~FileCacherRead() override;
    FileCacherRead(const FileCacherRead&) = delete;
    FileCacherRead& operator=(const FileCacherRead&) = delete;

    void ReadDirect(void* dest, uint64_t position, uint64_t size) override;
    void AcquireBlock(size_t index, uint8_t** begin, uint8_t** end) override;
    void ReleaseBlock(size_t index) override;
    uint64_t BlockSize() const override { return m_BlockSize; }
    EngineString StreamName() const override { return m_Path; }
    uint64_t StreamLength() const override { return m_FileLength; }

private:
    struct BlockRecord {
        uint8_t* buffer = nullptr; // m_BlockSize bytes
        int32_t block = -1;        // block held, -1 = none
        int32_t locked = 0;        // 1 while a reader holds it
        uint64_t bytes = 0;        // valid bytes of the last read started into it
    };

    bool IsPending(int record) const;
    void WaitFor(int record);
    void StartRead(int record, size_t index);

    uint64_t m_BlockSize;
    uint64_t m_FileLength = 0;
    EngineString m_Path;
    BlockRecord m_Records[2];
    AsyncReadRequest m_Requests[2];
    AsyncReadRequest m_DirectRequest;
};
