#include "Runtime/Utilities/GrowableBuffer.h"

#include "Runtime/Memory/MemoryManager.h"

#include <cstring>

namespace {
constexpr size_t kAlignment = 64;
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other) {
    *this = other;
}

GrowableBuffer& GrowableBuffer::operator=(const GrowableBuffer& other) {
    if (this == &other) {
        return *this;
    }
    auto* data = other.m_Capacity != 0
                     ? static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemUtility, other.m_Capacity, kAlignment))
                     : nullptr;
    if (other.m_Size != 0) {
        std::memcpy(data, other.m_Data, other.m_Size);
    }
    ENGINE_FREE(kMemUtility, m_Data);
    m_Data = data;
    m_Capacity = other.m_Capacity;
    m_Size = other.m_Size;
    m_ExtraSize = other.m_ExtraSize;
    return *this;
}

GrowableBuffer::~GrowableBuffer() {
    ENGINE_FREE(kMemUtility, m_Data);
}

void GrowableBuffer::Reserve(size_t capacity) {
    if (capacity <= m_Capacity) {
        return;
    }
    auto* data = static_cast<uint8_t*>(ENGINE_MALLOC_ALIGNED(kMemUtility, capacity, kAlignment));
    if (m_Size != 0) {
        std::memcpy(data, m_Data, m_Size);
    }
    ENGINE_FREE(kMemUtility, m_Data);
    m_Data = data;
    m_Capacity = capacity;
}

uint8_t* GrowableBuffer::Append(const void* bytes, size_t count) {
    if (m_Size + count > m_Capacity) {
        size_t doubled = 2 * m_Capacity;
        Reserve(doubled > m_Size + count ? doubled : m_Size + count);
    }
    uint8_t* target = m_Data + m_Size;
    if (count != 0) {
        std::memcpy(target, bytes, count);
    }
    m_Size += count;
    return target;
}
