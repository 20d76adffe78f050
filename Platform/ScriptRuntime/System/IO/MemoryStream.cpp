#include "Platform/ScriptRuntime/System/IO/MemoryStream.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/IOException.h"

#include <cstring>

namespace System::IO {

namespace {
constexpr int64_t kMaximum = 0x7FFFFFC7;
}

MemoryStream::MemoryStream(int32_t capacity) {
    if (capacity < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Capacity must be positive.", "capacity");
    }
    m_Buffer = ArrayOf<uint8_t>::New(capacity);
}

MemoryStream::MemoryStream(ArrayOf<uint8_t>* buffer, bool writable) {
    if (buffer == nullptr) {
        ScriptRaise(ScriptArgumentNullException("buffer"));
    }
    m_Buffer = buffer;
    m_Length = static_cast<int32_t>(buffer->GetLength());
    m_Expandable = false;
    m_Writable = writable;
    m_Exposable = false;
}

void MemoryStream::EnsureOpen() {
    if (!m_Open) {
        RaiseClosed();
    }
}

void MemoryStream::EnsureWritable() {
    EnsureOpen();
    if (!m_Writable) {
        RaiseUnsupported("Stream does not support writing.");
    }
}

int64_t MemoryStream::get_Length() {
    EnsureOpen();
    return m_Length;
}

int64_t MemoryStream::get_Position() {
    EnsureOpen();
    return m_Position;
}

void MemoryStream::set_Position(int64_t position) {
    EnsureOpen();
    if (position < 0 || position > kMaximum) {
        ScriptThrow<ArgumentOutOfRangeException>("Non-negative number required.", "value");
    }
    m_Position = static_cast<int32_t>(position);
}

int32_t MemoryStream::get_Capacity() {
    EnsureOpen();
    return static_cast<int32_t>(m_Buffer->GetLength());
}

void MemoryStream::set_Capacity(int32_t capacity) {
    EnsureOpen();
    if (capacity < m_Length) {
        ScriptThrow<ArgumentOutOfRangeException>("capacity was less than the current size.", "value");
    }
    if (!m_Expandable) {
        if (capacity != get_Capacity()) {
            RaiseUnsupported("Memory stream is not expandable.");
        }
        return;
    }
    ArrayOf<uint8_t>* buffer = ArrayOf<uint8_t>::New(capacity);
    std::memcpy(buffer->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    m_Buffer = buffer;
}

void MemoryStream::Grow(int64_t length) {
    if (length > kMaximum) {
        ScriptThrow<IOException>("Stream was too long.");
    }
    int64_t capacity = static_cast<int64_t>(m_Buffer->GetLength());
    if (length > capacity) {
        if (!m_Expandable) {
            RaiseUnsupported("Memory stream is not expandable.");
        }
        int64_t grown = capacity < 128 ? 256 : capacity * 2;
        set_Capacity(static_cast<int32_t>(grown > kMaximum ? kMaximum : grown < length ? length : grown));
    }
    if (length > m_Length && m_Position > m_Length) {
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(m_Position - m_Length));
    }
}

int32_t MemoryStream::Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) {
    CheckRange(buffer, offset, count);
    EnsureOpen();
    int32_t available = m_Length - m_Position;
    int32_t n = available < count ? (available < 0 ? 0 : available) : count;
    std::memcpy(buffer->Data() + offset, m_Buffer->Data() + m_Position, static_cast<size_t>(n));
    m_Position += n;
    return n;
}

void MemoryStream::Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) {
    CheckRange(buffer, offset, count);
    EnsureWritable();
    int64_t end = static_cast<int64_t>(m_Position) + count;
    if (end > m_Length) {
        Grow(end);
        m_Length = static_cast<int32_t>(end);
    }
    std::memmove(m_Buffer->Data() + m_Position, buffer->Data() + offset, static_cast<size_t>(count));
    m_Position = static_cast<int32_t>(end);
}

int32_t MemoryStream::ReadByte() {
    EnsureOpen();
    return m_Position < m_Length ? m_Buffer->Data()[m_Position++] : -1;
}

void MemoryStream::WriteByte(uint8_t value) {
    EnsureWritable();
    if (m_Position >= m_Length) {
        Grow(static_cast<int64_t>(m_Position) + 1);
        m_Length = m_Position + 1;
    }
    m_Buffer->Data()[m_Position++] = value;
}

int64_t MemoryStream::Seek(int64_t offset, SeekOrigin origin) {
    EnsureOpen();
    int64_t base = origin == SeekOrigin::Begin ? 0 : origin == SeekOrigin::Current ? m_Position : m_Length;
    if (origin != SeekOrigin::Begin && origin != SeekOrigin::Current && origin != SeekOrigin::End) {
        ScriptThrow<ArgumentException>("Invalid seek origin.", "loc");
    }
    int64_t target = base + offset;
    if (target < 0) {
        ScriptThrow<IOException>("An attempt was made to move the position before the beginning of the stream.");
    }
    if (target > kMaximum) {
        ScriptThrow<ArgumentOutOfRangeException>("Stream length must be non-negative and less than 2^31 - 1 - origin.",
                                                 "offset");
    }
    m_Position = static_cast<int32_t>(target);
    return target;
}

void MemoryStream::SetLength(int64_t length) {
    EnsureWritable();
    if (length < 0 || length > kMaximum) {
        ScriptThrow<ArgumentOutOfRangeException>("Stream length must be non-negative and less than 2^31 - 1 - origin.",
                                                 "length");
    }
    if (length > m_Length) {
        int32_t position = m_Position;
        m_Position = m_Length;
        Grow(length);
        std::memset(m_Buffer->Data() + m_Length, 0, static_cast<size_t>(length - m_Length));
        m_Position = position;
    }
    m_Length = static_cast<int32_t>(length);
    if (m_Position > m_Length) {
        m_Position = m_Length;
    }
}

ArrayOf<uint8_t>* MemoryStream::GetBuffer() {
    if (!m_Exposable) {
        ScriptThrow<UnauthorizedAccessException>("MemoryStream's internal buffer cannot be accessed.");
    }
    return m_Buffer;
}

ArrayOf<uint8_t>* MemoryStream::ToArray() {
    ArrayOf<uint8_t>* copy = ArrayOf<uint8_t>::New(m_Length);
    std::memcpy(copy->Data(), m_Buffer->Data(), static_cast<size_t>(m_Length));
    return copy;
}

void MemoryStream::WriteTo(Stream* stream) {
    if (stream == nullptr) {
        ScriptRaise(ScriptArgumentNullException("stream"));
    }
    EnsureOpen();
    stream->Write(m_Buffer, 0, m_Length);
}

} // namespace System::IO
