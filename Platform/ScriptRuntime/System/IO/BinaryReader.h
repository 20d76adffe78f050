#pragma once

#include "Platform/ScriptRuntime/System/IO/Stream.h"
#include "Platform/ScriptRuntime/System/String.h"
#include "Platform/ScriptRuntime/System/Text/Encoding.h"

namespace System::IO {

// Reads what BinaryWriter writes. A value cut short by the end of the stream raises EndOfStreamException.
class BinaryReader final : public Object {
    SCRIPT_OBJECT(BinaryReader, Object)

public:
    // UTF-8 text; raises ArgumentNullException for a null stream, ArgumentException for one that cannot read.
    explicit BinaryReader(Stream* input);
    BinaryReader(Stream* input, Text::Encoding* encoding);

    Stream* get_BaseStream() { return m_Stream; }
    bool ReadBoolean() { return ReadByte() != 0; }
    uint8_t ReadByte();
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    int16_t ReadInt16();
    uint16_t ReadUInt16();
    int32_t ReadInt32();
    uint32_t ReadUInt32();
    int64_t ReadInt64();
    uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // Up to `count` bytes: fewer at the end of the stream.
    ArrayOf<uint8_t>* ReadBytes(int32_t count);
    int32_t Read(ArrayOf<uint8_t>* buffer, int32_t index, int32_t count) {
        return m_Stream->Read(buffer, index, count);
    }
    String* ReadString();
    // Raises FormatException after five bytes without an end.
    int32_t Read7BitEncodedInt();
    void Close() { m_Stream->Close(); }

private:
    // Exactly `count` bytes into the scratch array.
    const uint8_t* Fill(int32_t count);

    Stream* m_Stream;
    Text::Encoding* m_Encoding;
    ArrayOf<uint8_t>* m_Scratch;
};

} // namespace System::IO
