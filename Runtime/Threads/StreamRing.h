#pragma once

#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <cstddef>
#include <cstdint>

// A single-writer, single-reader byte ring: the command queue between two threads.
//
// Both sides reserve space in the same sequence of sizes and alignments; a reservation that would run
// past the end restarts at offset 0 on both sides, so the bytes left at the end are skipped by both.
// Positions are exchanged only through the two published totals (bytes written and bytes read, 32-bit,
// wrapping), each on its own cache line and stored between full barriers. A side that finds the ring
// full (or empty) spins, then blocks on its semaphore after waking the other side, and before blocking
// makes everything it has finished visible, so the two can never wait for each other for ever.
//
// Modes: 0 cross-thread ring with two semaphores; 1 read-only view over a block someone else owns;
// 2 growable buffer used by one thread (written, then read or copied).
class StreamRing {
public:
    enum Mode : int32_t { kModeCrossThread = 0, kModeReadOnlyView = 1, kModeGrowable = 2 };
    static constexpr uint32_t kDefaultGrowStep = 8192;
    static constexpr int32_t kDefaultSpinCount = 10000;
    static constexpr uint32_t kStreamedChunkMarker = 1234;

    using Callback = void (*)(StreamRing& ring, void* userData);

    StreamRing() = default;
    ~StreamRing() { Destroy(); }
    StreamRing(const StreamRing&) = delete;
    StreamRing& operator=(const StreamRing&) = delete;

    // Allocates the buffer (64-byte aligned; none for capacity 0) and zeroes every position; mode 0 also
    // creates the two semaphores.
    void Create(Mode mode, uint32_t capacity);
    // Frees the buffer (not in mode 1), releases the semaphores and returns to the empty state.
    void Destroy();
    // Zeroes the positions and totals, keeping the buffer.
    void Reset();
    // Mode 1 over data; nothing is copied, and the block must outlive the view.
    void InitReadOnlyView(const void* data, uint32_t size);

    // Writer: space for size bytes at the next multiple of alignment (a power of two, at least 1); blocks
    // while the reader still holds it. Pointers stay valid until the next reservation in mode 2 (which may
    // move the buffer) and until the reader releases them in mode 0.
    void* ReserveWrite(uint32_t size, uint32_t alignment = 4);
    // Makes every byte written so far visible to the reader, and wakes it when it waits.
    void PublishWrite();
    void WakeReader();
    // A block of any size as a 32-bit size, then chunks of at most chunkSize bytes, each aligned and
    // padded to max(alignment, 4) and followed by the marker 1234, published chunk by chunk.
    void WriteStreamed(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    // Reader: the next size bytes at the next multiple of alignment; blocks until the writer has
    // published them. In modes 1 and 2 a read past what was written is a programming error (null).
    const void* ReserveRead(uint32_t size, uint32_t alignment = 4);
    // Makes everything read so far free for the writer, and wakes it when it waits.
    void ReleaseRead();
    void WakeWriter();
    // Marks the position a blocking reader may release: everything read so far is finished with.
    void MarkReadFinished() { m_ReadFinished = m_ReadWrapTotal + m_ReadPosition; }
    // Gives back everything the writer has published, waiting (and blocking) until there is something; for
    // a reader that can no longer parse the stream.
    void DiscardPublished();
    // Reads a streamed block into destination (null: skips it). The size word and markers are not checked.
    void ReadStreamed(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize);

    Mode GetMode() const { return m_Mode; }
    uint32_t GetCapacity() const { return m_Capacity; }
    uint32_t HalfCapacity() const { return m_Capacity / 2; }
    uint8_t* Data() const { return m_Data; }
    // Mode 2: the bytes written; other modes: the capacity.
    uint32_t BytesHeld() const { return m_Mode == kModeGrowable ? m_WritePosition : m_Capacity; }
    uint32_t GetWritePosition() const { return m_WritePosition; }
    uint32_t GetReadPosition() const { return m_ReadPosition; }
    uint32_t GetPublishedWrite() const { return m_WriterPublished.value.load(std::memory_order_acquire); }
    uint32_t GetPublishedRead() const { return m_ReaderPublished.value.load(std::memory_order_acquire); }

    // Seconds each side spent blocked on its semaphore; the owner may zero them.
    double GetWriterBlockedSeconds() const { return m_WriterBlockedSeconds.load(std::memory_order_relaxed); }
    double GetReaderBlockedSeconds() const { return m_ReaderBlockedSeconds.load(std::memory_order_relaxed); }
    void ResetWriterBlockedSeconds() { m_WriterBlockedSeconds.store(0.0, std::memory_order_relaxed); }
    void ResetReaderBlockedSeconds() { m_ReaderBlockedSeconds.store(0.0, std::memory_order_relaxed); }

    uint32_t GetGrowStep() const { return m_GrowStep; }
    int32_t GetSpinCount() const { return m_SpinCount; }
    void SetSpinCount(int32_t count) { m_SpinCount = count; }

    // Optional notifications: before the writer or the reader blocks, and on each idle spin of the reader.
    void SetCallbacks(Callback writerBlocking, Callback readerBlocking, Callback readerIdle, void* userData) {
        m_WriterBlocking = writerBlocking;
        m_ReaderBlocking = readerBlocking;
        m_ReaderIdle = readerIdle;
        m_CallbackData = userData;
    }

private:
    struct alignas(64) PublishedPosition {
        std::atomic<uint32_t> value{0};
    };

    uint32_t FreeForWriter() const;
    uint32_t AvailableForReader() const;
    void WaitForSpace(uint32_t end);
    void WaitForData(uint32_t end);
    void Grow(uint32_t needed);
    void PublishReadTotal(uint32_t total);

    Mode m_Mode = kModeReadOnlyView;
    uint8_t* m_Data = nullptr;
    uint32_t m_Capacity = 0;
    uint32_t m_GrowStep = kDefaultGrowStep;
    int32_t m_SpinCount = kDefaultSpinCount;
    std::atomic<int32_t> m_WriterWaiting{0};
    std::atomic<int32_t> m_ReaderWaiting{0};
    std::atomic<uint32_t> m_WriterWantsRead{0}; // the read total a blocked writer waits for
    std::atomic<double> m_WriterBlockedSeconds{0.0};
    std::atomic<double> m_ReaderBlockedSeconds{0.0};
    PlatformSemaphore m_WriterSemaphore;
    PlatformSemaphore m_ReaderSemaphore;
    Callback m_WriterBlocking = nullptr;
    Callback m_ReaderBlocking = nullptr;
    Callback m_ReaderIdle = nullptr;
    void* m_CallbackData = nullptr;

    PublishedPosition m_WriterPublished; // total bytes written, written by the writer only
    PublishedPosition m_ReaderPublished; // total bytes read, written by the reader only

    // The reader's side.
    alignas(64) uint32_t m_ReadPosition = 0;
    uint32_t m_ReadLimit = 0;
    uint32_t m_ReadWrapTotal = 0;
    uint32_t m_ReadFinished = 0;
    // The writer's side.
    alignas(64) uint32_t m_WritePosition = 0;
    uint32_t m_WriteLimit = 0;
    uint32_t m_WriteWrapTotal = 0;
};
