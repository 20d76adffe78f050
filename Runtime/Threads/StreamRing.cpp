#include "Runtime/Threads/StreamRing.h"

#include "Runtime/Logging/Assert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Threads/AtomicOps.h"
#include "Runtime/Threads/Clock.h"

#include <algorithm>
#include <cstring>

namespace {

inline uint32_t AlignUp(uint32_t value, uint32_t alignment) {
    return (value + alignment - 1) & ~(alignment - 1);
}

// A difference of wrapping totals, clamped to 0..capacity.
inline uint32_t ClampedSpan(uint32_t difference, uint32_t capacity) {
    const int32_t signedDifference = static_cast<int32_t>(difference);
    if (signedDifference < 0) {
        return 0;
    }
    return std::min(static_cast<uint32_t>(signedDifference), capacity);
}

void AddSeconds(std::atomic<double>& total, double seconds) {
    total.store(total.load(std::memory_order_relaxed) + seconds, std::memory_order_relaxed);
}

} // namespace

void StreamRing::Create(Mode mode, uint32_t capacity) {
    Destroy();
    m_Mode = mode;
    m_Capacity = capacity;
    if (capacity != 0) {
        m_Data = static_cast<uint8_t*>(
            EngineAllocateWithOptions(capacity, mode == kModeGrowable ? 16 : 64, kMemUtility, 0, "", __LINE__));
    }
    if (mode == kModeCrossThread) {
        m_WriterSemaphore.Create();
        m_ReaderSemaphore.Create();
    }
    Reset();
}

void StreamRing::Destroy() {
    if (m_Mode != kModeReadOnlyView && m_Data != nullptr) {
        EngineFree(m_Data, kMemUtility);
    }
    if (m_WriterSemaphore.IsCreated()) {
        m_WriterSemaphore.Destroy();
    }
    if (m_ReaderSemaphore.IsCreated()) {
        m_ReaderSemaphore.Destroy();
    }
    m_Mode = kModeReadOnlyView;
    m_Data = nullptr;
    m_Capacity = 0;
    Reset();
}

void StreamRing::Reset() {
    m_ReadPosition = m_ReadLimit = m_ReadWrapTotal = m_ReadFinished = 0;
    m_WritePosition = m_WriteWrapTotal = 0;
    m_WriteLimit = m_Capacity;
    m_WriterPublished.value.store(0, std::memory_order_seq_cst);
    m_ReaderPublished.value.store(0, std::memory_order_seq_cst);
    m_WriterWaiting.store(0);
    m_ReaderWaiting.store(0);
    m_WriterWantsRead.store(0);
}

void StreamRing::InitReadOnlyView(const void* data, uint32_t size) {
    Destroy();
    m_Mode = kModeReadOnlyView;
    m_Data = static_cast<uint8_t*>(const_cast<void*>(data));
    m_Capacity = size;
    Reset();
    m_ReadLimit = size;
    m_WriterPublished.value.store(size, std::memory_order_seq_cst);
}

uint32_t StreamRing::FreeForWriter() const {
    return ClampedSpan(m_Capacity + m_ReaderPublished.value.load(std::memory_order_acquire) - m_WriteWrapTotal,
                       m_Capacity);
}

uint32_t StreamRing::AvailableForReader() const {
    return ClampedSpan(m_WriterPublished.value.load(std::memory_order_acquire) - m_ReadWrapTotal, m_Capacity);
}

void StreamRing::Grow(uint32_t needed) {
    uint32_t capacity = m_Capacity;
    const uint32_t step = std::max(needed - std::min(needed, m_WritePosition), m_GrowStep);
    while (capacity < needed) {
        capacity += step;
    }
    m_Data = static_cast<uint8_t*>(EngineReallocate(m_Data, capacity, 16, kMemUtility, 0, "", __LINE__));
    m_Capacity = capacity;
    m_WriteLimit = capacity;
}

