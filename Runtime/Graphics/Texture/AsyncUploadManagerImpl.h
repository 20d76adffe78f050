#pragma once

// The asynchronous texture upload manager: requests queued by the loading thread are read from their
// files into a ring buffer through the asynchronous read service (32 reads in flight at most, polled in
// issue order), converted on a job worker when the device cannot take them as stored, and uploaded to
// the device within a time budget per frame. The ring buffer grows to the largest request and is freed
// when the manager goes idle. Everything but QueueRequest runs on the thread that owns the device.

#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Graphics/AsyncUploadManager.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Threads/AtomicNode.h"

#include <atomic>
#include <cstdint>

class AtomicQueue;
class AtomicStack;
class AtomicNodePool;
class GfxDevice;

// A power-of-two block handed out in ring order; positions change atomically (the read position is
// only advanced by the releasing thread, the write position only by the allocating one).
class AsyncUploadRingBuffer {
public:
    void Create(uint32_t capacity);
    void Free();
    bool Exists() const { return m_Data != nullptr; }
    uint32_t GetCapacity() const { return m_Capacity; }
    // Null when the free space cannot hold `size` contiguous bytes (nothing changes then).
    uint8_t* Allocate(uint32_t size);
    // Gives back the oldest block of that size.
    void Release(uint32_t size);

private:
    uint8_t* m_Data = nullptr;
    uint32_t m_Capacity = 0;
    std::atomic<uint32_t> m_Read{0};
    std::atomic<uint32_t> m_Write{0};
    std::atomic<uint32_t> m_WrapPoint{0};
    std::atomic<bool> m_Wrapped{false};
};

class AsyncUploadManagerImpl final : public AsyncUploadManager {
public:
    static constexpr int32_t kReadSlots = 32;

    AsyncUploadManagerImpl();
    ~AsyncUploadManagerImpl() override;

    AsyncUploadRequest* AcquireRequest() override;
    AsyncUploadFence QueueRequest(AsyncUploadRequest* request) override;
    bool IsRequestDone(const AsyncUploadFence& fence) const override;
    bool DidRequestFail(const AsyncUploadFence& fence) const override;

    // One frame's work: polling, uploads within timeSliceMS, buffer sizing, new reads.
    void ProcessFrame(GfxDevice& device, int32_t timeSliceMS, int32_t bufferSizeMB);

    void PollReads();
    static void ProcessRequestJob(void* request);
    void ScheduleReads();
    bool TryStartRead(AsyncUploadRequest& request);
    void ResizeBuffer(int32_t bufferSizeMB);

    // For tests and statistics.
    uint32_t GetBufferSize() const { return m_BufferSize; }
    uint32_t GetPeakBufferSize() const { return m_PeakSize; }
    bool HasRingBuffer() const { return m_Ring.Exists(); }
    int32_t GetReadsInFlight() const { return int32_t(m_Issued - m_Completed); }

private:
    struct Record;
    struct ReadSlot {
        AsyncReadRequest read;
        Record* request = nullptr;
        bool busy = false;
    };
    static Record& RecordOf(AsyncUploadRequest& request);
    void Upload(GfxDevice& device, Record& record);
    void Complete(Record& record, bool failed);

    AtomicStack* m_FreeRecords;
    AtomicNodePool* m_RecordNodes; // the free-record stack's links
    AtomicNodePool* m_QueueNodes;  // the pending queue's links
    AtomicNodePool* m_ReadyNodes;  // the ready queue's links
    AtomicQueue* m_Pending;
    AtomicQueue* m_Ready;
    Record* m_Held = nullptr; // did not fit: first in line at the next issue step

    AsyncUploadRingBuffer m_Ring;
    uint32_t m_BufferSize = 0;
    uint32_t m_NeededSize = 0;
    uint32_t m_PeakSize = 0;

    ReadSlot m_Slots[kReadSlots];
    int32_t m_NextIssue = 0;
    int32_t m_NextPoll = 0;

    uint32_t m_Issued = 0;
    uint32_t m_Completed = 0;
    std::atomic<uint32_t> m_Queued{0};
};

// The process's manager (made and installed by static registration); null outside start-up and shutdown.
AsyncUploadManagerImpl* GetAsyncUploadManagerImpl();

// For an object derived from Texture2D: its queued upload's fence (queuing it when a stream path is set
// and nothing is queued yet); an empty fence for anything else.
AsyncUploadFence BeginAsyncUploadForObject(Object& object);
