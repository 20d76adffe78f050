#pragma once

#include "Platform/ScriptRuntime/System/IO/Stream.h"

namespace System::IO {

// A stream over a byte array on the collector's heap; it grows (doubling) unless made over a given array.
class MemoryStream final : public Stream {
    SCRIPT_OBJECT(MemoryStream, Stream)

public:
    MemoryStream() : MemoryStream(0) {}
    explicit MemoryStream(int32_t capacity);
    // Over `buffer`, with a fixed capacity; its buffer cannot be handed out.
    explicit MemoryStream(ArrayOf<uint8_t>* buffer, bool writable = true);

    bool get_CanRead() override { return m_Open; }
    bool get_CanWrite() override { return m_Open && m_Writable; }
    bool get_CanSeek() override { return m_Open; }
    int64_t get_Length() override;
    int64_t get_Position() override;
    void set_Position(int64_t position) override;
    int32_t get_Capacity();
    // Raises ArgumentOutOfRangeException below the length and NotSupportedException when not expandable.
    void set_Capacity(int32_t capacity);
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    void Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) override;
    int32_t ReadByte() override;
    void WriteByte(uint8_t value) override;
    int64_t Seek(int64_t offset, SeekOrigin origin) override;
    void SetLength(int64_t length) override;
    void Dispose() override { m_Open = false; }

    // The array itself (bytes beyond the length included); raises UnauthorizedAccessException for a stream
    // over a given array.
    ArrayOf<uint8_t>* GetBuffer();
    // A copy of the bytes up to the length; also after the stream is closed.
    ArrayOf<uint8_t>* ToArray();
    void WriteTo(Stream* stream);

private:
    void EnsureOpen();
    void EnsureWritable();
    // Makes room for `length` bytes; bytes between the old length and a new position read as zero.
    void Grow(int64_t length);

    ArrayOf<uint8_t>* m_Buffer = nullptr;
    int32_t m_Position = 0;
    int32_t m_Length = 0;
    bool m_Expandable = true;
    bool m_Writable = true;
    bool m_Exposable = true;
    bool m_Open = true;
};

} // namespace System::IO
