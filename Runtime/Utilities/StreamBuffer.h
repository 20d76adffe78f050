#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

class PlatformSemaphore;

// A stream of commands and data. Mode 0 is a ring shared by one writer thread and one reader thread
// without locks: each side keeps private positions and publishes a running byte total; a side that
// runs out of room or data spins, then sleeps until the other side publishes. Mode 1 reads a block it
// does not own; mode 2 is a growable single-thread write buffer.
//
// Positions are ring offsets; the "base" of a side is the stream total at ring offset 0, so base +
// position is that side's total. A range never straddles the ring's end: both sides wrap at the same
// aligned request, so they agree on where every value lies.
class StreamBuffer {
public:
    enum Mode : int32_t {
        kModeThreaded = 0,
        kModeReadOnly = 1,
        kModeGrowable = 2,
    };

    // Notifications: waiting 1 before a side sleeps; 0 with that side's total sleep seconds after.
    using WaitCallback = void (*)(int waiting, double totalSeconds);
    // Called on each reader spin; true counts as progress and restarts the spin count.
    using SpinCallback = bool (*)();

    static constexpr uint32_t kChunkMarker = 1234;

    StreamBuffer() = default;
    ~StreamBuffer() { Destroy(); }
    StreamBuffer(const StreamBuffer&) = delete;
    StreamBuffer& operator=(const StreamBuffer&) = delete;

    // size 0 allocates nothing (a mode-2 buffer then grows on the first write).
    void Create(Mode mode, uint32_t size);
    // Mode 1 over a block that stays the caller's; everything is readable at once.
    void OpenBlock(const void* block, uint32_t size);
    void Destroy();
    // Reuse of a mode-2 buffer: positions back to 0, the published totals left as they are.
    void ResetWriter();

    void* GetBuffer() const { return m_Data; }
    // The bytes written in mode 2, otherwise the ring or block size.
    uint32_t GetAllocatedSize() const { return m_Mode == kModeGrowable ? m_WritePosition : m_Size; }
    uint32_t GetMaxChunkSize() const { return m_Size / 2; }
    // Bytes of the ring, block or growable storage.
    uint32_t GetSize() const { return m_Size; }
    Mode GetMode() const { return m_Mode; }

    void SetGrowStep(uint32_t bytes) { m_GrowStep = bytes; }
    void SetSpinCount(uint32_t spins) { m_SpinCount = spins; }
    void SetReaderWaitCallback(WaitCallback callback) { m_ReaderWaitCallback = callback; }
    void SetWriterWaitCallback(WaitCallback callback) { m_WriterWaitCallback = callback; }
    void SetReaderSpinCallback(SpinCallback callback) { m_ReaderSpinCallback = callback; }
    double GetReaderSleepSeconds() const { return m_ReaderSleepSeconds; }
    double GetWriterSleepSeconds() const { return m_WriterSleepSeconds; }

    // Writer side. Room for `size` bytes at `alignment` (a power of two), waiting for the reader when
    // the ring is full; valid until the next write.
    void* GetWritePointer(uint32_t size, uint32_t alignment);
    template <class T>
    void WriteValue(const T& value) {
        std::memcpy(GetWritePointer(sizeof(T), alignof(T) < 4 ? 4 : alignof(T)), &value, sizeof(T));
    }
    void WriteArray(const void* data, uint32_t size, uint32_t alignment = 4) {
        std::memcpy(GetWritePointer(size, alignment), data, size);
    }
    // Publishes everything written so far and wakes a waiting reader.
    void SubmitWrites();

    // Reader side. The next `size` bytes at `alignment`, waiting for the writer in mode 0. In modes 1
    // and 2 there is nobody to wait for: a read past what was written gives null.
    const void* GetReadPointer(uint32_t size, uint32_t alignment);
    template <class T>
    T ReadValue() {
        T value{};
        if (const void* p = GetReadPointer(sizeof(T), alignof(T) < 4 ? 4 : alignof(T))) {
            std::memcpy(&value, p, sizeof(T));
        }
        return value;
    }
    // Releases everything read so far to the writer and wakes it when it waits.
    void ReleaseReads();

    // Blocks larger than the ring, moved in chunks: a 32-bit total, then per chunk padding to the
    // alignment (at least 4), the chunk padded to the alignment, and the marker 1234. Both sides must
    // use the same alignment and chunk size.
    void WriteChunked(const void* source, uint32_t size, uint32_t alignment, uint32_t chunkSize);
    // destination null skips the data.
    void ReadChunked(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

private:
    uint32_t ChunkSizeFor(uint32_t chunkSize, uint32_t alignment) const;
    void HandleWriteOverflow(uint32_t& start, uint32_t& end);
    bool HandleReadOverflow(uint32_t& start, uint32_t& end);
    void UpdateWriteLimit();
    void UpdateReadLimit();
    static void Wake(std::atomic<int32_t>& waitingFlag, PlatformSemaphore* semaphore);
    void FreeData();

    Mode m_Mode = kModeReadOnly;
    uint8_t* m_Data = nullptr;
    uint32_t m_Size = 0;
    uint32_t m_GrowStep = 8192;
    uint32_t m_SpinCount = 10000;
    PlatformSemaphore* m_SpaceAvailable = nullptr;
    PlatformSemaphore* m_DataAvailable = nullptr;
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
    double m_ReaderSleepSeconds = 0;
    double m_WriterSleepSeconds = 0;
    WaitCallback m_ReaderWaitCallback = nullptr;
    WaitCallback m_WriterWaitCallback = nullptr;
    SpinCallback m_ReaderSpinCallback = nullptr;

    // Each published total on a cache line of its own, away from either side's private state.
    alignas(64) std::atomic<uint32_t> m_PublishedReadTotal{0};
    alignas(64) std::atomic<uint32_t> m_PublishedWriteTotal{0};
    alignas(64) uint32_t m_ReadPosition = 0;
    uint32_t m_ReadLimit = 0;
    uint32_t m_ReadBase = 0;
    alignas(64) uint32_t m_WritePosition = 0;
    uint32_t m_WriteLimit = 0;
    uint32_t m_WriteBase = 0;
};
