#include "Runtime/SceneManager/IntegrationQueue.h"

#include "Runtime/Memory/MemoryManager.h"

#include <new>

namespace {

size_t LargestPowerOfTwoNotAbove(size_t value) {
    size_t power = 1;
    while (power <= value / 2) {
        power *= 2;
    }
    return power;
}

} // namespace

RingBlockQueue::RingBlockQueue(size_t recordSize, size_t firstBlockSize, MemoryLabel label)
    : m_RecordSize(recordSize), m_FirstBlockSize(LargestPowerOfTwoNotAbove(firstBlockSize)), m_Label(label) {}

RingBlockQueue::~RingBlockQueue() {
    Clear();
}

RingBlockQueue::Block* RingBlockQueue::NewBlock(size_t size) {
    void* memory = EngineAllocate(sizeof(Block), m_Label, alignof(Block), "", __LINE__);
    auto* block = new (memory) Block();
    block->data = static_cast<uint8_t*>(EngineAllocate(size, m_Label, 16, "", __LINE__));
    block->size = size;
    m_Capacity.fetch_add(size, std::memory_order_acq_rel);
    return block;
}

void RingBlockQueue::FreeBlock(Block* block) {
    m_Capacity.fetch_sub(block->size, std::memory_order_acq_rel);
    EngineFree(block->data, m_Label);
    block->~Block();
    EngineFree(block, m_Label);
}

void RingBlockQueue::LinkNewBlock() {
    size_t capacity = m_Capacity.load(std::memory_order_acquire);
    size_t size = LargestPowerOfTwoNotAbove(2 * capacity - 1);
    while (size < m_RecordSize) {
        size *= 2;
    }
    Block* block = NewBlock(size);
    m_Tail->next.store(block, std::memory_order_release);
    m_Tail = block;
}

void RingBlockQueue::Push(const void* record) {
    if (m_Tail == nullptr) {
        size_t size = m_FirstBlockSize;
        while (size < m_RecordSize) {
            size *= 2;
        }
        // The reader takes the first block only through the head, published by the byte count below.
        m_Tail = NewBlock(size);
        m_Head = m_Tail;
    }
    for (;;) {
        Block& block = *m_Tail;
        uint64_t written = block.written.load(std::memory_order_relaxed);
        uint64_t read = block.read.load(std::memory_order_acquire);
        size_t position = static_cast<size_t>(written & (block.size - 1));
        size_t skip = block.size - position < m_RecordSize ? block.size - position : 0;
        if ((written - read) + skip + m_RecordSize <= block.size) {
            std::memcpy(block.data + ((written + skip) & (block.size - 1)), record, m_RecordSize);
            uint64_t end = written + skip + m_RecordSize;
            block.written.store(end, std::memory_order_release);
            m_ByteCount.fetch_add(m_RecordSize, std::memory_order_acq_rel);
            if (end - read == block.size) {
                LinkNewBlock();
            }
            return;
        }
        LinkNewBlock();
    }
}

const void* RingBlockQueue::Peek() {
    if (m_ByteCount.load(std::memory_order_acquire) == 0) {
        return nullptr;
    }
    for (;;) {
        Block* block = m_Head;
        uint64_t read = block->read.load(std::memory_order_relaxed);
        uint64_t written = block->written.load(std::memory_order_acquire);
        if (read == written) {
            Block* next = block->next.load(std::memory_order_acquire);
            if (next == nullptr) {
                return nullptr;
            }
            // Linking follows the writer's last write into this block; look once more.
            if (block->written.load(std::memory_order_acquire) != read) {
                continue;
            }
            m_Head = next;
            FreeBlock(block);
            continue;
        }
        size_t position = static_cast<size_t>(read & (block->size - 1));
        if (block->size - position < m_RecordSize) {
            block->read.store(read + (block->size - position), std::memory_order_release);
            continue;
        }
        return block->data + position;
    }
}

void RingBlockQueue::Consume() {
    m_Head->read.fetch_add(m_RecordSize, std::memory_order_acq_rel);
    m_ByteCount.fetch_sub(m_RecordSize, std::memory_order_acq_rel);
}

size_t RingBlockQueue::BlockCount() const {
    size_t count = 0;
    for (Block* block = m_Head; block != nullptr; block = block->next.load(std::memory_order_acquire)) {
        ++count;
    }
    return count;
}

void RingBlockQueue::Clear() {
    Block* block = m_Head;
    while (block != nullptr) {
        Block* next = block->next.load(std::memory_order_acquire);
        FreeBlock(block);
        block = next;
    }
    m_Head = nullptr;
    m_Tail = nullptr;
    m_ByteCount.store(0, std::memory_order_release);
}
