#include "Runtime/Utilities/StreamBuffer.h"

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Clock.h"
#include "Runtime/Threads/Semaphore.h"

#include <algorithm>
#include <new>

namespace {

uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

PlatformSemaphore* CreateSemaphoreRecord() {
    auto* record = new (ENGINE_MALLOC_ALIGNED(kMemUtility, sizeof(PlatformSemaphore), 16)) PlatformSemaphore();
    record->Create();
    return record;
}

void DestroySemaphoreRecord(PlatformSemaphore*& record) {
    if (record != nullptr) {
        record->Destroy();
        record->~PlatformSemaphore();
        ENGINE_FREE(kMemUtility, record);
        record = nullptr;
    }
}

} // namespace

void StreamBuffer::Create(Mode mode, uint32_t size) {
    Destroy();
    m_Mode = mode;
    if (size != 0) {
        m_Data = static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemUtility, size, 64));
    }
    m_Size = size;
    m_ReadPosition = m_ReadLimit = m_ReadBase = 0;
    m_WritePosition = m_WriteBase = 0;
    m_WriteLimit = size;
    m_PublishedReadTotal.store(0);
    m_PublishedWriteTotal.store(0);
    m_ReaderSleepSeconds = m_WriterSleepSeconds = 0;
    if (mode == kModeThreaded) {
        m_SpaceAvailable = CreateSemaphoreRecord();
        m_DataAvailable = CreateSemaphoreRecord();
    }
}

void StreamBuffer::OpenBlock(const void* block, uint32_t size) {
    Destroy();
    m_Mode = kModeReadOnly;
    m_Data = static_cast<uint8_t*>(const_cast<void*>(block));
    m_Size = size;
    m_ReadPosition = m_ReadBase = 0;
    m_ReadLimit = size;
    m_PublishedWriteTotal.store(size);
}

void StreamBuffer::FreeData() {
    if (m_Mode != kModeReadOnly) {
        ENGINE_FREE(kMemUtility, m_Data);
    }
    m_Data = nullptr;
}

void StreamBuffer::Destroy() {
    if (m_Data == nullptr && m_SpaceAvailable == nullptr) {
        return;
    }
    if (m_Data != nullptr) {
        FreeData();
    }
    DestroySemaphoreRecord(m_SpaceAvailable);
    DestroySemaphoreRecord(m_DataAvailable);
    m_Mode = kModeReadOnly;
    m_Size = 0;
    m_GrowStep = 8192;
    m_SpinCount = 10000;
    m_ReaderWaitCallback = m_WriterWaitCallback = nullptr;
    m_ReaderSpinCallback = nullptr;
    m_ReadPosition = m_ReadLimit = m_ReadBase = 0;
    m_WritePosition = m_WriteLimit = m_WriteBase = 0;
    m_PublishedReadTotal.store(0);
    m_PublishedWriteTotal.store(0);
}

void StreamBuffer::ResetWriter() {
    m_ReadPosition = m_ReadLimit = m_ReadBase = 0;
    m_WritePosition = m_WriteBase = 0;
    m_WriteLimit = m_Size;
}

void StreamBuffer::Wake(std::atomic<int32_t>& waitingFlag, PlatformSemaphore* semaphore) {
    int32_t expected = 1;
    if (waitingFlag.compare_exchange_strong(expected, 0)) {
        semaphore->Signal();
    }
}

// ---------------------------------------------------------------------------------------------------
// Writer

void* StreamBuffer::GetWritePointer(uint32_t size, uint32_t alignment) {
    uint32_t start = AlignUp(m_WritePosition, alignment);
    uint32_t end = start + size;
    if (end > m_WriteLimit) {
        HandleWriteOverflow(start, end);
    }
    m_WritePosition = end;
    return m_Data + start;
}

void StreamBuffer::UpdateWriteLimit() {
    // Totals are 32-bit and wrap together; only their difference matters.
    int64_t room = int64_t(m_Size) + int32_t(m_PublishedReadTotal.load(std::memory_order_acquire) - m_WriteBase);
    m_WriteLimit = static_cast<uint32_t>(std::min<int64_t>(m_Size, std::max<int64_t>(0, room)));
}

void StreamBuffer::HandleWriteOverflow(uint32_t& start, uint32_t& end) {
    if (m_Mode == kModeGrowable) {
        // Padding for the alignment may put the range's end past size + length; grow to cover it.
        uint32_t grown = std::max(m_Size + std::max(end - start, m_GrowStep), end);
        m_Data = static_cast<uint8_t*>(ENGINE_REALLOC(kMemUtility, m_Data, grown));
        m_Size = grown;
        m_WriteLimit = grown;
        return;
    }
    if (end > m_Size) {
        end -= start;
        start = 0;
        m_WritePosition = 0;
        m_WriteBase += m_Size;
    }
    UpdateWriteLimit();
    uint32_t spins = 0;
    while (end > m_WriteLimit) {
        if (spins < m_SpinCount) {
            ++spins;
            CpuYield();
        } else {
            m_WriterWaiting.fetch_add(1);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            // A release made since the limit was taken may have found no waiter and sent no signal: the
            // limit is taken again now that the flag is up, and if the range fits the writer wakes itself.
            UpdateWriteLimit();
            if (end <= m_WriteLimit) {
                Wake(m_WriterWaiting, m_SpaceAvailable);
            }
            Wake(m_ReaderWaiting, m_DataAvailable);
            if (m_WriterWaitCallback) {
                m_WriterWaitCallback(1, m_WriterSleepSeconds);
            }
            double before = GetTimeSinceStartupSeconds();
            m_SpaceAvailable->WaitForSignal();
            m_WriterSleepSeconds += GetTimeSinceStartupSeconds() - before;
            if (m_WriterWaitCallback) {
                m_WriterWaitCallback(0, m_WriterSleepSeconds);
            }
        }
        UpdateWriteLimit();
    }
}

