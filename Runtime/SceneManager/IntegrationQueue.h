#pragma once

#include "Runtime/Memory/MemoryLabel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// A single-producer, single-consumer queue of fixed-size records over a chain of ring blocks whose sizes
// are powers of two. The writer (loading thread) fills the last block; when a write leaves it full, or a
// record does not fit, it links a block of the queue's current capacity, so capacity doubles while the
// reader lags. A record never straddles a ring's end: the bytes left before the end are skipped by both
// sides. The reader frees a block once it has read all of it and a later block exists. Unbounded.
class RingBlockQueue {
public:
    RingBlockQueue(size_t recordSize, size_t firstBlockSize, MemoryLabel label = kMemSerialization);
    ~RingBlockQueue();
    RingBlockQueue(const RingBlockQueue&) = delete;
    RingBlockQueue& operator=(const RingBlockQueue&) = delete;

    // Producer.
    void Push(const void* record);
    // Consumer: the next record, or null when none is there yet; it stays until Consume.
    const void* Peek();
    void Consume();
    bool Empty() const { return m_ByteCount.load(std::memory_order_acquire) == 0; }

    // Frees every block; only when the producer is done with the queue.
    void Clear();

    size_t Capacity() const { return m_Capacity.load(std::memory_order_acquire); }
    size_t RecordCount() const { return m_ByteCount.load(std::memory_order_acquire) / m_RecordSize; }
    size_t BlockCount() const;
    size_t RecordSize() const { return m_RecordSize; }

private:
    struct Block {
        uint8_t* data;
        size_t size;
        std::atomic<uint64_t> written{0}; // bytes, skipped ones included
        std::atomic<uint64_t> read{0};
        std::atomic<Block*> next{nullptr};
    };
    Block* NewBlock(size_t size);
    void FreeBlock(Block* block);
    void LinkNewBlock();

    const size_t m_RecordSize;
    const size_t m_FirstBlockSize;
    const MemoryLabel m_Label;
    Block* m_Head = nullptr; // the reader's block
    Block* m_Tail = nullptr; // the writer's block
    std::atomic<size_t> m_ByteCount{0};
    std::atomic<size_t> m_Capacity{0};
};

// One typed queue.
template <class Record>
class TypedRingQueue {
    static_assert(std::is_trivially_copyable_v<Record>);

public:
    explicit TypedRingQueue(size_t firstBlockSize) : m_Queue(sizeof(Record), firstBlockSize) {}
    void Push(const Record& record) { m_Queue.Push(&record); }
    bool Peek(Record& out) {
        const void* bytes = m_Queue.Peek();
        if (bytes == nullptr) {
            return false;
        }
        std::memcpy(&out, bytes, sizeof(Record));
        return true;
    }
    void Consume() { m_Queue.Consume(); }
    bool Empty() const { return m_Queue.Empty(); }
    void Clear() { m_Queue.Clear(); }
    const RingBlockQueue& Raw() const { return m_Queue; }

private:
    RingBlockQueue m_Queue;
};

// An object that waits for its GPU upload before it is integrated.
struct UploadRecord {
    void* fence;
    int64_t fenceValue;
    int32_t instanceID;
};

// The hand-over of a load operation: objects read by the loading thread, integrated by the main thread.
struct IntegrationQueue {
    static constexpr size_t kIDBlockSize = 4096;
    static constexpr size_t kUploadBlockSize = 32768;

    TypedRingQueue<int32_t> ids{kIDBlockSize};
    TypedRingQueue<UploadRecord> uploads{kUploadBlockSize};

    bool Empty() const { return ids.Empty() && uploads.Empty(); }
    void Clear() {
        ids.Clear();
        uploads.Clear();
    }
};
