#include "Platform/ScriptRuntime/System/IO/BinaryReader.h"

#include "Platform/ScriptRuntime/System/Exception.h"
#include "Platform/ScriptRuntime/System/IO/IOException.h"

#include <bit>
#include <cstring>

namespace System::IO {

namespace {

[[noreturn]] void RaiseEnd() {
    ScriptThrow<EndOfStreamException>("Unable to read beyond the end of the stream.");
}

uint64_t Little(const uint8_t* bytes, int count) {
    uint64_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = value << 8 | bytes[i];
    }
    return value;
}

} // namespace

BinaryReader::BinaryReader(Stream* input) : BinaryReader(input, new Text::UTF8Encoding()) {}

BinaryReader::BinaryReader(Stream* input, Text::Encoding* encoding)
    : m_Stream(input), m_Encoding(encoding), m_Scratch(ArrayOf<uint8_t>::New(16)) {
    if (input == nullptr) {
        ScriptRaise(ScriptArgumentNullException("input"));
    }
    if (encoding == nullptr) {
        ScriptRaise(ScriptArgumentNullException("encoding"));
    }
    if (!input->get_CanRead()) {
        ScriptThrow<ArgumentException>("Stream was not readable.");
    }
}

const uint8_t* BinaryReader::Fill(int32_t count) {
    for (int32_t done = 0; done < count;) {
        int32_t n = m_Stream->Read(m_Scratch, done, count - done);
        if (n == 0) {
            RaiseEnd();
        }
        done += n;
    }
    return m_Scratch->Data();
}

uint8_t BinaryReader::ReadByte() {
    int32_t value = m_Stream->ReadByte();
    if (value < 0) {
        RaiseEnd();
    }
    return static_cast<uint8_t>(value);
}

int16_t BinaryReader::ReadInt16() {
    return static_cast<int16_t>(Little(Fill(2), 2));
}
uint16_t BinaryReader::ReadUInt16() {
    return static_cast<uint16_t>(Little(Fill(2), 2));
}
int32_t BinaryReader::ReadInt32() {
    return static_cast<int32_t>(Little(Fill(4), 4));
}
uint32_t BinaryReader::ReadUInt32() {
    return static_cast<uint32_t>(Little(Fill(4), 4));
}
int64_t BinaryReader::ReadInt64() {
    return static_cast<int64_t>(Little(Fill(8), 8));
}
uint64_t BinaryReader::ReadUInt64() {
    return Little(Fill(8), 8);
}
float BinaryReader::ReadSingle() {
    return std::bit_cast<float>(ReadUInt32());
}
double BinaryReader::ReadDouble() {
    return std::bit_cast<double>(ReadUInt64());
}

ArrayOf<uint8_t>* BinaryReader::ReadBytes(int32_t count) {
    if (count < 0) {
        ScriptThrow<ArgumentOutOfRangeException>("Non-negative number required.", "count");
    }
    ArrayOf<uint8_t>* bytes = ArrayOf<uint8_t>::New(count);
    int32_t done = 0;
    while (done < count) {
        int32_t n = m_Stream->Read(bytes, done, count - done);
        if (n == 0) {
            break;
        }
        done += n;
    }
    if (done == count) {
        return bytes;
    }
    ArrayOf<uint8_t>* shorter = ArrayOf<uint8_t>::New(done);
    std::memcpy(shorter->Data(), bytes->Data(), static_cast<size_t>(done));
    return shorter;
}

String* BinaryReader::ReadString() {
    int32_t length = Read7BitEncodedInt();
    if (length < 0) {
        std::string message =
            "BinaryReader encountered an invalid string length of " + std::to_string(length) + " characters.";
        ScriptThrow<IOException>(message.c_str());
    }
    ArrayOf<uint8_t>* bytes = ReadBytes(length);
    if (static_cast<int32_t>(bytes->GetLength()) != length) {
        RaiseEnd();
    }
    return m_Encoding->GetString(bytes);
}

int32_t BinaryReader::Read7BitEncodedInt() {
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        uint8_t byte = ReadByte();
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0) {
            return static_cast<int32_t>(value);
        }
    }
    ScriptThrow<FormatException>("Too many bytes in what should have been a 7 bit encoded Int32.");
}

} // namespace System::IO