void StreamBuffer::SubmitWrites() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_PublishedWriteTotal.store(m_WriteBase + m_WritePosition, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_DataAvailable != nullptr) {
        Wake(m_ReaderWaiting, m_DataAvailable);
    }
}

// ---------------------------------------------------------------------------------------------------
// Reader

const void* StreamBuffer::GetReadPointer(uint32_t size, uint32_t alignment) {
    uint32_t start = AlignUp(m_ReadPosition, alignment);
    uint32_t end = start + size;
    if (end > m_ReadLimit && !HandleReadOverflow(start, end)) {
        return nullptr;
    }
    m_ReadPosition = end;
    return m_Data + start;
}

void StreamBuffer::UpdateReadLimit() {
    int64_t available = int32_t(m_PublishedWriteTotal.load(std::memory_order_acquire) - m_ReadBase);
    m_ReadLimit = static_cast<uint32_t>(std::min<int64_t>(m_Size, std::max<int64_t>(0, available)));
}

bool StreamBuffer::HandleReadOverflow(uint32_t& start, uint32_t& end) {
    if (m_Mode == kModeReadOnly || m_Mode == kModeGrowable) {
        // Nobody will write more: a single-thread read past the data is refused, not waited for.
        UpdateReadLimit();
        return end <= m_ReadLimit;
    }
    if (end > m_Size) {
        end -= start;
        start = 0;
        m_ReadPosition = 0;
        m_ReadBase += m_Size;
    }
    UpdateReadLimit();
    uint32_t spins = 0;
    while (end > m_ReadLimit) {
        if (m_ReaderSpinCallback != nullptr) {
            if (m_ReaderSpinCallback()) {
                spins = 0;
            } else {
                CpuYield();
            }
        }
        if (spins < m_SpinCount) {
            ++spins;
            CpuYield();
        } else {
            m_ReaderWaiting.fetch_add(1);
            std::atomic_thread_fence(std::memory_order_seq_cst);
            // As for the writer: data submitted since the limit was taken wakes the reader itself.
            UpdateReadLimit();
            if (end <= m_ReadLimit) {
                Wake(m_ReaderWaiting, m_DataAvailable);
            }
            Wake(m_WriterWaiting, m_SpaceAvailable);
            if (m_ReaderWaitCallback) {
                m_ReaderWaitCallback(1, m_ReaderSleepSeconds);
            }
            double before = GetTimeSinceStartupSeconds();
            m_DataAvailable->WaitForSignal();
            m_ReaderSleepSeconds += GetTimeSinceStartupSeconds() - before;
            if (m_ReaderWaitCallback) {
                m_ReaderWaitCallback(0, m_ReaderSleepSeconds);
            }
        }
        UpdateReadLimit();
    }
    return true;
}

void StreamBuffer::ReleaseReads() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_PublishedReadTotal.store(m_ReadBase + m_ReadPosition, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_SpaceAvailable != nullptr) {
        Wake(m_WriterWaiting, m_SpaceAvailable);
    }
}

// ---------------------------------------------------------------------------------------------------
// Chunked blocks

uint32_t StreamBuffer::ChunkSizeFor(uint32_t chunkSize, uint32_t alignment) const {
    if (m_Mode != kModeThreaded) {
        return std::max<uint32_t>(chunkSize, 1);
    }
    // A chunk larger than half the ring could never fit beside the reader: both sides cut it alike.
    uint32_t limit = GetMaxChunkSize() & ~(alignment - 1);
    return std::max<uint32_t>(std::min(chunkSize, limit), std::min<uint32_t>(alignment, std::max(limit, 1u)));
}

void StreamBuffer::WriteChunked(const void* source, uint32_t size, uint32_t alignment, uint32_t chunkSize) {
    alignment = std::max<uint32_t>(alignment, 4);
    uint32_t chunk = ChunkSizeFor(chunkSize, alignment);
    WriteValue<uint32_t>(size);
    const uint8_t* from = static_cast<const uint8_t*>(source);
    for (uint32_t done = 0; done < size;) {
        uint32_t n = std::min(chunk, size - done);
        uint8_t* to = static_cast<uint8_t*>(GetWritePointer(AlignUp(n, alignment), alignment));
        std::memcpy(to, from + done, n);
        WriteValue<uint32_t>(kChunkMarker);
        SubmitWrites();
        done += n;
    }
    SubmitWrites();
}

void StreamBuffer::ReadChunked(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize) {
    alignment = std::max<uint32_t>(alignment, 4);
    uint32_t chunk = ChunkSizeFor(chunkSize, alignment);
    ReadValue<uint32_t>();
    uint8_t* to = static_cast<uint8_t*>(destination);
    for (uint32_t done = 0; done < size;) {
        uint32_t n = std::min(chunk, size - done);
        const void* from = GetReadPointer(AlignUp(n, alignment), alignment);
        if (from == nullptr) {
            return;
        }
        if (to != nullptr) {
            std::memcpy(to + done, from, n);
        }
        ReadValue<uint32_t>();
        ReleaseReads();
        done += n;
    }
}