void* StreamRing::ReserveWrite(uint32_t size, uint32_t alignment) {
    VESPRIN_ASSERT(m_Mode != kModeReadOnlyView, "a read-only ring view cannot be written");
    uint32_t start = AlignUp(m_WritePosition, alignment);
    uint32_t end = start + size;
    if (end > m_WriteLimit) {
        if (m_Mode == kModeGrowable) {
            Grow(end);
        } else {
            VESPRIN_ASSERT(size <= m_Capacity, "a reservation larger than the ring");
            if (end > m_Capacity) {
                end -= start;
                start = 0;
                m_WritePosition = 0;
                m_WriteWrapTotal += m_Capacity;
            }
            WaitForSpace(end);
        }
    }
    m_WritePosition = end;
    return m_Data + start;
}

void StreamRing::WaitForSpace(uint32_t end) {
    uint32_t free = FreeForWriter();
    // A writer that found the ring full waits for a sixteenth of it more than it needs, so the two sides
    // do not trade one command at a time.
    const uint32_t wanted = std::min(m_Capacity, end + m_Capacity / 16);
    while (free < end) {
        for (int32_t spin = 0; spin < m_SpinCount && free < wanted; ++spin) {
            CpuYield();
            free = FreeForWriter();
        }
        if (free >= end) {
            break;
        }
        // What is written so far must be visible before we sleep: the reader may need it to make room.
        PublishWrite();
        if (m_WriterBlocking != nullptr) {
            m_WriterBlocking(*this, m_CallbackData);
        }
        m_WriterWantsRead.store(m_WriteWrapTotal + wanted - m_Capacity, std::memory_order_seq_cst);
        m_WriterWaiting.store(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (FreeForWriter() >= end) {
            WakeWriter();
        }
        WakeReader();
        const double started = GetTimeSinceStartupSeconds();
        m_WriterSemaphore.WaitForSignal();
        AddSeconds(m_WriterBlockedSeconds, GetTimeSinceStartupSeconds() - started);
        free = FreeForWriter();
    }
    m_WriteLimit = free;
}

void StreamRing::PublishWrite() {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_WriterPublished.value.store(m_WriteWrapTotal + m_WritePosition, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    WakeReader();
}

void StreamRing::WakeReader() {
    int32_t expected = 1;
    if (m_ReaderWaiting.compare_exchange_strong(expected, 0)) {
        m_ReaderSemaphore.Signal();
    }
}

void StreamRing::WriteStreamed(const void* data, uint32_t size, uint32_t alignment, uint32_t chunkSize) {
    *static_cast<uint32_t*>(ReserveWrite(4, 4)) = size;
    const uint32_t chunkAlignment = std::max<uint32_t>(alignment, 4);
    const uint8_t* source = static_cast<const uint8_t*>(data);
    for (uint32_t done = 0; done < size;) {
        const uint32_t count = std::min(chunkSize, size - done);
        const uint32_t padded = AlignUp(count, chunkAlignment);
        uint8_t* destination = static_cast<uint8_t*>(ReserveWrite(padded, chunkAlignment));
        std::memcpy(destination, source + done, count);
        std::memset(destination + count, 0, padded - count);
        *static_cast<uint32_t*>(ReserveWrite(4, 4)) = kStreamedChunkMarker;
        PublishWrite();
        done += count;
    }
    PublishWrite();
}

const void* StreamRing::ReserveRead(uint32_t size, uint32_t alignment) {
    uint32_t start = AlignUp(m_ReadPosition, alignment);
    uint32_t end = start + size;
    if (end > m_ReadLimit) {
        if (m_Mode != kModeCrossThread) {
            // Single-thread modes read only what was written; the growable buffer is read from its start.
            const uint32_t written = m_Mode == kModeGrowable ? m_WritePosition : m_Capacity;
            if (end > written) {
                VESPRIN_ASSERT(false, "read past the end of a single-thread ring");
                return nullptr;
            }
            m_ReadLimit = written;
        } else {
            VESPRIN_ASSERT(size <= m_Capacity, "a reservation larger than the ring");
            if (end > m_Capacity) {
                end -= start;
                start = 0;
                m_ReadPosition = 0;
                m_ReadWrapTotal += m_Capacity;
            }
            WaitForData(end);
        }
    }
    m_ReadPosition = end;
    return m_Data + start;
}

void StreamRing::WaitForData(uint32_t end) {
    uint32_t available = AvailableForReader();
    while (available < end) {
        for (int32_t spin = 0; spin < m_SpinCount && available < end; ++spin) {
            if (m_ReaderIdle != nullptr) {
                m_ReaderIdle(*this, m_CallbackData);
            }
            CpuYield();
            available = AvailableForReader();
        }
        if (available >= end) {
            break;
        }
        // Space of finished commands goes back before we sleep: the writer may be waiting for it.
        if (m_ReadFinished != m_ReaderPublished.value.load(std::memory_order_relaxed)) {
            PublishReadTotal(m_ReadFinished);
        }
        if (m_ReaderBlocking != nullptr) {
            m_ReaderBlocking(*this, m_CallbackData);
        }
        m_ReaderWaiting.store(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (AvailableForReader() >= end) {
            WakeReader();
        }
        WakeWriter();
        const double started = GetTimeSinceStartupSeconds();
        m_ReaderSemaphore.WaitForSignal();
        AddSeconds(m_ReaderBlockedSeconds, GetTimeSinceStartupSeconds() - started);
        available = AvailableForReader();
    }
    m_ReadLimit = available;
}

void StreamRing::PublishReadTotal(uint32_t total) {
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_ReaderPublished.value.store(total, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // A blocked writer is woken once the room it asked for is there.
    if (m_WriterWaiting.load(std::memory_order_seq_cst) != 0 &&
        static_cast<int32_t>(total - m_WriterWantsRead.load(std::memory_order_seq_cst)) >= 0) {
        WakeWriter();
    }
}

void StreamRing::ReleaseRead() {
    m_ReadFinished = m_ReadWrapTotal + m_ReadPosition;
    // Cross-thread, the read total is handed over in steps of a sixty-fourth of the ring, or at once when
    // the writer waits; a reader about to block hands over what it finished first.
    if (m_Mode == kModeCrossThread && m_WriterWaiting.load(std::memory_order_seq_cst) == 0 &&
        m_ReadFinished - m_ReaderPublished.value.load(std::memory_order_relaxed) < m_Capacity / 64) {
        return;
    }
    PublishReadTotal(m_ReadFinished);
}

void StreamRing::WakeWriter() {
    int32_t expected = 1;
    if (m_WriterWaiting.compare_exchange_strong(expected, 0)) {
        m_WriterSemaphore.Signal();
    }
}

void StreamRing::ReadStreamed(void* destination, uint32_t size, uint32_t alignment, uint32_t chunkSize) {
    ReserveRead(4, 4);
    const uint32_t chunkAlignment = std::max<uint32_t>(alignment, 4);
    uint8_t* target = static_cast<uint8_t*>(destination);
    for (uint32_t done = 0; done < size;) {
        const uint32_t count = std::min(chunkSize, size - done);
        const void* source = ReserveRead(AlignUp(count, chunkAlignment), chunkAlignment);
        if (target != nullptr && source != nullptr) {
            std::memcpy(target + done, source, count);
        }
        ReserveRead(4, 4);
        ReleaseRead();
        done += count;
    }
}

void StreamRing::DiscardPublished() {
    const uint32_t seen = m_ReaderPublished.value.load(std::memory_order_relaxed);
    for (;;) {
        for (int32_t spin = 0; spin < m_SpinCount; ++spin) {
            const uint32_t published = m_WriterPublished.value.load(std::memory_order_acquire);
            if (published != seen) {
                PublishReadTotal(published);
                return;
            }
            CpuYield();
        }
        m_ReaderWaiting.store(1, std::memory_order_seq_cst);
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (m_WriterPublished.value.load(std::memory_order_acquire) != seen) {
            WakeReader();
        }
        WakeWriter();
        m_ReaderSemaphore.WaitForSignal();
    }
}
