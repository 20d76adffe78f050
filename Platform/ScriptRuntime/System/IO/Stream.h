#pragma once

#include "Platform/ScriptRuntime/System/Array.h"
#include "Platform/ScriptRuntime/System/Object.h"

#include <cstdint>

namespace System::IO {

enum class SeekOrigin : int32_t { Begin = 0, Current = 1, End = 2 };

// A sequence of bytes with a position. Operations on a closed stream raise ObjectDisposedException and
// operations it does not support NotSupportedException.
class Stream : public Object {
    SCRIPT_OBJECT(Stream, Object)

public:
    virtual bool get_CanRead() = 0;
    virtual bool get_CanWrite() = 0;
    virtual bool get_CanSeek() = 0;
    virtual int64_t get_Length() = 0;
    virtual int64_t get_Position() = 0;
    virtual void set_Position(int64_t position) = 0;
    // Up to `count` bytes into buffer[offset...]; 0 at the end of the stream.
    virtual int32_t Read(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) = 0;
    virtual void Write(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count) = 0;
    virtual int64_t Seek(int64_t offset, SeekOrigin origin) = 0;
    virtual void SetLength(int64_t length) = 0;
    virtual void Flush() {}
    // The next byte, or -1 at the end.
    virtual int32_t ReadByte();
    virtual void WriteByte(uint8_t value);
    // Everything from the position to the end, written to `destination`.
    void CopyTo(Stream* destination);
    void Close() { Dispose(); }
    virtual void Dispose() {}

protected:
    // Raises ArgumentNullException or ArgumentOutOfRangeException unless buffer[offset, offset + count) exists.
    static void CheckRange(ArrayOf<uint8_t>* buffer, int32_t offset, int32_t count);
    [[noreturn]] static void RaiseClosed();
    [[noreturn]] static void RaiseUnsupported(const char* message);
};

} // namespace System::IO
