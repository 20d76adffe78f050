#pragma once

#include <cstddef>
#include <cstdint>

// Byte storage of rendering command buffers, 64-byte aligned under the "Utility" label.
class GrowableBuffer {
public:
    GrowableBuffer() = default;
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer& operator=(const GrowableBuffer& other);
    ~GrowableBuffer();

    // Makes room for at least `capacity` bytes, keeping the used ones.
    void Reserve(size_t capacity);
    // Appends bytes, growing to at least twice the capacity when full; returns where they went.
    uint8_t* Append(const void* bytes, size_t count);
    void Clear() { m_Size = 0; }

    uint8_t* Data() { return m_Data; }
    const uint8_t* Data() const { return m_Data; }
    size_t Capacity() const { return m_Capacity; }
    size_t Size() const { return m_Size; }
    void SetSize(size_t size) { m_Size = size; }
    // Managed by the command buffer; copied with the buffer.
    size_t ExtraSize() const { return m_ExtraSize; }
    void SetExtraSize(size_t size) { m_ExtraSize = size; }

private:
    uint8_t* m_Data = nullptr;
    size_t m_Capacity = 0;
    size_t m_Size = 0;
    size_t m_ExtraSize = 0;
};
