#pragma once

#include "Platform/ScriptRuntime/System/IO/Stream.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Text/Encoding.h"

namespace System::IO {

// Writes primitive values little-endian; strings carry their byte count as a 7-bit encoded prefix.
class BinaryWriter final : public Object {
    SCRIPT_OBJECT(BinaryWriter, Object)

public:
    // UTF-8 text; raises ArgumentNullException for a null stream, ArgumentException for one that cannot write.
    explicit BinaryWriter(Stream* output);
    BinaryWriter(Stream* output, Text::Encoding* encoding);

    Stream* get_BaseStream() { return m_Stream; }
    void Write(bool value);
    void Write(uint8_t value);
    void Write(int8_t value);
    void Write(int16_t value);
    void Write(uint16_t value);
    void Write(int32_t value);
    void Write(uint32_t value);
    void Write(int64_t value);
    void Write(uint64_t value);
    void Write(float value);
    void Write(double value);
    // One character in the writer's encoding.
    void Write(char16_t value);
    void Write(ArrayOf<uint8_t>* buffer);
    void Write(ArrayOf<uint8_t>* buffer, int32_t index, int32_t count);
    // Raises ArgumentNullException for null.
    void Write(String* value);
    void Write7BitEncodedInt(int32_t value);
    int64_t Seek(int32_t offset, SeekOrigin origin) { return m_Stream->Seek(offset, origin); }
    void Flush() { m_Stream->Flush(); }
    void Close() { m_Stream->Close(); }

private:
    void WriteRaw(const void* bytes, size_t count);

    Stream* m_Stream;
    Text::Encoding* m_Encoding;
    ArrayOf<uint8_t>* m_Scratch; // for the fixed-size values
};

} // namespace System::IO
