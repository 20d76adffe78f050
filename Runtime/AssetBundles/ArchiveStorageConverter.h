#pragma once

#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"
#include "Runtime/VirtualFileSystem/ArchiveStorageFormat.h"
#include "Runtime/VirtualFileSystem/FileEntry.h"

#include <atomic>
#include <cstdint>

class ArchiveStorageConverter;
class ArchiveStorageReader;
class ArchiveStorageWriter;
class AtomicFileWriter;
class MemoryFile;
class RingBufferMemoryFileData;

// Told by the converter as the stream's tables become known; both run on the processing thread.
class IArchiveStorageConverterListener {
public:
    virtual ~IArchiveStorageConverterListener() = default;
    // Header and block table are known: choose the output with ArchiveStorageConverter::OpenOutput.
    // False aborts the conversion.
    virtual bool OnHeaderProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) = 0;
    // The directory is complete. False aborts the conversion.
    virtual bool OnDirectoryProcessed(ArchiveStorageConverter* converter, ArchiveStorageReader* reader) = 0;
};

// Turns an archive that arrives as a byte stream into an archive file: copied byte for byte when its
// blocks already suit the target kind, otherwise decoded through a reader and written anew (legacy
// "DirevWeb" streams and LZMA archives become LZ4 or stored archives). Works in the feeding thread or,
// threaded, on a worker of its own; the stream buffer keeps memory bounded either way.
class ArchiveStorageConverter {
public:
    ArchiveStorageConverter(IArchiveStorageConverterListener* listener, bool threaded);
    ~ArchiveStorageConverter();
    ArchiveStorageConverter(const ArchiveStorageConverter&) = delete;
    ArchiveStorageConverter& operator=(const ArchiveStorageConverter&) = delete;

    // -1 failure; threaded 0, inline the result of a processing pass (0 done, 1 more bytes needed).
    // Threaded, the call may wait while the worker is far behind.
    int ProcessData(const void* bytes, uint64_t count);
    // Only from OnHeaderProcessed. targetKind 0 (stored) or 2 (LZ4); chunkSize in bytes.
    bool OpenOutput(const char* path, int targetKind, uint32_t chunkSize);
    // After the last ProcessData. On success `crc` is the CRC-32 of the data when recompressed, 0 when copied.
    bool Finish(uint32_t& crc);
    void SetThreadPriority(int priority) { m_Thread.SetPriority(priority); }

    // Any thread.
    float GetProgress() const;
    // The reader's directory once complete, else null.
    const ArchiveDirectory* GetNodes() const;
    uint64_t GetArchiveSize() const;
    // Bytes the output may take: data plus header and tables; 0 before the header.
    uint64_t GetEstimatedOutputSize() const;

private:
    static void* ThreadMain(void* self);
    int Process();
    int TryReadHeader();
    bool NeedsRecompression(int targetKind) const;
    void ReleaseConsumed(uint64_t position);

    IArchiveStorageConverterListener* m_Listener; // not owned
    RingBufferMemoryFileData* m_StreamData = nullptr;
    MemoryFile* m_StreamFile = nullptr;
    std::atomic<uint64_t> m_Received{0}; // written by the feeder, read by the worker
    uint64_t m_Consumed = 0;
    ArchiveStorageReader* m_Reader = nullptr;
    uint64_t m_MetadataEnd = 0;
    std::atomic<uint64_t> m_Processed{0};
    std::atomic<uint64_t> m_Total{0};
    std::atomic<bool> m_HeaderDone{false};
    bool m_DirectoryDone = false;
    AtomicFileWriter* m_OutputFile = nullptr; // copy mode; replaces the path only when finished
    ArchiveStorageWriter* m_Writer = nullptr; // recompress mode
    dynamic_array<uint8_t> m_Transfer;
    uint32_t m_ChunkSize = 0;

    Thread m_Thread;
    PlatformSemaphore m_Semaphore;
    std::atomic<bool> m_InputComplete{false};
    bool m_Threaded;
    std::atomic<bool> m_Failed{false};
};
